#pragma once
#include "ui/entry/entry_defaults.h"
#include "ui/ui_context.h"

class EntryHandler;

// Enter in an entry field: the step that finishes the field left, with its
// defaults, checks and description codes, up to the posting of the line.
// Every step ends with the focus in the entry state's resumeField; a step keeps the
// user in place or sends them back by setting it.
class EnterSteps {
 public:
  EnterSteps(UiContext& ui, EntryHandler& entry) : ui_(ui), entry_(entry), defaults_(ui.session, ui.state) {}
  void Enter();

 private:
  // The steps, named by the field left.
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

  UiContext& ui_;
  EntryHandler& entry_;
  EntryDefaults defaults_;
};
