#include <gtest/gtest.h>

#include <string>

#include "store/journal_rules.h"

namespace {

using namespace std::string_literals;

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

}  // namespace
