#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modules/maintenance/maintenance_change.h"
#include "modules/maintenance/master_file.h"
#include "modules/parties/party_fields.h"
#include "records/money.h"

// The customers of ARCUST.Fil (275 bytes, index ARCUST.IDX) and the payees
// of PAYEE.Fil (290 bytes, index PAYEE.IDX): the same maintenance on two
// pairs of files. A code names the party's invoice index (code + ".Rdx" or
// ".pdx"), so it must be a safe file name as well as a key.
struct PartyKind {
  MasterLayout layout;
  const char* noun;              // "customer"
  const char* invoiceIndexExt;   // ".Rdx"
  const char* invoiceFile;       // "arinvi.fil"
  std::size_t balanceOffset;     // where the 5-byte packed balance lies
  std::span<const PartyField> fields;  // beside code and name, in the form's order
};
extern const PartyKind kCustomerKind;
extern const PartyKind kPayeeKind;

// What the dialog sets for a party. Every other byte of its record is kept
// as read; the balance changes only by postings, and by the opening balance
// given when the record is added.
struct PartyFields {
  std::string code;  // 1 to 6 characters, without padding
  std::string name;  // at most 30 characters
  MoneyCents openingBalance = 0;  // used by an add only
  // The kind's other fields by column ("address1", "phone", ...); a field
  // not given keeps what the record holds.
  std::map<std::string, std::string> more = {};
};

struct PartyRow {
  std::string code;
  std::string name;
  MoneyCents balance = 0;
  std::string lastInvoiceDate;  // customers: "mmddyy" as stored, "" when none
  std::string lastPaymentDate;
  std::vector<std::string> fields;  // the kind's other fields, in table order
  // Payees: the totals the postings keep.
  MoneyCents invoicedTotal = 0;
  std::array<MoneyCents, 10> boxes{};      // the first table of 1099 amounts
  std::array<MoneyCents, 10> moreBoxes{};  // the second
  int recordNumber = 0;
};

// One client's customers or payees. Every call reads the files afresh and
// every change is one all-or-nothing change, durable on return.
class PartyBooks {
 public:
  PartyBooks(const ClientAccess& access, const PartyKind& kind) : access_(access), kind_(kind) {}

  // In code order; deleted records and entries outside the file left out.
  std::vector<PartyRow> Parties();
  ChangeResult Add(const PartyFields& party);
  // Changes the name and the fields given; the balance and the totals stay
  // as the postings left them.
  ChangeResult Change(const PartyFields& party);
  // Refused while the balance is not zero or an invoice is open.
  ChangeResult Delete(std::string_view code);

  const PartyKind& Kind() const { return kind_; }

 private:
  const ClientAccess& access_;
  const PartyKind& kind_;
};

// "" when code may be a customer or payee code, else the reason: a key of
// capitals, digits and the safe punctuation, and never a name the file
// system gives a meaning ("." or "..").
std::string PartyCodeRefusal(const PartyKind& kind, std::string_view code);

// The steps of PutParty, for a caller that has the values one by one (the
// import): the name (checked when adding or changed), and the opening
// balance of a record being added. "" when good, else the reason.
std::string PutPartyName(const PartyKind& kind, std::string_view name, bool adding, std::uint8_t* record);
std::string PutOpeningBalance(const PartyKind& kind, MoneyCents balance, std::uint8_t* record);

// Checks the party's fields and puts them into record: its bytes as read,
// or zeros when adding (which also sets the opening balance). Only what
// differs from the record is checked and written. "" when all are good,
// else the reason. accountCheck judges a payee's posting account.
std::string PutParty(const PartyKind& kind, const PartyFields& party, bool adding, const AccountCheck& accountCheck,
                     std::uint8_t* record);

// A check of payee accounts against the chart, read when first asked, as
// part of change (which must outlive the check).
AccountCheck ChartAccountCheck(FileTransaction& change, const std::string& clientDirectory);
