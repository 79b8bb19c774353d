/*
 * Checks the conversions between field bytes, text and numbers: fixed-width and trimmed text,
 * numbers read from text and written through masks, and money in whole cents with its five-byte
 * and three-byte forms. Tables of inputs and expected results cover the special cases. Three tests
 * instead compare with a second way to the same answer: strtod, snprintf, and a general rounding
 * written out in the test. Their inputs come from fixed steps and fixed seeds, so a failure
 * repeats, and no test depends on another.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/money.h"
#include "records/numeric_text.h"
#include "records/packed_amount.h"

namespace {

TEST(FixedText, CutsOrFillsToWidth) {
  EXPECT_EQ(FixedText("ABCDEFG", 4), "ABCD");
  EXPECT_EQ(FixedText("AB", 5), "AB   ");
  EXPECT_EQ(FixedText("", 3), "   ");
  std::uint8_t field[5];
  PutText(field, 5, "ABC");
  EXPECT_EQ(GetText(field, 5), "ABC  ");
}

TEST(RightBlanksTrimmed, OnlyTrailingBlanksGoWhateverTheirCount) {
  // Runs of blanks around the eight-at-a-time step, inner blanks and NULs kept.
  struct Case { std::string text, trimmed; };
  // The counts sit on both sides of eight: 8, 9 and 30 blanks alone, then 7 and 8 after a letter.
  // The text with a NUL is given its length, as a plain literal would end there.
  for (const Case& c : {Case{"", ""}, Case{"        ", ""}, Case{"         ", ""}, Case{std::string(30, ' '), ""},
                        Case{"a       ", "a"}, Case{"a        ", "a"}, Case{"Cash" + std::string(26, ' '), "Cash"},
                        Case{"a b       c        ", "a b       c"}, Case{std::string("x\0        ", 10), std::string("x\0", 2)},
                        Case{"12345678", "12345678"}, Case{" lead", " lead"}}) {
    EXPECT_EQ(RightBlanksTrimmed(c.text), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(TrimRightBlanks(c.text), c.trimmed);
  }
}

// NULs are taken off both ends first, then blanks, and neither step is repeated. NUL NUL blank ab
// blank NUL becomes blank ab blank, then ab. The text is changed in place and the same object
// returned.
TEST(TrimNulsAndBlanks, NulsFirstThenBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string("\0\0 ab \0", 7), "ab"},
      // Blanks outside the NULs protect them: only the blanks go.
      {std::string(" \0ab\0 ", 6), std::string("\0ab\0", 4)},
      {std::string("\0\0\0", 3), ""},
      {"   ", ""},
      {"  a b  ", "a b"},
  };
  for (auto& c : cases) {
    std::string text = c.in;
    std::string& result = TrimNulsAndBlanks(text);
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, c.out);
  }
}

// The characters @ [ ` { stand just outside A-Z and a-z in ASCII, so a range one too wide shows up
// here.
TEST(AsciiCase, OnlyTheLettersAToZChange) {
  struct Case {
    std::string in, upper, lower;
  } cases[] = {
      {"PaDj", "PADJ", "padj"},
      {"ARCUST.Fil", "ARCUST.FIL", "arcust.fil"},
      {"a1-Z9 @[`{", "A1-Z9 @[`{", "a1-z9 @[`{"},
      {"\xC9t\xE9", "\xC9T\xE9", "\xC9t\xE9"},  // single-byte letters outside a-z stay
      {std::string("a\0B", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUpperAscii(c.in), c.upper) << c.in;
    EXPECT_EQ(ToLowerAscii(c.in), c.lower) << c.in;
  }
}

// Reading stops at the first character that cannot continue the number, and no number at all gives
// 0. D marks an exponent as E does, and an exponent without digits is dropped. After & come H for
// hex, B for binary, and O, Q or nothing for octal: &17 is 15, while &18 is 1 because 8 is no
// octal digit.
TEST(NumericValue, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12abc", 12},   {"  -3.5", -3.5}, {"\t\n7", 7},       {"+4", 4},
      {".5", 0.5},     {"1.5E2", 150},   {"1.5D2", 150},     {"2d-1", 0.2},
      {"1e", 1},       {"1e+", 1},       {"5-3", 5},         {"1.2.3", 1.2},
      {"1,000", 1},    {"abc", 0},       {"", 0},            {"-", 0},
      {"&H1F", 31},    {"&hff", 255},    {"&B101", 5},       {"&b12", 1},
      {"&O17", 15},    {"&Q17", 15},     {"&q7", 7},         {"&17", 15},
      {"&18", 1},      {"&", 0},         {"&Z", 0},          {"  &H10", 16},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
}

// Plain numbers are read without strtod; the value must be strtod's to the
// last bit, for every amount a line can hold and for long digit strings
// with the point anywhere.
TEST(NumericValue, PlainNumbersReadAsStrtodReadsThem) {
  std::vector<std::string> texts;
  // The sign is written apart from the digits: -3 cents must read -0.03, but -3 / 100 is 0 and
  // would lose the minus. Steps of 7 reach every ending from 00 to 99.
  for (long long cents = -200000; cents <= 200000; cents += 7)
    texts.push_back((cents < 0 ? "-" : "") + std::to_string(std::llabs(cents) / 100) + "." +
                    std::to_string(std::llabs(cents) % 100 / 10) + std::to_string(std::llabs(cents) % 10));
  std::uint64_t x = 88172645463325252ull;
  for (int k = 0; k < 20000; ++k) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // At most 15 digits are kept, so the digits without their point are a whole number that a
    // double holds exactly. The point may then fall anywhere, before the first digit and after the
    // last included.
    std::string digits = std::to_string(x % 1000000000000000ull);
    const std::size_t point = (x >> 50) % (digits.size() + 1);
    digits.insert(point, ".");
    texts.push_back((x >> 63 ? "-" : "+") + digits);
  }
  for (const char* t : {"0", "-0", "0.", ".0", "999999999999999", "99999999999999.9", ".999999999999999",
                        "9999999999999999", "0.1", "0.3", "1234567.89", "-92233720368547.58"})
    texts.push_back(t);
  for (const std::string& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr), got = NumericValue(text);
    // Bytes are compared because == would take -0.0 and 0.0 as equal.
    ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << '"' << text << '"';
  }
}

TEST(NumericValue, NulIsNotSkipped) {
  // The literals are split because \012 in one piece would be a single octal escape, not a NUL
  // followed by 12.
  EXPECT_EQ(NumericValue(std::string("\0" "12", 3)), 0);
  EXPECT_EQ(NumericValue(std::string("12\0" "3", 4)), 12);
}

// A # place without a digit is filled with blanks, a 0 place with zeros, and a number too wide for
// its mask is written in full, not cut. Halves go away from zero as the decimal reads: 1.005 gives
// 1.01 although its double lies slightly below. A value that rounds to zero loses its minus.
TEST(FormatNumber, AllMasks) {
  struct Case {
    const char* mask;
    double value;
    const char* text;
  } cases[] = {
      {"####", 12, "  12"},
      {"####", 0, "   0"},
      {"0000", 7, "0007"},
      {"0000", 12345, "12345"},
      {"##,###,###.##", 1234.5, "     1,234.50"},
      {"##,###,###.##", -5, "        -5.00"},
      {"##,###,###.##", 0, "         0.00"},
      {"##,###,###.##", 1234567890.12, "1,234,567,890.12"},
      {"###,###,###.##", -1234.5, "     -1,234.50"},
      {"###,###,###.##", 999999999.99, "999,999,999.99"},
      {"###,###,###.##", -0.004, "          0.00"},
      {"#########.##", 1234.5, "     1234.50"},
      {"#########.##", -12.34, "      -12.34"},
      {"##.##", 3.14159, " 3.14"},
      {"##.##", 1.005, " 1.01"},
      {"#.00", 0.5, "0.50"},
      {"#.00", 25, "25.00"},
      {"#.00", 0.125, "0.13"},
      {"#.00", -0.125, "-0.13"},
  };
  for (auto& c : cases)
    EXPECT_EQ(FormatNumber(c.mask, c.value), c.text) << c.mask << " of " << c.value;
}

// Whole cents are written from integers; they must read as the general
// path writes them: half away from zero at fewer places, as the amount
// reads in 15 digits (0.15 to one place is 0.2).
TEST(FormatNumber, WholeCentsReadAsTheyAreWritten) {
  struct Case {
    const char* mask;
    double value;
    const char* text;
  } cases[] = {
      {"#", 2.5, "3"},        {"#", -2.5, "-3"},       {"#", 0.49, "0"},      {"#.0", 0.15, "0.2"},
      {"#.0", 0.25, "0.3"},   {"#.0", -0.05, "-0.1"},  {"#.0", 0.04, "0.0"},  {"#.000", 1.23, "1.230"},
      {"####", 32767, "32767"}, {"0000", 0.5, "0001"}, {"#.00", -0.0, "0.00"}, {"#.00", 0.01, "0.01"},
      {"##,###,###.##", 9999999999999.99, "9,999,999,999,999.99"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatNumber(c.mask, c.value), c.text) << c.mask << " of " << c.value;
  // At two places the C library's own rounding of whole cents is exact.
  for (long long cents = -200000; cents <= 200000; cents += 7) {
    const double value = static_cast<double>(cents) / 100;
    char expected[64];
    // Twelve places match the mask: nine digits, the point and two decimals.
    std::snprintf(expected, sizeof expected, "%12.2f", value);
    if (cents == 0) std::snprintf(expected, sizeof expected, "%12.2f", 0.0);
    ASSERT_EQ(FormatNumber("#########.##", value), expected) << cents;
  }
}

TEST(MoneyCents, HalfToEven) {
  struct Case {
    double units;
    MoneyCents cents;
  } cases[] = {
      {0.125, 12}, {0.375, 38}, {0.625, 62}, {-0.125, -12}, {-0.375, -38}, {-0.625, -62},
      {-12.34, -1234}, {1234.56, 123456}, {0.0, 0}, {NAN, 0}, {INFINITY, 0},
  };
  for (auto& c : cases) EXPECT_EQ(CentsFromDouble(c.units), c.cents) << c.units;
  EXPECT_EQ(DoubleFromCents(-1234), -12.34);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

// Amounts in the range of the integer shortcut convert exactly as the
// general rounding does: halves, near-halves, both signs, the range's ends.
TEST(MoneyCents, ShortcutAgreesWithTheGeneralRounding) {
  // The limits stop short of the ends of int64, about 9.22e18, because casting a double outside
  // that range is undefined.
  auto general = [](double units) {
    double cents = RoundHalfEven(units * 100.0);
    if (cents >= 9.2e18) return MoneyCents{INT64_MAX};
    if (cents <= -9.2e18) return MoneyCents{INT64_MIN};
    return static_cast<MoneyCents>(cents);
  };
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<std::int64_t> whole(-4'000'000'000'000'000, 4'000'000'000'000'000);
  std::uniform_int_distribution<int> small(-100000, 100000);
  for (int i = 0; i < 20000; ++i) {
    const double halves = (small(rng) + 0.5) / 100.0;
    // One representable step above or below the half, by turns, where a shortcut would most easily
    // round the wrong way.
    const double near = std::nextafter(halves, i % 2 ? 1e9 : -1e9);
    const double wide = static_cast<double>(whole(rng)) / 100.0 + (i % 7) * 0.001;
    for (double units : {halves, near, wide, -halves, small(rng) / 100.0})
      ASSERT_EQ(CentsFromDouble(units), general(units)) << units;
  }
  for (double units : {3.9999e13, -3.9999e13, 4.0e13, -4.0e13, 1e300, -1e300, 0.005, -0.005, 0.015, -0.015})
    EXPECT_EQ(CentsFromDouble(units), general(units)) << units;
}

// Four bytes hold the whole units, signed and lowest byte first; the fifth holds 0 to 99
// hundredths, which are always added. The whole part is therefore rounded down: -12.34 is -13 and
// 66, stored as F3 FF FF FF 42, and -0.01 is -1 and 99.
TEST(PackedAmount, BytesOfTheExamples) {
  struct Case {
    MoneyCents cents;
    std::array<std::uint8_t, 5> bytes;
  } cases[] = {
      {-1234, {0xF3, 0xFF, 0xFF, 0xFF, 0x42}},
      {123456, {0xD2, 0x04, 0x00, 0x00, 0x38}},
      {0, {0, 0, 0, 0, 0}},
      {-1234 + 50, {0xF4, 0xFF, 0xFF, 0xFF, 16}},  // -12 and 16
      {-1, {0xFF, 0xFF, 0xFF, 0xFF, 99}},
  };
  for (auto& c : cases) {
    std::array<std::uint8_t, 5> field{};
    EncodePackedAmount(field.data(), c.cents);
    EXPECT_EQ(field, c.bytes) << c.cents;
    EXPECT_EQ(DecodePackedAmount(c.bytes.data()), c.cents);
  }
}

TEST(PackedAmount, NormaliseKeepsTheValue) {
  // Whole 0 with 150 hundredths is 1.50; normal form is 1 and 50.
  std::uint8_t field[5] = {0, 0, 0, 0, 150};
  NormalisePackedAmount(field);
  EXPECT_EQ(field[0], 1);
  EXPECT_EQ(field[4], 50);
  EXPECT_EQ(DecodePackedAmount(field), 150);
}

// The same split with only two bytes for the whole units. Blanks need a rule of their own: read as
// numbers, they would be 0x2020 = 8224 units and 32 hundredths, not zero.
TEST(ShortAmount, ThreeBlanksAreZeroAndRoundTrip) {
  const std::uint8_t blanks[3] = {' ', ' ', ' '};
  EXPECT_EQ(DecodeShortAmount(blanks), 0);
  for (MoneyCents cents : {MoneyCents{-1234}, MoneyCents{123456}, MoneyCents{0}, MoneyCents{99}}) {
    std::uint8_t field[3];
    EncodeShortAmount(field, cents);
    EXPECT_EQ(DecodeShortAmount(field), cents);
  }
  std::uint8_t field[3];
  EncodeShortAmount(field, -1234);
  EXPECT_EQ(field[0], 0xF3);
  EXPECT_EQ(field[1], 0xFF);
  EXPECT_EQ(field[2], 66);
}

}  // namespace
