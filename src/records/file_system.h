#pragma once
#include <fcntl.h>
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
  // The same, waiting while another holder's lock is in the way.
  virtual int LockWait(int fd, short type, off_t start, off_t length);
  // Whether a lock of this type could be placed: F_UNLCK when it could,
  // otherwise the type of a lock in the way; -1 when the call failed.
  virtual int LockInTheWay(int fd, short type, off_t start, off_t length);
  virtual int Unlink(const std::string& path);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int SyncDirectory(const std::string& directory);
  // syncfs() on the file system that holds directory: one call that makes
  // every file of the client durable, however many an operation touched.
  virtual int SyncFileSystem(const std::string& directory);
  // flock() on a descriptor (LOCK_EX | LOCK_NB, LOCK_UN).
  virtual int FLock(int fd, int operation);
  // The same calls on a name inside an open directory, so that a directory
  // once opened is the one worked in, whatever its name comes to point at.
  // OpenAt adds O_CLOEXEC like Open; UnlinkAt takes AT_REMOVEDIR for a
  // directory; RenameAt takes the renameat2 flags (RENAME_NOREPLACE).
  virtual int OpenAt(int directoryFd, const std::string& name, int flags, mode_t mode);
  virtual int MakeDirectoryAt(int directoryFd, const std::string& name, mode_t mode);
  virtual int UnlinkAt(int directoryFd, const std::string& name, int flags);
  virtual int RenameAt(int fromDirectoryFd, const std::string& from, int toDirectoryFd, const std::string& to,
                       unsigned flags);
};

// The device and inode of an open file, or of the file at path; false with
// errno set on failure. Only the inode number is asked for: a full stat
// also reads the change time, and where the file system keeps fine-grained
// timestamps a time that was read must change with the next write, so
// every write after it dirties the inode and adds to the next sync's
// journal commit. (FileSize asks for the size alone for the same reason.)
bool FileIdentity(int fd, std::uint64_t& device, std::uint64_t& inode);
// The same, and whether the open file is a regular file (the type comes
// with the inode number in the same call).
bool FileIdentity(int fd, std::uint64_t& device, std::uint64_t& inode, bool& regular);
bool PathIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode);

// Flags every open of a data file adds: a symbolic link as the file's own
// name is not followed (the open fails with ELOOP, and O_CREAT on a dangling
// link creates nothing), and a pipe or device cannot block the open. The
// caller then checks that what it opened is a regular file.
inline constexpr int kDataFileOpenFlags = O_NOFOLLOW | O_NONBLOCK;

// Why a data file was refused, where the system's own error numbers have no
// word for it; kept apart from them (above every errno value).
inline constexpr int kNotRegularFile = 0x10001;  // a directory, pipe, device or socket
inline constexpr int kFileTooLarge = 0x10002;    // larger than its format can hold
inline constexpr int kFileInUse = 0x10003;       // its sharing lock is held by another process

// The reason in plain words, for an errno value or one of the codes above.
std::string FileErrorText(int error);

// The file system in use; the POSIX one unless a test installed another.
FileSystem& CurrentFileSystem();
// Installs fs (nullptr restores the POSIX one) and returns the previous one.
FileSystem* InstallFileSystem(FileSystem* fs);
