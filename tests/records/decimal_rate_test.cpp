#include "records/decimal_rate.h"

#include <gtest/gtest.h>

#include "records/numeric_text.h"

namespace {

// The exact reading follows the numeric-text rules: blanks skipped, an
// exponent with E or D, reading stops at the first stray character, other
// bases are whole numbers; the result has no trailing zeros.
TEST(DecimalRate, ReadsTheNumberAsWritten) {
  struct Case {
    const char* text;
    std::int64_t significand;
    int exponent;
  } cases[] = {
      {"1.45", 145, -2},     {"  6.2  ", 62, -1},  {"0.0145", 145, -4}, {"6.20", 62, -1},
      {"100", 1, 2},         {"145D-2", 145, -2},  {"1.5e1", 15, 0},    {"-0.5", -5, -1},
      {"+.25x", 25, -2},     {"7.65%", 765, -2},   {"", 0, 0},          {"abc", 0, 0},
      {"0.000", 0, 0},       {"&H10", 16, 0},      {"&12", 1, 1},       {"\t\n3", 3, 0},
      {"1234567890123456789012", 123456789012345678, 4},
  };
  for (const Case& c : cases) {
    DecimalNumber n = ExactNumericValue(c.text);
    EXPECT_EQ(n.significand, c.significand) << '"' << c.text << '"';
    EXPECT_EQ(n.exponent, c.exponent) << '"' << c.text << '"';
  }
}

// A percentage (1 or more) becomes a fraction; a fraction stays.
TEST(DecimalRate, NormalisedPercentages) {
  struct Case {
    const char *text, *fraction;
  } cases[] = {{"6.2", "0.062"}, {"1", "0.01"}, {"1.45", "0.0145"}, {"0.9", "0.9"},
               {"0.062", "0.062"}, {"0.99999", "0.99999"}, {"100", "1"}, {"-6.2", "-6.2"}, {"", "0"}};
  for (const Case& c : cases)
    EXPECT_EQ(DecimalRate::FromText(c.text).Normalised(), DecimalRate::FromText(c.fraction)) << c.text;
  EXPECT_DOUBLE_EQ(DecimalRate::FromText("1.45").Normalised().ToDouble(), 0.0145);
}

// Products rounded to the cent, an exact half to the even cent, in both
// directions of sign, and held at the limits instead of wrapping.
TEST(DecimalRate, TimesCentsRoundsHalvesToEven) {
  struct Case {
    const char* rate;
    MoneyCents cents, expected;
  } cases[] = {
      {"0.0145", 15000, 218},   // 217.5
      {"0.0145", 1000, 14},     // 14.5
      {"0.0145", 3000, 44},     // 43.5
      {"0.0145", -15000, -218},
      {"0.0145", -1000, -14},
      {"0.062", 1250, 78},      // 77.5
      {"0.062", 10007, 620},    // 620.434
      {"-0.5", 3, -2},          // -1.5
      {"12", 5, 60},
      {"1E-40", 9000000000000000000, 0},
      {"1E30", 5, INT64_MAX},
      {"1E30", -5, INT64_MIN},
      {"999999", 9000000000000000000, INT64_MAX},
      {"0", 12345, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecimalRate::FromText(c.rate).TimesCents(c.cents), c.expected) << c.rate << " * " << c.cents;
}

}  // namespace
