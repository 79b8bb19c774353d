#pragma once
#include <optional>
#include <string>

// The small arithmetic of the amount field: "a/b" divides and "a*b"
// multiplies (a taken to two decimals, b to four); the result is written
// with two decimals and no leading blanks. A divisor or factor of 0 gives no
// result, and neither does a text without either sign. When a text holds
// both signs the product wins.
std::optional<std::string> EvaluateAmountText(const std::string& text);

// The amount field's text is one the amount step takes: empty, "?", a
// figure (an optional sign, digits, an optional point and decimals; digits
// grouped with thousands separators as the list shows them, "1,250.00"), or
// two figures joined by one "/" or "*" whose divisor or factor is not 0.
bool IsTypedAmount(const std::string& text);

// The stored amount for the field's text: the result of the arithmetic, or
// the text itself, without leading blanks; a typed amount loses its
// thousands separators. ("?" is the caller's.)
std::string StoredAmount(const std::string& text);
