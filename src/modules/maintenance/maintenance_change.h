#pragma once
#include <functional>
#include <string>

#include "records/file_failure.h"
#include "session/client_lock.h"

class FileTransaction;

// What became of one change to a client's files.
struct ChangeResult {
  enum class Status {
    Made,     // on disk
    Refused,  // a check said no; nothing was written
    NotMade,  // a file operation failed; the files are as they were
  };
  Status status = Status::Made;
  std::string reason;   // Refused: why, in the user's words
  FileFailure failure;  // NotMade: what failed
  int recordNumber = 0;  // the record an add made, when it made one
  std::string warning;   // Made: what the user should know of what was saved ("" when nothing)

  bool Made() const { return status == Status::Made; }
  // One text for the user: the reason, or what failed and that nothing changed.
  std::string Message() const;
  static ChangeResult Refuse(std::string reason);
  // A file operation failed; MakeChange says which from its transaction.
  static ChangeResult NotMade();
};

// Who holds the client lock while a maintenance module changes files. The
// running program holds it from start to end, and its dialogs change the
// files under that lock; a program of its own (journal-books) takes it
// before the first change and is refused while a session has the client.
class ClientAccess {
 public:
  enum class Status {
    Ready,
    InUse,           // another session holds the client
    Missing,         // the client directory does not exist
    RecoveryFailed,  // an interrupted change could not be undone
  };

  // The caller holds the lock already: the running program's session, or
  // a command that took it before reading anything.
  static ClientAccess LockHeldByCaller(std::string clientDirectory);
  // Takes the lock for the life of this object and finishes an interrupted
  // change before anything reads the files.
  static ClientAccess TakeLock(std::string clientDirectory);

  Status GetStatus() const { return status_; }
  bool Ready() const { return status_ == Status::Ready; }
  const std::string& Directory() const { return directory_; }
  // Why the client cannot be changed, for the user ("" when Ready).
  std::string Refusal() const;

 private:
  std::string directory_;
  Status status_ = Status::Ready;
  ClientLock lock_;
};

// Runs one change all-or-nothing: change is handed the FileTransaction, and
// every write through a RecordFile it binds to it (opens with it) is kept
// there and reaches the disk, durably, only when change returns a Made
// result; a Refused result, a failed file operation or a failed commit
// leaves every file as it was. Refused when the access is not Ready. The
// transaction also takes what the change makes besides record writes (a
// subdirectory made or taken away with the rest).
ChangeResult MakeChange(const ClientAccess& access, const std::function<ChangeResult(FileTransaction&)>& change);
