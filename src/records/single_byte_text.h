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

// Stored text with every small letter of the code page as its capital:
// a-z, à-þ (not ÷), š, œ, ž and ÿ (Š Œ Ž Ÿ). ß and µ, whose capitals the
// code page lacks, stay as they are. For matching without regard to case.
std::string UpperOfStored(std::string_view stored);

// True when the byte is a character a text field may hold: a printable
// character of the code page (not a control character, nor one of the
// five bytes it leaves undefined).
bool IsPrintableStoredByte(std::uint8_t byte);

// A piece of an input the user gave (a map line, a column name) as a
// message may quote it: UTF-8 kept, each byte that is not UTF-8 shown as
// its Windows-1252 character (as the program's own files would read it),
// control characters and the five undefined bytes as \xNN, and cut to
// maxCharacters with "..." after. So a message never carries raw bytes.
std::string ShownInput(std::string_view text, std::size_t maxCharacters = 60);

// Why bytes given as a text input (a CSV, a map) are no text at all, or ""
// when they may be: "is not UTF-8 text (it looks like UTF-16)" for UTF-16
// or UTF-32 (a byte-order mark, or NULs between the letters), "is not text
// (it holds NUL bytes)" for other bytes with a NUL, as a binary file has.
// Text that is mostly UTF-8 is left to the checks that name its lines.
std::string NotTextReason(std::string_view bytes);
