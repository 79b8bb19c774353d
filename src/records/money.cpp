#include "records/money.h"

#include <cfenv>
#include <cmath>

double RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-
  // even unless someone changed it; do not rely on that.
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

MoneyCents CentsFromDouble(double units) {
  if (!std::isfinite(units)) return 0;
  double cents = RoundHalfEven(units * 100.0);
  // Clamp to what an int64 holds so garbage in a file cannot overflow.
  if (cents >= 9.2e18) return INT64_MAX;
  if (cents <= -9.2e18) return INT64_MIN;
  return static_cast<MoneyCents>(cents);
}

double DoubleFromCents(MoneyCents cents) {
  return static_cast<double>(cents) / 100.0;
}
