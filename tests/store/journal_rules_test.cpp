/*
 * Pins down the journal rules with tables of inputs and expected answers: which journal codes are
 * special, which accounts mark a memo line, and whether a date falls in the period named by its
 * last day. The rules are called as plain functions on text or numbers, with no session or file
 * behind them. Many rows sit just beside a limit, such as a code with one blank too many or a date
 * one day late.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/journal_rules.h"

namespace {

using namespace std::string_literals;

// Case is ignored but length is not, so a padded "PADJ " is refused. The s suffix keeps the NULs
// inside the strings. "\xD0" stands apart from "ADJ" because the hex escape would otherwise take
// in the A and D as digits.
TEST(JournalRules, AdjustmentJournalIsPadjInCapitals) {
  struct Case {
    std::string journal;
    bool adjustment;
  } cases[] = {
      {"PADJ", true},          {"padj", true},   {"PaDj", true},  {"REVJ", false},
      {"PAD", false},          {"PADJ ", false}, {" PADJ", false}, {"PAD\0"s, false},
      {"P\0DJ"s, false},       {"GJ  ", false},  {"", false},     {"\xD0" "ADJ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAdjustmentJournal(c.journal), c.adjustment) << c.journal;
}

TEST(JournalRules, ThreeCodesAreStoredInCapitals) {
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"padj", "PADJ"}, {"Revj", "REVJ"}, {"recJ", "RECJ"}, {"PADJ", "PADJ"}, {"RECJ", "RECJ"},
      {"gen", "gen"},   {"Gj", "Gj"},     {"rec", "rec"},   {"padj ", "padj "}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredJournalCode(c.typed), c.stored) << c.typed;
}

// The order of trimming decides " \0*": no NUL stands at either end, so only the blank goes and
// "\0*" is left, which is no memo. StartsWithMemoMark trims nothing and looks at the first
// character.
TEST(JournalRules, MemoAccountIsTheMarkAloneOnceNulsThenBlanksAreTrimmed) {
  struct Case {
    std::string account;
    bool memo, marked;  // IsMemoAccount, StartsWithMemoMark
  } cases[] = {
      {"*", true, true},           {"*     ", true, true},      {"  *   ", true, false},
      {"\0\0*\0\0\0"s, true, false}, {"\0 * \0"s, true, false}, {" \0*"s, false, false},
      {"**", false, true},         {"*1", false, true},          {"10*", false, false},
      {"", false, false},          {"      ", false, false},     {"1000  ", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsMemoAccount(c.account), c.memo) << c.account;
    EXPECT_EQ(StartsWithMemoMark(c.account), c.marked) << c.account;
  }
}

TEST(JournalRules, PeriodIsTheMonthOfThePeriodEndUpToItsDay) {
  struct Case {
    std::string date, periodEnd;
    bool in;
  } cases[] = {
      {"011526", "013126", true},  {"010126", "013126", true},  {"013126", "013126", true},
      {"013226", "013126", false}, {"021526", "013126", false}, {"011525", "013126", false},
      {"021426", "021426", true},  {"021526", "021426", false}, {"01152", "013126", false},
      {"011526", "01312", false},  {"", "", false},             {"011526", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(InPeriod(c.date, c.periodEnd), c.in) << c.date << " " << c.periodEnd;
}

// Two-digit years 26 and 49 are read as 2026 and 2049, 50 and 99 as 1950 and 1999, so 2050 does
// not match "063050".
TEST(JournalRules, PeriodOfFullYearsAsksForTheCentury) {
  struct Case {
    int year, month, day;
    std::string periodEnd;
    bool in;
  } cases[] = {
      {2026, 1, 15, "013126", true},  {2026, 1, 31, "013126", true},  {2026, 2, 1, "013126", false},
      {1926, 1, 15, "013126", false}, {2025, 1, 15, "013126", false}, {1999, 12, 31, "123199", true},
      {2099, 12, 1, "123199", false}, {2049, 6, 30, "063049", true},  {1950, 6, 1, "063050", true},
      {2050, 6, 1, "063050", false},  {2026, 1, 15, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InPeriod(c.year, c.month, c.day, c.periodEnd), c.in) << c.year << "-" << c.month << "-" << c.day;
}

TEST(JournalRules, PeriodFirstDay) {
  EXPECT_EQ(PeriodFirstDay("013126"), "010126");
  EXPECT_EQ(PeriodFirstDay("123199"), "120199");
  EXPECT_EQ(PeriodFirstDay("1231"), "");
}

}  // namespace
