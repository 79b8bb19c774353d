#include "records/decimal_rate.h"

#include <cstdlib>
#include <string>

#include "records/numeric_text.h"

namespace {

__extension__ typedef __int128 Wide;

constexpr Wide kCentsMax = INT64_MAX;
constexpr Wide kCentsMin = INT64_MIN;

MoneyCents Saturated(Wide value) {
  if (value > kCentsMax) return INT64_MAX;
  if (value < kCentsMin) return INT64_MIN;
  return static_cast<MoneyCents>(value);
}

// value / 10^places, to the nearest integer, an exact half to even.
Wide DivideRounded(Wide value, int places) {
  Wide divisor = 1;
  for (int i = 0; i < places; ++i) divisor *= 10;
  Wide quotient = value / divisor;  // toward zero
  Wide remainder = value % divisor;
  if (remainder < 0) {  // make it floor division
    quotient -= 1;
    remainder += divisor;
  }
  const Wide twice = remainder * 2;
  if (twice > divisor || (twice == divisor && quotient % 2 != 0)) quotient += 1;
  return quotient;
}

int DigitCount(std::int64_t n) {
  int digits = 1;
  for (std::uint64_t u = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n); u >= 10;
       u /= 10)
    ++digits;
  return digits;
}

}  // namespace

DecimalRate DecimalRate::FromText(std::string_view text) {
  DecimalNumber n = ExactNumericValue(text);
  return DecimalRate(n.significand, n.exponent);
}

DecimalRate DecimalRate::Normalised() const {
  // significand * 10^exponent >= 1 exactly when its leading digit stands at
  // or before the units place.
  if (significand_ > 0 && DigitCount(significand_) - 1 + exponent_ >= 0)
    return DecimalRate(significand_, exponent_ - 2);
  return *this;
}

MoneyCents DecimalRate::TimesCents(MoneyCents cents) const {
  if (significand_ == 0 || cents == 0) return 0;
  // Both factors are below 2^63, so the product fits in 127 bits.
  Wide product = static_cast<Wide>(significand_) * cents;
  if (exponent_ >= 0) {
    for (int i = 0; i < exponent_; ++i) {
      if (product > kCentsMax || product < kCentsMin) break;
      product *= 10;
    }
    return Saturated(product);
  }
  // Below 10^-38 of the product nothing reaches half a cent (|product| < 10^37).
  if (exponent_ < -38) return 0;
  return Saturated(DivideRounded(product, -exponent_));
}

double DecimalRate::ToDouble() const {
  // Through the decimal text, so the double is the one nearest the rate.
  return std::strtod((std::to_string(significand_) + "e" + std::to_string(exponent_)).c_str(), nullptr);
}
