#include "ui/amount_arithmetic.h"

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

}  // namespace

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

std::string StoredAmount(const std::string& text) {
  std::optional<std::string> value = EvaluateAmountText(text);
  return TrimLeftBlanks(value ? *value : text);
}
