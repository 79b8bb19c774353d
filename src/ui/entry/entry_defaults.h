#pragma once
#include <string>
#include <string_view>

#include "session/posting_session.h"
#include "ui/entry/entry_state.h"

// What the entry line reads of the posted lines: the records around the
// record number and the defaults that Enter fills into an empty field and
// the prompts announce.
class EntryDefaults {
 public:
  EntryDefaults(const PostingSession& session, const EntryState& state) : session_(session), state_(state) {}

  // The last posted line and the one before the record number; nullptr
  // when there is none.
  const PostedLine* LastRecord() const;
  const PostedLine* RecordBefore() const;
  // The posted line loaded for editing; nullptr for a new or inserted line.
  const PostedLine* LoadedRecord() const;
  bool RecordsExist() const { return LastRecord() != nullptr; }
  // The entry line's record number text reads above the count.
  bool EntryIsNewLine() const;
  // The posted line being rewritten: the record number is a posted line's
  // and no insert is under way; nullptr for a new line.
  const PostedLine* EditedRecord() const;

  // What Enter fills into an empty field, and what its prompt announces:
  // from the line itself while a posted line is rewritten, otherwise from
  // the defaults of the line formatted last. Empty: nothing is filled.
  std::string DateDefault() const;
  std::string ReferenceDefault() const;
  std::string DescriptionDefault() const;
  std::string AccountDefault() const;

 private:
  const PostingSession& session_;
  const EntryState& state_;
};

// A text with NULs and blanks removed at both ends.
std::string Trimmed(std::string_view text);

// The number as the reference default writes it: no blanks, no exponent,
// no trailing zeros after a point ("100", "12.5", "-3").
std::string PlainNumberText(double value);

// The reference that follows `reference` (blanks removed at both ends): a
// reference of digits alone counts on with its width and leading zeros
// ("0099" -> "0100", "99" -> "100"), one written as its own number counts
// on as that number ("-3" -> "-2"); any other, and one whose next number
// would not fit the 5 characters of a stored reference, repeats as it is.
std::string NextReference(const std::string& reference);
