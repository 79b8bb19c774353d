#include "modules/parties/party_fields.h"

#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The first character of value outside allowed, named for the user.
std::string Outside(const PartyField& field, std::string_view value, std::string_view allowed, const char* use) {
  for (char c : value)
    if (allowed.find(c) == std::string_view::npos)
      return "The " + std::string(field.noun) + " " + std::string(value) + " holds the character " + c + "; use " +
             use + " only.";
  return "";
}

}  // namespace

std::string PartyFieldValue(const PartyField& field, const std::uint8_t* record) {
  const std::uint8_t* at = record + field.offset;
  switch (field.rule) {
    case PartyFieldRule::PayeeCode:
      return *at == 0 || *at == ' ' ? std::string() : std::string(1, static_cast<char>(*at));
    case PartyFieldRule::Flag:
      return *at == 'Y' ? "yes" : "no";
    default:
      return TrimRightBlanks(NulsToBlanks(GetText(at, field.width)));
  }
}

std::string PartyFieldRefusal(const PartyField& field, std::string_view value) {
  switch (field.rule) {
    case PartyFieldRule::Text:
      return CheckText(field.noun, value, field.width);
    case PartyFieldRule::Phone:
      if (std::string reason = CheckText(field.noun, value, field.width); !reason.empty()) return reason;
      return Outside(field, value, "0123456789 ()+-./xX", "digits, blanks and ( ) + - . / x");
    case PartyFieldRule::TaxId:
      if (std::string reason = CheckText(field.noun, value, field.width); !reason.empty()) return reason;
      return Outside(field, value, "0123456789-", "digits and -");
    case PartyFieldRule::Account:
      return value.empty() ? "" : CheckCode(field.noun, value, field.width);
    case PartyFieldRule::PayeeCode:
      if (value.empty()) return "";
      if (value.size() == 1 && std::string_view(kPayeeCodeLetters).find(value[0]) != std::string_view::npos) return "";
      return "The " + std::string(field.noun) + " " + std::string(value) + " is none of " + kPayeeCodeLetters +
             " or empty.";
    case PartyFieldRule::Flag:
      return CheckField({field.noun, FieldRule::YesNo, 0}, value);
  }
  return "";
}

void PutPartyField(const PartyField& field, std::string_view value, std::uint8_t* record) {
  std::uint8_t* at = record + field.offset;
  switch (field.rule) {
    case PartyFieldRule::PayeeCode:
      *at = value.empty() ? ' ' : static_cast<std::uint8_t>(value[0]);
      break;
    case PartyFieldRule::Flag:
      *at = value == "yes" ? 'Y' : 'N';
      break;
    default:
      PutText(at, field.width, value);
  }
}

std::string PutPartyValues(std::span<const PartyField> table, const std::map<std::string, std::string>& values,
                           const AccountCheck& accountCheck, std::uint8_t* record) {
  std::size_t used = 0;
  for (const PartyField& field : table) {
    auto it = values.find(field.column);
    if (it == values.end()) continue;
    ++used;
    const std::string value = field.rule == PartyFieldRule::Flag ? Lower(TrimBlanks(it->second)) : it->second;
    if (value == PartyFieldValue(field, record)) continue;
    std::string reason = PartyFieldRefusal(field, value);
    if (reason.empty() && field.rule == PartyFieldRule::Account && !value.empty() && accountCheck)
      reason = accountCheck(value);
    if (!reason.empty()) return reason;
    PutPartyField(field, value, record);
  }
  if (used != values.size()) {
    for (const auto& [column, value] : values) {
      bool known = false;
      for (const PartyField& field : table) known = known || column == field.column;
      if (!known) return "This record has no field " + column + ".";
    }
  }
  return "";
}
