#include "session/client_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "records/change_recovery.h"
#include "records/client_path.h"
#include "records/file_system.h"

ClientLock::~ClientLock() { Release(); }

ClientLock::ClientLock(ClientLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), shared_(other.shared_), directory_(std::move(other.directory_)) {}

ClientLock& ClientLock::operator=(ClientLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    shared_ = other.shared_;
    directory_ = std::move(other.directory_);
  }
  return *this;
}

ClientLockStatus ClientLock::Acquire(const std::string& clientDirectory, ClientLockMode mode) {
  Release();
  FileSystem& fs = CurrentFileSystem();
  int fd = fs.Open(ResolveClientDirectory(clientDirectory), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return ClientLockStatus::Unavailable;
  if (fs.FLock(fd, (mode == ClientLockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    bool busy = errno == EWOULDBLOCK;
    fs.Close(fd);
    // A file system without locks cannot tell us; the journal store's own
    // sharing rule still keeps a second writer out.
    return busy ? ClientLockStatus::HeldByOtherSession : ClientLockStatus::Unavailable;
  }
  fd_ = fd;
  shared_ = mode == ClientLockMode::Shared;
  directory_ = clientDirectory;
  return ClientLockStatus::Acquired;
}

void ClientLock::Release() {
  if (fd_ < 0) return;
  if (!shared_) RemoveIdleUndoFile(directory_);
  CurrentFileSystem().Close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

bool AcquireClientLock(ClientLock& lock, const std::string& clientDirectory) {
  return lock.Acquire(clientDirectory) != ClientLockStatus::HeldByOtherSession;
}

std::string ClientInUseMessage(const std::string& clientDirectory) {
  return "The client " + clientDirectory +
         " is open in another session.\n\nClose it there first. This session ends without changing anything.";
}

std::string ClientRecoveryFailedMessage(const std::string& clientDirectory) {
  // Something else under the undo file's name: no change of ours is there
  // to undo, and the notice that follows says what it is.
  if (!UndoNameHeldBy(clientDirectory).empty())
    return "The files of client " + clientDirectory +
           " cannot be used: what the last change to them left cannot be told, so it could not be undone. "
           "Nothing was changed.";
  return "The last change to the files of client " + clientDirectory +
         " was interrupted and could not be undone.\n\nCheck that the files can be written and start again; "
         "nothing else was changed.";
}
