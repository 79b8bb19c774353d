#pragma once
#include <string>

#include "session/posting_session.h"
#include "ui/description_completion.h"
#include "ui/ports.h"
#include "ui/ui_context.h"

// The entry line: the change handling of fields 101-107, their keys, and the
// Enter handling that completes and posts a line.
//
// The fields are the truth: every change of a field's text (typed, set by
// the program, or a focus change) runs its change handling, which copies the
// cleaned text into session.entry and moves the prompt, CurrentField and
// the marker. The steps below change a field by setting its text through
// ui.entryFields (which marks the text as the program's) and rely on
// that re-entry, so they copy what they read from session.entry before they
// set a field.
class EntryHandler {
 public:
  explicit EntryHandler(UiContext& ui) : ui_(ui) {}
  void FieldChanged(int id);       // every text change, focus gained or lost
  bool KeyDown(int id, Key key);   // true when consumed
  bool KeyUp(int id, Key key);     // true when consumed
  void Enter();                    // command 1

  // Fields 101-107 show posted line k (1 to count), which makes it the
  // record being edited.
  void LoadRecord(int k, const std::string& numberText);

  // Lines were deleted, inserted or replaced: the description index is
  // rebuilt at its next use.
  void LinesChanged() { descriptions_.Invalidate(); }

  // Whether closing the window now may go ahead: true at once when the
  // entry line holds nothing that closing would lose, otherwise the user is
  // asked, with No as the default, and true only for Yes.
  bool ConfirmClose();
  // The entry line holds what closing would lose: a new line with a date
  // (other than the X that asks to close), reference, description, account
  // or amount in its fields, or a loaded posted line that its fields no
  // longer show as posted.
  bool HoldsUnpostedLine() const;

 private:
  // Change handling per field.
  void RecordNumberChanged();
  void JournalChanged();
  void DateChanged();
  void ReferenceChanged();
  void DescriptionChanged();
  void AccountChanged();
  void AmountChanged();
  void CompleteDescription(bool offer);

  // Prompts and the defaults they announce.
  std::string DatePrompt() const;
  std::string ReferencePrompt() const;
  std::string DescriptionPrompt() const;
  std::string AccountPrompt() const;
  void SetPrompt(const std::string& text);

  // Keys released in a field.
  bool TabArrived(int id);
  bool TabIntoJournal();
  bool TabIntoDate();
  bool TabIntoReference();
  bool TabIntoDescription();
  bool TabIntoAccount();
  bool TabIntoAmount();
  bool TabIntoRecordNumber();
  bool UpArrow(int id);
  void ListKeyInDescription(Key key);

  // The steps of Enter, named by the field left.
  void LeaveRecordNumber();
  void LeaveJournal();
  void LeaveDate();
  void LeaveReference();
  void LeaveDescription();
  void LeaveAccount();
  void LeaveAmount();
  void ResetForNextLine();
  void KeepLineAfterFailedWrite();
  // The line stays as typed and the user is sent to field, marker with it.
  void KeepUserInField(int field);
  void RunDescriptionMaintenance(bool payees);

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

  UiContext& ui_;
  DescriptionIndex descriptions_;
  // The completion offered for what the user typed into the description,
  // shown in the field by Enter; empty when none is offered.
  std::string completion_;
  // The description field's text as its change handling last saw it.
  std::string lastDescriptionText_;
};

// The number as the reference default writes it: no blanks, no exponent,
// no trailing zeros after a point ("100", "12.5", "-3").
std::string PlainNumberText(double value);

// The reference that follows `reference` (blanks removed at both ends): a
// reference of digits alone counts on with its width and leading zeros
// ("0099" -> "0100", "99" -> "100"), one written as its own number counts
// on as that number ("-3" -> "-2"); any other, and one whose next number
// would not fit the 5 characters of a stored reference, repeats as it is.
std::string NextReference(const std::string& reference);
