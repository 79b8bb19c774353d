/*
 * Keeps a process-wide table of the writer's locks this process holds, keyed by the directory's
 * device and inode, and takes the change lock through it. A lock must be entered with
 * NoteWriterLock before a ChangeLockScope can find it; without an entry the scope does nothing.
 * The rest writes and parses the holder text and tests, from outside, whether a writer is there.
 */
#include "records/client_lock_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <utility>

#include "records/file_system.h"

namespace {

struct HeldWriterLock {
  int fd = -1;
  int depth = 0;  // change lock scopes open on it
};

std::map<std::pair<std::uint64_t, std::uint64_t>, HeldWriterLock>& WriterLocks() {
  static std::map<std::pair<std::uint64_t, std::uint64_t>, HeldWriterLock> locks;
  return locks;
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  return "uid " + std::to_string(::geteuid());
}

std::string MachineName() {
  char host[256] = {};
  // The last byte stays zero, so a name cut to fit still ends in a NUL.
  if (::gethostname(host, sizeof host - 1) != 0) return "";
  return host;
}

// Keeps a line of the holder text to one line of printable characters.
std::string Printable(std::string text) {
  // A line break inside a name would otherwise start a line of its own and be parsed as another
  // field. Bytes from 0x80 up pass unchanged.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

}  // namespace

std::string ClientLockHolderText() {
  return "user " + Printable(UserName()) + "\nmachine " + Printable(MachineName()) + "\nprocess " +
         std::to_string(static_cast<long>(::getpid())) + "\n";
}

ClientLockHolder ParseClientLockHolder(const std::string& text) {
  ClientLockHolder holder;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first blank splits, so "user uid 1000" gives the value "uid 1000".
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank), value = Printable(line.substr(blank + 1));
    if (key == "user") holder.user = value;
    else if (key == "machine") holder.machine = value;
    else if (key == "process") {
      try {
        holder.process = std::stol(value);
      } catch (...) {
        // No digits or a number too large for long ends here; 0 makes DescribeClientLockHolder
        // leave the process out.
        holder.process = 0;
      }
    }
  }
  return holder;
}

std::string DescribeClientLockHolder(const ClientLockHolder& holder) {
  std::string text = holder.user;
  // Each part brings its own separator only when something precedes it: no user, HOST and 12 give
  // "on HOST (process 12)".
  if (!holder.machine.empty()) text += (text.empty() ? "" : " ") + std::string("on ") + holder.machine;
  if (holder.process > 0) text += (text.empty() ? "" : " ") + std::string("(process ") + std::to_string(holder.process) + ")";
  return text;
}

std::string ReadClientLockText(int fd) {
  char buffer[512];
  const ssize_t n = CurrentFileSystem().PRead(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void NoteWriterLock(std::uint64_t device, std::uint64_t inode, int fd) { WriterLocks()[{device, inode}] = {fd, 0}; }

void ForgetWriterLock(int fd) {
  auto& locks = WriterLocks();
  for (auto it = locks.begin(); it != locks.end(); ++it)
    if (it->second.fd == fd) {
      locks.erase(it);
      return;
    }
}

ChangeLockScope::ChangeLockScope(const std::string& resolvedDirectory) {
  std::uint64_t device = 0, inode = 0;
  auto& locks = WriterLocks();
  if (locks.empty() || !PathIdentity(resolvedDirectory.empty() ? "." : resolvedDirectory, device, inode)) return;
  auto it = locks.find({device, inode});
  if (it == locks.end()) return;
  // Only the outermost scope locks: two nested ones take depth 0 to 1 (lock) to 2, then back to 1
  // and 0 (unlock).
  if (it->second.depth++ == 0) {
    // Where the lock service fails, the change goes on: the writer's lock
    // already keeps every other writer out, and only readers can be misled.
    CurrentFileSystem().LockWait(it->second.fd, F_WRLCK, kChangeLockByte, 1);
  }
  fd_ = it->second.fd;
}

ChangeLockScope::~ChangeLockScope() {
  if (fd_ < 0) return;
  // Looked up again by descriptor, so a scope whose entry was forgotten meanwhile unlocks nothing.
  for (auto& [key, held] : WriterLocks())
    if (held.fd == fd_ && --held.depth == 0) CurrentFileSystem().Lock(fd_, F_UNLCK, kChangeLockByte, 1);
}

ClientLockState ClientLockStateAt(int directoryFd) {
  ClientLockState state;
  FileSystem& fs = CurrentFileSystem();
  const int fd = fs.OpenAt(directoryFd, kClientLockFileName, O_RDONLY | kDataFileOpenFlags, 0);
  if (fd < 0) return state;
  state = ClientLockStateOf(fd);
  fs.Close(fd);
  return state;
}

ClientLockState ClientLockStateOf(int lockFd) {
  ClientLockState state;
  // A test for an exclusive lock on byte 0 sees another process's writer
  // lock without taking anything.
  state.held = CurrentFileSystem().LockInTheWay(lockFd, F_WRLCK, kWriterLockByte, 1) == F_WRLCK;
  // Read after the test, so the text may already be emptied: held can be true with a blank holder.
  if (state.held) state.holder = ParseClientLockHolder(ReadClientLockText(lockFd));
  return state;
}
