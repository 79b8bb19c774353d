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

// Keys in the index's order, as an export gives them, then one out of it:
// every key keeps its line either way.
TEST(KeyLines, KeysInOrderAndOutOfIt) {
  auto code = [](int k) {
    std::string digits = std::to_string(k);
    return "A" + std::string(5 - digits.size(), '0') + digits;
  };
  KeyLines lines(1000);
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(lines.Note(code(2 * k), k + 1), 0) << k;
  EXPECT_EQ(lines.Note(code(998), 2000), 500) << "a key given again, in the middle";
  EXPECT_EQ(lines.Note(code(1998), 2001), 1000) << "the last key again";
  EXPECT_EQ(lines.Note(code(3), 2002), 0) << "a new key out of order";
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(lines.Note(code(2 * k), 3000), k + 1) << k;
  EXPECT_EQ(lines.Note(code(3), 3001), 2002);
  EXPECT_EQ(lines.Note(code(5), 3002), 0);
}

}  // namespace
