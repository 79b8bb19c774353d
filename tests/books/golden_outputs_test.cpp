// Golden outputs: the text and CSV of every report and both exports, over
// the demo client and two clients built here, compared byte for byte with
// the files in tests/golden. Any change of an output shows as a diff.
// JP_UPDATE_GOLDEN=1 rewrites the files instead of comparing.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "books/report_command.h"
#include "demo/demo_client.h"
#include "ledger/account_totals.h"
#include "ledger/subledgers.h"
#include "modules/reports/period_history.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"
#include "records/fixed_text.h"
#include "run_books.h"
#include "session/posting_session.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

// The "Printed" date of the text reports: a fixed day, not today.
constexpr const char* kPrintedDate = "01/15/2027";

void WriteAll(const std::string& path, const std::string& bytes) {
  WriteFileBytes(path, bytes);
  ASSERT_EQ(FileContents(path), bytes) << "cannot write " << path;
}

bool Updating() {
  const char* update = std::getenv("JP_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

// A unified diff of the golden file against what was made, by diff -u.
std::string UnifiedDiff(const std::string& goldenPath, const std::string& actual) {
  const std::string actualPath = "golden-actual.out";
  WriteAll(actualPath, actual);
  const std::string command = "diff -u '" + goldenPath + "' " + actualPath + " 2>&1";
  std::string diff;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) diff.append(buffer, n);
    ::pclose(pipe);
  }
  return diff;
}

// Compares the output with tests/golden/CLIENT/NAME, or rewrites it.
void ExpectGolden(const std::string& client, const std::string& name, const std::string& actual) {
  const std::string directory = std::string(JP_GOLDEN_DIR) + "/" + client;
  const std::string path = directory + "/" + name;
  if (Updating()) {
    ::mkdir(directory.c_str(), 0777);
    WriteAll(path, actual);
    return;
  }
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path << " is missing; run the test with JP_UPDATE_GOLDEN=1 to write it";
  const std::string golden = FileContents(path);
  if (golden != actual)
    ADD_FAILURE() << client << "/" << name << " differs from its golden file:\n"
                  << UnifiedDiff(path, actual)
                  << "If the change is meant, run the test again with JP_UPDATE_GOLDEN=1 to rewrite "
                     "tests/golden, and commit the files with the change.";
}

std::string Output(const std::vector<std::string>& args) {
  BooksRun run = Books(args);
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  return run.out;
}

// Every report as text and CSV, and both exports, of one client.
void ExpectClientOutputs(const std::string& goldenName, const std::string& client) {
  for (const ReportInfo& info : ReportKinds()) {
    const std::string kind(info.commandName);
    SCOPED_TRACE(goldenName + " " + kind);
    ExpectGolden(goldenName, kind + ".csv", Output({"report", kind, client, "--csv", "-"}));

    // The command prints today's date; the golden text is the same report
    // printed on the fixed day.
    Report report;
    std::string error;
    ASSERT_TRUE(BuildPeriodReport(client, info.kind, "", report, error)) << error;
    const std::string before = PrintedToday();
    const std::string text = Output({"report", kind, client, "--text"});
    const std::string after = PrintedToday();
    EXPECT_TRUE(text == RenderReportText(report, before) || text == RenderReportText(report, after));
    ExpectGolden(goldenName, kind + ".txt", RenderReportText(report, kPrintedDate));
  }
  ExpectGolden(goldenName, "export.ledger", Output({"export", client, "--format", "ledger"}));
  ExpectGolden(goldenName, "export.csv", Output({"export", client, "--format", "csv"}));
}

// Posts the lines to the chart totals and the subledgers as the program
// does, so that the client's files agree with each other.
void PostLines(ClientFixture& client, const std::vector<TransactionSetup>& lines) {
  client.AddTransactions(lines);
  PostingSession session;
  session.clientDirectory = client.Directory();
  for (const TransactionSetup& line : lines) {
    if (line.account == "*") continue;
    UpdateAccountTotals(session, line.journal, line.account, line.amount, false);
    const std::string text = line.description.substr(1);
    const std::string code(1, line.description.back());
    if (line.description[0] == '$') UpdateReceivables(session, line.reference, text, code, line.amount, line.date);
    if (line.description[0] == '.') UpdatePayables(session, line.reference, text, code, line.amount, line.date);
  }
  session.CloseAllFiles();
}

