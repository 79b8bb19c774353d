#include "store/amount_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "records/format_number.h"

namespace {

// Rounds |amount| to whole cents half away from zero, the way FormatNumber
// rounds a two-decimal mask. FormatNumber rounds the value's 15-significant-
// digit form; below 1e9 that form is within 5e-5 of a cent of the value, so
// the plain product agrees with it unless the cents fall within 1e-3 of a
// half. Those (and anything large or not finite) go the long way.
bool FastCents(double amount, std::uint64_t* cents) {
  if (!std::isfinite(amount)) return false;
  double scaled = std::fabs(amount) * 100.0;
  if (scaled >= 1e11) return false;
  double whole = static_cast<double>(static_cast<std::uint64_t>(scaled));  // floor: scaled >= 0
  double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-3) return false;
  *cents = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Writes "[-]int.dd" right-aligned in `width` blanks, with a comma every
// three integer digits when grouped. Returns the length (at least width).
std::size_t WriteMasked(char* out, double amount, std::size_t width, bool grouped) {
  std::uint64_t cents;
  if (!FastCents(amount, &cents)) return 0;
  char buf[kShortTextRoom];
  char* end = buf + sizeof buf;
  char* p = end;
  *--p = static_cast<char>('0' + cents % 10);
  *--p = static_cast<char>('0' + cents / 10 % 10);
  *--p = '.';
  auto whole = static_cast<std::uint32_t>(cents / 100);  // below 1e9
  int digits = 0;
  do {
    if (grouped && digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
    ++digits;
  } while (whole > 0);
  if (amount < 0 && cents != 0) *--p = '-';
  auto length = static_cast<std::size_t>(end - p);
  std::size_t pad = length < width ? width - length : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, p, length);
  return pad + length;
}

void AppendOrFormat(std::string& out, std::size_t length, const char* text, const char* mask, double value) {
  if (length > 0) out.append(text, length);
  else out += FormatNumber(mask, value);
}

// The long way of an amount text: a damaged amount shows as such.
void AppendAmount(std::string& out, std::size_t length, const char* text, const char* mask, double amount) {
  if (length == 0 && !InMoneyRange(StoredCents(amount)))
    out += DamagedText(std::string_view(mask).size());
  else
    AppendOrFormat(out, length, text, mask, amount);
}

}  // namespace


std::size_t WriteListAmount(char* out, double amount) { return WriteMasked(out, amount, 14, true); }

std::size_t WriteColumnAmount(char* out, double amount) { return WriteMasked(out, amount, 12, false); }

std::size_t WriteLineNumber(char* out, int n) {
  if (n < 0) return 0;
  // Four digits with leading zeros; a larger number is written in full.
  char digits[16];
  char* end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (end - p < 4) *--p = '0';
  auto length = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, length);
  return length;
}

void AppendListAmount(std::string& out, double amount) {
  char text[kShortTextRoom];
  AppendAmount(out, WriteListAmount(text, amount), text, "###,###,###.##", amount);
}

std::string ColumnAmountText(double amount) {
  char text[kShortTextRoom];
  std::string out;
  AppendAmount(out, WriteColumnAmount(text, amount), text, "#########.##", amount);
  return out;
}

std::string DamagedText(std::size_t width) {
  const std::string text(kDamagedAmountText);
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string MaskedMoney(std::string_view mask, MoneyCents cents) {
  return InMoneyRange(cents) ? FormatNumber(mask, DoubleFromCents(cents)) : DamagedText(mask.size());
}

void AppendLineNumber(std::string& out, int n) {
  char text[kShortTextRoom];
  AppendOrFormat(out, WriteLineNumber(text, n), text, "0000", n);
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
