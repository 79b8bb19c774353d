// The statements over books built in memory: a chart without kinds split at
// the first income account, books out of balance, the columns' list and
// the per cent and date helpers.

#include <gtest/gtest.h>

#include <cstring>

#include "ledger/account_kind.h"
#include "modules/reports/financial_statements.h"
#include "modules/reports/report_render.h"
#include "records/fixed_text.h"

namespace {

struct Line {
  const char* number;
  const char* description;
  bool postable;
  AccountKind kind;
  MoneyCents period, forward;
};

ClientBooks Books(const std::vector<Line>& lines, std::int16_t periodInYear = 2) {
  ClientBooks books;
  books.clientName = "MEMORY";
  books.settings.periodEnd = "043027";
  books.settings.firstIncomeAccount = FixedText("4000", 6);
  books.settings.periodInYear = periodInYear;
  auto rules = std::make_shared<PostingSession>();
  rules->client = books.settings;
  books.rules = rules;
  for (const Line& l : lines) {
    ChartAccount& a = books.chartAccounts.emplace_back();
    const std::string number = FixedText(l.number, 6), description = FixedText(l.description, 30);
    std::string codes(27, ' ');
    codes[0] = l.postable ? 'R' : 'H';
    SetKindInCodes(codes, l.kind);
    std::memcpy(a.number, number.data(), 6);
    std::memcpy(a.description, description.data(), 30);
    std::memcpy(a.codes, codes.data(), 27);
    (l.period >= 0 ? a.periodDebits : a.periodCredits) = l.period;
    a.balanceForward = l.forward;
  }
  return books;
}

// Each row as "text|figure|figure", the figure columns of the report (a
// heading as its text alone).
std::vector<std::string> Rows(const Report& r) {
  std::vector<std::string> rows;
  for (const ReportRow& row : r.rows) {
    std::string text = CellText(row.cells[0]).empty() ? CellText(row.cells[1]) : CellText(row.cells[0]);
    if (row.style != RowStyle::Group)
      for (std::size_t i = 2; i < row.cells.size(); ++i) text += "|" + CellText(row.cells[i]);
    rows.push_back(text);
  }
  return rows;
}

constexpr AccountKind U = AccountKind::Unknown;

TEST(FinancialStatements, AChartWithoutKindsIsSplitAtTheFirstIncomeAccount) {
  // Below 4000 the balance sheet's accounts, from it the income statement's;
  // 3999 sorts below it, 4000 itself and 40001 above.
  const ClientBooks books = Books({
      {"1000", "Cash", true, U, 15000, 100000},
      {"2000", "Loan", true, U, 0, -60000},
      {"3999", "Capital", true, U, 0, -40000},
      {"4000", "Sales", true, U, -30000, -70000},
      {"40001", "Interest", true, U, -1000, 0},
      {"5000", "Wages", true, U, 16000, 70000},
  });
  StatementBooks statement;
  statement.period = &books;
  StatementColumns columns;  // the period and the year to date
  EXPECT_EQ(Rows(BalanceSheetReport(statement, columns)),
            (std::vector<std::string>{"Balance Sheet Accounts", "1000|1,150.00", "2000|-600.00", "3999|-400.00",
                                      "Total Balance Sheet Accounts|150.00", "Equity", "Current year earnings|150.00",
                                      "Total Equity|150.00", "Total Liabilities and Equity|150.00"}));
  // Income and expenses apart only by their sign: credit-positive, and the
  // income base of the per cents the credit figures.
  columns.percentOfIncome = true;
  EXPECT_EQ(Rows(IncomeStatementReport(statement, columns)),
            (std::vector<std::string>{"Income and Expenses", "4000|300.00|96.8%|1,000.00|99.0%",
                                      "40001|10.00|3.2%|10.00|1.0%", "5000|-160.00|-51.6%|-860.00|-85.1%",
                                      "Total Income and Expenses|150.00|48.4%|150.00|14.9%",
                                      "Net Income|150.00|48.4%|150.00|14.9%"}));
}

TEST(FinancialStatements, BooksOutOfBalanceSayBy) {
  // A balance forward of 12.34 that nothing balances.
  const ClientBooks books = Books({
      {"1000", "ASSETS", false, U, 0, 0},
      {"1010", "Cash", true, AccountKind::Asset, 0, 51234},
      {"3010", "Capital", true, AccountKind::Equity, 0, -50000},
      {"4010", "Sales", true, AccountKind::Income, -2000, 0},
      {"5010", "Rent", true, AccountKind::Expense, 2000, 0},
  });
  StatementBooks statement;
  statement.period = &books;
  const Report r = BalanceSheetReport(statement, StatementColumns{});
  ASSERT_FALSE(r.rows.empty());
  EXPECT_EQ(r.rows.back().style, RowStyle::Note);
  EXPECT_EQ(Rows(r).back(), "Assets do not equal liabilities and equity; difference|12.34");
  EXPECT_EQ(Rows(r)[r.rows.size() - 2], "Total Liabilities and Equity|500.00");
  // The text form prints the note whole, not cut at the width of the
  // chart's descriptions.
  EXPECT_EQ(ReportTextLine(r, r.rows.back()),
            "        Assets do not equal liabilities and equity; difference            12.34");
}

// Each account holds at most the largest amount, but a total of several may
// lie beyond it, as the trial balance's totals do: the statements add them
// up in full and still balance.
TEST(FinancialStatements, TotalsBeyondTheLargestAmountAreAddedInFull) {
  const MoneyCents big = kMaxMoneyCents - 99;  // 2,147,483,647.00
  const ClientBooks books = Books({
      {"1010", "Cash", true, AccountKind::Asset, 0, big},
      {"1500", "Building", true, AccountKind::Asset, 0, big},
      {"2500", "Mortgage", true, AccountKind::Liability, 0, -big},
      {"3010", "Capital", true, AccountKind::Equity, 0, -big},
      {"4010", "Sales", true, AccountKind::Income, -big, 0},
      {"4020", "Service", true, AccountKind::Income, -big, 0},
      {"5010", "Rent", true, AccountKind::Expense, big, 0},
      {"5020", "Wages", true, AccountKind::Expense, big, 0},
  });
  StatementBooks statement;
  statement.period = &books;
  StatementColumns columns;
  columns.yearToDate = false;
  EXPECT_EQ(Rows(BalanceSheetReport(statement, columns)),
            (std::vector<std::string>{"Assets", "1010|2,147,483,647.00", "1500|2,147,483,647.00",
                                      "Total Assets|4,294,967,294.00", "Liabilities", "2500|2,147,483,647.00",
                                      "Total Liabilities|2,147,483,647.00", "Equity", "3010|2,147,483,647.00",
                                      "Current year earnings|0.00", "Total Equity|2,147,483,647.00",
                                      "Total Liabilities and Equity|4,294,967,294.00"}));
  const std::vector<std::string> income = Rows(IncomeStatementReport(statement, columns));
  ASSERT_GE(income.size(), 3u);
  EXPECT_EQ(income[3], "Total Income|4,294,967,294.00");
  EXPECT_EQ(income.back(), "Net Income|0.00");
}

TEST(FinancialStatements, ColumnLists) {
  struct Case {
    const char* list;
    bool ok;
    const char* normal;  // as StatementColumnList gives it back
  } cases[] = {
      {"period", true, "period"},
      {"ytd, period", true, "period,ytd"},
      {"last-ytd,change,percent,difference", true, "last-ytd,difference,change,percent"},
      {"period,ytd,last-year,last-ytd,difference,change,percent", true,
       "period,ytd,last-year,last-ytd,difference,change,percent"},
      {"difference,change", false, ""},
      {"", false, ""},
      {"period,,ytd", false, ""},
      {"Period", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    StatementColumns columns;
    std::string error;
    EXPECT_EQ(ParseStatementColumns(c.list, columns, error), c.ok) << error;
    if (c.ok) EXPECT_EQ(StatementColumnList(columns), c.normal);
    else EXPECT_FALSE(error.empty());
  }
}

TEST(FinancialStatements, PerCentsAndLastYearsPeriodEnds) {
  struct Percent {
    MoneyCents part, whole;
    const char* text;
  } percents[] = {{1, 8, "12.5%"}, {-1, 8, "-12.5%"}, {1, 3, "33.3%"}, {2, 3, "66.7%"}, {5, 0, ""},
                  {0, 7, "0.0%"},  {1, 2000, "0.1%"}, {1, 2001, "0.0%"}, {300, 100, "300.0%"}, {-1, -4, "25.0%"}};
  for (const Percent& p : percents) EXPECT_EQ(PercentText(p.part, p.whole), p.text) << p.part << "/" << p.whole;
  struct Before {
    const char* end;
    const char* yearBefore;
  } ends[] = {{"022924", "022823"}, {"022825", "022924"}, {"013100", "013199"}, {"123126", "123125"},
              {"1231", ""},         {"133126", ""}};
  for (const Before& b : ends) EXPECT_EQ(PeriodEndYearBefore(b.end), b.yearBefore) << b.end;
}

}  // namespace