// A client with customers, payees, an employee and payroll lines, memo
// lines, prior-period adjustments, characters beyond ASCII (stored in the
// files' single-byte encoding: \xC9 is É, \x80 is €) and one closed period.
void WriteTradingClient() {
  const std::string kHelene = "H\xC9L\xC8NE LEFEVRE", kZola = "ZOLA \x80 FILS", kJose = "JOS\xC9 N\xDA\xD1" "EZ";
  // The descriptions of customer ("$"), payee (".") and payroll lines: the
  // code, a blank, the name, and the invoicing or pay code at the end.
  auto CustomerLine = [](const std::string& code, const std::string& name, char invoicing) {
    return FixedText("$" + code + " " + name, 24) + invoicing;
  };
  auto PayeeLine = [](const std::string& codeAndName, char letter) { return FixedText("." + codeAndName, 24) + letter; };
  auto PayrollLine = [&](const std::string& payCode) { return FixedText("/E01 " + kJose, 22) + " " + payCode; };
  ClientFixture client("TRADING");
  ClientSetup settings;
  settings.name = "CAF\xC9 \x80URO TRADING";
  settings.periodEnd = "103126";
  client.WriteClient(settings);
  auto account = [](const char* number, const char* description, AccountKind kind, MoneyCents forward = 0) {
    AccountSetup a{number, description, true, "", 0, 0, 0, forward};
    a.kind = kind;
    return a;
  };
  client.AddAccounts({
      account("1010", "Caisse \x80 esp\xE8" "ces", AccountKind::Asset, 1500000),
      account("1200", "Receivables", AccountKind::Asset, 40000),
      account("2010", "Payables", AccountKind::Liability, -25000),
      account("2110", "FICA Withheld", AccountKind::Liability),
      account("2120", "Federal Withheld", AccountKind::Liability),
      account("3900", "Retained Earnings", AccountKind::Equity, -1515000),
      {"4000", "INCOME", false, "", 0, 0, 0, 0},
      account("4010", "Ventes caf\xE9", AccountKind::Income),
      account("5100", "Wages", AccountKind::Expense),
      account("6010", "Rent", AccountKind::Expense),
  });
  client.AddSynonym("CASH", "1010");
  client.AddCustomer({"LEFEVR", kHelene, 40000, "093026", ""});
  client.AddCustomer({"ZOLA", kZola, 0, "", ""});
  client.AddPayee({"LANDLD", "LANDLORD SA", "6010", 'I', 25000});
  // The invoices of an earlier period behind the opening balances.
  auto opening = [&](bool receivables, const char* code, const char* reference, MoneyCents amount) {
    InvoiceRecord invoice;
    invoice.description = "Solde ant\xE9rieur";
    invoice.date = "093026";
    invoice.field74 = invoice.field77 = "  1";
    invoice.invoiced = amount;
    client.AddInvoice(receivables, code, reference, invoice);
  };
  opening(true, "LEFEVR", "A099", 40000);
  opening(false, "LANDLD", "R-76", 25000);
  client.AddEmployee({"E01", kJose, "5100", "2110", "2120", "2120", 'S', '1', 'W', "KS"});

  PostLines(client, {
      {"SJ", "100526", "A100", CustomerLine("LEFEVR", kHelene, 'I'), "4010", -120050},
      {"SJ", "100526", "A100", "Facture caf\xE9 \x80", "1200", 120050},
      {"CR", "101226", "A100", CustomerLine("LEFEVR", kHelene, 'P'), "1010", 40000},
      {"CR", "101226", "A100", "Paiement", "1200", -40000},
      {"PJ", "101526", "R-77", PayeeLine("LANDLD LANDLORD SA", 'I'), "6010", 90000},
      {"PJ", "101526", "R-77", "Loyer octobre", "2010", -90000},
      {"GJ", "102026", "N1", "Note: \x80 rounding check", "*", 0},
      {"PADJ", "103126", "ADJ1", "Prior period correction", "1010", 1234},
      {"PADJ", "103126", "ADJ1", "Prior period correction", "3900", -1234},
  });
  BooksRun update = Books({"update-employees", "TRADING"});
  ASSERT_EQ(update.code, kBooksOk) << update.err;
  BooksRun close = Books({"close", "TRADING"});
  ASSERT_EQ(close.code, kBooksOk) << close.err;

  PostLines(client, {
      {"SJ", "110326", "A101", CustomerLine("ZOLA", kZola, 'I'), "4010", -99999},
      {"SJ", "110326", "A101", "\xC9picerie \x80 fine", "1200", 99999},
      {"PR", "111326", "C9", PayrollLine("GP"), "5100", 80000},
      {"PR", "111326", "C9", PayrollLine("FI"), "2110", -6120},
      {"PR", "111326", "C9", PayrollLine("FW"), "2120", -4500},
      {"PR", "111326", "C9", "Net pay check C9", "1010", -69380},
      {"GJ", "111526", "", "Memo: \xE9t\xE9 \x80", "*", 0},
      {"padj", "113026", "ADJ2", "Late adjustment", "6010", 500},
      {"padj", "113026", "ADJ2", "Late adjustment", "1010", -500},
      {"CD", "112826", "R-78", PayeeLine("LANDLD LANDLORD SA", 'P'), "1010", -25000},
      {"CD", "112826", "R-78", "Cheque \x80 250", "2010", 25000},
  });
}

