#include "modules/reports/statement_books.h"

#include <cstdio>

#include "modules/reports/period_history.h"

namespace {

const BookPeriod* PeriodAtMonth(const std::vector<BookPeriod>& periods, int monthIndex) {
  for (const BookPeriod& p : periods)
    if (p.MonthIndex() == monthIndex) return &p;
  return nullptr;
}

// "mmddyy" of the last day of the month (months since year 0); "" before
// year 0, where a client without a period end puts last year.
std::string MonthEnd(int monthIndex) {
  if (monthIndex < 0) return {};
  const int year = monthIndex / 12, month = monthIndex % 12 + 1;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int day = month == 2 && leap ? 29 : kDays[month - 1];
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", month, day, year % 100);
  return text;
}

}  // namespace

bool LoadStatementBooks(const std::string& clientDirectory, StatementKind kind, const std::string& periodEnd,
                        const StatementColumns& columns, LoadedStatement& loaded, std::string& error) {
  loaded = LoadedStatement{};
  std::vector<BookPeriod> periods;
  if (!ListBookPeriods(clientDirectory, periods, error)) return false;
  const BookPeriod* period = ChoosePeriod(periods, periodEnd, clientDirectory, error);
  if (!period) return false;
  // Each period's books read once, whichever columns or months need them.
  auto load = [&](const BookPeriod& p, std::string& why) -> const ClientBooks* {
    auto books = std::make_unique<ClientBooks>();
    if (!LoadPeriodBooks(p, *books, why, kBookChartFigures)) return nullptr;
    return loaded.held.emplace_back(std::move(books)).get();
  };
  StatementBooks& books = loaded.books;
  books.period = load(*period, error);
  if (!books.period) return false;
  const int month = period->MonthIndex();
  books.lastYearPeriodEnd = MonthEnd(month - 12);
  if (columns.NeedsLastYear()) {
    std::string ignored;  // an archive that cannot be read is one that is not there
    if (const BookPeriod* last = PeriodAtMonth(periods, month - 12)) books.lastYear = load(*last, ignored);
  }
  if (kind == StatementKind::IncomeStatement) {
    const int yearEndMonth = FiscalYearEndMonth(books.period->settings.fiscalYearEnd);
    // Months since the fiscal year began, this one not counted.
    const int into = ((period->month - yearEndMonth - 1) % 12 + 12) % 12;
    for (int m = month - into; m <= month; ++m) {
      StatementMonth entry{MonthEnd(m), nullptr};
      if (m == month) {
        entry.books = books.period;
      } else if (const BookPeriod* p = PeriodAtMonth(periods, m)) {
        std::string ignored;
        entry.books = load(*p, ignored);
      }
      books.fiscalYear.push_back(entry);
    }
  }
  return true;
}

bool BuildStatement(const std::string& clientDirectory, StatementKind kind, const std::string& periodEnd,
                    const StatementColumns& columns, Report& report, std::string& error) {
  LoadedStatement loaded;
  if (!LoadStatementBooks(clientDirectory, kind, periodEnd, columns, loaded, error)) return false;
  report = StatementReport(kind, loaded.books, columns);
  return true;
}
