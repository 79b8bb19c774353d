/*
 * Finishes or undoes a change to a client's files that was cut short, and tells the user which
 * happened. The command takes one directory, locks the client, makes sure that the undo file's
 * name is not taken by something else, and only then lets RecoverChangeJournal work. The rest
 * translates the recovery result into a message and an exit status, with Failed as the sole result
 * that exits as a failure on its own.
 */
#include "books/recover_command.h"

#include <cerrno>
#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "records/change_recovery.h"
#include "records/file_system.h"

namespace {

constexpr const char* kCommand = "recover";

constexpr const char* kUsage =
    "Usage: journal-books recover DIR\n"
    "\n"
    "Finishes a change to the files of client DIR that was interrupted (the\n"
    "program or the computer stopped while it was being saved), as\n"
    "journal-posting does when it opens the client: a change saved in full is\n"
    "kept as finished, any other is rolled back, so that the files are as\n"
    "they were before it. The commands that only read (check, report, export\n"
    "and the CSV exports) refuse a client with such a change waiting; the\n"
    "commands that change a client finish it first and say, on standard\n"
    "error, which was done. The blank undo file a finished change leaves is\n"
    "no interrupted change: it is removed, and there is nothing to do. A\n"
    "directory, link or other thing that is not a regular file under the undo\n"
    "file's name POSTING.JNL is left alone, and no command changes or reads\n"
    "the client while it is there (check reports it).\n"
    "\n"
    "Exit status: 0 the change was rolled back or kept, or there was nothing\n"
    "to do; 1 it could not be finished (the undo file stays for another try),\n"
    "the undo file's name is taken by something else, or the client is\n"
    "missing or open in a posting session; 2 a wrong command line.\n";

}  // namespace

int RunRecoverCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string directory;
  // A false return covers help as well as a wrong command line; exitCode tells the two apart and
  // starts as success.
  if (int exitCode = kBooksOk; !OneClientDirectory(args, kUsage, kCommand, out, err, directory, exitCode))
    return exitCode;
  ClientLock lock;
  if (!HoldClient(lock, directory, ClientUse::Recover, kCommand, err)) return kBooksFailed;
  // UndoNameHeldBy is asked under the lock and before the recovery, so a directory or link under
  // that name is refused without being handled as an undo file.
  if (const std::string what = UndoNameHeldBy(directory); !what.empty()) {
    CommandMessage(err, kCommand) << UndoNameRefusal(directory, what) << "; nothing was changed.\n";
    return kBooksFailed;
  }
  std::vector<std::string> files;
  // errno is cleared first so that an older error is not blamed on the recovery, and copied
  // straight after because the output below may change it. A Failed result with errno still 0 gets
  // the general text about a file that could not be read.
  errno = 0;
  const RecoveryResult result = RecoverChangeJournal(directory, &files);
  const int error = errno;
  switch (result) {
    case RecoveryResult::NothingToDo:
      out << "Nothing to do: no interrupted change waits in " << directory << ".\n";
      break;
    case RecoveryResult::Complete:
      out << "Nothing to do: the last change to " << directory
          << " was complete; the blank undo file it left was removed.\n";
      break;
    case RecoveryResult::Discarded:
      out << "Nothing to do: the interrupted change in " << directory
          << " had not yet changed any file; its undo file was removed.\n";
      break;
    case RecoveryResult::RolledBack:
    case RecoveryResult::Finished:
      out << RecoveryReport(result, directory, files) << '\n';
      break;
    case RecoveryResult::Failed:
      CommandMessage(err, kCommand) << "the interrupted change in " << directory << " could not be finished ("
                                    << (error != 0 ? FileErrorText(error) : std::string("a file could not be read"))
                                    << "). Its undo file stays for another try; nothing else was changed.\n";
      return kBooksFailed;
  }
  return out ? kBooksOk : kBooksFailed;
}
