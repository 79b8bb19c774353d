#include "modules/maintenance/sorted_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each key keeps the line it was first given on, compared as the index
// compares keys (blank-filled, cut to 6 characters), however many come.
TEST(KeyLines, NamesTheFirstLineOfAKeyGivenTwice) {
  KeyLines lines(2);
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(lines.Note("K" + std::to_string(k), k + 1), 0) << k;
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(lines.Note("K" + std::to_string(k), 5000), k + 1) << k;
  EXPECT_EQ(lines.Note("K7    ", 6000), 8) << "trailing blanks";
  EXPECT_EQ(lines.Note("K123456", 6001), 0) << "the first six characters are new";
  EXPECT_EQ(lines.Note("K12345", 6002), 6001) << "and are this key";
  EXPECT_EQ(lines.Note("", 6003), 0);
  EXPECT_EQ(lines.Note("      ", 6004), 6003) << "empty is all blanks";
}

}  // namespace
