/*
 * Turns the outcome of start-up recovery into a message box for the user. RecoverInterruptedChange
 * gathers the result and the touched files into a notice, RecoveryNoticeText words it, and
 * ShowRecoveryNotice takes an empty text as the sign to stay silent.
 */
#include "ui/effects/recovery_notice.h"

#include <algorithm>

#include "ui/ports.h"

std::string RecoveryNoticeText(const RecoveryNotice& notice) {
  std::string text;
  switch (notice.result) {
    case RecoveryResult::RolledBack:
      text = "A change to the client's files was interrupted before it was saved in full (the program or the "
             "computer stopped while it was being saved). It has been undone: those files are as they were "
             "before that change. If the change was a line you entered, check the journal and enter it again.";
      break;
    case RecoveryResult::Finished:
      text = "A change to the client's files was interrupted after it had been saved in full (the program or "
             "the computer stopped while it was being finished). It has been completed: the files keep it.";
      break;
    // Returning here skips the file list below, so these results give an empty text even when
    // files were collected.
    case RecoveryResult::NothingToDo:
    case RecoveryResult::Complete:
    case RecoveryResult::Discarded:
    case RecoveryResult::Failed:
      return "";
  }
  if (!notice.files.empty()) text += "\n\nFiles it touched: " + TouchedFilesText(notice.files) + ".";
  return text;
}

RecoveryNotice RecoverInterruptedChange(const std::string& clientDirectory) {
  RecoveryNotice notice;
  notice.result = RecoverChangeJournal(clientDirectory, &notice.files);
  return notice;
}

void ShowRecoveryNotice(MainWindowPort& window, const RecoveryNotice& notice) {
  const std::string text = RecoveryNoticeText(notice);
  if (text.empty()) return;
  // An undone change gets the warning icon because the user may have to enter a line again; a
  // completed one needs no action.
  const int icon = notice.result == RecoveryResult::RolledBack ? kMbIconExclamation : kMbIconInformation;
  window.MessageBox(text, kRecoveryNoticeTitle, kMbOk | icon);
}
