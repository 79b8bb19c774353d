#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "records/money.h"

// The fields of a customer or payee record that its maintenance edits
// beside the code and the name, as one table per record type: the dialog
// builds its form from it, the CSV its columns, and the checks and the
// writes read it. Addresses, phone, contact and terms lie in the same
// bytes of both records (see the file-format notes); only payees have a
// posting account, a default code letter, a tax id and the 1099 flag.
enum class PartyFieldRule {
  Text,       // single-byte text of the field's width
  Phone,      // digits, blanks and ( ) + - . / x
  TaxId,      // digits and -
  Account,    // empty, or an account of the chart that takes postings
  PayeeCode,  // empty, or one letter of the payee code lists
  Flag,       // yes or no, stored as "Y" or "N"
};

struct PartyField {
  const char* column;  // the CSV column, and the key in PartyFields::more
  const char* label;   // the dialog's label
  const char* noun;    // in the messages: "phone number"
  std::size_t offset;
  std::size_t width;
  PartyFieldRule rule;
};

// The letters a payee's default code may hold: the 1099 types and the
// invoicing codes the payee code picker offers.
inline constexpr const char* kPayeeCodeLetters = "123456789IPAD";

// The default code a payee is added with unless another is chosen: 7, the
// code the payee code picker gives when none is picked. The dialog offers
// it for a new payee, and an import row that adds a payee with the column
// empty takes it.
inline constexpr char kNewPayeeDefaultCode = '7';

// The value a field of a record being added holds when none is given:
// kNewPayeeDefaultCode for a payee's default code, else empty.
std::string_view NewPartyValue(const PartyField& field);

// The field as the dialog and the CSV show it: text with NULs as blanks and
// trailing blanks removed; a code letter as itself ("" when none); a flag
// "yes" or "no".
std::string PartyFieldValue(const PartyField& field, const std::uint8_t* record);

// "" when value may go into the field, else the reason. An account is only
// checked for its form here; whether the chart has it is the caller's.
std::string PartyFieldRefusal(const PartyField& field, std::string_view value);

// Puts a value that passed the checks into the record's bytes.
void PutPartyField(const PartyField& field, std::string_view value, std::uint8_t* record);

// True when a text field of width bytes at p shows value: its bytes, NULs
// read as blanks and trailing blanks dropped, are value. Reads without
// building the shown text, since an import asks this of every field.
bool ShowsText(const std::uint8_t* p, std::size_t width, std::string_view value);

// "" when the account (not empty, in its form already checked) may be a
// payee's posting account, else the reason.
using AccountCheck = std::function<std::string(std::string_view account)>;

// Checks and puts one value into the record when it differs from what the
// record shows (a field left as shown keeps its bytes). "" when good, else
// the reason, and nothing is written.
std::string PutPartyValue(const PartyField& field, std::string_view value, const AccountCheck& accountCheck,
                          std::uint8_t* record);

// Checks and puts the given values (by column) into record. Only a value
// that differs from what the record shows is checked and written, so a
// field left as shown keeps its bytes. "" when all are good, else the first
// reason; record may then be half written.
std::string PutPartyValues(std::span<const PartyField> table, const std::map<std::string, std::string>& values,
                           const AccountCheck& accountCheck, std::uint8_t* record);
