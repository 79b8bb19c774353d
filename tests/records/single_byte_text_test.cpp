// The one conversion between the files' single-byte text and UTF-8, both
// ways: every byte has its character and comes back from it, the bytes
// 80-9F included; what has no byte, or is not UTF-8, is refused by name.

#include "records/single_byte_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SingleByteText, EveryByteGoesToUtf8AndBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string stored(1, static_cast<char>(b));
    const std::string utf8 = Utf8OfStored(stored);
    std::string back, refused;
    ASSERT_TRUE(StoredOfUtf8(utf8, back, &refused)) << b << " " << refused;
    EXPECT_EQ(back, stored) << b;
    EXPECT_EQ(utf8.size(), b < 0x80 ? 1u : CharacterOfByte(static_cast<std::uint8_t>(b)) < 0x800 ? 2u : 3u) << b;
  }
}

TEST(SingleByteText, CharactersAndTheirBytes) {
  struct Case {
    const char* what;
    std::string stored, utf8;
  };
  const Case cases[] = {
      {"plain text", "Cash 1010", "Cash 1010"},
      {"e acute", "Caf\xE9", "Caf\xC3\xA9"},
      {"euro sign", "\x80 5", "\xE2\x82\xAC 5"},
      {"em dash", "A\x97" "B", "A\xE2\x80\x94" "B"},
      {"curly quotes", "\x93Hi\x94", "\xE2\x80\x9CHi\xE2\x80\x9D"},
      {"trade mark, ellipsis, Y diaeresis", "\x99\x85\x9F", "\xE2\x84\xA2\xE2\x80\xA6\xC5\xB8"},
      {"no-break space and y diaeresis", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
      {"a byte the code page leaves undefined", "\x81", "\xC2\x81"},
      {"long plain text then one character", std::string(40, 'x') + "\xE9", std::string(40, 'x') + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8OfStored(c.stored), c.utf8) << c.what;
    EXPECT_EQ(Utf8OfStored(std::string(c.stored)), c.utf8) << c.what << " (moved)";
    std::string back;
    EXPECT_TRUE(StoredOfUtf8(c.utf8, back)) << c.what;
    EXPECT_EQ(back, c.stored) << c.what;
  }
}

TEST(SingleByteText, WhatHasNoByteOrIsNotUtf8IsRefusedByName) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string refused;  // "" when the text is not UTF-8
  };
  const Case cases[] = {
      {"check mark", "ok \xE2\x9C\x93", "\xE2\x9C\x93 (U+2713)"},
      {"a letter beyond the code page", "\xC4\x80", "\xC4\x80 (U+0100)"},
      {"outside the basic plane", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80 (U+1F600)"},
      {"a Windows-1252 byte, not UTF-8", "Caf\xE9", ""},
      {"a sequence cut short", "\xE2\x82", ""},
      {"a stray continuation byte", "\x80", ""},
      {"an overlong form", "\xC0\xAF", ""},
      {"a surrogate", "\xED\xA0\x80", ""},
  };
  for (const Case& c : cases) {
    std::string out, refused = "not set";
    EXPECT_FALSE(StoredOfUtf8(c.utf8, out, &refused)) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
  }
}

TEST(SingleByteText, PrintableBytes) {
  for (int b : {0x00, 0x09, 0x1F, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_FALSE(IsPrintableStoredByte(static_cast<std::uint8_t>(b))) << b;
  for (int b : {0x20, 0x41, 0x7E, 0x80, 0x93, 0x97, 0x9F, 0xA0, 0xE9, 0xFF})
    EXPECT_TRUE(IsPrintableStoredByte(static_cast<std::uint8_t>(b))) << b;
}

}  // namespace

namespace {

// An input quoted in a message: UTF-8 kept, other bytes as their code
// page's characters, controls and undefined bytes as \xNN, long text cut.
TEST(SingleByteText, InputIsShownWithoutRawBytes) {
  const struct {
    std::string input, shown;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 as it is
      {"caf\xE9", "caf\xC3\xA9"},                                  // a Windows-1252 byte
      {"\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"a\x81" "b\x9D", "a\\x81b\\x9D"},                          // undefined in the code page
      {"tab\there\x7F", "tab\\x09here\\x7F"},
      {"\xC3", "\xC3\x83"},                                        // a sequence cut short
      {std::string(70, 'x'), std::string(60, 'x') + "..."},
      {std::string(59, 'x') + "\xC3\xA9", std::string(59, 'x') + "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownInput(c.input), c.shown) << c.input;
}

std::string Utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

TEST(SingleByteText, InputThatIsNoTextIsTold) {
  const std::string utf16 = "is not UTF-8 text (it looks like UTF-16)";
  const struct {
    const char* what;
    std::string bytes, reason;
  } cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" "Date,Amount\n", ""},
      {"Windows-1252", "caf\xE9,1\n", ""},
      {"empty", "", ""},
      {"UTF-16LE with a mark", "\xFF\xFE" + Utf16("Date,Amount\r\n", false), utf16},
      {"UTF-16BE with a mark", "\xFE\xFF" + Utf16("Date,Amount\r\n", true), utf16},
      {"UTF-16LE without", Utf16("Date,Amount\r\n06/03/2024,1.00\r\n", false), utf16},
      {"UTF-16BE without", Utf16("Date,Amount\r\n", true), utf16},
      {"UTF-32LE", std::string("\xFF\xFE\0\0D\0\0\0", 8), "is not UTF-8 text (it looks like UTF-32)"},
      {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24),
       "is not text (it holds NUL bytes)"},
      {"one NUL in text", std::string("Date,Amount\n06/03/2024,\0\n", 25), "is not text (it holds NUL bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(NotTextReason(c.bytes), c.reason) << c.what;
}

}  // namespace

namespace {

// Every small letter of the code page has its capital; the other bytes,
// and ß and µ whose capitals it lacks, stay.
TEST(SingleByteText, CapitalsOfEveryLetter) {
  std::string small, capital;
  for (int b = 'a'; b <= 'z'; ++b) small += static_cast<char>(b), capital += static_cast<char>(b - 0x20);
  for (int b = 0xE0; b <= 0xFE; ++b)
    if (b != 0xF7) small += static_cast<char>(b), capital += static_cast<char>(b - 0x20);
  small += "\x9A\x9C\x9E\xFF";    // š œ ž ÿ
  capital += "\x8A\x8C\x8E\x9F";  // Š Œ Ž Ÿ
  EXPECT_EQ(UpperOfStored(small), capital);
  EXPECT_EQ(UpperOfStored(capital), capital);
  std::string others;
  for (int b = 0; b < 256; ++b)
    if (small.find(static_cast<char>(b)) == std::string::npos) others += static_cast<char>(b);
  EXPECT_EQ(others.size(), 256 - small.size());
  EXPECT_EQ(UpperOfStored(others), others);  // ß (DF), µ (B5), ÷ (F7), digits, signs
}

}  // namespace
