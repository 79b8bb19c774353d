#pragma once
#include <string>

#include "session/posting_session.h"
#include "ui/entry/description_completion.h"
#include "ui/entry/enter_steps.h"
#include "ui/entry/entry_defaults.h"
#include "ui/ports.h"
#include "ui/ui_context.h"

// The entry line: the change handling of fields 101-107 and their keys;
// Enter, which completes and posts a line, runs in EnterSteps.
//
// The fields are the truth: every change of a field's text (typed, set by
// the program, or a focus change) runs its change handling, which copies the
// cleaned text into the entry state's entry and moves the prompt, CurrentField and
// the marker. The steps below change a field by setting its text through
// ui.entryFields (which marks the text as the program's) and rely on
// that re-entry, so they copy what they read from the entry state's entry before they
// set a field.
class EntryHandler {
 public:
  explicit EntryHandler(UiContext& ui) : ui_(ui), defaults_(ui.session, ui.state), enter_(ui, *this) {}
  void FieldChanged(int id);       // every text change, focus gained or lost
  bool KeyDown(int id, Key key);   // true when consumed
  bool KeyUp(int id, Key key);     // true when consumed
  void Enter() { enter_.Enter(); }  // command 1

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

  // The completion offered for what the user typed into the description;
  // empty when none is offered.
  const std::string& OfferedCompletion() const { return completion_; }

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

  UiContext& ui_;
  EntryDefaults defaults_;
  EnterSteps enter_;
  DescriptionIndex descriptions_;
  // The completion offered for what the user typed into the description,
  // shown in the field by Enter; empty when none is offered.
  std::string completion_;
  // The description field's text as its change handling last saw it.
  std::string lastDescriptionText_;
};
