/*
 * Reads, checks and writes the fields of a party record, driven by table rows that give each
 * field's place, width and rule. PutPartyValues matches the column names to the table and hands
 * each value to PutPartyValue, which compares it with what the record shows, asks
 * PartyFieldRefusal and, for an account, the caller's check, and only then lets PutPartyField
 * change the bytes. No state is kept between calls: the result lies in the caller's record, and
 * the checking functions answer with an empty string for success.
 */
#include "modules/parties/party_fields.h"

#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"

namespace {

// Changes A to Z only, whatever the locale; other bytes pass through as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPhoneCharacter(char c) {
  return IsDigit(c) || c == ' ' || c == '(' || c == ')' || c == '+' || c == '-' || c == '.' || c == '/' || c == 'x' ||
         c == 'X';
}
bool IsTaxIdCharacter(char c) { return IsDigit(c) || c == '-'; }

// The first character of value that allowed refuses, named for the user.
template <class Allowed>
std::string Outside(const PartyField& field, std::string_view value, Allowed allowed, const char* use) {
  // Stops at the first refused character, so 12a-b as a tax id is refused for the a. An empty
  // value has nothing to refuse and passes.
  for (char c : value)
    if (!allowed(c))
      return "The " + std::string(field.noun) + " " + std::string(value) + " holds the character " + c + "; use " +
             use + " only.";
  return "";
}

}  // namespace

std::string PartyFieldValue(const PartyField& field, const std::uint8_t* record) {
  const std::uint8_t* at = record + field.offset;
  switch (field.rule) {
    case PartyFieldRule::PayeeCode:
      // NUL and blank both read as no code, which matches the blank PutPartyField stores for an
      // empty value.
      return *at == 0 || *at == ' ' ? std::string() : std::string(1, static_cast<char>(*at));
    case PartyFieldRule::Flag:
      // Any byte other than a capital Y shows as "no", a NUL included. Putting "no" over such a
      // byte therefore counts as unchanged and does not turn it into N.
      return *at == 'Y' ? "yes" : "no";
    default:
      return TrimRightBlanks(NulsToBlanks(GetText(at, field.width)));
  }
}

std::string_view NewPartyValue(const PartyField& field) {
  // Static because the returned view points into this array and must outlive the call; the closing
  // NUL gives the view its length of 1.
  static constexpr char kNewCode[] = {kNewPayeeDefaultCode, '\0'};
  return field.rule == PartyFieldRule::PayeeCode ? std::string_view(kNewCode) : std::string_view();
}

std::string PartyFieldRefusal(const PartyField& field, std::string_view value) {
  switch (field.rule) {
    case PartyFieldRule::Text:
      return CheckText(field.noun, value, field.width);
    case PartyFieldRule::Phone:
      if (std::string reason = CheckText(field.noun, value, field.width); !reason.empty()) return reason;
      return Outside(field, value, [](char c) { return IsPhoneCharacter(c); }, "digits, blanks and ( ) + - . / x");
    case PartyFieldRule::TaxId:
      if (std::string reason = CheckText(field.noun, value, field.width); !reason.empty()) return reason;
      return Outside(field, value, [](char c) { return IsTaxIdCharacter(c); }, "digits and -");
    case PartyFieldRule::Account:
      return value.empty() ? "" : CheckCode(field.noun, value, field.width);
    case PartyFieldRule::PayeeCode:
      if (value.empty()) return "";
      // The size test is needed because find looks at the first character only: without it 1Z
      // would pass. The letters are capitals, so a small p is refused.
      if (value.size() == 1 && std::string_view(kPayeeCodeLetters).find(value[0]) != std::string_view::npos) return "";
      return "The " + std::string(field.noun) + " " + std::string(value) + " is none of " + kPayeeCodeLetters +
             " or empty.";
    case PartyFieldRule::Flag:
      return CheckField({field.noun, FieldRule::YesNo, 0}, value);
  }
  return "";
}

// Expects a value PartyFieldRefusal has accepted: a payee code keeps only its first character
// here, and a flag that is not exactly "yes" is stored as N.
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

bool ShowsText(const std::uint8_t* p, std::size_t width, std::string_view value) {
  // Shown text never ends in a blank and never exceeds the width, so such a value cannot match.
  // The size test also keeps the loops below inside the field.
  if (value.size() > width || (!value.empty() && value.back() == ' ')) return false;
  for (std::size_t i = 0; i < value.size(); ++i)
    if ((p[i] == 0 ? ' ' : static_cast<char>(p[i])) != value[i]) return false;
  // What follows the value must be empty too, or AB would match a field that holds ABC.
  for (std::size_t i = value.size(); i < width; ++i)
    if (p[i] != 0 && p[i] != ' ') return false;
  return true;
}

std::string PutPartyValue(const PartyField& field, std::string_view typed, const AccountCheck& accountCheck,
                          std::uint8_t* record) {
  if (field.rule == PartyFieldRule::Flag) {
    const std::string flag = Lower(TrimBlanks(typed));
    // An unchanged value returns before the checks, so a stored value the rules would now refuse
    // does not block an edit of the other fields.
    if (flag == PartyFieldValue(field, record)) return "";
    std::string reason = PartyFieldRefusal(field, flag);
    if (reason.empty()) PutPartyField(field, flag, record);
    return reason;
  }
  const std::string_view value = typed;
  if (field.rule == PartyFieldRule::PayeeCode ? value == PartyFieldValue(field, record)
                                              : ShowsText(record + field.offset, field.width, value))
    return "";
  std::string reason = PartyFieldRefusal(field, value);
  // The form is checked first, as AccountCheck expects. An empty std::function would throw when
  // called, so without a check the account is accepted on its form alone.
  if (reason.empty() && field.rule == PartyFieldRule::Account && !value.empty() && accountCheck)
    reason = accountCheck(value);
  if (reason.empty()) PutPartyField(field, value, record);
  return reason;
}

std::string PutPartyValues(std::span<const PartyField> table, const std::map<std::string, std::string>& values,
                           const AccountCheck& accountCheck, std::uint8_t* record) {
  // All column names are looked up before the first write, so an unknown column leaves the record
  // untouched.
  for (const auto& [column, value] : values) {
    const PartyField* field = nullptr;
    for (const PartyField& f : table)
      if (column == f.column) field = &f;
    if (!field) return "This record has no field " + column + ".";
  }
  // Runs in table order, not in the map's alphabetical order, so the reason returned belongs to
  // the first bad field of the table; the fields before it are already written.
  for (const PartyField& field : table) {
    auto it = values.find(field.column);
    if (it == values.end()) continue;
    if (std::string reason = PutPartyValue(field, it->second, accountCheck, record); !reason.empty()) return reason;
  }
  return "";
}
