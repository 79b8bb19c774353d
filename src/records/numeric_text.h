#pragma once
#include <cstdint>
#include <string_view>

// The numeric value of a text, the way the program reads every number from a
// field, a typed text or a text stored in a file: leading blanks, tabs and
// line feeds are skipped; an optional sign, digits, an optional point with
// decimals and an optional exponent (E, e, D or d) follow; reading stops at
// the first character that cannot continue the number; no number reads as 0.
// "&H"/"&h" hexadecimal, "&B"/"&b" binary, "&O"/"&o"/"&Q"/"&q" or "&" and a
// digit octal, each read as a whole number.
double NumericValue(std::string_view text);

// True when the text holds at least one digit of a number at its start
// (after the skipped blanks and an optional sign).
bool StartsWithNumber(std::string_view text);

// The same number held exactly as significand * 10^exponent, for figures
// that must not pass through a binary fraction (a rate of "1.45" is not the
// double nearest 1.45). Read by the rules of NumericValue; a number in
// another base is its whole value. Beyond 18 significant digits the rest
// are dropped; an exponent is held up to +-99999.
struct DecimalNumber {
  std::int64_t significand = 0;
  int exponent = 0;
};
DecimalNumber ExactNumericValue(std::string_view text);
