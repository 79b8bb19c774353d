/*
 * Carries out file operations through direct POSIX and Linux calls, leaving results and errno to
 * the caller. Calls that write, truncate, rename or remove first pass through the change guard,
 * and several that a signal can interrupt are repeated on EINTR. Callers reach the methods through
 * CurrentFileSystem(), whose pointer InstallFileSystem() can swap for a substitute. The identity
 * functions call statx directly, so a substitute does not see them.
 */
#include "records/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "records/change_guard.h"

int FileSystem::Open(const std::string& path, int flags, mode_t mode) {
  // O_TRUNC empties the file during the open itself, so the guard has to be asked before the call.
  if (flags & O_TRUNC) CheckWriteOutsideChange(path);
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Not repeated on EINTR: Linux has already released the descriptor by then, and a second close
// could hit one just reused by another thread.
int FileSystem::Close(int fd) { return ::close(fd); }

ssize_t FileSystem::PRead(int fd, void* buf, size_t len, off_t offset) {
  ssize_t n;
  do n = ::pread(fd, buf, len, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileSystem::PWrite(int fd, const void* buf, size_t len, off_t offset) {
  CheckWriteOutsideChange(fd);
  ssize_t n;
  // Only an interrupted call is repeated; a short count goes back as it is, so the caller has to
  // write the rest.
  do n = ::pwrite(fd, buf, len, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

int FileSystem::FDataSync(int fd) { return ::fdatasync(fd); }
int FileSystem::FSync(int fd) { return ::fsync(fd); }

off_t FileSystem::FileSize(int fd) {
  // The size alone: see FileIdentity.
  struct statx stx;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE, &stx) != 0) return -1;
  // statx can succeed without supplying the size, and it then sets no errno, so one is set here
  // for the caller to report.
  if (!(stx.stx_mask & STATX_SIZE)) {
    errno = EIO;
    return -1;
  }
  return static_cast<off_t>(stx.stx_size);
}

int FileSystem::Truncate(int fd, off_t length) {
  CheckWriteOutsideChange(fd);
  return ::ftruncate(fd, length);
}

int FileSystem::Lock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  // The F_OFD commands require a zero l_pid and otherwise fail with EINVAL.
  fl.l_pid = 0;
  // The lock belongs to the open file description, so closing another descriptor of the same file
  // does not drop it. A length of 0 reaches to the end of the file, however far it grows.
  return ::fcntl(fd, F_OFD_SETLK, &fl);
}

int FileSystem::LockWait(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  int rc;
  do rc = ::fcntl(fd, F_OFD_SETLKW, &fl);
  while (rc < 0 && errno == EINTR);
  return rc;
}

int FileSystem::LockInTheWay(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  // The kernel places no lock here but overwrites fl: l_type becomes F_UNLCK when the range is
  // free, otherwise the type of the lock in the way.
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return -1;
  return fl.l_type;
}

int FileSystem::Unlink(const std::string& path) {
  CheckWriteOutsideChange(path);
  return ::unlink(path.c_str());
}

int FileSystem::Rename(const std::string& from, const std::string& to) {
  // A rename takes one name away and may replace the file under the other, so both are checked.
  CheckWriteOutsideChange(from);
  CheckWriteOutsideChange(to);
  return ::rename(from.c_str(), to.c_str());
}

int FileSystem::SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  ::close(fd);
  return rc;
}

int FileSystem::SyncFileSystem(const std::string& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::syncfs(fd);
  ::close(fd);
  return rc;
}

int FileSystem::FLock(int fd, int operation) {
  int rc;
  do rc = ::flock(fd, operation);
  while (rc < 0 && errno == EINTR);
  return rc;
}

int FileSystem::OpenAt(int directoryFd, const std::string& name, int flags, mode_t mode) {
  if (flags & O_TRUNC) CheckWriteOutsideChangeAt(directoryFd, name);
  int fd;
  do fd = ::openat(directoryFd, name.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int FileSystem::MakeDirectoryAt(int directoryFd, const std::string& name, mode_t mode) {
  CheckWriteOutsideChangeAt(directoryFd, name);
  return ::mkdirat(directoryFd, name.c_str(), mode);
}

int FileSystem::UnlinkAt(int directoryFd, const std::string& name, int flags) {
  CheckWriteOutsideChangeAt(directoryFd, name);
  return ::unlinkat(directoryFd, name.c_str(), flags);
}

int FileSystem::RenameAt(int fromDirectoryFd, const std::string& from, int toDirectoryFd, const std::string& to,
                         unsigned flags) {
  CheckWriteOutsideChangeAt(fromDirectoryFd, from);
  CheckWriteOutsideChangeAt(toDirectoryFd, to);
  // With flags 0 an existing target is replaced; RENAME_NOREPLACE makes the call fail with EEXIST
  // instead.
  return ::renameat2(fromDirectoryFd, from.c_str(), toDirectoryFd, to.c_str(), flags);
}

namespace {

// An empty path means the descriptor at itself. The file type is requested only when regular is
// given, and the outputs are set only on success.
bool Identity(int at, const char* path, std::uint64_t& device, std::uint64_t& inode, bool* regular = nullptr) {
  struct statx stx;
  const unsigned mask = STATX_INO | (regular ? STATX_TYPE : 0u);
  if (::statx(at, path, *path ? 0 : AT_EMPTY_PATH, mask, &stx) != 0) return false;
  if ((stx.stx_mask & mask) != mask) {
    errno = EIO;
    return false;
  }
  device = static_cast<std::uint64_t>(makedev(stx.stx_dev_major, stx.stx_dev_minor));
  inode = static_cast<std::uint64_t>(stx.stx_ino);
  if (regular) *regular = S_ISREG(stx.stx_mode);
  return true;
}

}  // namespace

bool FileIdentity(int fd, std::uint64_t& device, std::uint64_t& inode) { return Identity(fd, "", device, inode); }

bool FileIdentity(int fd, std::uint64_t& device, std::uint64_t& inode, bool& regular) {
  return Identity(fd, "", device, inode, &regular);
}

std::string FileErrorText(int error) {
  switch (error) {
    case kNotRegularFile:
    case EISDIR:
      return "it is not a regular file";
    case ELOOP:
      return "it is a symbolic link, which is not followed";
    case kFileTooLarge:
      return "it is larger than its format can hold: the file is damaged";
    case kFileInUse:
      return "it is in use by another program";
    case EROFS:
      return "the file system is read-only";
    default:
      return std::strerror(error);
  }
}

bool PathIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode) {
  // Links are followed, so a link and its target give the same identity.
  return Identity(AT_FDCWD, path.empty() ? "." : path.c_str(), device, inode);
}

namespace {
FileSystem g_posix;
FileSystem* g_current = &g_posix;
}  // namespace

FileSystem& CurrentFileSystem() { return *g_current; }

// The object is not owned: it must outlive its use, and passing the returned pointer back restores
// the earlier one.
FileSystem* InstallFileSystem(FileSystem* fs) {
  FileSystem* previous = g_current;
  g_current = fs ? fs : &g_posix;
  return previous;
}
