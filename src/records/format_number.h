#pragma once
#include <string>
#include <string_view>

// Formats a value with one of the program's picture masks ("####", "0000",
// "##,###,###.##", "###,###,###.##", "#########.##", "##.##", "#.00"):
// rounded half away from zero to the mask's decimals, right-aligned in a
// field as wide as the mask, blank-filled (zero-filled when the mask holds a
// "0"); a value too wide for the mask grows the field to the left.
std::string FormatNumber(std::string_view mask, double value);

// True, with the whole cents in *cents, when value is the double nearest to
// a whole number of cents of at most 15 digits (every amount the books
// hold): its 15 significant digits are then those cents exactly, so it can
// be written without a trip through the C library's conversions.
bool ExactCents(double value, long long* cents);

// A count with its noun as a message says it: "1 synonym", "2 synonyms",
// "0 rows". many defaults to one with an "s".
std::string CountText(long long count, std::string_view one, std::string_view many = {});
