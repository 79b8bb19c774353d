#include "ui/entry/amount_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/money.h"
#include "records/numeric_text.h"

namespace {

// a to the cent and b to the ten-thousandth, both half to even as every
// figure the program takes whole.
double ToCents(double value) { return RoundHalfEven(value * 100.0); }
double ToTenThousandths(double value) { return RoundHalfEven(value * 10000.0); }

std::string Result(double value) { return TrimLeftBlanks(FormatNumber("#.00", value)); }

// The text between the first sign and the next one (or the end).
std::string SecondOperand(const std::string& text, std::size_t sign, char c) {
  std::size_t end = text.find(c, sign + 1);
  return text.substr(sign + 1, end == std::string::npos ? std::string::npos : end - sign - 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One typed figure: an optional sign, then digits with an optional point and
// decimals, or digits grouped by thousands separators as the list writes
// them ("1,250.00"), which then need the point. Blanks around it are
// allowed.
bool IsTypedFigure(const std::string& text) {
  const std::string t = TrimBlanks(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t start = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  std::size_t leading = i - start;
  bool grouped = false;
  if (i < t.size() && t[i] == ',') {
    if (leading < 1 || leading > 3) return false;
    while (i < t.size() && t[i] == ',') {
      for (std::size_t k = 1; k <= 3; ++k)
        if (i + k >= t.size() || !IsDigit(t[i + k])) return false;
      i += 4;
    }
    grouped = true;
  }
  std::size_t decimals = 0;
  const bool point = i < t.size() && t[i] == '.';
  if (point) {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++decimals;
  }
  if (i != t.size()) return false;
  if (grouped && !point) return false;
  return leading + decimals > 0;
}

std::string WithoutSeparators(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ',') out += c;
  return out;
}

// a and b of "a/b" or "a*b", each a typed figure.
bool IsTypedOperation(const std::string& text, char sign) {
  const std::size_t at = text.find(sign);
  if (at == std::string::npos || text.find_first_of("/*", at + 1) != std::string::npos) return false;
  const std::string a = text.substr(0, at), b = text.substr(at + 1);
  if (!IsTypedFigure(a) || !IsTypedFigure(b)) return false;
  // A divisor or factor of 0 gives no result.
  return ToTenThousandths(NumericValue(TrimBlanks(WithoutSeparators(b)))) != 0;
}

}  // namespace

bool IsTypedAmount(const std::string& text) {
  const std::string t = TrimBlanks(text);
  if (t.empty() || t == "?" || IsTypedFigure(t)) return true;
  const std::size_t signs = std::count(t.begin(), t.end(), '/') + std::count(t.begin(), t.end(), '*');
  if (signs != 1) return false;
  return IsTypedOperation(t, t.find('/') != std::string::npos ? '/' : '*');
}

std::optional<std::string> EvaluateAmountText(const std::string& text) {
  std::optional<std::string> result;
  if (std::size_t slash = text.find('/'); slash != std::string::npos) {
    const double a = ToCents(NumericValue(text.substr(0, slash)));
    const double b = ToTenThousandths(NumericValue(SecondOperand(text, slash, '/')));
    if (b != 0) result = Result((a / 100.0) / (b / 10000.0));
  }
  if (std::size_t star = text.find('*'); star != std::string::npos) {
    const double a = ToCents(NumericValue(text.substr(0, star)));
    const double b = ToTenThousandths(NumericValue(SecondOperand(text, star, '*')));
    if (b != 0) result = Result((a / 100.0) * (b / 10000.0));
  }
  return result;
}

std::string StoredAmount(const std::string& typed) {
  // Thousands separators are dropped from an amount typed the way the list
  // writes it; any other text is kept for the amount step to refuse.
  const std::string text = IsTypedAmount(typed) ? WithoutSeparators(typed) : typed;
  std::optional<std::string> value = EvaluateAmountText(text);
  return TrimLeftBlanks(value ? *value : text);
}
