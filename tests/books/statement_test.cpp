// The balance sheet and the income statement over a client's history: a
// client made here and carried through thirteen real closes, from the first
// period of one fiscal year (with stale balances forward on its income
// accounts) across the year end into the next year, and one archive taken
// away. Every figure below is worked out by hand from the lines posted.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "modules/csv/csv.h"
#include "modules/reports/statement_books.h"
#include "run_books.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Builds one client's books through the same commands a user would give, then checks the
// statements against fixed figures. The suite setup posts and closes period by period, and the
// order matters, since a line lands in the period that is current when it is posted. The tests
// share the books left on disk and only report on them, so they can run in any order. Most figures
// are read back from the CSV that the report command prints; the headings and the chart are
// checked by calling BuildStatement directly.
constexpr const char* kClient = "HIST";

// The args must not be empty, as the failure message names args[0]. A failed ASSERT returns from
// this helper alone, so the setup runs on and later messages may only follow from the first one.
void RunBooksOk(const std::vector<std::string>& args) {
  BooksRun run = Books(args);
  ASSERT_EQ(run.code, kBooksOk) << args[0] << ": " << run.err;
}

// Posts the lines (date, account, amount in cents) into the current period
// as the entry line would, through the import, under the journal code.
void Post(const std::string& journal, const std::vector<std::tuple<std::string, std::string, std::string>>& lines) {
  // This temporary stream empties any file left by an earlier Post and is closed at the end of the
  // statement, so the append below starts right after the header row.
  std::ofstream("lines.csv") << "date,description,account,amount\n";
  std::ofstream csv("lines.csv", std::ios::app);
  for (const auto& [date, account, amount] : lines) csv << date << ",Posted " << account << "," << account << "," << amount << "\n";
  // The import reads the file by name, so the rows have to be flushed to disk before it runs.
  csv.close();
  std::ofstream("lines.map") << "date = date\ndate-format = MM/DD/YYYY\ndescription = description\n"
                                "account = account\namount = amount\n";
  RunBooksOk({"import", kClient, "lines.csv", "--map", "lines.map", "--journal", journal});
}

void Close() { RunBooksOk({"close", kClient}); }

