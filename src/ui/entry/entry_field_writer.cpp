/*
 * Sets entry field texts and their markers, keeping a flag raised while a text is being set.
 */
#include "ui/entry/entry_field_writer.h"
#include "ui/entry/entry_state.h"

#include "session/posting_session.h"

void EntryFieldWriter::Set(int field, const std::string& text) {
  // A write from inside another's change handling keeps the outer one's mark.
  struct Mark {
    bool& writing;
    bool outer;
    // The initializer reads the flag before the body raises it, so a nested Mark has outer false
    // and leaves the flag up.
    explicit Mark(bool& w) : writing(w), outer(!w) { writing = true; }
    ~Mark() {
      if (outer) writing = false;
    }
  } mark(writing_);
  window_.SetText(field, std::string(text));
}

void EntryFieldWriter::ShowMarker(int field) { window_.ShowMarker(MarkerOf(field)); }

void EntryFieldWriter::HideMarker(int field) { window_.HideMarker(MarkerOf(field)); }

void EntryFieldWriter::HideAllMarkers() {
  for (int field = kJournalField; field <= kAmountField; ++field) HideMarker(field);
}
