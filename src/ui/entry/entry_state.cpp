/*
 * Refreshes the entry line's defaults lazily, when a counter in the session has moved since the
 * last access, and maps entry slots to a postable line and line fields to control ids.
 */
#include "ui/entry/entry_state.h"

#include "store/amount_text.h"

void LineDefaults::Follow(const PostingSession& session) const {
  if (seen_ == session.linesTaken) return;
  // Set before the early return, so clearing also happens once per count and later window changes
  // survive.
  seen_ = session.linesTaken;
  if (!session.lineTaken) {
    // A start-up with no line to take: no defaults; the carried journal
    // code stays as it was.
    fields_ = EntryFields{};
    return;
  }
  const PostedLine& line = session.lastTaken;
  fields_[2] = line.Journal();
  fields_[3] = line.Date();
  fields_[4] = line.Reference();
  fields_[5] = line.Description();
  fields_[6] = line.Account();
  fields_[7] = PlainAmountText(line.Cents());
  carriedJournal_ = line.Journal();
}

LineToPost EntryLine(const EntryFields& entry) {
  LineToPost line;
  line.number = entry[1];
  line.journal = entry[2];
  line.date = entry[3];
  line.reference = entry[4];
  line.description = entry[5];
  line.account = entry[6];
  line.amount = entry[7];
  return line;
}

int FieldId(LineField field) {
  // Needs LineField's enumerators in control id order: the value one above Number gives
  // kRecordNumberField + 1.
  return field == LineField::None ? 0 : kRecordNumberField + static_cast<int>(field) - static_cast<int>(LineField::Number);
}
