// journal-books export: the ledger journal as ledger and hledger read it,
// its balances against the program's own, the CSV rows and closed periods.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "demo/client_builder.h"
#include "demo/demo_client.h"
#include "modules/csv/csv.h"
#include "modules/export/books_export.h"
#include "run_books.h"
#include "support/file_contents.h"
#include "support/ledger_tools.h"
#include "support/temp_dir.h"

namespace {

// The days of the period a journal is read over: from its first day up
// to the day after its end, as both tools take -b and -e.
struct PeriodDays {
  std::string first, afterEnd;
};
PeriodDays DaysOf(const ClientBooks& books) {
  const std::string end = IsoDate(books.settings.periodEnd);
  return {end.substr(0, 8) + "01", DayAfter(end)};
}

std::string Limits(const PeriodDays& days) { return "-b " + days.first + " -e " + days.afterEnd; }

std::map<std::string, MoneyCents> LedgerBalances(const std::string& journal, const PeriodDays& days,
                                                 std::string& problem) {
  return ::LedgerBalances(journal, Limits(days), problem);
}

std::map<std::string, MoneyCents> HledgerBalances(const std::string& journal, const PeriodDays& days,
                                                  std::string& problem) {
  return ::HledgerBalances(journal, Limits(days), problem);
}

// Exports the client as a ledger journal and has each installed tool read
// it: the strict checks pass with no error or warning, and every chart
// account's balance over the period's days is the one the program shows.
// Returns the journal text.
std::string CheckAgainstTools(const std::string& client) {
  BooksRun run = Books({"export", client, "--format", "ledger", "--output", "export.ledger"});
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  ClientBooks books;
  std::string error;
  EXPECT_TRUE(LoadClientBooks(client, books, error)) << error;
  EXPECT_EQ(StrictProblems("export.ledger"), "") << client;
  const PeriodDays days = DaysOf(books);
  bool any = false;
  for (const char* tool : {"ledger", "hledger"}) {
    if (!Installed(tool)) {
      std::printf("%s is not installed: the journal is not read by it\n", tool);
      continue;
    }
    any = true;
    std::string problem;
    auto balances = std::string(tool) == "ledger" ? LedgerBalances("export.ledger", days, problem)
                                                  : HledgerBalances("export.ledger", days, problem);
    EXPECT_EQ(problem, "") << client;
    EXPECT_FALSE(balances.empty()) << tool;
    for (const BookAccount& account : books.accounts) {
      std::string name = LedgerAccountName(books, account.number);
      MoneyCents shown = balances.count(name) ? balances[name] : 0;
      EXPECT_EQ(shown, books.Balance(account)) << tool << " " << name;
    }
  }
  if (!any) std::printf("neither ledger nor hledger is installed: only the text is checked\n");
  return FileContents("export.ledger");
}

// The text with each fullwidth form (U+FF01 to U+FF5E) taken back to the
// character it stands for.
std::string Unwidened(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    if (a == 0xEF && i + 2 < text.size()) {
      const auto b = static_cast<unsigned char>(text[i + 1]), c = static_cast<unsigned char>(text[i + 2]);
      const unsigned code = 0xF000u | ((b & 0x3Fu) << 6) | (c & 0x3Fu);
      if (code >= 0xFF01 && code <= 0xFF5E) {
        out += static_cast<char>('!' + (code - 0xFF01));
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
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
  std::vector<AccountSetup> accounts = {
      {"1000", "Cash: main (bank) ; [x] @1 = |y|", true, "", 10000, -2500, 0, 50000, AccountKind::Asset},
      {"2000", "Loan  from  Owner", true, "", 0, -4000, 0, -30000, AccountKind::Liability},
      {"4000", "Sales caf\xE9", true, "", 0, -7000, 0, -99000, AccountKind::Income},
      {"6000", "Misc", true, "", 3000, 0, 0, 1000, AccountKind::Unknown},
  };
  c.AddAccounts(accounts);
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
  EXPECT_NE(journal.find("2026-01-02 (1\xEF\xBC\x89) \xEF\xBC\x8AOpening sale\n    ; journal: GJ\n"), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("    Equity:Unbalanced  10.00\n"), std::string::npos);
  EXPECT_NE(journal.find("2026-01-05 (2) A long description that w\n    ; journal: CD\n    ; A long description that w\n"
                         "    Assets:1000"),
            std::string::npos)
      << journal;
  EXPECT_NE(journal.find("    Unknown:9999  -5.00  ; Not in the chart\n"), std::string::npos);
  EXPECT_NE(journal.find("Income:4000 Sales caf\xC3\xA9  -70.00  ; Sale"), std::string::npos);
  EXPECT_NE(journal.find("2026-01-01 (3) Bad date\n    ; journal: GJ\n    ; stored-date: 013226\n"), std::string::npos);
  EXPECT_NE(journal.find("\n; 2026-01-20 Reviewed\n"), std::string::npos);
  if (Installed("ledger")) {
    std::string problem;
    ClientBooks books;
    std::string error;
    ASSERT_TRUE(LoadClientBooks("ODD", books, error)) << error;
    auto balances = LedgerBalances("export.ledger", DaysOf(books), problem);
    EXPECT_EQ(balances["Unknown:9999"], -500);
    EXPECT_EQ(balances["Equity:Unbalanced"], 1000);
  }
}

struct TrickyText {
  const char* reference;
  const char* description;  // of both lines, at most 25 characters
  const char* memo;         // a memo line above them, or nullptr
};

// Texts that look like the journal format's own syntax: dates in
// brackets, tags, codes, comment and status marks, prices, double blanks.
// Every row is two lines on one day with the journal code CD; most have
// no reference, as a statement's rows have. Each is a transaction of its
// own that both tools read with its own date, code, description and
// comments, no tag but the journal code, strict checks passing, and the
// program's balances over the period.
TEST(BooksExport, TextsThatLookLikeTheFormatReadBackAsWritten) {
  TempDir dir;
  const std::vector<TrickyText> texts = {
      {"", "AMAZON [03/15]", nullptr},
      {"", "date:2024-04-30", nullptr},
      {"", "date2:2023-12-31 x", nullptr},
      {"", "client: ACME", nullptr},
      {"", ":tag1:tag2: TEXT", nullptr},
      {"", "(NET) INTEREST", nullptr},
      {"", "; SEMICOLON", nullptr},
      {"", "A ; B", nullptr},
      {"", "# HASH", nullptr},
      {"", "* STAR", nullptr},
      {"", "! BANG", nullptr},
      {"", "1099 FILED 03/15/2024", nullptr},
      {"", "TWO  BLANKS  INSIDE", nullptr},
      {"", "FEE @ 5 = 10", nullptr},
      {"", "a, b: c", nullptr},
      {"", "#hash @at |pipe", nullptr},
      {"", "PAYPAL *SHOP | NOTE", "[=2024/01/01] memo: x"},
      {"", "PAYPAL *SHOP", "; note [2023/02/02]"},
      {"(1)", "CHECK", nullptr},
      {"A;B", "[2024/02/01] CHECK", nullptr},
      {")", "CHECK", nullptr},
      {"*", "CHECK", nullptr},
  };
  ClientBuilder c("TRICKY");
  ClientSetup setup;
  setup.periodEnd = "033124";
  c.WriteClient(setup);
  std::vector<TransactionSetup> lines;
  MoneyCents cash = 0, fees = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TrickyText& t = texts[i];
    const MoneyCents cents = 100 + static_cast<MoneyCents>(i) * 7;
    if (t.memo) lines.push_back({"CD", "032024", t.reference, t.memo, "*", 0});
    lines.push_back({"CD", "032024", t.reference, t.description, "6100", cents});
    lines.push_back({"CD", "032024", t.reference, t.description, "1010", -cents});
    fees += cents;
    cash -= cents;
  }
  c.AddAccounts({{"1010", "Cash", true, "", 0, cash, 0, 50000, AccountKind::Asset},
                 {"3010", "Capital", true, "", 0, 0, 0, -50000, AccountKind::Equity},
                 {"6100", "Bank charges", true, "", fees, 0, 0, 2500, AccountKind::Expense}});
  c.AddTransactions(lines);
  CheckAgainstTools("TRICKY");
  if (!Installed("hledger")) GTEST_SKIP() << "hledger is not installed";

  // hledger's own reading, one row per posting.
  ToolRun print = RunTool("hledger -f export.ledger print -O csv");
  ASSERT_EQ(print.code, 0) << print.err;
  const CsvText csv = ReadCsv(print.out);
  ASSERT_FALSE(csv.records.empty());
  const std::vector<std::string>& header = csv.records[0].fields;
  auto column = [&](const char* name) {
    for (std::size_t k = 0; k < header.size(); ++k)
      if (header[k] == name) return k;
    ADD_FAILURE() << "no column " << name;
    return std::size_t{0};
  };
  const std::size_t txn = column("txnidx"), date = column("date"), code = column("code"),
                    description = column("description"), comment = column("comment"),
                    account = column("account"), postingComment = column("posting-comment");
  // The opening balances first, then two postings per row.
  std::set<std::string> transactions;
  std::size_t row = 0, posting = 0;
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    const std::vector<std::string>& f = csv.records[r].fields;
    ASSERT_EQ(f.size(), header.size());
    transactions.insert(f[txn]);
    if (f[description] == "Opening balances") continue;
    ASSERT_LT(row, texts.size());
    const TrickyText& t = texts[row];
    SCOPED_TRACE(t.description);
    EXPECT_EQ(f[date], "2024-03-20");
    EXPECT_EQ(Unwidened(f[code]), t.reference);
    EXPECT_EQ(Unwidened(f[description]), t.memo ? t.memo : t.description);
    EXPECT_EQ(Unwidened(f[comment]), std::string("journal: CD") + (t.memo ? std::string("\n") + t.memo : ""));
    EXPECT_EQ(Unwidened(f[postingComment]), t.description);
    EXPECT_EQ(f[account], posting == 0 ? "Expenses:6100 Bank charges" : "Assets:1010 Cash");
    if (++posting == 2) {
      posting = 0;
      ++row;
    }
  }
  EXPECT_EQ(row, texts.size());
  EXPECT_EQ(transactions.size(), texts.size() + 1);

  // hledger's payees are the whole descriptions: a "|" in one is no divide
  // between a payee and a note.
  std::set<std::string> payees = {"Opening balances"}, expected = payees;
  for (const TrickyText& t : texts) expected.insert(t.memo ? t.memo : t.description);
  std::istringstream listed(RunTool("hledger -f export.ledger payees").out);
  for (std::string payee; std::getline(listed, payee);) payees.insert(Unwidened(payee));
  EXPECT_EQ(payees, expected);

  // The only tag either tool finds is the journal code.
  EXPECT_EQ(RunTool("hledger -f export.ledger tags").out, "journal\n");
  if (Installed("ledger")) {
    EXPECT_EQ(RunTool("ledger -f export.ledger tags").out, "journal\n");
    // ledger's dates and payees, one line per posting.
    ToolRun reg = RunTool("ledger -f export.ledger reg --date-format %Y-%m-%d -F '%(date)|%(code)|%(payee)\\n'");
    ASSERT_EQ(reg.code, 0) << reg.err;
    std::istringstream text(reg.out);
    std::size_t n = 0;
    for (std::string line; std::getline(text, line);) {
      if (line.find("Opening balances") != std::string::npos) continue;
      ASSERT_LT(n / 2, texts.size()) << line;
      const TrickyText& t = texts[n++ / 2];
      EXPECT_EQ(Unwidened(line), std::string("2024-03-20|") + t.reference + "|" + (t.memo ? t.memo : t.description));
    }
    EXPECT_EQ(n, texts.size() * 2);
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

// --period names a closed period by its end date and nothing else: a text
// that leads out of the client is a wrong command line, and whatever is
// under an archive's name but not a directory of the client (a link, a
// file) is refused by name. Nothing is read or written outside the client.
TEST(BooksExport, APeriodIsADateOfAnArchiveInsideTheClient) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ASSERT_TRUE(WriteDemoClient("OTHER"));
  ASSERT_EQ(Books({"update-employees", "DEMO"}).code, kBooksOk);
  ASSERT_EQ(Books({"close", "DEMO"}).code, kBooksOk);
  std::filesystem::create_symlink("../OTHER", "DEMO/PERIOD-093026");
  { std::ofstream("DEMO/PERIOD-083126") << "not an archive\n"; }
  const std::string otherChart = FileContents("OTHER/GLCOA"), otherControl = FileContents("OTHER/GLTRAN.CTL");
  for (const char* period : {"113026/../../OTHER", "113026/..", "113026/", "../OTHER", "1130", "11302", "1130260",
                             "ABCDEF", "133026", "113226", "000026", ""}) {
    SCOPED_TRACE(period);
    BooksRun run = Books({"export", "DEMO", "--format", "csv", "--period", period, "--output", "OTHER/GLCOA"});
    EXPECT_EQ(run.code, kBooksUsage);
    EXPECT_NE(run.err.find("give --period as MMDDYY"), std::string::npos) << run.err;
  }
  struct Taken {
    const char* period;
    const char* says;
  } taken[] = {
      {"093026", "PERIOD-093026 in DEMO is a link, not the archive of a closed period."},
      {"083126", "PERIOD-083126 in DEMO is not a directory, not the archive of a closed period."},
  };
  for (const Taken& t : taken) {
    SCOPED_TRACE(t.period);
    BooksRun run = Books({"export", "DEMO", "--format", "csv", "--period", t.period, "--output", "OTHER/GLTRAN.CTL"});
    EXPECT_EQ(run.code, kBooksFailed);
    EXPECT_NE(run.err.find(t.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(FileContents("OTHER/GLCOA"), otherChart);
  EXPECT_EQ(FileContents("OTHER/GLTRAN.CTL"), otherControl);
  // The archive itself, in any case of its name, is read.
  std::filesystem::rename("DEMO/PERIOD-113026", "DEMO/period-113026");
  BooksRun archived = Books({"export", "DEMO", "--format", "csv", "--period", "113026"});
  EXPECT_EQ(archived.code, kBooksOk) << archived.err;
  EXPECT_NE(archived.out.find("Additional owner investme"), std::string::npos);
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
