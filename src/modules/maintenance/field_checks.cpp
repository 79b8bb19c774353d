#include "modules/maintenance/field_checks.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "records/single_byte_text.h"

bool IsPlainText(std::string_view value) {
  // Eight bytes at a time: a byte below the blank or above the tilde sets
  // the top bit of its place in one of the two sums (exact for whether any
  // byte does, not for which one). A text shorter than a word is filled up
  // with blanks.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  auto outside = [](std::uint64_t w) {
    return (((w - kOnes * 0x20) & ~w) | ((w + kOnes * (127 - 0x7E)) | w)) & kTops;
  };
  const std::size_t size = value.size();
  std::uint64_t w = kOnes * ' ';
  if (size < 8) {
    for (std::size_t k = 0; k < size; ++k)
      w ^= static_cast<std::uint64_t>(static_cast<unsigned char>(value[k]) ^ ' ') << (8 * k);
    return !outside(w);
  }
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::memcpy(&w, value.data() + i, 8);
    if (outside(w)) return false;
  }
  // The last eight bytes, which may overlap the word before.
  std::memcpy(&w, value.data() + size - 8, 8);
  return !outside(w);
}

namespace {

// Capitals, digits and kCodePunctuation, looked up by byte.
struct CodeCharacters {
  bool is[256] = {};
  constexpr CodeCharacters() {
    for (char c = 'A'; c <= 'Z'; ++c) is[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) is[static_cast<unsigned char>(c)] = true;
    for (const char* p = kCodePunctuation; *p; ++p) is[static_cast<unsigned char>(*p)] = true;
  }
};
constexpr CodeCharacters kCodeCharacters;

}  // namespace

bool IsCodeCharacter(char c) { return kCodeCharacters.is[static_cast<unsigned char>(c)]; }

std::string CheckCode(std::string_view name, std::string_view value, std::size_t width) {
  // Most codes are good: they are told without building any text.
  bool good = !value.empty() && value.size() <= width;
  for (char c : value) good &= kCodeCharacters.is[static_cast<unsigned char>(c)];
  // The entry line reads these two as commands: "*" is the line without an
  // account and ADD opens the maintenance (also after ".", "/" and "$").
  const bool reserved = value == "*" || value == "ADD";
  if (good && !reserved) return "";
  const std::string n(name);
  if (value.empty()) return "The " + n + " is empty.";
  if (value.size() > width) return "The " + n + " " + std::string(value) + " is longer than " + std::to_string(width) + " characters.";
  if (value.front() == ' ') return "The " + n + " starts with a blank.";
  for (char c : value) {
    if (c == ' ') return "The " + n + " " + std::string(value) + " holds a blank.";
    if (c >= 'a' && c <= 'z') return "The " + n + " " + std::string(value) + " holds small letters; use capitals.";
    if (!IsPrintableStoredByte(static_cast<std::uint8_t>(c)))
      return "The " + n + " holds a control character or one the client's files cannot hold.";
    if (!IsCodeCharacter(c))
      return "The " + n + " " + std::string(value) + " holds the character " + c +
             "; use capitals, digits and " + kCodePunctuation + " only.";
  }
  return "The " + n + " " + std::string(value) + " is reserved by the entry line.";
}

bool IsStoredText(std::string_view value) {
  if (IsPlainText(value)) return true;
  for (char c : value)
    if (!IsPrintableStoredByte(static_cast<std::uint8_t>(c))) return false;
  return true;
}

std::string CheckText(std::string_view name, std::string_view value, std::size_t width) {
  if (!IsStoredText(value))
    return "The " + std::string(name) + " holds a control character or one the client's files cannot hold.";
  if (value.size() > width)
    return "The " + std::string(name) + " is longer than " + std::to_string(width) + " characters.";
  return "";
}

std::optional<MoneyCents> ParseMoneyText(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  std::int64_t whole = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (digits >= 12) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  std::int64_t cents = 0;
  std::size_t decimals = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals) {
      if (decimals >= 2) return std::nullopt;
      cents = cents * 10 + (text[i] - '0');
    }
    if (decimals == 1) cents *= 10;
  }
  if (i != text.size() || digits + decimals == 0) return std::nullopt;
  MoneyCents value = whole * 100 + cents;
  if (negative) value = -value;
  // The packed field keeps the whole units below the value in 32 bits.
  const MoneyCents floorUnits = value >= 0 ? value / 100 : -((-value + 99) / 100);
  if (floorUnits < std::numeric_limits<std::int32_t>::min() || floorUnits > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return value;
}

std::string MoneyText(MoneyCents cents) {
  const bool negative = cents < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string hundredths = std::to_string(magnitude % 100);
  if (hundredths.size() < 2) hundredths.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + hundredths;
}

std::string CheckField(const FieldSpec& field, std::string_view value) {
  switch (field.rule) {
    case FieldRule::Code: return CheckCode(field.name, value, field.width);
    case FieldRule::Text: return CheckText(field.name, value, field.width);
    case FieldRule::Money:
      return ParseMoneyText(value) ? "" : "The " + std::string(field.name) + " " + std::string(value) +
                                              " is not an amount like 1234.56 or -12.34 that the file can hold.";
    case FieldRule::YesNo:
      return value == "yes" || value == "no" ? "" : "The " + std::string(field.name) + " must be yes or no, not " + std::string(value) + ".";
  }
  return "";
}

std::string CheckFields(const std::vector<FieldSpec>& table, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < table.size() && i < values.size(); ++i) {
    std::string reason = CheckField(table[i], values[i]);
    if (!reason.empty()) return reason;
  }
  return "";
}
