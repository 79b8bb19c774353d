#pragma once
#include <optional>
#include <string>
#include <string_view>

// The popup calculator's arithmetic: decimal numbers, + - * /, parentheses
// and unary minus (or plus), with the usual precedence and left-to-right
// order. Blanks are ignored. A thousands separator "," inside a number is
// skipped so pasted figures like 1,234.50 work.

struct CalculatorOutcome {
  std::optional<double> value;  // empty when the text is not a valid expression
  std::string error;            // why, in words the dialog can show
};

CalculatorOutcome EvaluateExpression(std::string_view text);

// The result as the amount field takes it: two decimals, rounded half away
// from zero, no blanks or separators ("12.50", "-3.00").
std::string FormatCalculatorResult(double value);
