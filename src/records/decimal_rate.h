#pragma once
#include <cstdint>
#include <string_view>

#include "records/money.h"

// A rate as it was written in a file: significand * 10^exponent, exactly.
// Held as a double, "1.45" percent would be a binary fraction just below
// 0.0145, and a withholding that comes to an exact half cent (150.00 at
// 1.45% is 2.175) would round down instead of to the even cent.
class DecimalRate {
 public:
  DecimalRate() = default;
  // The number a text starts with, read as every number of the program is
  // read (0 when the text starts with no number).
  static DecimalRate FromText(std::string_view text);

  // A rate of 1 or more is a percentage: the fraction it stands for.
  DecimalRate Normalised() const;

  // rate * cents, rounded to the nearest cent, an exact half to the even
  // cent; a product beyond what cents can hold is held at the limit.
  MoneyCents TimesCents(MoneyCents cents) const;

  // The nearest double, for showing the rate.
  double ToDouble() const;

  std::int64_t Significand() const { return significand_; }
  int Exponent() const { return exponent_; }
  // Both sides are kept without trailing zeros in the significand, so equal
  // rates compare equal.
  bool operator==(const DecimalRate&) const = default;

 private:
  DecimalRate(std::int64_t significand, int exponent) : significand_(significand), exponent_(exponent) {}

  std::int64_t significand_ = 0;
  int exponent_ = 0;
};
