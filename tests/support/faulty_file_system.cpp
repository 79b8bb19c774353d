/*
 * Puts a counting layer between the program and the real file system. Each override first asks
 * Fails, which counts the call and decides its fate: the process ends, the override returns -1
 * with errno set, or the call goes on to the FileSystem base class. A test builds the object,
 * plans a failure or a crash and then runs the code under test, since both plans count from the
 * calls already made.
 */
#include "support/faulty_file_system.h"

#include <unistd.h>

#include <cerrno>

const char* FsCallName(FsCall kind) {
  switch (kind) {
    case FsCall::Open: return "open";
    case FsCall::Read: return "read";
    case FsCall::Write: return "write";
    case FsCall::Sync: return "sync";
    case FsCall::Truncate: return "truncate";
    case FsCall::Unlink: return "unlink";
    case FsCall::Lock: return "lock";
    case FsCall::Size: return "size";
    case FsCall::Rename: return "rename";
    case FsCall::kCount: break;
  }
  return "?";
}

FaultyFileSystem::FaultyFileSystem() { previous_ = InstallFileSystem(this); }

// Puts back whatever was installed before, so objects that overlap must be destroyed in the
// reverse order of their creation.
FaultyFileSystem::~FaultyFileSystem() { InstallFileSystem(previous_); }

void FaultyFileSystem::Reset() {
  counts_ = {};
  total_ = 0;
  // No override passes kCount, so with this value no call can match a planned failure.
  failKind_ = FsCall::kCount;
  failAt_ = 0;
  persistent_ = false;
  fired_ = false;
  crashAt_ = 0;
}

int FaultyFileSystem::TotalCount() const { return total_; }

void FaultyFileSystem::FailNth(FsCall kind, int n, int error, bool persistent) {
  failKind_ = kind;
  // Turned into an absolute count: after 3 writes, n = 2 gives 5, the fifth write. A second call
  // replaces the earlier plan.
  failAt_ = Count(kind) + n;
  failError_ = error;
  persistent_ = persistent;
  fired_ = false;
}

void FaultyFileSystem::CrashAtCall(int n) { crashAt_ = total_ + n; }

bool FaultyFileSystem::Fails(FsCall kind) {
  int count = ++counts_[static_cast<int>(kind)];
  ++total_;
  // Checked before the planned failure, so a crash wins when both fall on the same call; 0 means
  // no crash is planned.
  if (crashAt_ != 0 && total_ == crashAt_) _exit(0);
  // With failAt_ 5, call 4 of the kind passes, 5 fails, and 6 passes unless persistent_ is set.
  if (kind != failKind_ || count < failAt_ || (count > failAt_ && !persistent_)) return false;
  fired_ = true;
  errno = failError_;
  return true;
}

int FaultyFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  return Fails(FsCall::Open) ? -1 : FileSystem::Open(path, flags, mode);
}
ssize_t FaultyFileSystem::PRead(int fd, void* buf, size_t len, off_t offset) {
  return Fails(FsCall::Read) ? -1 : FileSystem::PRead(fd, buf, len, offset);
}
ssize_t FaultyFileSystem::PWrite(int fd, const void* buf, size_t len, off_t offset) {
  return Fails(FsCall::Write) ? -1 : FileSystem::PWrite(fd, buf, len, offset);
}
// Data, file, directory and file-system syncs share one count, so a planned Sync failure can fall
// on any of them.
int FaultyFileSystem::FDataSync(int fd) { return Fails(FsCall::Sync) ? -1 : FileSystem::FDataSync(fd); }
int FaultyFileSystem::FSync(int fd) { return Fails(FsCall::Sync) ? -1 : FileSystem::FSync(fd); }
off_t FaultyFileSystem::FileSize(int fd) { return Fails(FsCall::Size) ? -1 : FileSystem::FileSize(fd); }
int FaultyFileSystem::Truncate(int fd, off_t length) {
  return Fails(FsCall::Truncate) ? -1 : FileSystem::Truncate(fd, length);
}
int FaultyFileSystem::Lock(int fd, short type, off_t start, off_t length) {
  return Fails(FsCall::Lock) ? -1 : FileSystem::Lock(fd, type, start, length);
}
int FaultyFileSystem::Unlink(const std::string& path) {
  return Fails(FsCall::Unlink) ? -1 : FileSystem::Unlink(path);
}
int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  return Fails(FsCall::Rename) ? -1 : FileSystem::Rename(from, to);
}
int FaultyFileSystem::SyncDirectory(const std::string& directory) {
  return Fails(FsCall::Sync) ? -1 : FileSystem::SyncDirectory(directory);
}
int FaultyFileSystem::SyncFileSystem(const std::string& directory) {
  return Fails(FsCall::Sync) ? -1 : FileSystem::SyncFileSystem(directory);
}
int FaultyFileSystem::FLock(int fd, int operation) {
  return Fails(FsCall::Lock) ? -1 : FileSystem::FLock(fd, operation);
}
int FaultyFileSystem::OpenAt(int dirfd, const std::string& name, int flags, mode_t mode) {
  return Fails(FsCall::Open) ? -1 : FileSystem::OpenAt(dirfd, name, flags, mode);
}
int FaultyFileSystem::MakeDirectoryAt(int dirfd, const std::string& name, mode_t mode) {
  return Fails(FsCall::Write) ? -1 : FileSystem::MakeDirectoryAt(dirfd, name, mode);
}
int FaultyFileSystem::UnlinkAt(int dirfd, const std::string& name, int flags) {
  return Fails(FsCall::Unlink) ? -1 : FileSystem::UnlinkAt(dirfd, name, flags);
}