// Thirteen closes are costly, so the books are made once for the suite. A test that posted or
// closed would change the figures the others expect.
class StatementHistory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // The fixture object ends with the setup; the tests reach the client afterwards by its name
    // alone.
    ClientFixture client(kClient);
    ClientSetup setup;
    setup.name = "HISTORY LTD";
    setup.periodEnd = "013126";  // the first period of the fiscal year 2026
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    client.WriteClient(setup);
    // Amounts are in cents with credits negative. Cash of 10000.00 equals capital of 8000.00 plus
    // retained earnings of 2000.00, so the balance sheet accounts balance without the stale income
    // figures; counting those would put the first period out by 5000.00 - 3000.00 = 2000.00.
    auto account = [](const char* number, const char* name, AccountKind kind, MoneyCents forward) {
      AccountSetup a{number, name, true, "", 0, 0, 0, forward};
      a.kind = kind;
      return a;
    };
    // The balances forward of the last year as the books were taken over:
    // the income accounts still hold last year's figures, which the first
    // period does not count.
    client.AddAccounts({
        {"1000", "CURRENT ASSETS", false, "", 0, 0, 0, 0},
        account("1010", "Cash", AccountKind::Asset, 1000000),
        account("1200", "Receivables", AccountKind::Asset, 0),
        account("2010", "Payables", AccountKind::Liability, 0),
        account("3010", "Capital", AccountKind::Equity, -800000),
        account("3900", "Retained Earnings", AccountKind::Equity, -200000),
        {"4000", "REVENUE", false, "", 0, 0, 0, 0},
        account("4010", "Sales", AccountKind::Income, -500000),
        account("4020", "Service", AccountKind::Income, 0),
        {"5000", "OPERATING EXPENSES", false, "", 0, 0, 0, 0},
        account("5010", "Rent", AccountKind::Expense, 300000),
        account("5020", "Supplies", AccountKind::Expense, 0),
    });
    // Has to come before the December close, which carries the year's net income to this account.
    RunBooksOk({"settings", kClient, "--set", "retained-earnings=3900"});

    // Each batch sums to zero, debits positive and credits negative. Cash goes to 10000.00 +
    // 1000.00 - 500.00 = 10500.00, which is also last year's balance in the 01/31/27 comparison.
    Post("GJ", {{"01/10/2026", "1010", "1000.00"}, {"01/10/2026", "4010", "-1000.00"},
                {"01/20/2026", "5010", "500.00"}, {"01/20/2026", "1010", "-500.00"}});
    Close();  // 01/31/26
    // A sale on account: receivables rise to 200.00 and cash stays as it was.
    Post("GJ", {{"02/05/2026", "1200", "200.00"}, {"02/05/2026", "4020", "-200.00"}});
    // The adjustment brings rent to 50.00 for the period and 550.00 for the year, and cash to
    // 10450.00.
    Post("PADJ", {{"02/27/2026", "5010", "50.00"}, {"02/27/2026", "1010", "-50.00"}});
    Close();                                 // 02/28/26
    // Nine closes without lines. The chart test relies on them to tell a month with zero figures
    // from a month whose archive is gone.
    for (int month = 3; month <= 11; ++month) Close();  // nothing posted from March to November
    // Cash becomes 11950.00; the supplies are owed through 2010 and leave it alone. The year ends
    // with income of 2700.00 less expenses of 650.00, a net of 2050.00, so the close below takes
    // 3900 from 2000.00 to 4050.00.
    Post("GJ", {{"12/03/2026", "1010", "1500.00"}, {"12/03/2026", "4010", "-1500.00"},
                {"12/09/2026", "5020", "100.00"}, {"12/09/2026", "2010", "-100.00"}});
    Close();  // 12/31/26: the year's net income goes to retained earnings
    // Receivables reach 1000.00 and cash 11450.00; the new year's earnings start from zero and
    // stand at 300.00.
    Post("GJ", {{"01/08/2027", "1200", "800.00"}, {"01/08/2027", "4010", "-800.00"},
                {"01/15/2027", "5010", "500.00"}, {"01/15/2027", "1010", "-500.00"}});
    Close();  // 01/31/27
    // No close follows, so February 2027 stays the current period, the one a statement shows
    // without --period. Cash ends at 11450.00 + 300.00 - 40.00 = 11710.00 and the year's net at
    // 1100.00 - 540.00 = 560.00.
    Post("GJ", {{"02/02/2027", "1010", "300.00"}, {"02/02/2027", "4020", "-300.00"},
                {"02/12/2027", "5020", "40.00"}, {"02/12/2027", "1010", "-40.00"}});
    // The archive of March 2026 is lost.
    const std::filesystem::path lost = std::filesystem::path(kClient) / "PERIOD-033126";
    // Shows that the close did leave an archive under this name, so its absence in the tests comes
    // from the removal here.
    ASSERT_TRUE(std::filesystem::is_directory(lost));
    // Deleting entries needs write permission on the directory itself; add keeps the permissions
    // already set.
    std::filesystem::permissions(lost, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    for (const auto& entry : std::filesystem::directory_iterator(lost)) std::filesystem::remove(entry.path());
    // This remove takes only an empty directory, so the files have to go first.
    std::filesystem::remove(lost);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // The statement's CSV: each row by its account, or by its description
  // where the account is empty; the header row under "".
  static std::map<std::string, std::vector<std::string>> Statement(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--csv", "-"});
    BooksRun run = Books(args);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(run.code, kBooksOk) << run.err;
    std::map<std::string, std::vector<std::string>> rows;
    CsvText csv = ReadCsv(run.out);
    EXPECT_EQ(csv.error, "");
    for (std::size_t i = 0; i < csv.records.size(); ++i) {
      const std::vector<std::string>& f = csv.records[i].fields;
      const std::string key = i == 0 ? "" : !f.at(0).empty() ? f.at(0) : f.at(1);
      // A second row under the same key would silently replace the first in the map. A row with
      // neither account nor description would collide with the header's key and show up here too.
      EXPECT_EQ(rows.count(key), 0u) << "two rows " << key;
      // Drops the account and description cells, leaving figures that compare directly with
      // Expected::figures.
      rows[key] = std::vector<std::string>(f.begin() + 2, f.end());
    }
    return rows;
  }

  // Static because googletest makes a new fixture object for each test, while the directory has to
  // outlast them all.
  static TempDir* dir_;
};

TempDir* StatementHistory::dir_ = nullptr;

// Only the rows listed are compared; further rows in the statement do not fail a case.
struct Expected {
  const char* row;                     // account, or the text of a heading, total or subtotal
  std::vector<std::string> figures;  // the figure columns; "" an empty cell; {} the row is not there
};

