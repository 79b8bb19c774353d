#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

// The one door between the record files and the operating system. Every
// open, read, write, sync and lock of a data file goes through the current
// FileSystem, so tests can make any single call fail.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual int Close(int fd);
  virtual ssize_t PRead(int fd, void* buf, size_t len, off_t offset);
  virtual ssize_t PWrite(int fd, const void* buf, size_t len, off_t offset);
  virtual int FDataSync(int fd);
  virtual int FSync(int fd);
  virtual off_t FileSize(int fd);  // -1 on failure
  virtual int Truncate(int fd, off_t length);
  // Non-blocking open-file-description lock; type is F_RDLCK, F_WRLCK or F_UNLCK.
  virtual int Lock(int fd, short type, off_t start, off_t length);
  virtual int Unlink(const std::string& path);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int SyncDirectory(const std::string& directory);
  // syncfs() on the file system that holds directory: one call that makes
  // every file of the client durable, however many an operation touched.
  virtual int SyncFileSystem(const std::string& directory);
  // flock() on a descriptor (LOCK_EX | LOCK_NB, LOCK_UN).
  virtual int FLock(int fd, int operation);
};

// The device and inode of an open file, or of the file at path; false with
// errno set on failure. Only the inode number is asked for: a full stat
// also reads the change time, and where the file system keeps fine-grained
// timestamps a time that was read must change with the next write, so
// every write after it dirties the inode and adds to the next sync's
// journal commit. (FileSize asks for the size alone for the same reason.)
bool FileIdentity(int fd, std::uint64_t& device, std::uint64_t& inode);
bool PathIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode);

// The file system in use; the POSIX one unless a test installed another.
FileSystem& CurrentFileSystem();
// Installs fs (nullptr restores the POSIX one) and returns the previous one.
FileSystem* InstallFileSystem(FileSystem* fs);
