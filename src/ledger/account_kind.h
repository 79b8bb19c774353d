#pragma once
#include <optional>
#include <string>
#include <string_view>

// The kind of an account, kept in the 27 account codes of its GLCOA record:
// character 1 is "R" for a postable account ("H" marks a heading),
// character 2 carries the kind as one letter (A asset, L liability,
// E equity, I income, X expense; anything else: not known). Character 12
// is the second postable place and is left as it is.
enum class AccountKind { Unknown, Asset, Liability, Equity, Income, Expense };

// The kind stored in a record's account codes.
AccountKind KindOfCodes(std::string_view accountCodes);
// Writes the kind into character 2 of the codes (a blank for Unknown),
// padding the codes to 27 characters first; every other character is kept.
void SetKindInCodes(std::string& accountCodes, AccountKind kind);
// "asset", "liability", "equity", "income", "expense"; "" for Unknown.
const char* KindName(AccountKind kind);
// The reverse of KindName ("" gives Unknown); nullopt for any other text.
std::optional<AccountKind> KindFromName(std::string_view name);