struct StatementCase {
  const char* what;
  std::vector<std::string> options;  // after "report"
  std::vector<std::string> header;   // the figure columns' names
  std::vector<Expected> rows;
};

// Change is the difference over last year's figure: sales to date of 800.00 against 1000.00 give
// -200.00 and -20.0%. It is blank where last year's figure is zero, as for supplies. Per cent of
// income divides by the same column's total income, so 800.00 of 1100.00 is 72.7%, and 1000.00 of
// 1200.00 is 83.3%.
TEST_F(StatementHistory, FiguresOfEachPeriodAsWorkedOutByHand) {
  const StatementCase cases[] = {
      {"first period: last year's income figures forward are not counted",
       {"income-statement", kClient, "--period", "013126"},
       {"period", "year_to_date"},
       {{"4010", {"1000.00", "1000.00"}},
        {"4020", {}},  // neither posted nor carried into the year
        {"5010", {"500.00", "500.00"}},
        {"Total Income", {"1000.00", "1000.00"}},
        {"Net Income", {"500.00", "500.00"}}}},
      {"a prior-period adjustment counts in its period and to date",
       {"income-statement", kClient, "--period", "022826"},
       {"period", "year_to_date"},
       {{"4010", {"0.00", "1000.00"}},
        {"4020", {"200.00", "200.00"}},
        {"5010", {"50.00", "550.00"}},
        {"Total Expenses", {"50.00", "550.00"}},
        {"Net Income", {"150.00", "650.00"}}}},
      {"the year's last period, an account with no lines in it",
       {"income-statement", kClient, "--period", "123126"},
       {"period", "year_to_date"},
       {{"4010", {"1500.00", "2500.00"}},
        {"4020", {"0.00", "200.00"}},
        {"5010", {"0.00", "550.00"}},
        {"5020", {"100.00", "100.00"}},
        {"Total Income", {"1500.00", "2700.00"}},
        {"Net Income", {"1400.00", "2050.00"}}}},
      {"the balance sheet before the year's close: the year's earnings as their own line",
       {"balance-sheet", kClient, "--period", "123126"},
       {"balance"},
       {{"1010", {"11950.00"}},
        {"1200", {"200.00"}},
        {"Total Assets", {"12150.00"}},
        {"2010", {"100.00"}},
        {"3900", {"2000.00"}},
        {"Current year earnings", {"2050.00"}},
        {"Total Equity", {"12050.00"}},
        {"Total Liabilities and Equity", {"12150.00"}},
        {"Assets do not equal liabilities and equity; difference", {}}}},
      {"after the year end: retained earnings hold the year's income, the new year starts at zero",
       {"balance-sheet", kClient, "--period", "013127", "--columns", "period,last-year,difference,change"},
       {"balance", "last_year_balance", "balance_difference", "balance_change_percent"},
       {{"1010", {"11450.00", "10500.00", "950.00", "9.0%"}},
        {"1200", {"1000.00", "0.00", "1000.00", ""}},
        {"3900", {"4050.00", "2000.00", "2050.00", "102.5%"}},
        {"Current year earnings", {"300.00", "500.00", "-200.00", "-40.0%"}},
        {"Total Assets", {"12450.00", "10500.00", "1950.00", "18.6%"}},
        {"Total Liabilities and Equity", {"12450.00", "10500.00", "1950.00", "18.6%"}}}},
      {"the current period against the same period last year, in per cent of income",
       {"income-statement", kClient, "--columns", "ytd,last-ytd,difference,change,percent"},
       {"year_to_date", "year_to_date_percent_of_income", "last_year_year_to_date",
        "last_year_year_to_date_percent_of_income", "year_to_date_difference", "year_to_date_change_percent"},
       {{"4010", {"800.00", "72.7%", "1000.00", "83.3%", "-200.00", "-20.0%"}},
        {"4020", {"300.00", "27.3%", "200.00", "16.7%", "100.00", "50.0%"}},
        {"5010", {"500.00", "45.5%", "550.00", "45.8%", "-50.00", "-9.1%"}},
        {"5020", {"40.00", "3.6%", "0.00", "0.0%", "40.00", ""}},
        {"Total Income", {"1100.00", "100.0%", "1200.00", "100.0%", "-100.00", "-8.3%"}},
        {"Net Income", {"560.00", "50.9%", "650.00", "54.2%", "-90.00", "-13.8%"}}}},
      {"the current balance sheet",
       {"balance-sheet", kClient},
       {"balance"},
       {{"1010", {"11710.00"}},
        {"Total Assets", {"12710.00"}},
        {"Total Liabilities", {"100.00"}},
        {"3010", {"8000.00"}},
        {"Current year earnings", {"560.00"}},
        {"Total Liabilities and Equity", {"12710.00"}}}},
      {"last year's archive missing: its columns hold nothing",
       {"income-statement", kClient, "--period", "013126", "--columns", "period,last-year,difference"},
       {"period", "last_year_period", "period_difference"},
       {{"4010", {"1000.00", "", ""}}, {"Net Income", {"500.00", "", ""}}}},
  };
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = Statement(c.options);
    // Guards the at() below, which would throw without a header row.
    ASSERT_EQ(rows.count(""), 1u);
    EXPECT_EQ(rows.at(""), c.header);
    for (const Expected& e : c.rows) {
      SCOPED_TRACE(e.row);
      // An empty list asks for the row to be absent, unlike a list of empty cells, which asks for
      // a row with blanks.
      if (e.figures.empty()) {
        EXPECT_EQ(rows.count(e.row), 0u);
        continue;
      }
      ASSERT_EQ(rows.count(e.row), 1u);
      EXPECT_EQ(rows.at(e.row), e.figures);
    }
  }
}

