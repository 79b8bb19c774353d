/*
 * Evaluates typed arithmetic by recursive descent and formats the answer. Each grammar level is
 * one method that reads from the shared position and returns a double, so precedence follows from
 * which method calls which. Errors are not thrown: the first one is kept in error_, the loops stop
 * on it, and Run discards the number. A Parser serves one text, since nothing resets its state.
 */
#include "ui/dialogs/calculator_expression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "records/fixed_text.h"
#include "records/format_number.h"

namespace {

// Recursive descent over
//   expr   := term (('+' | '-') term)*
//   term   := unary (('*' | '/') unary)*
//   unary  := ('+' | '-') unary | primary
//   primary:= number | '(' expr ')'
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  CalculatorOutcome Run() {
    SkipBlanks();
    if (pos_ == text_.size()) return Fail("Nothing to calculate");
    double v = Expr();
    if (!error_.empty()) return {std::nullopt, error_};
    SkipBlanks();
    // Expr stops at the first character it cannot use, so "2 3" or "1)" leaves text over and is
    // refused here.
    if (pos_ != text_.size()) return Fail("Unexpected character");
    // A very long number or a large product can overflow to infinity.
    if (!std::isfinite(v)) return Fail("Result out of range");
    return {v, ""};
  }

 private:
  static constexpr int kMaxDepth = 200;

  CalculatorOutcome Fail(const std::string& why) { return {std::nullopt, why}; }
  void SetError(const char* why) {
    if (error_.empty()) error_ = why;
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool Accept(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Folding into v as it goes gives left-to-right order: 10-4-3 becomes 6, then 3.
  double Expr() {
    double v = Term();
    while (error_.empty()) {
      if (Accept('+')) v += Term();
      else if (Accept('-')) v -= Term();
      else break;
    }
    return v;
  }

  double Term() {
    double v = Unary();
    while (error_.empty()) {
      if (Accept('*')) {
        v *= Unary();
      } else if (Accept('/')) {
        double d = Unary();
        // A missing operand also returns 0.0, but "5/" still reports "Number expected" because
        // SetError keeps the first message.
        if (d == 0.0) {
          SetError("Division by zero");
          return 0.0;
        }
        v /= d;
      } else {
        break;
      }
    }
    return v;
  }

  double Unary() {
    // Every parenthesis and every sign passes through here, so this bounds the recursion and
    // protects the stack.
    if (++depth_ > kMaxDepth) {
      SetError("Expression too deep");
      return 0.0;
    }
    double v;
    if (Accept('-')) v = -Unary();
    else if (Accept('+')) v = Unary();
    else v = Primary();
    --depth_;
    return v;
  }

  double Primary() {
    if (Accept('(')) {
      double v = Expr();
      if (!Accept(')')) SetError("Missing )");
      return v;
    }
    return Number();
  }

  double Number() {
    SkipBlanks();
    std::string digits;
    bool point = false, any = false;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        digits += c;
        any = true;
      } else if (c == '.' && !point) {
        digits += c;
        // A second point ends the number, so "1.2.3" stops after 1.2 and Run refuses the rest.
        point = true;
      } else if (c == ',' && any && !point) {
        // thousands separator: skipped
      } else {
        break;
      }
      ++pos_;
    }
    if (!any) {
      SetError(pos_ < text_.size() ? "Unexpected character" : "Number expected");
      return 0.0;
    }
    return std::strtod(digits.c_str(), nullptr);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

CalculatorOutcome EvaluateExpression(std::string_view text) { return Parser(text).Run(); }

std::string FormatCalculatorResult(double value) {
  std::string s = FormatNumber("#########.##", value);
  return TrimBlanks(s);
}
