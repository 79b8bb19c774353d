// journal-books export: the ledger journal as ledger and hledger read it,
// its balances against the program's own, the CSV rows and closed periods.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "demo/client_builder.h"
#include "demo/demo_client.h"
#include "modules/csv/csv.h"
#include "modules/export/books_export.h"
#include "run_books.h"
#include "support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty string, not an error; the callers' checks on the
// text then fail.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shell's own lookup is used, so the tool is not run; its output is thrown away and only the
// exit status counts.
bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell command; its exit code, standard output and standard error.
struct ToolRun {
  int code = -1;
  std::string out, err;
};
// Each run overwrites tool.out and tool.err, so both are read back at once. The code is what
// std::system returns, on POSIX a wait status where exit 1 arrives as 256; compare it only with
// zero.
ToolRun RunTool(const std::string& command) {
  ToolRun run;
  run.code = std::system((command + " >tool.out 2>tool.err").c_str());
  run.out = ReadAll("tool.out");
  run.err = ReadAll("tool.err");
  return run;
}

// Rounding matters: 0.29 * 100 is slightly below 29 in floating point and would be cut to 28. Text
// that does not start with a number gives 0.
MoneyCents CentsOf(const std::string& text) { return std::llround(std::strtod(text.c_str(), nullptr) * 100); }

// Balance per account name as ledger prints it.
std::map<std::string, MoneyCents> LedgerBalances(const std::string& journal, std::string& problem) {
  // The bar can separate name from amount because the export replaces it in account names. --empty
  // keeps accounts with a zero balance, and --no-total leaves out the sum line, which belongs to
  // no account.
  ToolRun run = RunTool("ledger -f " + journal + " --flat --empty --no-total bal -F '%(account)|%(display_total)\\n'");
  std::map<std::string, MoneyCents> balances;
  // Any text on standard error counts as a problem, even with exit code 0, so a mere warning fails
  // the test. On success problem is left as the caller set it.
  if (run.code != 0 || !run.err.empty()) problem = "ledger: " + run.err;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t bar = line.rfind('|');
    if (bar != std::string::npos) balances[line.substr(0, bar)] = CentsOf(line.substr(bar + 1));
  }
  return balances;
}

std::map<std::string, MoneyCents> HledgerBalances(const std::string& journal, std::string& problem) {
  ToolRun run = RunTool("hledger -f " + journal + " bal --flat -E -N -O csv");
  std::map<std::string, MoneyCents> balances;
  if (run.code != 0 || !run.err.empty()) problem = "hledger: " + run.err;
  CsvText csv = ReadCsv(run.out);
  // Record 0 holds the column titles, so reading starts at 1.
  for (std::size_t i = 1; i < csv.records.size(); ++i)
    if (csv.records[i].fields.size() == 2) balances[csv.records[i].fields[0]] = CentsOf(csv.records[i].fields[1]);
  return balances;
}

// Exports the client as a ledger journal and has each installed tool read
// it: no error or warning, and every chart account's balance the one the
// program shows. Returns the journal text.
std::string CheckAgainstTools(const std::string& client) {
  BooksRun run = Books({"export", client, "--format", "ledger", "--output", "export.ledger"});
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  ClientBooks books;
  std::string error;
  EXPECT_TRUE(LoadClientBooks(client, books, error)) << error;
  bool any = false;
  for (const char* tool : {"ledger", "hledger"}) {
    // A tool that is absent is skipped, not failed; the callers' checks on the journal text still
    // run.
    if (!Installed(tool)) {
      std::printf("%s is not installed: the journal is not read by it\n", tool);
      continue;
    }
    any = true;
    std::string problem;
    auto balances = std::string(tool) == "ledger" ? LedgerBalances("export.ledger", problem)
                                                  : HledgerBalances("export.ledger", problem);
    EXPECT_EQ(problem, "") << client;
    // Needed because an account the tool does not list counts as zero below: an empty report would
    // otherwise pass for each account whose balance is zero.
    EXPECT_FALSE(balances.empty()) << tool;
    for (const BookAccount& account : books.accounts) {
      std::string name = LedgerAccountName(books, account.number);
      MoneyCents shown = balances.count(name) ? balances[name] : 0;
      EXPECT_EQ(shown, books.Balance(account)) << tool << " " << name;
    }
  }
  if (!any) std::printf("neither ledger nor hledger is installed: only the text is checked\n");
  return ReadAll("export.ledger");
}

