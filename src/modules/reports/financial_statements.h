#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/reports/client_books.h"
#include "modules/reports/report.h"

// The balance sheet and the income statement, with the columns a user
// chooses. Every figure comes from the books of a period as the close kept
// them (the current books or a closed period's archive), in cents.
//
// The figures of an account in one period's books:
//   the period       its three period totals (debits, credits and prior-
//                    period adjustments): what was posted in the month;
//   to date          its balance as the window shows it: the totals plus the
//                    balance forward, which an income-statement account
//                    does not count in the first period of the fiscal year.
//                    So an income-statement account's balance is its year
//                    to date, and a balance-sheet account's its balance at
//                    the period end.
// The balance sheet shows balances only: its period and year-to-date
// columns are one column, the balance at the period end, and so are its
// two columns of last year.

enum class StatementKind { BalanceSheet, IncomeStatement };

struct StatementColumns {
  bool period = true;           // the period (on the balance sheet: the balance at its end)
  bool yearToDate = true;       // the year to date
  bool lastYear = false;        // the same period a year earlier
  bool lastYearToDate = false;  // last year to the same period
  bool difference = false;      // each comparison: this year less last year
  bool change = false;          // each comparison: the difference in per cent of last year
  bool percentOfIncome = false; // income statement: each figure in per cent of its total income

  bool operator==(const StatementColumns&) const = default;
  bool NeedsLastYear() const { return lastYear || lastYearToDate; }
};

// The names of the columns as a list takes them, in this order:
// period, ytd, last-year, last-ytd, difference, change, percent.
std::vector<std::string_view> StatementColumnNames();
// A comma-separated list of those names. False, with the reason, for an
// unknown name or a list that names no figure column.
bool ParseStatementColumns(std::string_view list, StatementColumns& columns, std::string& error);
std::string StatementColumnList(const StatementColumns& columns);

// The books behind a statement: the period's own, last year's same period
// (nullptr when its archive is missing), and for the income statement's
// chart the fiscal year's periods up to the statement's, in order (books
// nullptr where the archive is missing).
struct StatementMonth {
  std::string periodEnd;  // mmddyy
  const ClientBooks* books = nullptr;
};

struct StatementBooks {
  const ClientBooks* period = nullptr;
  const ClientBooks* lastYear = nullptr;
  std::string lastYearPeriodEnd;  // mmddyy
  std::vector<StatementMonth> fiscalYear;
};

Report BalanceSheetReport(const StatementBooks& books, const StatementColumns& columns);
Report IncomeStatementReport(const StatementBooks& books, const StatementColumns& columns);
Report StatementReport(StatementKind kind, const StatementBooks& books, const StatementColumns& columns);

// A period end a year before mmddyy: the last day of the same month
// ("022924" gives "022823", "022825" gives "022924"); "" for no date.
std::string PeriodEndYearBefore(const std::string& mmddyy);

// The text of a per cent with one decimal, of part over whole ("12.5%");
// "" when whole is zero. Rounded half away from zero.
std::string PercentText(MoneyCents part, MoneyCents whole);
