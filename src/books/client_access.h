#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "modules/client/client_creation.h"
#include "records/change_recovery.h"
#include "session/client_lock.h"

// A subcommand's hold on one client directory, named as on journal-posting's
// command line (relative to the working directory, its last part matched
// without regard to case). The client lock is the posting session's own, so
// a command that changes the client is refused while a session has it open
// (and a session while such a command runs), naming who has it; a command
// that only reads runs beside either, waiting only while a change is
// written.
enum class ClientUse {
  // The command changes the files: a change that an earlier run left half
  // made is finished or undone first, as at the program's start.
  Change,
  // The command only reads: it changes nothing, so it is refused while
  // such a change waits to be finished. It takes the change lock shared:
  // beside other readers and beside the one writer, whose next change
  // waits until it has read.
  Read,
  // The command finishes an interrupted change itself: the lock alone.
  Recover,
  // As Read, but an undo file's name taken by something else (a directory,
  // a link) is the command's to report, not a refusal.
  Check,
};

// Whether the hold was taken; when not, whether a change waiting to be
// finished was the reason (a reading command then exits
// kBooksInterrupted).
struct ClientHold {
  bool held = false;
  bool interrupted = false;
  // Standard output or standard error is open on one of the client's files.
  bool outputRefused = false;
  explicit operator bool() const { return held; }
};

// False when standard error is open on one of the files of clientDirectory
// (or of the client that holds it, for an archive); err is then silenced,
// so that no message lands in the books. For a command that may have
// something to say before it holds the client.
bool StandardErrorOutsideClient(const std::string& clientDirectory, std::ostream& err);

// Takes the lock on an existing client directory. Refused too when standard
// output or standard error is open on one of the client's files, and, for
// a command that changes the client, when the directory is a closed
// period's archive. On a refusal says why on err ("journal-books COMMAND:
// ...") and what to do; when standard error is the client's file, err is
// silenced instead, so that no message lands in the books.
ClientHold HoldClient(ClientLock& lock, const std::string& clientDirectory, ClientUse use, std::string_view command,
                std::ostream& err);

// What recovery did with an interrupted change, as journal-books recover
// and the commands that change a client say it: one sentence or two,
// starting with a capital, with the files the change touched; "" when there
// was no interrupted change (no undo file, or the blank one a finished
// change leaves) or recovery failed.
std::string RecoveryReport(RecoveryResult result, const std::string& clientDirectory,
                           std::vector<std::string> files);
// Why nothing is done while the undo file's name holds something else
// (what, as UndoNameHeldBy names it), to follow "journal-books COMMAND: ":
// it is left alone, and the user told what to do.
std::string UndoNameRefusal(const std::string& clientDirectory, const std::string& what);
