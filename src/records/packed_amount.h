#pragma once
#include <cstdint>

#include "records/money.h"

// The 5-byte money field of the master and invoice files: a signed 32-bit
// little-endian count of whole units (the largest integer not above the
// value) and one byte of hundredths 0-99.
MoneyCents DecodePackedAmount(const std::uint8_t* p);
void EncodePackedAmount(std::uint8_t* p, MoneyCents cents);

// Writes cents into a field that holds the figure as read: in normal form,
// except that a figure beyond the money range that was not changed keeps
// its bytes. Encoding would clamp it to the field's ends; a damaged figure
// stays as it is for the user to see, never quietly made another one.
void RewritePackedAmount(std::uint8_t* p, MoneyCents cents);

// Rewrites a packed field in normal form without changing its value (a
// figure beyond the money range keeps its bytes).
void NormalisePackedAmount(std::uint8_t* p);

// The 3-byte money field of the employee file: a signed 16-bit little-endian
// count of whole units and one byte of hundredths. Three blanks read as 0.
MoneyCents DecodeShortAmount(const std::uint8_t* p);
void EncodeShortAmount(std::uint8_t* p, MoneyCents cents);
