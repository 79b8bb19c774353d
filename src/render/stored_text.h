#pragma once
#include <QString>
#include <string>
#include <string_view>

#include "records/single_byte_text.h"

// The files' single-byte text as the window shows it: each byte its
// character (records/single_byte_text.h), so the bytes 80-9F show as the
// euro sign, dashes and quotes they stand for. Every byte is kept, a NUL
// too, so the text goes back as it came.
inline QString StoredQString(std::string_view stored) {
  QString text(static_cast<qsizetype>(stored.size()), QChar());
  for (std::size_t i = 0; i < stored.size(); ++i)
    text[static_cast<qsizetype>(i)] = QChar(CharacterOfByte(static_cast<std::uint8_t>(stored[i])));
  return text;
}

// Typed text as the files hold it: each character as its byte, and one
// that no byte stands for as missing.
inline std::string StoredOfQString(const QString& text, char missing) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar ch : text) {
    std::uint8_t byte = 0;
    out += ByteOfCharacter(ch.unicode(), &byte) ? static_cast<char>(byte) : missing;
  }
  return out;
}

// For a text the core checks: a character no byte stands for becomes the
// control character 1A, which every text check refuses, so it is never
// stored as something else.
inline std::string CheckedStoredOfQString(const QString& text) { return StoredOfQString(text, '\x1A'); }
