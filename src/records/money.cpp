#include "records/money.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "records/format_number.h"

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
  const double scaled = units * 100.0;
  // Every amount a journal holds: the rounding in integers, without the
  // library calls, for the 32,767 lines a load converts. Below 2^52 the
  // fraction scaled - floor is exact, so this is RoundHalfEven to the bit.
  if (scaled > -4.0e15 && scaled < 4.0e15) {
    auto floor = static_cast<MoneyCents>(scaled);  // toward zero
    if (static_cast<double>(floor) > scaled) --floor;
    const double diff = scaled - static_cast<double>(floor);
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    return floor % 2 == 0 ? floor : floor + 1;
  }
  if (!std::isfinite(units)) return 0;
  double cents = RoundHalfEven(scaled);
  // Clamp to what an int64 holds so garbage in a file cannot overflow.
  if (cents >= 9.2e18) return INT64_MAX;
  if (cents <= -9.2e18) return INT64_MIN;
  return static_cast<MoneyCents>(cents);
}

double DoubleFromCents(MoneyCents cents) {
  return static_cast<double>(cents) / 100.0;
}

MoneyCents StoredCents(double units) {
  // Also false for NaN.
  if (!(units > -2.2e9 && units < 2.2e9)) return kDamagedCents;
  const MoneyCents cents = CentsFromDouble(units);
  return InMoneyRange(cents) ? cents : kDamagedCents;
}

std::string MoneyLimitText() {
  return GroupedMoneyText(kMaxMoneyCents);
}

std::string GroupedMoneyText(MoneyCents cents) {
  std::string text = FormatNumber("###,###,###.##", DoubleFromCents(cents));
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}
