#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text fields of the record layouts are single-byte text, left-aligned and
// blank-filled on the right, cut when longer.
std::string FixedText(std::string_view text, std::size_t width);

// Reads a text field as stored (NULs of a never-written field kept).
std::string GetText(const std::uint8_t* p, std::size_t width);
// Writes a text field: cut or blank-filled to width.
void PutText(std::uint8_t* p, std::size_t width, std::string_view text);

// Removes NULs from both ends, then blanks from both ends; writes the result
// back into its argument and returns it.
std::string& TrimNulsAndBlanks(std::string& text);

std::string TrimBlanks(std::string_view text);       // both ends
std::string TrimLeftBlanks(std::string_view text);
std::string TrimRightBlanks(std::string_view text);
// The same as a view into the text, for a caller that copies it anyway.
std::string_view RightBlanksTrimmed(std::string_view text);
std::string NulsToBlanks(std::string_view text);
std::string ToUpperAscii(std::string_view text);     // a-z only
std::string ToLowerAscii(std::string_view text);     // A-Z only
std::string PadRight(std::string_view text, std::size_t width);  // pad, never cut
std::string PadLeft(std::string_view text, std::size_t width);   // pad, never cut