TEST(BooksExport, DemoClientReadsBackWithTheProgramsBalances) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  std::string journal = CheckAgainstTools("DEMO");
  EXPECT_NE(journal.find("2026-11-01 Opening balances\n"), std::string::npos);
  EXPECT_NE(journal.find("(2045)"), std::string::npos);
  // The demo books balance, so no balancing posting may appear.
  EXPECT_EQ(journal.find("Equity:Unbalanced"), std::string::npos);
}

// A client whose period does not balance, in the first period of its year,
// with the awkward cases: an account the chart lacks, reserved characters
// and a non-ASCII byte in names, memo lines, a date that is not one.
TEST(BooksExport, UnbalancedPeriodReadsBackWithEquityUnbalanced) {
  TempDir dir;
  ClientBuilder c("ODD");
  ClientSetup setup;
  setup.periodEnd = "013126";
  c.WriteClient(setup);
  // The debit and credit totals agree with the transactions below: 1000 has 10000 and -2500. The
  // last number is the balance brought forward, 50000 for 500.00.
  std::vector<AccountSetup> accounts = {
      {"1000", "Cash: main (bank) ; [x] @1 = |y|", true, "", 10000, -2500, 0, 50000, AccountKind::Asset},
      {"2000", "Loan  from  Owner", true, "", 0, -4000, 0, -30000, AccountKind::Liability},
      {"4000", "Sales caf\xE9", true, "", 0, -7000, 0, -99000, AccountKind::Income},
      {"6000", "Misc", true, "", 3000, 0, 0, 1000, AccountKind::Unknown},
  };
  c.AddAccounts(accounts);
  // The first entry sums to 10000 - 7000 - 4000 = -1000, so the journal needs a balancing posting
  // of 10.00. The second gives -2500 + 3000 - 500 = 0, but only with the line on 9999 counted.
  // Lines on account * are memos without an amount.
  c.AddTransactions({
      {"GJ", "010226", "1)", "*Opening sale", "1000", 10000},
      {"GJ", "010226", "1)", "Sale", "4000", -7000},
      {"GJ", "010226", "1)", "Loan", "2000", -4000},  // 10.00 more debit than credit
      {"CD", "010526", "2", "A long description that w", "*", 0},
      {"CD", "010526", "2", "raps", "1000", -2500},
      {"CD", "010526", "2", "Misc", "6000", 3000},
      {"CD", "010526", "2", "Not in the chart", "9999", -500},
      {"GJ", "013226", "3", "Bad date", "6000", 0},
      {"GJ", "012026", "", "Reviewed", "*", 0},
  });
  std::string journal = CheckAgainstTools("ODD");
  // The income statement accounts (from 4000 on) start the year from
  // zero; the other forwards open it.
  EXPECT_NE(journal.find("2026-01-01 Opening balances\n    Assets:1000 Cash- main -bank- - -x- -1 - -  500.00\n"
                         "    Liabilities:2000 Loan from Owner  -300.00\n"
                         "    Equity:Opening Balances  -200.00\n\n"),
            std::string::npos)
      << journal;
  // A closing parenthesis in the reference would end the code early, so it becomes a dash.
  EXPECT_NE(journal.find("2026-01-02 (1-) -Opening sale\n    ; journal: GJ\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("    Equity:Unbalanced  10.00\n"), std::string::npos);
  // The memo line opens the entry, so its text becomes the description and is kept as a comment
  // too; it makes no posting.
  EXPECT_NE(journal.find("2026-01-05 (2) A long description that w\n    ; journal: CD\n    ; A long description that w\n"
                         "    Assets:1000"),
            std::string::npos)
      << journal;
  // An account outside the chart is still posted, under its bare number, so that its entry
  // balances.
  EXPECT_NE(journal.find("    Unknown:9999  -5.00  ; Not in the chart\n"), std::string::npos);
  EXPECT_NE(journal.find("Income:4000 Sales caf\xC3\xA9  -70.00  ; Sale"), std::string::npos);
  // Day 32 does not exist: the entry is dated the first of the period and the stored text is kept
  // in a comment.
  EXPECT_NE(journal.find("2026-01-01 (3) Bad date\n    ; journal: GJ\n    ; stored date: 013226\n"), std::string::npos);
  // A memo standing alone has nothing to post and becomes a comment outside any entry.
  EXPECT_NE(journal.find("\n; 2026-01-20 Reviewed\n"), std::string::npos);
  if (Installed("ledger")) {
    std::string problem;
    // The helper compares chart accounts only, so these two names, which the chart lacks, are
    // checked here against the file it left.
    auto balances = LedgerBalances("export.ledger", problem);
    EXPECT_EQ(balances["Unknown:9999"], -500);
    EXPECT_EQ(balances["Equity:Unbalanced"], 1000);
  }
}

TEST(BooksExport, CsvHasOneRowPerLine) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  BooksRun run = Books({"export", "DEMO", "--format", "csv"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  CsvText csv = ReadCsv(run.out);
  ClientBooks books;
  std::string error;
  ASSERT_TRUE(LoadClientBooks("DEMO", books, error));
  // One record more than the stored lines, for the titles; memo lines get a row as well.
  ASSERT_EQ(csv.records.size(), books.lines.size() + 1);
  EXPECT_EQ(csv.records[0].fields,
            (std::vector<std::string>{"record", "journal", "date", "reference", "description", "account", "amount"}));
  EXPECT_EQ(csv.records[1].fields,
            (std::vector<std::string>{"1", "GJ", "2026-11-02", "1001", "Additional owner investme", "1010", "5000.00"}));
  // Credits are negative in the single amount column.
  EXPECT_EQ(csv.records[2].fields[6], "-5000.00");
}

TEST(BooksExport, ClosedPeriodIsExportedFromItsArchive) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  BooksRun before = Books({"export", "DEMO", "--format", "ledger"});
  ASSERT_EQ(before.code, kBooksOk);
  ASSERT_EQ(Books({"update-employees", "DEMO"}).code, kBooksOk);
  ASSERT_EQ(Books({"close", "DEMO"}).code, kBooksOk);
  BooksRun archived = Books({"export", "DEMO", "--format", "ledger", "--period", "113026"});
  ASSERT_EQ(archived.code, kBooksOk) << archived.err;
  EXPECT_EQ(archived.out, before.out);
  BooksRun current = Books({"export", "DEMO", "--format", "ledger"});
  // Without this the equality above would prove little: it would also hold if the close changed
  // nothing and --period were ignored.
  EXPECT_NE(current.out, before.out);
  BooksRun missing = Books({"export", "DEMO", "--format", "ledger", "--period", "103126"});
  EXPECT_EQ(missing.code, kBooksFailed);
  EXPECT_NE(missing.err.find("no closed period ending 103126"), std::string::npos);
}

TEST(BooksExport, BadCommandLinesAreUsageErrors) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "DEMO"}, {"export", "DEMO", "--format", "qif"}, {"export", "--format", "csv"}}) {
    // The argument count tells the cases apart in a failure: 2 has no format, 4 an unknown format,
    // 3 no client.
    EXPECT_EQ(Books(args).code, kBooksUsage) << args.size();
  }
}

}  // namespace
