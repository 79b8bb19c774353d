#include "records/numeric_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Accumulating in a double means a long run of digits loses low bits instead of wrapping. A digit
// too large for the base ends the number: "129" in base 8 gives 1 * 8 + 2 = 10.
double BasedValue(std::string_view s, int base) {
  double v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= base) break;
    v = v * base + d;
  }
  return v;
}

// Length of the decimal number at the start of s (0 when none).
std::size_t DecimalLength(std::string_view s, bool* hasDigits) {
  std::size_t i = 0;
  bool digits = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; digits = true; }
  // Digits on one side of the point are enough: "5." and ".5" count, but "-." has length 0.
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; digits = true; }
  }
  *hasDigits = digits;
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    // The letter and its sign belong to the number only when a digit follows: "12E+" has length 2,
    // "12E+3" length 5.
    if (k > j) i = k;
  }
  return i;
}

std::string_view SkipLeading(std::string_view s) {
  while (!s.empty() && IsSkipped(s.front())) s.remove_prefix(1);
  return s;
}

// The value of a number of the plain form (a sign, at most 15 digits, a
// point among them, no exponent) worked out without strtod, which costs
// as much as a whole posting: the digits as a whole number and the power
// of ten are both exact in a double, so their quotient is rounded once,
// as strtod rounds. False for any other form.
bool PlainDecimalValue(std::string_view s, double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) ++i;
  std::int64_t whole = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9' || ++digits > 15) return false;
    whole = whole * 10 + (c - '0');
    if (point) ++decimals;
  }
  const double v = static_cast<double>(whole) / kPowers[decimals];
  value = negative ? -v : v;
  return true;
}

}  // namespace

double NumericValue(std::string_view text) {
  std::string_view s = SkipLeading(text);
  if (!s.empty() && s.front() == '&') {
    s.remove_prefix(1);
    if (s.empty()) return 0;
    char k = s.front();
    if (k == 'H' || k == 'h') return BasedValue(s.substr(1), 16);
    if (k == 'B' || k == 'b') return BasedValue(s.substr(1), 2);
    if (k == 'O' || k == 'o' || k == 'Q' || k == 'q') return BasedValue(s.substr(1), 8);
    if (k >= '0' && k <= '9') return BasedValue(s, 8);
    return 0;
  }
  bool digits = false;
  std::size_t n = DecimalLength(s, &digits);
  if (n == 0) return 0;
  if (double v; PlainDecimalValue(s.substr(0, n), v)) return v;
  std::string number(s.substr(0, n));
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'e';
  double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return 0;
  return v;
}

// Prefixed numbers do not count: "&H1F" gives false here, although NumericValue reads it as 31.
bool StartsWithNumber(std::string_view text) {
  std::string_view s = SkipLeading(text);
  bool digits = false;
  DecimalLength(s, &digits);
  return digits;
}

namespace {

// The digits, point and exponent of a decimal number of known length.
DecimalNumber ExactDecimal(std::string_view s) {
  DecimalNumber n;
  bool negative = false;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int digits = 0;  // significant digits kept
  bool afterPoint = false;
  long exponent = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      afterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (digits == 0 && c == '0') {
      if (afterPoint) --exponent;  // leading zeros only move the point
      continue;
    }
    // Eighteen digits always fit in int64. For "-1.450" the loop reaches 1450 and exponent -3, and
    // the steps below make that -145 and -2.
    if (digits < 18) {
      n.significand = n.significand * 10 + (c - '0');
      ++digits;
      if (afterPoint) --exponent;
    } else if (!afterPoint) {
      ++exponent;  // a dropped digit before the point still counts a place
    }
  }
  if (i < s.size()) {  // the exponent letter
    ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
    long e = 0;
    // Capping at every step keeps e from overflowing however many digits follow.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) e = std::min(e * 10 + (s[i] - '0'), 99999L);
    exponent += minus ? -e : e;
  }
  // Zero must leave here, as the loop below would never end on it.
  if (n.significand == 0) return {};
  while (n.significand % 10 == 0) {
    n.significand /= 10;
    ++exponent;
  }
  n.exponent = static_cast<int>(std::clamp(exponent, -99999L, 99999L));
  if (negative) n.significand = -n.significand;
  return n;
}

}  // namespace

DecimalNumber ExactNumericValue(std::string_view text) {
  std::string_view s = SkipLeading(text);
  if (!s.empty() && s.front() == '&') {
    // Whole numbers of another base: exact in a double up to 2^53.
    double whole = NumericValue(s);
    // Converting a double this large to int64 would be undefined, so the result is held at the
    // maximum.
    if (whole >= 0x1p63) return {INT64_MAX, 0};
    DecimalNumber n{static_cast<std::int64_t>(whole), 0};
    if (n.significand == 0) return {};
    // Trailing zeros move to the exponent as in ExactDecimal: "&H64" is 100, held as 1 and 2.
    while (n.significand % 10 == 0) {
      n.significand /= 10;
      ++n.exponent;
    }
    return n;
  }
  bool digits = false;
  std::size_t length = DecimalLength(s, &digits);
  return length == 0 ? DecimalNumber{} : ExactDecimal(s.substr(0, length));
}
