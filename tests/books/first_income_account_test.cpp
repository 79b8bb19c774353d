// The first income account decides which balances carry into a new fiscal
// year. A client made with an empty chart starts with none; the chart
// import then sets it, and check (and so the close) reports an account
// whose kind contradicts it, so no balance forward is lost without a word.

#include <gtest/gtest.h>

#include <fstream>

#include "modules/check/client_check.h"
#include "run_books.h"
#include "session/client_file.h"
#include "support/client_fixture.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string FirstIncomeAccount(const std::string& client) {
  ClientFields fields;
  EXPECT_TRUE(ReadClientFields(client, fields));
  return fields.firstIncomeAccount;
}

BooksRun NewEmptyClient(const std::string& periodEnd) {
  return Books({"new", "ACME", "--name", "Acme", "--period-end", periodEnd, "--fiscal-year-end", "1231", "--chart",
                "empty"});
}

constexpr const char* kChartHeader = "account,description,kind,postable,balance_forward\n";

// Guards against the chart import leaving the first income account blank,
// which makes every balance an income-statement one.
TEST(FirstIncomeAccount, ChartImportSetsABlankOneToTheLowestIncomeOrExpenseAccount) {
  struct Case {
    const char* rows;
    const char* wanted;  // the first income account after the import
    bool told;
  } cases[] = {
      {"1010,Cash,asset,yes,500.00\n4010,Sales,income,yes,0\n5000,Rent,expense,yes,0\n", "4010", true},
      {"6000,Rent,expense,yes,0\n1010,Cash,asset,yes,0\n4500,Interest,income,yes,0\n", "4500", true},
      {"1010,Cash,asset,yes,0\n3900,Retained,equity,yes,0\n5010,Wages,expense,yes,0\n", "5010", true},
      {"1010,Cash,asset,yes,0\n4000,INCOME,income,no,0\n4010,Sales,income,yes,0\n", "4000", true},  // a heading too
      {"1010,Cash,asset,yes,500.00\n2010,Payable,liability,yes,0\n", "", false},
      {"1010,Cash,,yes,0\n4010,Sales,,yes,0\n", "", false},  // no kinds: nothing to go by
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    TempDir dir;
    ASSERT_EQ(NewEmptyClient("013124").code, kBooksOk);
    WriteText("chart.csv", std::string(kChartHeader) + c.rows);
    BooksRun run = Books({"chart", "import", "ACME", "chart.csv"});
    ASSERT_EQ(run.code, kBooksOk) << run.err;
    EXPECT_EQ(FirstIncomeAccount("ACME"), c.wanted);
    const std::string note = std::string("The first income account was blank; it is now ") + c.wanted +
                             ", the lowest income or expense account of the chart.\n";
    EXPECT_EQ(run.out.find(note) != std::string::npos, c.told) << run.out;
  }
}

