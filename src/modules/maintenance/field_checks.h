#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/money.h"

// The checks of the fields a maintenance dialog or an import fills in,
// written as a table per record type: each field names its rule and
// width, and every check gives the reason for a refusal in the user's
// words ("" when the value is good). The same checks serve the dialog, the
// import and the command line.
enum class FieldRule {
  Code,   // a key: 1 to width capitals, digits and kCodePunctuation
  Text,   // printable single-byte text (IsStoredText) of at most width characters
  Money,  // a plain decimal: optional minus, digits, optional point and two decimals
  YesNo,  // "yes" or "no"
};

struct FieldSpec {
  const char* name;   // as the user reads it: "account", "description"
  FieldRule rule;
  std::size_t width;  // characters the record holds (Code, Text)
};

// "" when value passes the field's rule, else the reason.
std::string CheckField(const FieldSpec& field, std::string_view value);

// The checks behind CheckField.
std::string CheckCode(std::string_view name, std::string_view value, std::size_t width);
std::string CheckText(std::string_view name, std::string_view value, std::size_t width);
// The punctuation a code may hold beside capitals and digits: none that
// separates fields of a CSV row or parts of a path, or that the entry line
// reads as a command ("*").
inline constexpr const char* kCodePunctuation = "-._#&+";
bool IsCodeCharacter(char c);
// True when every character is printable single-byte text (blank to tilde).
bool IsPlainText(std::string_view value);
// True when every byte is a printable character of the files' code page:
// plain text and the characters of the bytes 80-FF that it defines
// (records/single_byte_text.h), no control character.
bool IsStoredText(std::string_view value);

// A plain decimal as cents: "1234.5", "-12.34", "0"; nullopt when it is not
// one or does not fit a 5-byte packed amount (whole units in 32 bits).
std::optional<MoneyCents> ParseMoneyText(std::string_view text);
// Cents as that plain decimal, always with two decimals ("-12.34", "0.00").
std::string MoneyText(MoneyCents cents);

// The first refusal of a table of fields over values (given in the table's
// order), or "".
std::string CheckFields(const std::vector<FieldSpec>& table, const std::vector<std::string>& values);
