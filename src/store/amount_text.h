#pragma once
#include <string>

#include "records/money.h"

// The amount texts of the posted lines. Each gives exactly what
// FormatNumber gives for its mask; ordinary amounts take a short integer
// path because a journal of 32,767 lines formats two of these per line.

// The amount column of the list line: "###,###,###.##".
void AppendListAmount(std::string& out, double amount);
// The amount of the record columns: "#########.##".
std::string ColumnAmountText(double amount);
// The line number column: "0000".
void AppendLineNumber(std::string& out, int n);

// Cents as plain decimal text, no mask and no padding: "-12.34", "10",
// "0.5", "-0.05".
std::string PlainAmountText(MoneyCents cents);
