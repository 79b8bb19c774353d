/*
 * Feeds texts to the calculator's expression evaluator and checks either the value or the exact
 * error message, then checks how a result is written. An outcome carries a value or an error, so
 * each test looks at the value's presence first.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/dialogs/calculator_expression.h"

namespace {

TEST(CalculatorExpressionTest, EvaluatesWithPrecedenceParenthesesAndUnaryMinus) {
  struct Case {
    const char* text;
    double value;
  };
  // Unary signs may follow an operator or each other: "2*-3" is -6 and "--4" is 4. In "-(2+3)*2"
  // the sign applies to the group, giving -5 * 2 = -10.
  const Case cases[] = {
      {"12.5", 12.5},
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"10-4-3", 3},       // left to right
      {"100/4/5", 5},
      {"-5+2", -3},
      {"-(2+3)*2", -10},
      {"2*-3", -6},
      {"--4", 4},
      {"+7", 7},
      {" 1,234.50 + 1 ", 1235.5},  // blanks and a thousands separator
      {".5*4", 2},
      {"100/3", 100.0 / 3},
      {"((((2))))", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CalculatorOutcome r = EvaluateExpression(c.text);
    // Must stop here on failure, because the value is dereferenced below.
    ASSERT_TRUE(r.value.has_value()) << r.error;
    EXPECT_DOUBLE_EQ(*r.value, c.value);
  }
}

TEST(CalculatorExpressionTest, RejectsWhatIsNotAnExpression) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A divisor that works out to zero, as in "5/(2-2)", is refused like a literal 0. Text left
  // after a complete expression, such as the ")" of "1+2)", is an error too.
  const Case cases[] = {
      {"", "Nothing to calculate"},
      {"   ", "Nothing to calculate"},
      {"5/0", "Division by zero"},
      {"5/(2-2)", "Division by zero"},
      {"(1+2", "Missing )"},
      {"1+", "Number expected"},
      {"1+2)", "Unexpected character"},
      {"12abc", "Unexpected character"},
      {"1..2", "Unexpected character"},
      {"*3", "Unexpected character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CalculatorOutcome r = EvaluateExpression(c.text);
    EXPECT_FALSE(r.value.has_value());
    EXPECT_EQ(r.error, c.error);
  }
}

// Deep nesting is refused instead of running out of stack.
TEST(CalculatorExpressionTest, VeryDeepNestingIsRefused) {
  std::string deep(100000, '(');
  deep += "1";
  EXPECT_FALSE(EvaluateExpression(deep).value.has_value());
  // A run of signs nests without any parenthesis, so it needs a limit as well.
  std::string minus(100000, '-');
  EXPECT_FALSE(EvaluateExpression(minus + "1").value.has_value());
}

TEST(CalculatorExpressionTest, ResultIsWrittenWithTwoDecimalsAndNoBlanks) {
  EXPECT_EQ(FormatCalculatorResult(12.5), "12.50");
  EXPECT_EQ(FormatCalculatorResult(100.0 / 3), "33.33");
  EXPECT_EQ(FormatCalculatorResult(-3), "-3.00");
  EXPECT_EQ(FormatCalculatorResult(0.005), "0.01");  // half away from zero
  EXPECT_EQ(FormatCalculatorResult(1234567.891), "1234567.89");
}

}  // namespace
