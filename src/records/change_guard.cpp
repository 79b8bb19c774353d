/*
 * Keeps a process-wide count of open changes per directory, keyed by device and inode, and tests
 * file operations against it. NoteChangeOpen and NoteChangeEnded must be paired; they update the
 * map and the total openCount under one mutex. Each check returns early if the guard is compiled
 * out or openCount is zero. Otherwise it splits its target into directory and name and passes them
 * to CheckFileIn, which exempts the journal's own names and aborts through Miss if the directory
 * or its parent is marked.
 */
#include "records/change_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "records/client_lock_file.h"
#include "records/client_path.h"
#include "records/undo_file.h"

namespace {

using Identity = std::pair<std::uint64_t, std::uint64_t>;

std::mutex& OpenMutex() {
  static std::mutex m;
  return m;
}
std::map<Identity, int>& OpenChanges() {
  static std::map<Identity, int> open;
  return open;
}
// The sum of all counts in the map, changed only under the mutex but read without it, so a check
// costs one atomic load while no change is open.
std::atomic<int> openCount{0};

// stat follows links, so different spellings of one directory give the same pair. An empty path
// means the working directory.
bool DirectoryIdentity(const std::string& path, Identity& id) {
  struct stat st;
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The journal's own files, written by it at any time.
bool JournalsOwn(const std::string& name) { return name == kClientLockFileName || name == kChangeJournalName; }

// Whether the directory, or the one holding it, has a change open.
bool InsideOpenChange(const std::string& directory) {
  // For a file in /c/A1, /c/A1 is looked up first, then /c/A1/.., which is /c. The search goes no
  // higher.
  Identity id;
  if (DirectoryIdentity(directory, id) && ChangeOpenOn(id.first, id.second)) return true;
  const std::string parent = directory.empty() ? ".." : directory + "/..";
  return DirectoryIdentity(parent, id) && ChangeOpenOn(id.first, id.second);
}

// readlink adds no terminator, so the string is built from the returned length; failure gives an
// empty string.
std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string PathOfDescriptor(int fd) { return LinkTarget("/proc/self/fd/" + std::to_string(fd)); }

[[noreturn]] void Miss(const std::string& path, const char* what = "a write") {
  std::fprintf(stderr, "%s outside the change open on its client: %s\n", what, path.c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckFileIn(const std::string& directory, const std::string& name, const std::string& shown,
                 const char* what = "a write") {
  if (JournalsOwn(name)) return;
  if (InsideOpenChange(directory)) Miss(shown, what);
}

}  // namespace

void NoteChangeOpen(std::uint64_t device, std::uint64_t inode) {
  std::lock_guard lock(OpenMutex());
  ++OpenChanges()[{device, inode}];
  ++openCount;
}

void NoteChangeEnded(std::uint64_t device, std::uint64_t inode) {
  std::lock_guard lock(OpenMutex());
  auto it = OpenChanges().find({device, inode});
  if (it == OpenChanges().end()) return;
  // ChangeOpenOn tests only for presence, so an entry left at zero would still count as open.
  if (--it->second == 0) OpenChanges().erase(it);
  --openCount;
}

bool ChangeOpenOn(std::uint64_t device, std::uint64_t inode) {
  std::lock_guard lock(OpenMutex());
  return OpenChanges().contains({device, inode});
}

bool ChangeGuardActive() {
#ifdef JP_CHANGE_GUARD
  return true;
#else
  return false;
#endif
}

void CheckWriteOutsideChange(int fd) {
  if (!ChangeGuardActive() || openCount.load() == 0 || fd < 0) return;
  const int saved = errno;
  const std::string path = PathOfDescriptor(fd);
  // Pipes and sockets give names such as "pipe:[7]", with no leading slash, and are skipped.
  if (!path.empty() && path.front() == '/') {
    std::string file = path;
    const std::string deleted = " (deleted)";
    // Linux appends this mark once a file is unlinked; left on, it would keep BaseName from
    // matching the journal's own names.
    if (file.size() > deleted.size() && file.ends_with(deleted)) file.resize(file.size() - deleted.size());
    CheckFileIn(DirectoryOf(file), BaseName(file), path);
  }
  errno = saved;
}

void CheckWriteOutsideChange(const std::string& path) {
  if (!ChangeGuardActive() || openCount.load() == 0) return;
  const int saved = errno;
  CheckFileIn(DirectoryOf(path), BaseName(path), path);
  errno = saved;
}

void CheckWriteOutsideChangeAt(int directoryFd, const std::string& name) {
  if (!ChangeGuardActive() || openCount.load() == 0) return;
  const int saved = errno;
  const std::string directory = directoryFd == AT_FDCWD ? std::string(".") : PathOfDescriptor(directoryFd);
  if (!directory.empty()) CheckFileIn(directory, BaseName(name), directory + "/" + name);
  errno = saved;
}

void CheckOpenOutsideChange(const std::string& path) {
  if (!ChangeGuardActive() || openCount.load() == 0) return;
  const int saved = errno;
  CheckFileIn(DirectoryOf(path), BaseName(path), path, "a file opened");
  errno = saved;
}
