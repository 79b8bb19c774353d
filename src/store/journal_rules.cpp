/*
 * Applies the journal-code, memo and period rules to stored text. Period ends are cut by position,
 * month at 0, day at 2 and year at 4, so the period functions first check for six characters. One
 * InPeriod compares texts, the other numbers.
 */
#include "store/journal_rules.h"

#include <cstdlib>

#include "records/fixed_text.h"

std::string StoredJournalCode(std::string_view journal) {
  std::string upper = ToUpperAscii(journal);
  for (std::string_view code : kCapitalsJournals)
    if (upper == code) return upper;
  return std::string(journal);
}

bool StartsWithMemoMark(std::string_view account) { return !account.empty() && account.front() == '*'; }

bool InPeriod(std::string_view date, std::string_view periodEnd) {
  if (date.size() != 6 || periodEnd.size() != 6) return false;
  // Two-digit texts sort as their numbers do, so "09" <= "31" holds.
  return date.substr(0, 2) == periodEnd.substr(0, 2) && date.substr(4, 2) == periodEnd.substr(4, 2) &&
         date.substr(2, 2) <= periodEnd.substr(2, 2);
}

bool InPeriod(int year, int month, int day, std::string_view periodEnd) {
  if (periodEnd.size() != 6) return false;
  auto number = [&](std::size_t at) { return std::atoi(std::string(periodEnd.substr(at, 2)).c_str()); };
  const int yy = number(4);
  // 49 gives 2049, 50 gives 1950.
  const int endYear = yy + (yy < 50 ? 2000 : 1900);
  return year == endYear && month == number(0) && day <= number(2);
}

std::string PeriodFirstDay(std::string_view periodEnd) {
  if (periodEnd.size() != 6) return "";
  return std::string(periodEnd.substr(0, 2)) + "01" + std::string(periodEnd.substr(4, 2));
}
