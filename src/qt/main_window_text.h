#pragma once
#include <string>

#include <QString>

#include "render/stored_text.h"
#include "session/posting_session.h"

// What the main window's source files share: which controls are entry
// fields, and the files' bytes as characters and back.
namespace main_window_text {

inline bool IsEntryField(int id) { return id >= kRecordNumberField && id <= kAmountField; }

// A typed character no byte stands for becomes "?".
inline QString Q(const std::string& text) { return StoredQString(text); }
inline std::string S(const QString& text) { return StoredOfQString(text, '?'); }

}  // namespace main_window_text
