#pragma once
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
