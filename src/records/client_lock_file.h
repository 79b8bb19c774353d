#pragma once
#include <cstdint>
#include <string>

// The client lock's file. Every client directory that a writer has opened
// holds CLIENT.LCK; its locks are open-file-description byte-range locks
// (fcntl), which network file systems pass on to their lock service where
// flock() may stay local to one machine.
//
//   byte 0  the writer's lock: exclusive, held by a posting session or a
//           command that changes the client for its whole run. A second
//           writer is refused at once.
//   byte 1  the change lock: exclusive, held by the writer only while a
//           change is written to the disk (the undo file, the files, the
//           blank); shared, held by a reading command for its whole read,
//           waiting for a change in progress to end first. A reader thus
//           sees the files wholly before or wholly after every change.
//
// The file's text says who holds byte 0 (ClientLockHolder), so that others
// can be told; it is rewritten by each writer and emptied when it ends. It
// is never read for the lock itself: a holder's crash leaves the text, but
// the kernel or the lock service drops the lock with the process.
inline constexpr const char* kClientLockFileName = "CLIENT.LCK";
inline constexpr std::int64_t kWriterLockByte = 0;
inline constexpr std::int64_t kChangeLockByte = 1;

// Who holds the writer's lock: the user, the machine and the process.
struct ClientLockHolder {
  std::string user;
  std::string machine;
  long process = 0;
};

// This process's holder text: "user NAME\nmachine HOST\nprocess PID\n".
std::string ClientLockHolderText();
// The holder named by such a text; fields it lacks stay empty or 0.
ClientLockHolder ParseClientLockHolder(const std::string& text);
// "NAME on HOST (process PID)", as far as the holder is known; "" when
// nothing is.
std::string DescribeClientLockHolder(const ClientLockHolder& holder);
// The text of the lock file open on fd (at most a few hundred bytes).
std::string ReadClientLockText(int fd);

// Notes that this process holds the writer's lock of the client directory
// whose identity is (device, inode) through the lock file open on fd, so
// that its changes take the change lock (ChangeLockScope). Forgotten again
// by ForgetWriterLock(fd).
void NoteWriterLock(std::uint64_t device, std::uint64_t inode, int fd);
void ForgetWriterLock(int fd);

// While one lives, this process holds the change lock of the client
// directory (a resolved path) when it holds that client's writer's lock;
// otherwise it does nothing. Waits for readers that have started to end.
// Scopes nest.
class ChangeLockScope {
 public:
  explicit ChangeLockScope(const std::string& resolvedDirectory);
  ~ChangeLockScope();
  ChangeLockScope(const ChangeLockScope&) = delete;
  ChangeLockScope& operator=(const ChangeLockScope&) = delete;

 private:
  int fd_ = -1;
};

// Whether a writer holds the client directory's lock, and who, as another
// process sees it, reading only (a directory without a lock file has
// none). For a listing of clients: the directory is open on directoryFd.
struct ClientLockState {
  bool held = false;
  ClientLockHolder holder;
};
ClientLockState ClientLockStateAt(int directoryFd);
// The same through the lock file open on lockFd.
ClientLockState ClientLockStateOf(int lockFd);
