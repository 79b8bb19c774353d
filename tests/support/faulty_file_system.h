#pragma once
#include <array>
#include <string>

#include "records/file_system.h"

// The kinds of file-system call a test can count and make fail.
enum class FsCall { Open, Read, Write, Sync, Truncate, Unlink, Lock, Size, Rename, kCount };
const char* FsCallName(FsCall kind);

// A FileSystem that counts every call by kind and can make the nth call of
// one kind fail (once, or from then on, like a disk that has filled up), or
// end the process right there, like a power cut or a kill. Installed for
// the life of the object.
class FaultyFileSystem : public FileSystem {
 public:
  FaultyFileSystem();
  ~FaultyFileSystem() override;
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  // Clears the counts and any planned failure.
  void Reset();
  int Count(FsCall kind) const { return counts_[static_cast<int>(kind)]; }
  // Every call that can fail, of all kinds.
  int TotalCount() const;

  // The nth call of kind from now (1-based) fails with error; with
  // persistent, every later call of that kind fails too.
  void FailNth(FsCall kind, int n, int error, bool persistent = false);
  // The nth counted call from now, of any kind, ends the process at once
  // (_exit without running anything else), before the call is made.
  void CrashAtCall(int n);
  // True once the planned failure has happened.
  bool Fired() const { return fired_; }

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t PRead(int fd, void* buf, size_t len, off_t offset) override;
  ssize_t PWrite(int fd, const void* buf, size_t len, off_t offset) override;
  int FDataSync(int fd) override;
  int FSync(int fd) override;
  off_t FileSize(int fd) override;
  int Truncate(int fd, off_t length) override;
  int Lock(int fd, short type, off_t start, off_t length) override;
  int Unlink(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string& directory) override;
  int SyncFileSystem(const std::string& directory) override;
  int FLock(int fd, int operation) override;
  // Counted as an open, a write (a new directory takes room like a write)
  // and an unlink.
  int OpenAt(int dirfd, const std::string& name, int flags, mode_t mode) override;
  int MakeDirectoryAt(int dirfd, const std::string& name, mode_t mode) override;
  int UnlinkAt(int dirfd, const std::string& name, int flags) override;

 private:
  // Counts a call; true when it must fail (errno is then set).
  bool Fails(FsCall kind);

  FileSystem* previous_ = nullptr;
  std::array<int, static_cast<int>(FsCall::kCount)> counts_{};
  int total_ = 0;
  FsCall failKind_ = FsCall::kCount;
  int failAt_ = 0;  // absolute count of failKind_ at which to fail
  int failError_ = 0;
  bool persistent_ = false;
  bool fired_ = false;
  int crashAt_ = 0;  // absolute total at which to end the process
};
