/*
 * Moves text between strings and the blank-filled fields of fixed-width records, and trims, pads
 * and changes case. The functions share no state and can be called in any order. Most results are
 * new strings, but RightBlanksTrimmed returns a view that lives only as long as the caller's
 * bytes.
 */
#include "records/fixed_text.h"

#include <cstring>

std::string FixedText(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string GetText(const std::uint8_t* p, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(p), width);
}

void PutText(std::uint8_t* p, std::size_t width, std::string_view text) {
  const std::size_t n = text.size() < width ? text.size() : width;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (n > 0) std::memcpy(p, text.data(), n);
  if (width > n) std::memset(p + n, ' ', width - n);
}

static std::string_view Strip(std::string_view s, char c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

std::string& TrimNulsAndBlanks(std::string& text) {
  // The order matters: a NUL standing inside trailing blanks survives, so "AB", NUL, blank ends as
  // "AB", NUL.
  std::string_view s = Strip(text, '\0');
  s = Strip(s, ' ');
  text = std::string(s);
  return text;
}

std::string TrimBlanks(std::string_view text) { return std::string(Strip(text, ' ')); }

std::string TrimLeftBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

std::string_view RightBlanksTrimmed(std::string_view text) {
  // A blank-filled field ends in runs of blanks: eight at a time first.
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  // memcpy reads the last eight bytes at any alignment. "AB" and 17 blanks lose 16 here, and the
  // loop below takes the last one.
  for (std::uint64_t w; text.size() >= 8; text.remove_suffix(8)) {
    std::memcpy(&w, text.data() + text.size() - 8, 8);
    if (w != kEightBlanks) break;
  }
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string TrimRightBlanks(std::string_view text) { return std::string(RightBlanksTrimmed(text)); }

std::string NulsToBlanks(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

std::string PadLeft(std::string_view text, std::size_t width) {
  // Returning here keeps the unsigned subtraction below from wrapping.
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}
