#pragma once
#include <string>
#include <vector>

#include "records/change_recovery.h"

class MainWindowPort;

// What start-up did with a change that an earlier run left half made (the
// program or the computer stopped while the change was being saved).
struct RecoveryNotice {
  RecoveryResult result = RecoveryResult::NothingToDo;
  std::vector<std::string> files;  // the files the change touched
};

// The message for the user, in plain words: that an interrupted change was
// found, what was done with it (undone, or completed) and the files it
// touched. Empty when there is nothing to tell: no undo file, or one from a
// change that never reached the files.
std::string RecoveryNoticeText(const RecoveryNotice& notice);
inline constexpr const char* kRecoveryNoticeTitle = "Interrupted change";

// Finishes a change that an earlier run left half made (RecoverChangeJournal)
// and says what was done with it. Call it with the client lock held and
// before anything reads the client's files.
RecoveryNotice RecoverInterruptedChange(const std::string& clientDirectory);

// Shows the message, when there is one, in a message box of the main
// window. Start-up calls it once, with the window shown.
void ShowRecoveryNotice(MainWindowPort& window, const RecoveryNotice& notice);
