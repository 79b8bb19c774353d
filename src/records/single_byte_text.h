#pragma once
#include <cstdint>

// Client text files are single-byte text: every byte is one character, as
// Windows-1252 shows it. The five bytes that code page leaves undefined
// (81, 8D, 8F, 90, 9D) stand for the control characters of the same value,
// so each of the 256 bytes has its own character and back.
char16_t CharacterOfByte(std::uint8_t byte);

// The byte of a character; false when no byte stands for it.
bool ByteOfCharacter(char16_t character, std::uint8_t* byte);
