#pragma once
#include <QString>
#include <string>
#include <string_view>

#include "records/single_byte_text.h"

// The files' single-byte text as the window shows it: each byte its
// character (records/single_byte_text.h), so the bytes 80-9F show as the
// euro sign, dashes and quotes they stand for. A NUL, which pads fields,
// shows as a blank.
inline QString StoredQString(std::string_view stored) {
  QString text(static_cast<qsizetype>(stored.size()), QChar(u' '));
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(stored[i]);
    if (byte != 0) text[static_cast<qsizetype>(i)] = QChar(CharacterOfByte(byte));
  }
  return text;
}

// Typed text as the files hold it. A character no byte stands for becomes
// the control character 1A, which every text check refuses, so it is
// never stored as something else.
inline std::string StoredOfQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar ch : text) {
    std::uint8_t byte = 0;
    out += ByteOfCharacter(ch.unicode(), &byte) ? static_cast<char>(byte) : '\x1A';
  }
  return out;
}
