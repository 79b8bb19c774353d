#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ledger/account_kind.h"
#include "modules/maintenance/maintenance_change.h"
#include "modules/maintenance/master_file.h"
#include "records/money.h"

// GLCOA (213-byte accounts) and its index COA.NDX; SYNONYM.NDX holds the
// 12-byte synonyms, in the order they are found (new ones in key order
// while the file is in key order, else at its end).
inline const MasterLayout kChartLayout{"GLCOA", 213, ShareMode::AllowRead, "COA.NDX", 0, 6, 30};

// What the chart dialog and the import set for an account. Every other
// byte of its GLCOA record is kept as read.
struct AccountFields {
  std::string number;       // 1 to 6 characters (the key, without its padding)
  std::string description;  // at most 30 characters
  AccountKind kind = AccountKind::Unknown;
  bool postable = true;     // false: a heading
  MoneyCents balanceForward = 0;
  bool operator==(const AccountFields&) const = default;
};

// One line of the chart as the dialog lists it.
struct AccountRow {
  AccountFields fields;
  int recordNumber = 0;
  MoneyCents periodTotals = 0;   // debits + credits + prior-period adjustments
  MoneyCents periodBalance = 0;  // the balance the entry line shows for it
};

struct SynonymRow {
  std::string code;                // without its padding
  std::string account;             // the account (or synonym) it stands for
  std::string accountDescription;  // of the account the code leads to, "" when none
};

// The chart of one client: listing and the checked changes. Every call reads
// the files afresh (the session's validation and other programs may have
// changed them) and every change is one all-or-nothing change, durable on
// return.
class ChartBooks {
 public:
  explicit ChartBooks(const ClientAccess& access) : access_(access) {}

  // The accounts in number order; entries that point outside GLCOA and
  // records marked deleted are left out. Failed reads give what was read.
  std::vector<AccountRow> Accounts();
  std::vector<SynonymRow> Synonyms();

  ChangeResult AddAccount(const AccountFields& account);
  // Changes the account with this number; its period totals stay as they are.
  ChangeResult ChangeAccount(const AccountFields& account);
  ChangeResult DeleteAccount(std::string_view number);

  ChangeResult AddSynonym(std::string_view code, std::string_view account);
  ChangeResult ChangeSynonym(std::string_view code, std::string_view account);
  ChangeResult DeleteSynonym(std::string_view code);

  // The reason the fields cannot be saved as a new account ("" when they
  // can), without writing: for a dialog that checks as the user types.
  std::string CheckNewAccount(const AccountFields& account);

  const ClientAccess& Access() const { return access_; }

 private:
  const ClientAccess& access_;
};

// The 27 account codes with the postable mark and the kind set: character
// 1 "R" (postable) or "H" (heading), character 2 the kind; a heading loses
// an "R" in character 12, the second postable place. Everything else kept.
std::string CodesWith(std::string codes, bool postable, AccountKind kind);
