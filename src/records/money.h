#pragma once
#include <cstdint>

// Every amount and total in memory is a signed count of cents.
using MoneyCents = std::int64_t;

// A stored double (currency units) to cents: x * 100 to the nearest integer,
// an exact half going to the even integer.
MoneyCents CentsFromDouble(double units);

// Cents to the double written into a floating-point field.
double DoubleFromCents(MoneyCents cents);

// Rounds a double to the nearest integer, ties to even (the rounding the
// file formats use everywhere a count or a figure is taken whole).
double RoundHalfEven(double value);
