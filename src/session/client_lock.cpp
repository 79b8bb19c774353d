#include "session/client_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "records/change_recovery.h"
#include "records/client_lock_file.h"
#include "records/client_path.h"
#include "records/record_file.h"
#include "records/file_system.h"

ClientLock::~ClientLock() { Release(); }

ClientLock::ClientLock(ClientLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      directoryFd_(std::exchange(other.directoryFd_, -1)),
      holder_(std::move(other.holder_)),
      shared_(other.shared_),
      directory_(std::move(other.directory_)) {}

ClientLock& ClientLock::operator=(ClientLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    directoryFd_ = std::exchange(other.directoryFd_, -1);
    holder_ = std::move(other.holder_);
    shared_ = other.shared_;
    directory_ = std::move(other.directory_);
  }
  return *this;
}

namespace {

bool LockRefused(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

// The lock file for a writer, made when missing: writable by whoever may
// write the client directory, so that the others of a shared folder can
// take it too, whatever the maker's umask.
int OpenWriterLockFile(int dir) {
  FileSystem& fs = CurrentFileSystem();
  int fd = fs.OpenAt(dir, kClientLockFileName, O_RDWR | O_CREAT | O_EXCL | kDataFileOpenFlags, 0666);
  if (fd >= 0) {
    struct stat st;
    if (::fstat(dir, &st) == 0) ::fchmod(fd, 0444 | (st.st_mode & 0222));
    return fd;
  }
  if (errno != EEXIST) return -1;
  return fs.OpenAt(dir, kClientLockFileName, O_RDWR | kDataFileOpenFlags, 0);
}

}  // namespace

ClientLockStatus ClientLock::Acquire(const std::string& clientDirectory, ClientLockMode mode) {
  Release();
  holder_.clear();
  FileSystem& fs = CurrentFileSystem();
  const std::string resolved = ResolveClientDirectory(clientDirectory);
  const int dir = fs.Open(resolved, O_RDONLY | O_DIRECTORY, 0);
  if (dir < 0) return ClientLockStatus::Unavailable;
  const bool shared = mode == ClientLockMode::Shared;
  int fd = shared ? fs.OpenAt(dir, kClientLockFileName, O_RDONLY | kDataFileOpenFlags, 0) : OpenWriterLockFile(dir);
  if (fd < 0 && !shared && errno == EACCES) {
    // A lock file this user may not write (another's, in a folder made
    // without group write): whether someone holds it can still be told.
    const int readable = fs.OpenAt(dir, kClientLockFileName, O_RDONLY | kDataFileOpenFlags, 0);
    if (readable >= 0) {
      const ClientLockState state = ClientLockStateOf(readable);
      fs.Close(readable);
      if (state.held) {
        holder_ = DescribeClientLockHolder(state.holder);
        fs.Close(dir);
        return ClientLockStatus::HeldByOtherSession;
      }
    }
    errno = EACCES;
  }
  if (fd < 0 && shared && errno == ENOENT) {
    // No writer has opened the client since it was made. The reader holds
    // the directory's flock shared instead, which the first writer waits
    // for (below) before it changes anything; the name is looked for again
    // under it, for a writer that made the file meanwhile.
    fs.FLock(dir, LOCK_SH);
    fd = fs.OpenAt(dir, kClientLockFileName, O_RDONLY | kDataFileOpenFlags, 0);
    if (fd >= 0 || errno != ENOENT) fs.FLock(dir, LOCK_UN);
    else errno = ENOENT;
  }
  std::uint64_t device = 0, inode = 0;
  bool regular = false;
  if (fd >= 0 && (!FileIdentity(fd, device, inode, regular) || !regular)) {
    fs.Close(fd);
    fs.Close(dir);
    return ClientLockStatus::Unavailable;
  }
  if (fd < 0) {
    const int error = errno;
    // No writer has opened the client since it was made: a reader holds
    // the directory's flock alone. Anything else in the way (a link, a
    // directory that cannot be written) leaves only the journal store's own
    // sharing rule to keep a second writer out.
    if (shared && error == ENOENT) {
      fd_ = dir;
      shared_ = true;
      directory_ = clientDirectory;
      SuspendSharingLocks(true);
      return ClientLockStatus::Acquired;
    }
    fs.Close(dir);
    return ClientLockStatus::Unavailable;
  }
  if (shared) {
    // Waits for a change that is being written; a file system without
    // locks cannot tell us, and the read goes on as before.
    fs.LockWait(fd, F_RDLCK, kChangeLockByte, 1);
    SuspendSharingLocks(true);
  } else if (fs.Lock(fd, F_WRLCK, kWriterLockByte, 1) != 0) {
    const bool busy = LockRefused(errno);
    if (busy) holder_ = DescribeClientLockHolder(ParseClientLockHolder(ReadClientLockText(fd)));
    fs.Close(fd);
    fs.Close(dir);
    return busy ? ClientLockStatus::HeldByOtherSession : ClientLockStatus::Unavailable;
  } else {
    // Who has the client, for those refused. Not part of the books: the
    // lock holds whether or not the text could be written.
    const std::string text = ClientLockHolderText();
    if (fs.Truncate(fd, 0) == 0) fs.PWrite(fd, text.data(), text.size(), 0);
    // A reader that came while there was no lock file holds the
    // directory's flock for its read: waited for once, before any change.
    fs.FLock(dir, LOCK_EX);
    fs.FLock(dir, LOCK_UN);
    std::uint64_t dirDevice = 0, dirInode = 0;
    if (FileIdentity(dir, dirDevice, dirInode)) NoteWriterLock(dirDevice, dirInode, fd);
  }
  fd_ = fd;
  directoryFd_ = dir;
  shared_ = shared;
  directory_ = clientDirectory;
  return ClientLockStatus::Acquired;
}

void ClientLock::Release() {
  if (fd_ < 0) return;
  FileSystem& fs = CurrentFileSystem();
  if (shared_) {
    SuspendSharingLocks(false);
  } else {
    RemoveIdleUndoFile(directory_);
    ForgetWriterLock(fd_);
    fs.Truncate(fd_, 0);  // nobody holds it any more
  }
  fs.Close(fd_);  // closing the last descriptor drops the locks
  if (directoryFd_ >= 0) fs.Close(directoryFd_);
  fd_ = -1;
  directoryFd_ = -1;
}

bool AcquireClientLock(ClientLock& lock, const std::string& clientDirectory) {
  // Unavailable also gives true, so a caller that must know whether the lock is held asks Held().
  return lock.Acquire(clientDirectory) != ClientLockStatus::HeldByOtherSession;
}

std::string HeldByText(const std::string& holder) { return holder.empty() ? "" : " by " + holder; }

std::string ClientInUseMessage(const std::string& clientDirectory, const std::string& holder) {
  return "The client " + clientDirectory + " is open in another session" + HeldByText(holder) +
         ".\n\nClose it there first. This session ends without changing anything.";
}

std::string ChosenClientInUseMessage(const std::string& clientDirectory, const std::string& holder) {
  return "The client " + clientDirectory + " is open in another session" + HeldByText(holder) +
         ".\n\nClose it there first, or choose another client.";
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
