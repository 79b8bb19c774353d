#include "store/amount_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "records/format_number.h"

namespace {

// Rounds |amount| to whole cents half away from zero, the way FormatNumber
// rounds a two-decimal mask. FormatNumber rounds the value's 15-significant-
// digit form; below 1e9 that form is within 5e-5 of a cent of the value, so
// the plain product agrees with it unless the cents fall within 1e-3 of a
// half. Those (and anything large or not finite) go the long way.
bool FastCents(double amount, std::int64_t* cents) {
  if (!std::isfinite(amount)) return false;
  double scaled = std::fabs(amount) * 100.0;
  if (scaled >= 1e11) return false;
  double whole = std::floor(scaled);
  double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-3) return false;
  *cents = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Writes digits of cents as "[-]int.dd" into the end of buf, right to left,
// with a comma every three integer digits when grouped. Returns the start.
char* WriteCents(char* end, std::int64_t cents, bool negative, bool grouped) {
  char* p = end;
  *--p = static_cast<char>('0' + cents % 10);
  *--p = static_cast<char>('0' + (cents / 10) % 10);
  *--p = '.';
  std::int64_t whole = cents / 100;
  int digits = 0;
  do {
    if (grouped && digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
    ++digits;
  } while (whole > 0);
  if (negative) *--p = '-';
  return p;
}

void AppendMasked(std::string& out, double amount, const char* mask, std::size_t width, bool grouped) {
  std::int64_t cents;
  if (!FastCents(amount, &cents)) {
    out += FormatNumber(mask, amount);
    return;
  }
  char buf[32];
  char* end = buf + sizeof buf;
  char* start = WriteCents(end, cents, amount < 0 && cents != 0, grouped);
  std::size_t length = static_cast<std::size_t>(end - start);
  if (length < width) out.append(width - length, ' ');
  out.append(start, length);
}

}  // namespace

void AppendListAmount(std::string& out, double amount) {
  AppendMasked(out, amount, "###,###,###.##", 14, true);
}

std::string ColumnAmountText(double amount) {
  std::string out;
  AppendMasked(out, amount, "#########.##", 12, false);
  return out;
}

void AppendLineNumber(std::string& out, int n) {
  if (n < 0) {
    out += FormatNumber("0000", n);
    return;
  }
  // Four digits with leading zeros; a larger number is written in full.
  char digits[16];
  char* end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (end - p < 4) *--p = '0';
  out.append(p, static_cast<std::size_t>(end - p));
}

std::string PlainAmountText(MoneyCents cents) {
  bool negative = cents < 0;
  // Work in unsigned so the most negative count has a magnitude too.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 100);
  unsigned hundredths = static_cast<unsigned>(magnitude % 100);
  if (hundredths == 0) return text;
  text += '.';
  text += static_cast<char>('0' + hundredths / 10);
  if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
  return text;
}
