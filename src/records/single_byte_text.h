#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Client text files are single-byte text: every byte is one character, as
// Windows-1252 shows it. The five bytes that code page leaves undefined
// (81, 8D, 8F, 90, 9D) stand for the control characters of the same value,
// so each of the 256 bytes has its own character and back.
char16_t CharacterOfByte(std::uint8_t byte);

// The byte of a character; false when no byte stands for it.
bool ByteOfCharacter(char16_t character, std::uint8_t* byte);

// Stored text as UTF-8, each byte as its character: the one conversion of
// everything the program writes for people or other programs (reports,
// CSV, listings, messages).
std::string Utf8OfStored(std::string_view stored);
// The same of a text the caller gives up: plain ASCII comes back as it is.
std::string Utf8OfStored(std::string&& stored);
// Where the first byte above 7F is, or the text's size when none is.
std::size_t FirstHighByte(std::string_view text);

// UTF-8 text (plain ASCII included) as stored text. False when the text is
// not UTF-8 or holds a character no byte stands for; refused then names
// the first such character in UTF-8 with its code ("\u2713 (U+2713)"), or
// is empty when the text is not UTF-8. out holds what was converted before.
bool StoredOfUtf8(std::string_view text, std::string& out, std::string* refused = nullptr);

// True when the byte is a character a text field may hold: a printable
// character of the code page (not a control character, nor one of the
// five bytes it leaves undefined).
bool IsPrintableStoredByte(std::uint8_t byte);
