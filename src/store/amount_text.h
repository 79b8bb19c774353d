#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "records/money.h"

// The amount texts of the posted lines. Each gives exactly what
// FormatNumber gives for its mask; ordinary amounts take a short integer
// path because a journal of 32,767 lines formats two of these per line.

// What a damaged stored amount (NaN, infinite, beyond the money range), or a
// total that cannot be held, shows in place of its figure.
inline constexpr const char* kDamagedAmountText = "**DAMAGED**";
// kDamagedAmountText right-aligned in width blanks.
std::string DamagedText(std::size_t width);
// A total in a mask, or damaged in the mask's width when it cannot be held.
std::string MaskedMoney(std::string_view mask, MoneyCents cents);

// The amount column of the list line: "###,###,###.##"; damaged amounts
// show as damaged.
void AppendListAmount(std::string& out, double amount);
// The amount of the record columns: "#########.##".
std::string ColumnAmountText(double amount);
// The line number column: "0000".
void AppendLineNumber(std::string& out, int n);

// The short paths on their own, writing into a caller's buffer of at least
// kShortTextRoom characters and returning the length; 0 when the value needs
// FormatNumber (negative line numbers, amounts of a billion or more, not
// finite, or within a hair of a half cent).
constexpr std::size_t kShortTextRoom = 32;
std::size_t WriteListAmount(char* out, double amount);
std::size_t WriteColumnAmount(char* out, double amount);
std::size_t WriteLineNumber(char* out, int n);

// Cents as plain decimal text, no mask and no padding: "-12.34", "10",
// "0.5", "-0.05".
std::string PlainAmountText(MoneyCents cents);