TEST_F(StatementHistory, AMissingArchiveIsNotAvailableInTheHeadingAndTheChart) {
  Report report;
  std::string error;
  StatementColumns columns;
  // The period and year-to-date headings expected below come from the defaults; this flag adds
  // last year's column. The client's first period is 01/31/26, so nothing was ever archived for
  // 01/31/25.
  columns.lastYear = true;
  ASSERT_TRUE(BuildStatement(kClient, StatementKind::IncomeStatement, "013126", columns, report, error)) << error;
  std::vector<std::string> headings;
  for (const ReportColumn& c : report.columns) headings.push_back(c.heading);
  EXPECT_EQ(headings, (std::vector<std::string>{"Account", "Description", "Period 01/31/26",
                                                "Period 01/31/25 not available", "YTD 01/31/26"}));

  // The chart of the year 2026: March's archive is gone, April to November
  // had nothing posted.
  ASSERT_TRUE(BuildStatement(kClient, StatementKind::IncomeStatement, "123126", StatementColumns{}, report, error))
      << error;
  ASSERT_EQ(report.chart.bars.size(), 12u);
  // Amounts are in cents. March and April both hold zeros and differ only in the available flag;
  // February's expenses of 5000 are the adjustment.
  struct Bar {
    const char* label;
    bool available;
    MoneyCents income, expenses;
  } expected[] = {{"Jan", true, 100000, 50000}, {"Feb", true, 20000, 5000}, {"Mar", false, 0, 0},
                  {"Apr", true, 0, 0},          {"Nov", true, 0, 0},        {"Dec", true, 150000, 10000}};
  for (const Bar& e : expected) {
    SCOPED_TRACE(e.label);
    auto bar = std::find_if(report.chart.bars.begin(), report.chart.bars.end(),
                            [&](const ReportBar& b) { return b.label == e.label; });
    // Stops before the iterator is dereferenced when no bar has the label.
    ASSERT_NE(bar, report.chart.bars.end());
    EXPECT_EQ(bar->available, e.available);
    EXPECT_EQ(bar->income, e.income);
    EXPECT_EQ(bar->expenses, e.expenses);
  }
  // The balance sheet has no chart.
  ASSERT_TRUE(BuildStatement(kClient, StatementKind::BalanceSheet, "123126", StatementColumns{}, report, error));
  // The report still held twelve bars from the income statement, so this also shows that building
  // a statement leaves none of the old chart behind.
  EXPECT_TRUE(report.chart.bars.empty());
}

// The message is matched as a part of the error text, and a refusal may use any code but kBooksOk.
// The 033126 case depends on the archive removed in the setup; "difference" alone is refused
// because it names no column of figures to compare.
TEST_F(StatementHistory, CommandLineRefusals) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"report", "income-statement", kClient, "--columns", "period,weekly"}, "unknown column 'weekly'"},
      {{"report", "income-statement", kClient, "--columns", "difference"}, "choose at least one"},
      {{"report", "balance-sheet", kClient, "--period", "033126"}, "no period ending 033126"},
      {{"report", "trial-balance", kClient, "--columns", "period"}, "--columns is taken by balance-sheet and income-statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    BooksRun run = Books(c.args);
    EXPECT_NE(run.code, kBooksOk);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
