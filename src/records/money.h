#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

// Every amount and total in memory is a signed count of cents.
using MoneyCents = std::int64_t;

// The money range: every amount and total the books hold lies within
// -2,147,483,647.99 to 2,147,483,647.99. That is what the narrowest field a
// posting reaches can store: the 5-byte packed amounts of the chart totals
// and the invoice, customer and payee figures have a signed 32-bit whole
// part (their lowest value, -2,147,483,648.00, is left out so that the
// range is symmetric and taking an amount back by negating it cannot leave
// it). The journal's doubles hold every figure of the range exactly to the
// cent (it is far below 2^53 cents), and a sum of two figures in range is
// far inside int64, so checking a sum needs no wider type. A stored amount
// outside the range (or NaN or infinite) is damaged: it never takes part
// in a sum.
inline constexpr MoneyCents kMaxMoneyCents = 214'748'364'799;
inline constexpr MoneyCents kMinMoneyCents = -kMaxMoneyCents;

// Stands for a figure that cannot be held: a damaged stored amount, or a
// shown total that left the range. It lies far outside the range, so every
// checked sum refuses it and every display shows it as damaged, and far
// inside int64, so negating it or adding an amount to it cannot overflow.
inline constexpr MoneyCents kDamagedCents = std::numeric_limits<MoneyCents>::max() / 4;

inline constexpr bool InMoneyRange(MoneyCents cents) {
  return cents >= kMinMoneyCents && cents <= kMaxMoneyCents;
}

// a + b when both and their sum lie in the money range; nothing otherwise.
// The one place where the books' sums of cents are formed.
inline std::optional<MoneyCents> CheckedSum(MoneyCents a, MoneyCents b) {
  if (!InMoneyRange(a) || !InMoneyRange(b)) return std::nullopt;
  const MoneyCents sum = a + b;  // both within +-2^38: cannot overflow
  if (!InMoneyRange(sum)) return std::nullopt;
  return sum;
}

// The same for a total that is only shown (the reference total, a sum
// while a journal loads): a damaged operand or a sum beyond the range gives
// kDamagedCents, which stays so through every later add.
inline MoneyCents ShownSum(MoneyCents a, MoneyCents b) {
  const std::optional<MoneyCents> sum = CheckedSum(a, b);
  return sum ? *sum : kDamagedCents;
}

// A stored double (currency units) as cents: CentsFromDouble when it is a
// number within the money range, kDamagedCents when it is NaN, infinite
// or beyond the range.
MoneyCents StoredCents(double units);

// A stored double (currency units) to cents: x * 100 to the nearest integer,
// an exact half going to the even integer.
MoneyCents CentsFromDouble(double units);

// Cents to the double written into a floating-point field.
double DoubleFromCents(MoneyCents cents);

// Rounds a double to the nearest integer, ties to even (the rounding the
// file formats use everywhere a count or a figure is taken whole).
double RoundHalfEven(double value);

// The largest amount of the range as the messages write it:
// "2,147,483,647.99".
std::string MoneyLimitText();
// Cents as the messages write an amount: "-1,234.50", no blanks.
std::string GroupedMoneyText(MoneyCents cents);
