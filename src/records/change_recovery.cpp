#include "records/change_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "records/client_lock_file.h"
#include "records/client_path.h"
#include "records/file_system.h"
#include "records/journal_io.h"
#include "records/record_file.h"

using namespace journal_io;

namespace {

// Hashes length bytes at offset a block at a time: a written range may be
// as long as 4 GiB, far more than is worth holding at once.
bool CheckOfBytes(FileSystem& fs, int fd, std::int64_t offset, std::uint32_t length, std::uint64_t& check) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::uint8_t> block(std::min<std::size_t>(length, kBlock));
  check = kFnvStart;
  for (std::uint32_t done = 0; done < length;) {
    const std::size_t n = std::min<std::size_t>(length - done, kBlock);
    if (!ReadAll(fs, fd, block.data(), n, offset + done)) return false;
    check = Fnv1a(block.data(), n, check);
    done += static_cast<std::uint32_t>(n);
  }
  return true;
}

// Undoes what the change did to one subdirectory. One the change made loses
// the files it named (regular files only) and then itself, when nothing
// else is in it; a link, a file or a directory holding anything else is
// not the change's own and stays. One the change took away is made again
// with its files as they were.
bool PlayBackSubdirectory(FileSystem& fs, int dirfd, const UndoPlan::Subdirectory& sub) {
  if (!sub.removed) {
    int fd = OpenSubdirectory(fs, dirfd, sub.name);
    if (fd < 0) return errno == ENOENT || errno == ELOOP || errno == ENOTDIR;
    for (const UndoPlan::Subdirectory::Entry& entry : sub.entries) {
      struct stat st;
      if (::fstatat(fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
      if (fs.UnlinkAt(fd, entry.name, 0) != 0 && errno != ENOENT) {
        CloseKeepingErrno(fs, fd);
        return false;
      }
    }
    fs.Close(fd);
    if (fs.UnlinkAt(dirfd, sub.name, AT_REMOVEDIR) == 0) return true;
    return errno == ENOENT || errno == ENOTEMPTY || errno == EEXIST;
  }
  if (fs.MakeDirectoryAt(dirfd, sub.name, 0755) != 0 && errno != EEXIST) return false;
  int fd = OpenSubdirectory(fs, dirfd, sub.name);
  if (fd < 0) return false;
  bool ok = true;
  for (const UndoPlan::Subdirectory::Entry& entry : sub.entries) {
    // Whatever is left under the name (a file half removed or half made)
    // gives way to the file as it was.
    struct stat st;
    if (::fstatat(fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
        fs.UnlinkAt(fd, entry.name, 0) != 0 && errno != ENOENT) {
      ok = false;
      break;
    }
    if (!(ok = WriteNewFileAt(fs, fd, entry.name, entry.bytes))) break;
  }
  CloseKeepingErrno(fs, fd);
  return ok;
}

enum class Reached { Wholly, NotWholly, CannotTell };

// Whether every file of the plan already holds what the change leaves: the
// new size and the checked bytes of every range it writes. A missing file
// counts as an empty one, as it does for every open of this program. A file
// that cannot be opened or read leaves the question open (errno set).
Reached ChangeReached(const std::string& directory, const UndoPlan& plan) {
  if (!plan.knowsNewBytes || plan.givenUp) return Reached::NotWholly;
  FileSystem& fs = CurrentFileSystem();
  for (const UndoPlan::File& file : plan.files) {
    int fd = OpenClientFile(fs, JoinPath(directory, file.name), O_RDONLY, 0);
    if (fd < 0) {
      if (errno != ENOENT) return Reached::CannotTell;
      if (file.newSize != 0) return Reached::NotWholly;
      continue;
    }
    Reached reached = Reached::Wholly;
    off_t size = fs.FileSize(fd);
    if (size < 0) {
      reached = Reached::CannotTell;
    } else if (size != file.newSize) {
      reached = Reached::NotWholly;
    } else {
      for (const UndoPlan::Written& written : file.written) {
        std::uint64_t check;
        if (!CheckOfBytes(fs, fd, written.offset, written.length, check)) {
          reached = Reached::CannotTell;
          break;
        }
        if (check != written.check) {
          reached = Reached::NotWholly;
          break;
        }
      }
    }
    int saved = errno;
    fs.Close(fd);
    errno = saved;
    if (reached != Reached::Wholly) return reached;
  }
  if (plan.subdirectories.empty()) return Reached::Wholly;
  int dirfd = OpenDirectory(fs, directory);
  if (dirfd < 0) return Reached::CannotTell;
  Reached reached = Reached::Wholly;
  for (const UndoPlan::Subdirectory& sub : plan.subdirectories) {
    int fd = OpenSubdirectory(fs, dirfd, sub.name);
    if (fd < 0) {
      // Taken away, as the change leaves it; or never made (or something
      // else is under its name).
      if (sub.removed && errno == ENOENT) continue;
      reached = errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? Reached::NotWholly : Reached::CannotTell;
      break;
    }
    if (sub.removed) {
      reached = Reached::NotWholly;
      fs.Close(fd);
      break;
    }
    for (const UndoPlan::Subdirectory::Entry& entry : sub.entries) {
      int file = OpenClientFile(fs, "", 0, 0, fd, entry.name);
      if (file < 0) {
        reached = errno == ENOENT || errno == ELOOP || errno == kNotRegularFile ? Reached::NotWholly : Reached::CannotTell;
        break;
      }
      off_t size = fs.FileSize(file);
      std::vector<std::uint8_t> bytes;
      std::size_t got = 0;
      if (size == entry.size) bytes.resize(static_cast<std::size_t>(size));
      if (size < 0 || (size == entry.size && !ReadAll(fs, file, bytes.data(), bytes.size(), 0, &got)))
        reached = Reached::CannotTell;
      else if (size != entry.size || got != bytes.size() || ContentCheck(bytes.data(), bytes.size()) != entry.check)
        reached = Reached::NotWholly;
      CloseKeepingErrno(fs, file);
      if (reached != Reached::Wholly) break;
    }
    CloseKeepingErrno(fs, fd);
    if (reached != Reached::Wholly) break;
  }
  CloseKeepingErrno(fs, dirfd);
  return reached;
}

}  // namespace

bool PlayBack(const std::string& directory, const UndoPlan& plan, bool keepHeldFiles, std::string& failed) {
  FileSystem& fs = CurrentFileSystem();
  for (const UndoPlan::File& file : plan.files) {
    std::string path = JoinPath(directory, file.name);
    failed = path;
    std::uint64_t device, inode;
    if (file.created && !(keepHeldFiles && PathIdentity(path, device, inode) && IsRecordFileHeldOpen(device, inode))) {
      if (fs.Unlink(path) != 0 && errno != ENOENT) return false;
      continue;
    }
    int fd = OpenClientFile(fs, path, O_RDWR | O_CREAT, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (const UndoPlan::Range& range : file.ranges)
      if (!(ok = WriteAll(fs, fd, range.bytes.data(), range.bytes.size(), range.offset))) break;
    std::int64_t oldSize = file.created ? 0 : file.oldSize;
    if (ok) {
      off_t size = fs.FileSize(fd);
      ok = size >= 0 && (size <= oldSize || fs.Truncate(fd, static_cast<off_t>(oldSize)) == 0);
    }
    int saved = errno;
    fs.Close(fd);
    errno = saved;
    if (!ok) return false;
  }
  if (!plan.subdirectories.empty()) {
    failed = directory;
    int dirfd = OpenDirectory(fs, directory);
    if (dirfd < 0) return false;
    for (const UndoPlan::Subdirectory& sub : plan.subdirectories) {
      failed = JoinPath(directory, sub.name);
      if (!PlayBackSubdirectory(fs, dirfd, sub)) {
        CloseKeepingErrno(fs, dirfd);
        return false;
      }
    }
    fs.Close(dirfd);
  }
  failed.clear();
  return true;
}

std::set<std::string>& GivenUpJournals() {
  static std::set<std::string> journals;
  return journals;
}

std::string AbsoluteJournalPath(const std::string& directory) {
  char* resolved = ::realpath(directory.c_str(), nullptr);
  if (!resolved) return JoinPath(directory, kChangeJournalName);
  std::string path = std::string(resolved) + "/" + kChangeJournalName;
  std::free(resolved);
  return path;
}

UndoState UndoStateOf(const std::string& path) {
  FileSystem& fs = CurrentFileSystem();
  int fd = OpenClientFile(fs, path, O_RDONLY, 0);
  if (fd < 0) return errno == ENOENT ? UndoState::None : UndoState::Unknown;
  std::uint8_t magic[8];
  bool read = ReadAll(fs, fd, magic, sizeof magic, 0);
  int saved = errno;
  fs.Close(fd);
  errno = saved;
  if (!read) return UndoState::Unknown;
  return IsPendingUndoMark(magic) ? UndoState::Pending : UndoState::Blank;
}

bool HasPendingUndo(const std::string& clientDirectory) {
  return UndoStateOf(JoinPath(ResolveClientDirectory(clientDirectory), kChangeJournalName)) == UndoState::Pending;
}

std::string UndoNameHeldBy(const std::string& clientDirectory) {
  const std::string path = JoinPath(ResolveClientDirectory(clientDirectory), kChangeJournalName);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

void RemoveIdleUndoFile(const std::string& clientDirectory) {
  std::string directory = ResolveClientDirectory(clientDirectory);
  std::string path = JoinPath(directory, kChangeJournalName);
  // Only a blank undo file is idle: one still to be finished stays, and so
  // does one whose mark cannot be read, which may be either.
  if (UndoStateOf(path) != UndoState::Blank) return;
  FileSystem& fs = CurrentFileSystem();
  if (fs.Unlink(path) == 0) {
    fs.SyncDirectory(directory);
    return;
  }
  if (errno == ENOENT) return;
  // It stays: at least its blank must be on disk before others change the
  // files.
  int fd = OpenClientFile(fs, path, O_RDWR, 0);
  if (fd >= 0) {
    fs.FDataSync(fd);
    fs.Close(fd);
  }
}

RecoveryResult RecoverChangeJournal(const std::string& clientDirectory, std::vector<std::string>* files) {
  FileSystem& fs = CurrentFileSystem();
  std::string directory = ResolveClientDirectory(clientDirectory);
  // A play-back writes the files: readers wait for it as for a change.
  ChangeLockScope changeLock(directory);
  std::string path = JoinPath(directory, kChangeJournalName);
  int fd = OpenClientFile(fs, path, O_RDONLY, 0);
  if (fd < 0 && (errno == ELOOP || errno == kNotRegularFile)) {
    // A link, directory, pipe or device under the undo file's name holds no
    // undo of ours, and what the last change left cannot be told: it is
    // left alone, and the client is not changed while it is there.
    const int refusal = UndoNameHeldBy(clientDirectory) == "a directory" ? EISDIR : errno;
    NoteFileNotice(path, refusal);
    errno = refusal;
    return RecoveryResult::Failed;
  }
  if (fd < 0) return errno == ENOENT ? RecoveryResult::NothingToDo : RecoveryResult::Failed;
  // Only as much as the check at the front says the body holds is read,
  // whatever the file's size: a body beyond what any change writes is no
  // undo file of ours.
  std::uint8_t head[kUndoCheckSize];
  std::vector<std::uint8_t> bytes;
  bool read = ReadAll(fs, fd, head, sizeof head, 0);
  bool tooLarge = false;
  // A finished change blanks the first mark only: the check and the body
  // after it stay whole. One cut short or never written has no such body.
  static const std::uint8_t kBlankMark[8] = {};
  const bool blank = read && std::memcmp(head, kBlankMark, 8) == 0;
  if (read && (blank || IsPendingUndoMark(head))) {
    const std::uint64_t length = UndoBodyLength(head);
    tooLarge = length > kMaxUndoBody;
    if (!tooLarge) {
      // An undo file shorter than its check says was cut short before its
      // sync, whatever its missing bytes would have been: it is decoded as
      // found, never with the missing tail taken as zeros.
      std::size_t got = 0;
      bytes.resize(kUndoCheckSize + static_cast<std::size_t>(length));
      read = ReadAll(fs, fd, bytes.data(), bytes.size(), 0, &got);
      bytes.resize(got);
    }
  }
  int saved = errno;
  fs.Close(fd);
  errno = saved;
  if (!read) return RecoveryResult::Failed;
  if (tooLarge) NoteFileNotice(path, kFileTooLarge);

  std::string absolute = AbsoluteJournalPath(directory);
  UndoPlan plan;
  // A blank is read under a mark the decoding takes, to tell whether the
  // body behind it is whole.
  if (blank && bytes.size() >= 8) std::memcpy(bytes.data(), GivenUpUndoMark(), 8);
  const bool whole = DecodeUndoPlan(bytes.data(), bytes.size(), plan);
  if (!whole || blank) {
    // Blank over a whole undo file: the last change was finished. Cut
    // short before its sync, or never written: the files were never
    // touched.
    fs.Unlink(path);
    fs.SyncDirectory(directory);
    GivenUpJournals().erase(absolute);
    return blank && whole ? RecoveryResult::Complete : RecoveryResult::Discarded;
  }
  if (GivenUpJournals().count(absolute)) plan.givenUp = true;
  if (files) {
    files->clear();
    for (const UndoPlan::File& file : plan.files) files->push_back(file.name);
    for (const UndoPlan::Subdirectory& sub : plan.subdirectories) files->push_back(sub.name);
  }
  switch (ChangeReached(directory, plan)) {
    case Reached::CannotTell:
      // Neither keeping nor playing back is safe without knowing.
      return RecoveryResult::Failed;
    case Reached::Wholly:
      // The change is made; only its durability is in doubt, since a kill
      // leaves the written bytes in the cache. They must be on disk before
      // the undo file goes.
      if (fs.SyncFileSystem(directory) != 0) return RecoveryResult::Failed;
      if (fs.Unlink(path) != 0 || fs.SyncDirectory(directory) != 0) return RecoveryResult::Failed;
      return RecoveryResult::Finished;
    case Reached::NotWholly:
      break;
  }
  std::string failed;
  // At start-up nothing is held open; when an earlier undo is finished
  // inside the running program, files its record files hold stay in place.
  if (!PlayBack(directory, plan, true, failed)) return RecoveryResult::Failed;
  // The restored bytes must be on disk before the undo file goes.
  if (fs.SyncFileSystem(directory) != 0) return RecoveryResult::Failed;
  if (fs.Unlink(path) != 0 || fs.SyncDirectory(directory) != 0) return RecoveryResult::Failed;
  GivenUpJournals().erase(absolute);
  return RecoveryResult::RolledBack;
}

std::string TouchedFilesText(std::vector<std::string> files) {
  std::sort(files.begin(), files.end());
  std::string list;
  for (const std::string& file : files) list += (list.empty() ? "" : ", ") + file;
  return list;
}
