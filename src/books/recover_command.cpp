#include "books/recover_command.h"

#include <algorithm>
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
    "and the CSV exports) refuse a client with such a change waiting.\n"
    "\n"
    "Exit status: 0 the change was rolled back or kept, or there was nothing\n"
    "to do; 1 it could not be finished (the undo file stays for another try),\n"
    "or the client is missing or open in a posting session; 2 a wrong command\n"
    "line.\n";

// The files the change touched, in the order of their names.
std::string FileList(std::vector<std::string> files) {
  std::sort(files.begin(), files.end());
  std::string list;
  for (const std::string& file : files) list += (list.empty() ? "" : ", ") + file;
  return list;
}

}  // namespace

int RunRecoverCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line = ParseCommandLine(args, {});
  if (line.help && line.error.empty()) {
    out << kUsage;
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 1)
    return UsageError(err, kCommand, line.positionals.empty() ? "the client directory DIR is missing"
                                                              : "one client directory only");
  const std::string& directory = line.positionals[0];
  ClientLock lock;
  if (!HoldClient(lock, directory, ClientUse::Recover, kCommand, err)) return kBooksFailed;
  std::vector<std::string> files;
  errno = 0;
  const RecoveryResult result = RecoverChangeJournal(directory, &files);
  const int error = errno;
  const std::string touched = files.empty() ? "" : " Files it touched: " + FileList(files) + ".";
  switch (result) {
    case RecoveryResult::NothingToDo:
      out << "Nothing to do: no interrupted change waits in " << directory << ".\n";
      break;
    case RecoveryResult::Discarded:
      out << "Nothing to do: the interrupted change in " << directory
          << " had not yet changed any file; its undo file was removed.\n";
      break;
    case RecoveryResult::RolledBack:
      out << "The interrupted change in " << directory
          << " was rolled back: the files are as they were before it." << touched << '\n';
      break;
    case RecoveryResult::Finished:
      out << "The interrupted change in " << directory
          << " had been saved in full and is kept as finished." << touched << '\n';
      break;
    case RecoveryResult::Failed:
      CommandMessage(err, kCommand) << "the interrupted change in " << directory << " could not be finished ("
                                    << (error != 0 ? FileErrorText(error) : std::string("a file could not be read"))
                                    << "). Its undo file stays for another try; nothing else was changed.\n";
      return kBooksFailed;
  }
  return out ? kBooksOk : kBooksFailed;
}
