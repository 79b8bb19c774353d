/*
 * Translates an account's kind between its enum value, the letter in character 2 of the account
 * codes, and its name. One table drives every direction, so a new kind needs one row there.
 */
#include "ledger/account_kind.h"

namespace {

constexpr std::size_t kCodesWidth = 27;
constexpr std::size_t kKindPlace = 1;  // character 2

struct KindCode {
  AccountKind kind;
  char letter;
  const char* name;
};

constexpr KindCode kKinds[] = {
    {AccountKind::Asset, 'A', "asset"},     {AccountKind::Liability, 'L', "liability"},
    {AccountKind::Equity, 'E', "equity"},   {AccountKind::Income, 'I', "income"},
    {AccountKind::Expense, 'X', "expense"},
};

}  // namespace

AccountKind KindOfCodes(std::string_view accountCodes) {
  // Codes too short to have a character 2 count as unknown, which also keeps the index in range.
  if (accountCodes.size() <= kKindPlace) return AccountKind::Unknown;
  for (const KindCode& k : kKinds)
    if (accountCodes[kKindPlace] == k.letter) return k.kind;
  return AccountKind::Unknown;
}

void SetKindInCodes(std::string& accountCodes, AccountKind kind) {
  if (accountCodes.size() < kCodesWidth) accountCodes.resize(kCodesWidth, ' ');
  // Unknown has no row in the table, so the blank stays and clears any earlier letter.
  char letter = ' ';
  for (const KindCode& k : kKinds)
    if (k.kind == kind) letter = k.letter;
  accountCodes[kKindPlace] = letter;
}

const char* KindName(AccountKind kind) {
  for (const KindCode& k : kKinds)
    if (k.kind == kind) return k.name;
  return "";
}

std::optional<AccountKind> KindFromName(std::string_view name) {
  if (name.empty()) return AccountKind::Unknown;
  for (const KindCode& k : kKinds)
    if (name == k.name) return k.kind;
  return std::nullopt;
}
