#include "books/client_access.h"

#include <unistd.h>

#include <ostream>

#include "books/command_line.h"
#include "modules/close/period_close.h"
#include "records/change_recovery.h"
#include "records/client_path.h"
#include "records/command_file.h"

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
  // A file system without locks leaves Unavailable on a directory that
  // exists: the journal store's own sharing rule still keeps a second
  // writer out, as in the program.
  const ClientLockMode mode = use == ClientUse::Read ? ClientLockMode::Shared : ClientLockMode::Exclusive;
  if (lock.Acquire(clientDirectory, mode) == ClientLockStatus::HeldByOtherSession) {
    CommandMessage(err, command) << "the client " << clientDirectory
                                 << " is open in another session. Close it there first; nothing was changed.\n";
    return {};
  }
  if (!StandardErrorOutsideClient(clientDirectory, err)) {
    lock.Release();
    return {false, false, true};
  }
  // Standard output that the shell opened on one of the client's files
  // would write into the books outside any change.
  if (!OutputOutsideClient(command, "-", clientDirectory, err)) {
    lock.Release();
    return {false, false, true};
  }
  // A closed period's archive is kept as the close left it: it is read as
  // a client, never changed as one.
  if (use != ClientUse::Read && IsPeriodArchive(clientDirectory)) {
    CommandMessage(err, command) << clientDirectory
                                 << " is the archive of a closed period, which is kept as the close left it; "
                                    "give the client directory that holds it. Nothing was changed.\n";
    lock.Release();
    return {};
  }
  if (use == ClientUse::Recover) return {true, false};
  if (use == ClientUse::Read) {
    if (HasPendingUndo(clientDirectory)) {
      CommandMessage(err, command) << "an interrupted change is waiting in " << clientDirectory
                                   << ": run journal-books recover " << clientDirectory
                                   << ", or open the client in journal-posting. Nothing was read.\n";
      lock.Release();
      return {false, true};
    }
    return {true, false};
  }
  if (RecoverChangeJournal(clientDirectory) == RecoveryResult::Failed) {
    CommandMessage(err, command) << "the last change to the files of client " << clientDirectory
                                 << " was interrupted and could not be undone. Check that the files can be "
                                    "written and try again; nothing else was changed.\n";
    lock.Release();
    return {};
  }
  return {true, false};
}