// A client with no chart at all (only synonyms naming accounts that are not
// there) and lines with odd dates: a leap day, a blank one, one of another
// century, one that is no date, one after the period end.
void WriteOddClient() {
  ClientFixture client("ODD");
  ClientSetup settings;
  settings.name = "ODD DATES & EMPTY CHART";
  settings.periodEnd = "022928";
  client.WriteClient(settings);
  client.AddSynonym("BANK", "1010");
  client.AddSynonym("OWNER", "3010");
  client.AddTransactions({
      {"GJ", "022928", "L1", "Leap day", "1010", 10000},
      {"GJ", "022928", "L1", "Leap day", "3010", -10000},
      {"GJ", "      ", "", "Blank date", "BANK", 1},
      {"GJ", "123199", "OLD", "Another century", "1010", -1},
      {"XX", "1A3128", "?", "Not a date", "9999", 999999999},
      {"XX", "033128", "LATE", "After the period end", "9999", -999999999},
      {"GJ", "010128", "", "", "*", 0},
  });
}

TEST(GoldenOutputs, DemoClient) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ExpectClientOutputs("demo", "DEMO");
}

TEST(GoldenOutputs, TradingClientWithAClosedPeriod) {
  TempDir dir;
  WriteTradingClient();
  if (HasFatalFailure()) return;
  ExpectClientOutputs("trading", "TRADING");
  ExpectGolden("trading", "closed-103126.ledger",
               Output({"export", "TRADING", "--format", "ledger", "--period", "103126"}));
  ExpectGolden("trading", "closed-103126.csv", Output({"export", "TRADING", "--format", "csv", "--period", "103126"}));
  ExpectGolden("trading", "all-periods.ledger", Output({"export", "TRADING", "--format", "ledger", "--all-periods"}));
  ExpectGolden("trading", "all-periods.csv", Output({"export", "TRADING", "--format", "csv", "--all-periods"}));
  // The statements with every column: the closed period's as last period,
  // last year's not kept.
  const std::string every = "period,ytd,last-year,last-ytd,difference,change,percent";
  for (const char* kind : {"balance-sheet", "income-statement"}) {
    ExpectGolden("trading", std::string(kind) + "-every-column.csv", Output({"report", kind, "TRADING", "--columns", every, "--csv", "-"}));
    ExpectGolden("trading", std::string(kind) + "-closed-103126.csv",
                 Output({"report", kind, "TRADING", "--period", "103126", "--csv", "-"}));
  }
}

TEST(GoldenOutputs, ClientWithAnEmptyChartAndOddDates) {
  TempDir dir;
  WriteOddClient();
  ExpectClientOutputs("odd", "ODD");
}

}  // namespace
