#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ledger/line_to_post.h"
#include "session/posting_session.h"
#include "ui/control_ids.h"

// The seven texts of the entry line, numbered as the fields: [1] record
// number, [2] journal, [3] date, [4] reference, [5] description, [6] account,
// [7] amount. Slot 0 is unused. The line's defaults have the same layout.
struct EntryFields {
  std::array<std::string, 8> text;
  std::string& operator[](int i) { return text[static_cast<std::size_t>(i)]; }
  const std::string& operator[](int i) const { return text[static_cast<std::size_t>(i)]; }
  // Slot of a field id 101-107.
  std::string& Field(int id) { return text[static_cast<std::size_t>(id - 100)]; }
  const std::string& Field(int id) const { return text[static_cast<std::size_t>(id - 100)]; }
};

// The entry line's defaults: [2]-[7] the fields of the line the session
// took into memory last (amount as plain decimal text) and the journal code
// carried to the next line, each as the window last changed it. A line the
// session takes afterwards replaces them; until then the window's own
// changes stand.
class LineDefaults {
 public:
  EntryFields& Fields(const PostingSession& session) const {
    Follow(session);
    return fields_;
  }
  std::string& CarriedJournal(const PostingSession& session) const {
    Follow(session);
    return carriedJournal_;
  }

 private:
  void Follow(const PostingSession& session) const;
  mutable EntryFields fields_;
  mutable std::string carriedJournal_;
  mutable std::uint64_t seen_ = 0;
};

// The screen the window is shown on.
struct DisplayMode {
  int width = kWideScreenWidth;  // pixels
  int height = 768;
  int depth = 24;  // bits per pixel
};

// The window's state: the display, the focus, the entry switches and the
// entry line.
struct EntryState {
  DisplayMode display;

  // Entry switches, not stored anywhere.
  bool autoComplete = true;
  bool signReversal = false;
  bool referenceIncrement = true;

  // Focus.
  int currentField = kJournalField;
  int lastHandledField = 0;
  int resumeField = 0;

  // Entry line.
  int recordNumber = 0;
  EntryFields entry;
  LineDefaults defaults;
  bool insertMode = false;
  std::string insertPosition;
  bool listScrolled = false;
};

// The entry line [1]-[7] as a line to post.
LineToPost EntryLine(const EntryFields& entry);
// The control id of a field of the line (0 for None).
int FieldId(LineField field);