TEST(FirstIncomeAccount, ChartImportKeepsOneThatIsSet) {
  TempDir dir;
  ClientFixture client("ACME");
  client.WriteClient({});  // 4000
  client.AddAccount({"1010", "Cash", true, "", 0, 0, 0, 0, AccountKind::Asset});
  const std::vector<std::uint8_t> before = FileBytes("ACME/CLIENT");
  WriteText("chart.csv", std::string(kChartHeader) + "3500,Other income,income,yes,0\n");
  BooksRun run = Books({"chart", "import", "ACME", "chart.csv"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_EQ(run.out, "1 account added, 0 changed.\n");
  EXPECT_EQ(FileBytes("ACME/CLIENT"), before);
}

// The fault as a user meets it: a client with an empty chart in the first
// month of its fiscal year, a cash account imported with its balance; the
// balance must show and survive the close.
TEST(FirstIncomeAccount, ABalanceForwardImportedInTheYearsFirstPeriodShowsAndSurvivesTheClose) {
  TempDir dir;
  ASSERT_EQ(NewEmptyClient("013124").code, kBooksOk);
  WriteText("cash.csv", std::string(kChartHeader) + "1010,Cash,asset,yes,500.00\n");
  ASSERT_EQ(Books({"chart", "import", "ACME", "cash.csv"}).code, kBooksOk);

  // With no income account yet the setting stays blank: check says what it
  // costs, and the close refuses while it holds.
  BooksRun check = Books({"check", "ACME"});
  EXPECT_EQ(check.code, kBooksFailed);
  EXPECT_NE(check.out.find("CLIENT: the first income account is blank, so the balance-sheet account 1010 loses its "
                           "balance forward in the first period of a fiscal year."),
            std::string::npos)
      << check.out;
  const std::vector<std::uint8_t> chartBefore = FileBytes("ACME/GLCOA");
  BooksRun refused = Books({"close", "ACME"});
  EXPECT_EQ(refused.code, kBooksFailed);
  EXPECT_NE(refused.err.find("the first income account is blank"), std::string::npos) << refused.err;
  EXPECT_EQ(FileBytes("ACME/GLCOA"), chartBefore);

  WriteText("income.csv", std::string(kChartHeader) + "4010,Sales,income,yes,0\n");
  ASSERT_EQ(Books({"chart", "import", "ACME", "income.csv"}).code, kBooksOk);
  EXPECT_EQ(Books({"check", "ACME"}).code, kBooksOk);
  BooksRun trial = Books({"report", "trial-balance", "ACME"});
  EXPECT_NE(trial.out.find("1010    Cash                                     500.00"), std::string::npos) << trial.out;

  BooksRun closed = Books({"close", "ACME"});
  ASSERT_EQ(closed.code, kBooksOk) << closed.err;
  BooksRun chart = Books({"chart", "export", "ACME"});
  EXPECT_NE(chart.out.find("1010,Cash,asset,yes,500.00\r\n"), std::string::npos) << chart.out;
  trial = Books({"report", "trial-balance", "ACME"});
  EXPECT_NE(trial.out.find("1010    Cash                                     500.00"), std::string::npos) << trial.out;
}

// Guards against kinds that contradict the setting going unreported.
TEST(FirstIncomeAccount, CheckReportsAnAccountWhoseKindContradictsTheSetting) {
  using K = AccountKind;
  struct Account {
    const char* number;
    K kind;
  };
  struct Case {
    const char* firstIncome;
    std::vector<Account> accounts;
    std::vector<std::string> findings;
  } cases[] = {
      {"4000", {{"1010", K::Asset}, {"3900", K::Equity}, {"4010", K::Income}, {"6010", K::Expense}}, {}},
      {"4000",
       {{"1010", K::Asset}, {"4500", K::Asset}},
       {"GLCOA: account 4500 (asset, record 2) is at or above the first income account 4000, so its balance forward "
        "is dropped in the first period of a fiscal year."}},
      {"4000",
       {{"2010", K::Liability}, {"3500", K::Expense}, {"4010", K::Income}},
       {"GLCOA: account 3500 (expense, record 2) is below the first income account 4000, so its balance is carried "
        "into a new fiscal year."}},
      {"4000", {{"1010", K::Unknown}, {"4500", K::Unknown}}, {}},  // no kind: nothing to contradict
      {"",
       {{"1010", K::Asset}, {"2010", K::Liability}, {"4010", K::Income}},
       {"CLIENT: the first income account is blank, so all 2 balance-sheet accounts of the chart (1010 first) lose "
        "their balance forward in the first period of a fiscal year; the lowest income or expense account is 4010."}},
      {"", {{"4010", K::Income}, {"6010", K::Expense}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstIncome);
    TempDir dir;
    ClientFixture client("ACME");
    ClientSetup setup;
    setup.firstIncomeAccount = c.firstIncome;
    client.WriteClient(setup);
    for (const Account& a : c.accounts) client.AddAccount({a.number, "Account", true, "", 0, 0, 0, 0, a.kind});
    std::vector<std::string> lines;
    for (const CheckFinding& f : CheckClient("ACME")) lines.push_back(f.Line());
    EXPECT_EQ(lines, c.findings);
  }
}

}  // namespace
