/*
 * Converts text between stored Windows-1252 bytes and UTF-8, capitalises stored text, renders raw
 * input for display and tells bytes that are not text. Bytes from 80 up become characters through
 * CharacterOfByte, and ByteOfCharacter reverses it over the same table, so a byte survives the
 * round trip. Stored text leaves through AppendUtf8; incoming UTF-8 passes DecodeUtf8 first, and
 * StoredOfUtf8 refuses what is malformed or outside the code page. No call leaves state that
 * another depends on.
 */
#include "records/single_byte_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Bytes 80-9F; the rest of Windows-1252 is the first 256 characters of
// Unicode.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // The euro sign, stored as 80 and U+20AC here, takes this branch and becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character that starts at text[i] and its length in bytes; length 0
// when the bytes there are not UTF-8 (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate or past U+10FFFF).
char32_t DecodeUtf8(std::string_view text, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(text[i]);
  length = 0;
  const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  if (n == 1) {
    length = 1;
    return c;
  }
  // Keeps the payload bits of the lead byte: the mask is 1F for two bytes, 0F for three and 07 for
  // four.
  char32_t code = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // The least code each length may carry, indexed by n. C0 AF decodes to 2F, below 0x80, so it is
  // refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  length = n;
  return code;
}

// The capital of a small letter the code page holds, or the character
// itself.
char16_t UpperCharacter(char16_t c) {
  // F7 is the division sign, whose partner D7 is the multiplication sign, not a capital. DF lies
  // below the range and stays as it is.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
  switch (c) {
    case 0x0161: return 0x0160;  // š
    case 0x0153: return 0x0152;  // œ
    case 0x017E: return 0x017D;  // ž
    case 0x00FF: return 0x0178;  // ÿ
    default: return c;
  }
}

}  // namespace

char16_t CharacterOfByte(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

// Returns false and leaves *byte alone when the code page lacks the character. U+0080 is one such:
// byte 80 holds the euro sign.
bool ByteOfCharacter(char16_t character, std::uint8_t* byte) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    *byte = static_cast<std::uint8_t>(character);
    return true;
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == character) {
      *byte = static_cast<std::uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Returns text.size() when every byte is ASCII. A block with a high byte ends the first loop with
// i at its start, and the byte loop then finds the exact place.
std::size_t FirstHighByte(std::string_view text) {
  // Eight bytes at a time: plain ASCII, the common case, is told in one
  // pass without a branch per byte.
  constexpr std::uint64_t kTops = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (w & kTops) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

std::string Utf8OfStored(std::string&& stored) {
  if (FirstHighByte(stored) == stored.size()) return std::move(stored);
  return Utf8OfStored(std::string_view(stored));
}

std::string Utf8OfStored(std::string_view stored) {
  const std::size_t first = FirstHighByte(stored);
  if (first == stored.size()) return std::string(stored);
  std::string out;
  // An estimate, not a bound: a high byte grows to two or three bytes. For 100 bytes with the
  // first high one at 60 it reserves 100 + 20 + 8 = 128.
  out.reserve(stored.size() + (stored.size() - first) / 2 + 8);
  out.append(stored.substr(0, first));
  for (char byte : stored.substr(first)) {
    const auto b = static_cast<std::uint8_t>(byte);
    if (b < 0x80)
      out += byte;
    else
      AppendUtf8(out, CharacterOfByte(b));
  }
  return out;
}

// On false, out holds only the part converted so far. An empty refused then means malformed UTF-8;
// a filled one names the character that has no stored byte. The text must not be a view of out,
// which is overwritten while text is still read.
bool StoredOfUtf8(std::string_view text, std::string& out, std::string* refused) {
  if (refused) refused->clear();
  const std::size_t first = FirstHighByte(text);
  out.assign(text.substr(0, first));
  for (std::size_t i = first; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = 0;
    const char32_t code = DecodeUtf8(text, i, length);
    if (length == 0) return false;
    std::uint8_t byte = 0;
    // The range test must come before the cast: U+100E9 would otherwise be cut to U+00E9 and
    // stored as é.
    if (code > 0xFFFF || !ByteOfCharacter(static_cast<char16_t>(code), &byte)) {
      if (refused) {
        char number[16];
        std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
        *refused = std::string(text.substr(i, length)) + " (" + number + ")";
      }
      return false;
    }
    out += static_cast<char>(byte);
    i += length;
  }
  return true;
}

bool IsPrintableStoredByte(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) return false;
  const char16_t c = CharacterOfByte(byte);
  // Bytes 81, 8D, 8F, 90 and 9D map to control characters of the same number, so they fail here,
  // while 80, the euro sign, passes.
  return !(c >= 0x80 && c < 0xA0);
}

std::string ShownInput(std::string_view text, std::size_t maxCharacters) {
  std::string out;
  std::size_t shown = 0;
  auto hex = [&out](unsigned char b) {
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", b);
    out += code;
  };
  for (std::size_t i = 0; i < text.size();) {
    // Tested only while text remains, so input of exactly maxCharacters gets no dots. An escape
    // such as \x07 counts as one character.
    if (shown == maxCharacters) {
      out += "...";
      break;
    }
    ++shown;
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    const char32_t code = DecodeUtf8(text, i, length);
    if (length == 0) length = 1;
    // A high byte with length 1 did not decode as UTF-8, so it is read as a stored byte: a lone E9
    // shows as é.
    const char32_t c = b >= 0x80 && length == 1 ? CharacterOfByte(b) : code;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
      hex(b);
    else if (length == 1 && b >= 0x80)
      AppendUtf8(out, c);
    else
      out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string NotTextReason(std::string_view bytes) {
  auto starts = [&bytes](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  // Must come before the UTF-16 test, since FF FE also begins the UTF-32 mark. The sv suffix keeps
  // the NULs inside the literals.
  if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv)) return "is not UTF-8 text (it looks like UTF-32)";
  if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv)) return "is not UTF-8 text (it looks like UTF-16)";
  if (bytes.find('\0') == std::string_view::npos) return "";
  // UTF-16 of plain letters has a NUL in every other byte, on one side.
  const std::string_view sample = bytes.substr(0, 4096);
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < sample.size(); ++i)
    if (sample[i] == '\0') ++(i % 2 ? odd : even);
  const std::size_t pairs = sample.size() / 2;
  // One side needs NULs in at least three quarters of the pairs, the other in at most an eighth:
  // 1536 and 256 for a full sample. Without pairs > 0 a single NUL byte would count as UTF-16.
  if (pairs > 0 && std::max(even, odd) * 4 >= pairs * 3 && std::min(even, odd) * 8 <= pairs)
    return "is not UTF-8 text (it looks like UTF-16)";
  return "is not text (it holds NUL bytes)";
}

// The result keeps the length of the input, one byte for one: 9A (š) becomes 8A and FF (ÿ) becomes
// 9F.
std::string UpperOfStored(std::string_view stored) {
  // Each byte's capital through the code page's characters, made once.
  static const std::array<char, 256> kUpper = [] {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) {
      std::uint8_t upper = static_cast<std::uint8_t>(b);
      if (!ByteOfCharacter(UpperCharacter(CharacterOfByte(upper)), &upper)) upper = static_cast<std::uint8_t>(b);
      table[static_cast<std::size_t>(b)] = static_cast<char>(upper);
    }
    return table;
  }();
  std::string out(stored);
  for (char& c : out) c = kUpper[static_cast<unsigned char>(c)];
  return out;
}
