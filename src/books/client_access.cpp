#include "books/client_access.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <utility>

#include "books/command_line.h"
#include "modules/close/period_close.h"
#include "records/change_recovery.h"
#include "records/client_path.h"
#include "records/command_file.h"

namespace {

// A sentence to follow "journal-books COMMAND: ".
std::string Lowered(std::string sentence) {
  if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z') sentence[0] = static_cast<char>(sentence[0] + 32);
  return sentence;
}

}  // namespace

std::string RecoveryReport(RecoveryResult result, const std::string& clientDirectory, std::vector<std::string> files) {
  const std::string touched = files.empty() ? "" : " Files it touched: " + TouchedFilesText(std::move(files)) + ".";
  switch (result) {
    case RecoveryResult::Discarded:
      return "The interrupted change in " + clientDirectory +
             " had not yet changed any file; its undo file was removed.";
    case RecoveryResult::RolledBack:
      return "The interrupted change in " + clientDirectory +
             " was rolled back: the files are as they were before it." + touched;
    case RecoveryResult::Finished:
      return "The interrupted change in " + clientDirectory + " had been saved in full and is kept as finished." +
             touched;
    case RecoveryResult::NothingToDo:
    case RecoveryResult::Complete:
    case RecoveryResult::Failed:
      break;
  }
  return "";
}

std::string UndoNameRefusal(const std::string& clientDirectory, const std::string& what) {
  return "the undo file's name " + std::string(kChangeJournalName) + " in " + clientDirectory + " is taken by " +
         what + ", not an undo file of this program: it was left alone, and what the last change left cannot be told. "
         "Remove it or move it out of " + clientDirectory + " (journal-books check " + clientDirectory +
         " reports it)";
}

bool StandardErrorOutsideClient(const std::string& clientDirectory, std::ostream& err) {
  // Standard error that the shell opened on one of the client's files would
  // take every message into the books: the command stops, and says nothing
  // there.
  if (OpenOutputInsideDirectory(STDERR_FILENO, "standard error", ResolveClientDirectory(clientDirectory)).empty())
    return true;
  err.setstate(std::ios::badbit);
  return false;
}

ClientHold HoldClient(ClientLock& lock, const std::string& clientDirectory, ClientUse use, std::string_view command,
                std::ostream& err) {
  if (!ClientDirectoryPresent(clientDirectory)) {
    CommandMessage(err, command) << "the client directory " << clientDirectory << " was not found.\n";
    return {};
  }
  if (!StandardErrorOutsideClient(clientDirectory, err)) return {false, false, true};
  // A closed period's archive is kept as the close left it: it is read as
  // a client, never changed as one; refused before its lock file is made.
  if (use != ClientUse::Read && use != ClientUse::Check && IsPeriodArchive(clientDirectory)) {
    CommandMessage(err, command) << clientDirectory
                                 << " is the archive of a closed period, which is kept as the close left it; "
                                    "give the client directory that holds it. Nothing was changed.\n";
    return {};
  }
  // A file system without locks leaves Unavailable on a directory that
  // exists: the journal store's own sharing rule still keeps a second
  // writer out, as in the program.
  const ClientLockMode mode = use == ClientUse::Read || use == ClientUse::Check ? ClientLockMode::Shared : ClientLockMode::Exclusive;
  if (lock.Acquire(clientDirectory, mode) == ClientLockStatus::HeldByOtherSession) {
    CommandMessage(err, command) << "the client " << clientDirectory << " is open in another session"
                                 << HeldByText(lock.Holder()) << ". Close it there first; nothing was changed.\n";
    return {};
  }
  // Standard output that the shell opened on one of the client's files
  // would write into the books outside any change.
  if (!OutputOutsideClient(command, "-", clientDirectory, err)) {
    lock.Release();
    return {false, false, true};
  }
  if (use == ClientUse::Recover) return {true, false};
  if (const std::string what = UndoNameHeldBy(clientDirectory); !what.empty() && use != ClientUse::Check) {
    CommandMessage(err, command) << UndoNameRefusal(clientDirectory, what)
                                 << (use == ClientUse::Read ? "; nothing was read.\n" : "; nothing was changed.\n");
    lock.Release();
    return {};
  }
  if (use == ClientUse::Read || use == ClientUse::Check) {
    if (HasPendingUndo(clientDirectory)) {
      CommandMessage(err, command) << "an interrupted change is waiting in " << clientDirectory
                                   << ": run journal-books recover " << clientDirectory
                                   << ", or open the client in journal-posting. Nothing was read.\n";
      lock.Release();
      return {false, true};
    }
    return {true, false};
  }
  // An interrupted change is finished before the command's own work, and
  // the user told what became of it.
  std::vector<std::string> files;
  const RecoveryResult recovered = RecoverChangeJournal(clientDirectory, &files);
  if (recovered == RecoveryResult::Failed) {
    CommandMessage(err, command) << "the last change to the files of client " << clientDirectory
                                 << " was interrupted and could not be undone. Check that the files can be "
                                    "written and try again; nothing else was changed.\n";
    lock.Release();
    return {};
  }
  if (const std::string report = RecoveryReport(recovered, clientDirectory, std::move(files)); !report.empty())
    CommandMessage(err, command) << Lowered(report) << '\n';
  return {true, false};
}
