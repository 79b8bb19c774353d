/*
 * Formats a double under a mask whose length is the least width, whose characters after the point
 * count the decimals, and whose commas and zeros switch on grouping and zero fill. FormatNumber
 * passes the magnitude to DecimalDigits, which works in integers through CentsDigits when
 * ExactCents accepts the value and otherwise rounds printed digits. Both routes give an empty
 * integer part for zero, which FormatNumber relies on when it settles the sign and the leading 0.
 */
#include "records/format_number.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// DecimalDigits for a magnitude of whole cents (ExactCents): the same
// digits worked out in integers.
void CentsDigits(long long cents, int decimals, std::string* intPart, std::string* fracPart) {
  // At min(decimals, 2) places, rounded once, half away from zero (cents
  // are not negative here).
  const int kept = decimals < 2 ? decimals : 2;
  const long long divisor = kept == 2 ? 1 : kept == 1 ? 10 : 100;
  // For one decimal, 12345 cents become (12345 + 5) / 10 = 1235, which splits into 123 and 5.
  const long long scaled = (cents + divisor / 2) / divisor;
  long long unit = 1;
  for (int i = 0; i < kept; ++i) unit *= 10;
  const long long whole = scaled / unit;
  *intPart = whole == 0 ? std::string() : std::to_string(whole);
  fracPart->clear();
  if (kept > 0) {
    // Adding unit keeps leading zeros: 5 cents give 105, hence "05".
    const std::string frac = std::to_string(scaled % unit + unit);  // "1" then the digits
    fracPart->assign(frac, 1, std::string::npos);
  }
  fracPart->resize(static_cast<std::size_t>(decimals), '0');
}

// The value's magnitude as decimal digits rounded half away from zero to
// `decimals` places, taken from 15 significant digits so that a figure such
// as 1.005 rounds the way it reads.
void DecimalDigits(double magnitude, int decimals, std::string* intPart, std::string* fracPart) {
  long long cents = 0;
  if (ExactCents(magnitude, &cents) && cents >= 0) return CentsDigits(cents, decimals, intPart, fracPart);
  int exponent = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
  // 1.005 is stored slightly low, but at 14 places it prints as 1.00500000000000, so two decimals
  // round up to 1.01.
  int places = 14 - exponent;
  if (places < decimals) places = decimals;
  // The largest double has 309 integer digits, so with 30 places the text still fits buf.
  if (places > 30) places = 30;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", places, magnitude);
  std::string s(buf);
  std::size_t point = s.find('.');
  std::string ip = point == std::string::npos ? s : s.substr(0, point);
  std::string fp = point == std::string::npos ? "" : s.substr(point + 1);
  fp.resize(static_cast<std::size_t>(places), '0');
  bool roundUp = places > decimals && fp[static_cast<std::size_t>(decimals)] >= '5';
  // Joined without the point, the digits let a carry cross it: 9.996 to two places goes from "999"
  // to "1000", then splits into "10" and "00".
  std::string digits = ip + fp.substr(0, static_cast<std::size_t>(decimals));
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0) {
      if (digits[i] == '9') { digits[i] = '0'; --i; }
      else { ++digits[i]; break; }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  *intPart = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  *fracPart = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  std::size_t nz = intPart->find_first_not_of('0');
  *intPart = nz == std::string::npos ? "" : intPart->substr(nz);
}

}  // namespace

// Negative values qualify too; cents is written only on success.
bool ExactCents(double value, long long* cents) {
  // 15 digits of cents: below 1e13 units.
  if (!(std::fabs(value) < 1e13)) return false;
  // Rounding absorbs the product's error: 0.29 * 100.0 falls just below 29.
  const double scaled = std::round(value * 100.0);
  const long long c = static_cast<long long>(scaled);
  // Division is correctly rounded: c / 100.0 is the double nearest c cents.
  if (static_cast<double>(c) / 100.0 != value) return false;
  *cents = c;
  return true;
}

std::string FormatNumber(std::string_view mask, double value) {
  if (!std::isfinite(value)) value = 0;
  std::size_t point = mask.find('.');
  std::string_view intMask = mask.substr(0, point);
  int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mask.size() - point - 1);
  bool separators = intMask.find(',') != std::string_view::npos;
  bool zeroFill = mask.find('0') != std::string_view::npos;
  bool hasIntPositions = intMask.find_first_of("#0") != std::string_view::npos;

  std::string ip, fp;
  DecimalDigits(std::fabs(value), decimals, &ip, &fp);
  // A value that rounds to zero loses its minus: -0.001 at two decimals shows no sign.
  bool negative = value < 0 && (ip.size() > 0 || fp.find_first_not_of('0') != std::string::npos);
  // A mask such as ".##" has no integer position, so 0.5 gives ".50".
  if (ip.empty() && hasIntPositions) ip = "0";
  if (separators) {
    std::string grouped;
    int count = 0;
    for (int i = static_cast<int>(ip.size()) - 1; i >= 0; --i) {
      grouped.insert(grouped.begin(), ip[i]);
      if (++count % 3 == 0 && i > 0) grouped.insert(grouped.begin(), ',');
    }
    ip = grouped;
  }
  std::string body = ip;
  if (decimals > 0) body += "." + fp;
  std::size_t width = mask.size();
  std::string sign = negative ? "-" : "";
  // The fill follows grouping, so added zeros get no commas, and the sign counts towards the
  // width: -42 under "000000" gives "-00042".
  if (zeroFill) {
    while (sign.size() + body.size() < width) body.insert(body.begin(), '0');
    return sign + body;
  }
  std::string out = sign + body;
  // A result longer than the mask is returned whole, never cut.
  if (out.size() < width) out.insert(out.begin(), width - out.size(), ' ');
  return out;
}

std::string CountText(long long count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count) + ' ';
  if (count == 1 || count == -1) return text.append(one);
  if (many.empty()) return text.append(one).append("s");
  return text.append(many);
}
