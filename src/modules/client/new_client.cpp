// A new client appears whole or not at all: it is built in a directory of
// its own beside the target and renamed into place in one step.

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "modules/client/client_creation.h"
#include "records/change_recovery.h"
#include "records/client_path.h"
#include "records/file_failure.h"
#include "records/client_lock_file.h"
#include "records/file_system.h"
#include "records/directory_names.h"

namespace {

// What the marker holds, written and synced before the staging directory
// is made: only a marker with the whole text can have a staging directory
// of the program's beside it. One cut short by a kill (empty, or a
// beginning of the text) never has.
constexpr std::string_view kMarkText = "A new client is being made in the directory of this name without .mark.\n";
constexpr std::string_view kStagingPart = ".new-";
constexpr std::string_view kMarkEnd = ".mark";

std::string Reason(int error) { return FileErrorText(error); }

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Release() { fd_ = -1; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) CurrentFileSystem().Close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// The entries of an open directory, "." and ".." left out. False when the
// directory cannot be read.
bool Entries(int directoryFd, std::vector<std::string>& names) { return ListDirectoryNames(directoryFd, names); }

bool IsRegularAt(int directoryFd, const std::string& name) {
  struct stat st;
  return ::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The names of the files a new client is made of, as they are spelled on
// disk, with the undo file its change may leave.
const std::set<std::string>& OwnFileNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> spelled = {kChangeJournalName};
    for (const std::string& name : ClientFileNames()) spelled.insert(SpelledSuitePath(name));
    return spelled;
  }();
  return names;
}

bool IsClientFileName(const std::string& name) {
  for (const std::string& own : ClientFileNames())
    if (::strcasecmp(SpelledSuitePath(own).c_str(), name.c_str()) == 0) return true;
  return false;
}

// ".NAME.new-DIGITS" (or "-DIGITS-DIGITS") followed by ".mark": a marker's
// name; staging gets the name without ".mark".
bool IsMarkName(const std::string& name, std::string& staging) {
  if (name.size() < 2 + kStagingPart.size() + kMarkEnd.size() + 1 || name[0] != '.' ||
      name.compare(name.size() - kMarkEnd.size(), kMarkEnd.size(), kMarkEnd) != 0)
    return false;
  const std::string stem = name.substr(0, name.size() - kMarkEnd.size());
  const std::size_t part = stem.rfind(kStagingPart);
  if (part == std::string::npos || part < 2) return false;
  const std::string tail = stem.substr(part + kStagingPart.size());
  if (tail.empty() || tail.front() == '-' || tail.back() == '-') return false;
  for (char c : tail)
    if (!(c >= '0' && c <= '9') && c != '-') return false;
  staging = stem;
  return true;
}

// Removes a staging directory and its marker: the files a new client is
// made of, then the directory itself, then the marker. Anything else found
// in it keeps the directory, all its files and the marker in place.
bool ClearStaging(int parentFd, const std::string& staging, const std::string& mark) {
  FileSystem& fs = CurrentFileSystem();
  Descriptor directory(fs.OpenAt(parentFd, staging, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
  if (directory.Get() >= 0) {
    std::vector<std::string> names;
    if (!Entries(directory.Get(), names)) return false;
    for (const std::string& name : names)
      if (!OwnFileNames().count(name) || !IsRegularAt(directory.Get(), name)) return false;
    for (const std::string& name : names)
      if (fs.UnlinkAt(directory.Get(), name, 0) != 0) return false;
    directory.Reset();
    if (fs.UnlinkAt(parentFd, staging, AT_REMOVEDIR) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  if (fs.UnlinkAt(parentFd, mark, 0) != 0 && errno != ENOENT) return false;
  return fs.FSync(parentFd) == 0;
}

// Clears what runs killed while making a client left in the parent
// directory: a marker is the program's own when it holds the whole marker
// text and no living run holds its lock, and its staging directory goes
// with it. A marker cut short goes alone, and only while nothing at all is
// under its staging directory's name: whatever is there is not the
// program's.
void ClearLeftovers(int parentFd) {
  FileSystem& fs = CurrentFileSystem();
  std::vector<std::string> names;
  if (!Entries(parentFd, names)) return;
  for (const std::string& name : names) {
    std::string staging;
    if (!IsMarkName(name, staging) || !IsRegularAt(parentFd, name)) continue;
    Descriptor mark(fs.OpenAt(parentFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
    if (mark.Get() < 0 || fs.FLock(mark.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    char text[128];
    const ssize_t got = fs.PRead(mark.Get(), text, sizeof text, 0);
    if (got < 0 || static_cast<std::size_t>(got) > kMarkText.size() ||
        kMarkText.compare(0, static_cast<std::size_t>(got), text, static_cast<std::size_t>(got)) != 0)
      continue;
    if (static_cast<std::size_t>(got) == kMarkText.size()) {
      ClearStaging(parentFd, staging, name);
      continue;
    }
    struct stat st;
    if (::fstatat(parentFd, staging.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        fs.UnlinkAt(parentFd, name, 0) == 0)
      fs.FSync(parentFd);
  }
}

// True when the open file is still the one under name in the directory:
// another run may have taken a fresh marker for a leftover and removed it.
bool StillNamed(int directoryFd, const std::string& name, int fd) {
  struct stat named, open;
  return ::fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// True when the directory holds a client's files: its settings, chart and
// lines (a closed period's archive holds copies of them).
bool HoldsClientFiles(int directoryFd) {
  std::vector<std::string> names;
  if (!Entries(directoryFd, names)) return false;
  int found = 0;
  for (const char* file : {"CLIENT", "GLCOA", "GLTRAN"})
    for (const std::string& name : names)
      if (::strcasecmp(name.c_str(), file) == 0 && IsRegularAt(directoryFd, name)) {
        ++found;
        break;
      }
  return found == 3;
}

// The nearest directory, from the one open at fd up to the root, that holds
// a client's files, as a path relative to the first ("." for it, ".." for
// its parent and so on); "" when none does. A directory that cannot be
// opened or read ends the search.
std::string EnclosingClient(int fd) {
  Descriptor at(::dup(fd));
  std::string path = ".";
  for (int depth = 0; at.Get() >= 0 && depth < 256; ++depth) {
    if (HoldsClientFiles(at.Get())) return path;
    struct stat here, up;
    Descriptor parent(::openat(at.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.Get() < 0 || ::fstat(at.Get(), &here) != 0 || ::fstat(parent.Get(), &up) != 0 ||
        (here.st_dev == up.st_dev && here.st_ino == up.st_ino))
      return "";
    at.Reset(parent.Get());
    parent.Release();
    path = depth == 0 ? ".." : path + "/..";
  }
  return "";
}

// A path through which the record files reach the directory open at fd and
// no other, whatever its name comes to point at; the name under the parent
// where the system offers no such path.
std::string PathOfHandle(int fd, const std::string& byName) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::uint64_t device = 0, inode = 0, openDevice = 0, openInode = 0;
  if (PathIdentity(path, device, inode) && FileIdentity(fd, openDevice, openInode) && device == openDevice &&
      inode == openInode)
    return path;
  return byName;
}

// A failure of the record files, named as the user named the client; the
// undo file, which the client never keeps, where it was: in the staging
// directory (stagingShown, as the user would reach it).
std::string DescribeAs(FileFailure failure, const std::string& records, const std::string& shown,
                       const std::string& stagingShown) {
  if (failure.action == FileFailure::Action::Journal && failure.file.rfind(records + "/", 0) == 0)
    return "The undo file " + stagingShown + failure.file.substr(records.size()) + " (in the directory beside " +
           shown + " where the new client is built) could not be written" +
           (failure.error != 0 ? " (" + FileErrorText(failure.error) + ")" : std::string()) + ".";
  if (failure.file == records)
    failure.file = shown;
  else if (failure.file.rfind(records + "/", 0) == 0)
    failure.file = shown + failure.file.substr(records.size());
  return failure.Describe();
}

// The directory "..", "../.." and so on above path, spelled from path's
// own parts where it has them ("C2/sub" and ".." give "C2").
std::string Above(const std::string& path, const std::string& ups) {
  std::vector<std::string> parts;
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    if (slash > from) parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  if (!path.empty() && path[0] == '/' && parts.empty()) return "/";
  for (std::size_t up = 0; ups != "." && up <= ups.size() / 3; ++up) {
    if (!parts.empty() && parts.back() != ".." && parts.back() != ".")
      parts.pop_back();
    else if (!parts.empty() && parts.back() == ".")
      parts.back() = "..";
    else
      parts.push_back("..");
  }
  std::string joined = !path.empty() && path[0] == '/' ? "/" : "";
  for (const std::string& part : parts) joined += (joined.empty() || joined == "/" ? "" : "/") + part;
  return joined.empty() ? "." : joined;
}

NewClientResult Refused(NewClientStatus status, std::string message) { return {status, std::move(message)}; }

NewClientResult Failed(const std::string& message) {
  return {NewClientStatus::Failed, message + " Nothing was changed."};
}

}  // namespace

NewClientResult MakeNewClient(const std::string& clientDirectory, const ClientFields& fields, StarterChart chart) {
  FileSystem& fs = CurrentFileSystem();
  const std::string shown = clientDirectory;
  // "ACME/" names ACME.
  std::string named = clientDirectory;
  while (named.size() > 1 && named.back() == '/') named.pop_back();
  const std::string resolved = ResolveClientDirectory(named);
  const std::string parent = DirectoryOf(resolved).empty() ? "." : DirectoryOf(resolved);
  const std::string name = resolved.substr(resolved.rfind('/') == std::string::npos ? 0 : resolved.rfind('/') + 1);
  if (!IsSafeFileName(name) || resolved == ".")
    return Refused(NewClientStatus::NotDirectory, "The client directory must be named.");

  Descriptor parentFd(fs.Open(parent, O_RDONLY | O_DIRECTORY, 0));
  if (parentFd.Get() < 0)
    return Failed("The directory " + parent + " that is to hold " + shown + " cannot be opened (" + Reason(errno) +
                  ").");

  // A client inside another client, or inside a closed period's archive,
  // would be taken for part of it, and its files for the other's.
  if (const std::string above = EnclosingClient(parentFd.Get()); !above.empty())
    return Refused(NewClientStatus::InsideClient, "The directory " + Above(parent, above) +
                                                      " holds a client's files, and " + shown +
                                                      " would be inside it: a new client is not made inside a "
                                                      "client directory or its archives. Nothing was changed.");

  // What is there under the name already.
  bool existing = false;
  mode_t existingMode = 0;
  Descriptor target;
  struct stat st;
  if (::fstatat(parentFd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode))
      return Refused(NewClientStatus::NotDirectory,
                     "The name " + shown + " is a symbolic link, which is not followed; nothing was changed.");
    if (!S_ISDIR(st.st_mode))
      return Refused(NewClientStatus::NotDirectory, "The name " + shown + " is not a directory; nothing was changed.");
    target.Reset(fs.OpenAt(parentFd.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
    if (target.Get() < 0) return Failed("The directory " + shown + " cannot be opened (" + Reason(errno) + ").");
    // The lock a session holds on the client directory keeps this run out
    // (a file system without locks cannot tell, as for every command).
    if (const ClientLockState lock = ClientLockStateAt(target.Get()); lock.held) {
      const std::string holder = DescribeClientLockHolder(lock.holder);
      return Refused(NewClientStatus::InUse, "The client " + shown + " is open in another session" +
                                                 (holder.empty() ? "" : " by " + holder) +
                                                 ". Close it there first; nothing was changed.");
    }
    std::vector<std::string> names;
    if (!Entries(target.Get(), names))
      return Failed("The directory " + shown + " cannot be read (" + Reason(errno) + ").");
    // The lock's file a session left says who had the directory open; it
    // holds none of the books.
    std::erase(names, std::string(kClientLockFileName));
    for (const std::string& entry : names)
      if (IsClientFileName(entry))
        return Refused(NewClientStatus::HoldsClient,
                       "The directory " + shown + " already holds a client's files; nothing was changed.");
    if (!names.empty())
      return Refused(NewClientStatus::NotEmpty, "The directory " + shown + " is not empty (it holds " + names.front() +
                                                    "); a new client is made in a new or empty directory only. "
                                                    "Nothing was changed.");
    existing = true;
    existingMode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Failed("The name " + shown + " cannot be looked at (" + Reason(errno) + ").");
  }

  ClearLeftovers(parentFd.Get());

  // The marker first, made and synced before the directory it names: a
  // staging directory is never on disk without it.
  std::string staging, markName;
  Descriptor mark;
  const std::string stem = "." + name + std::string(kStagingPart) + std::to_string(::getpid());
  for (int attempt = 0; mark.Get() < 0; ++attempt) {
    if (attempt == 100)
      return Failed("No free name was found beside " + shown + " to build the client in.");
    staging = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
    markName = staging + std::string(kMarkEnd);
    mark.Reset(fs.OpenAt(parentFd.Get(), markName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    if (mark.Get() < 0 && errno != EEXIST)
      return Failed("A file beside " + shown + " to build the client with could not be made (" + Reason(errno) +
                    ").");
    // Another run that took the fresh marker for a leftover holds it now:
    // it finds no text in it and leaves it.
    if (mark.Get() >= 0 && fs.FLock(mark.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) mark.Reset();
    // One that took it and found it empty may have removed it already.
    if (mark.Get() >= 0 && !StillNamed(parentFd.Get(), markName, mark.Get())) mark.Reset();
  }
  auto giveUp = [&](const std::string& message) {
    const int saved = errno;
    ClearStaging(parentFd.Get(), staging, markName);
    errno = saved;
    return Failed(message);
  };
  const bool markOk = fs.PWrite(mark.Get(), kMarkText.data(), kMarkText.size(), 0) ==
                         static_cast<ssize_t>(kMarkText.size()) &&
                     fs.FSync(mark.Get()) == 0;
  if (!markOk)
    return giveUp("A file beside " + shown + " to build the client with could not be written (" + Reason(errno) +
                  ").");
  if (fs.MakeDirectoryAt(parentFd.Get(), staging, 0777) != 0)
    return giveUp("A directory beside " + shown + " to build the client in could not be made (" + Reason(errno) +
                  ").");
  Descriptor stagingFd(fs.OpenAt(parentFd.Get(), staging, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
  if (stagingFd.Get() < 0 || fs.FSync(parentFd.Get()) != 0)
    return giveUp("The directory to build the client in could not be opened or saved (" + Reason(errno) + ").");
  // Held until the client is in place and on disk: the lock goes with the
  // directory when it is renamed.
  fs.FLock(stagingFd.Get(), LOCK_EX | LOCK_NB);

  const std::string records = PathOfHandle(stagingFd.Get(), parent + "/" + staging);
  const std::string above = DirectoryOf(named);
  const std::string stagingShown = above.empty() ? staging : above + "/" + staging;
  if (FileFailure failure = CreateClient(records, fields, chart))
    return giveUp(DescribeAs(failure, records, shown, stagingShown));
  // The change's undo file goes: one whose blank did not reach it is of a
  // change wholly made, which recovery keeps.
  if (HasPendingUndo(records)) {
    const RecoveryResult recovered = RecoverChangeJournal(records);
    if (recovered != RecoveryResult::Finished && recovered != RecoveryResult::Discarded)
      return giveUp("The client's files could not be finished (" + Reason(errno) + ").");
  }
  if (IsRegularAt(stagingFd.Get(), kChangeJournalName) && fs.UnlinkAt(stagingFd.Get(), kChangeJournalName, 0) != 0)
    return giveUp("The undo file " + std::string(kChangeJournalName) + " could not be removed (" + Reason(errno) +
                  ").");
  // Every file of the client there, regular, and on disk, then the
  // directory; nothing else in it.
  std::vector<std::string> made;
  if (!Entries(stagingFd.Get(), made))
    return giveUp("The client's files could not be listed (" + Reason(errno) + ").");
  for (const std::string& file : made)
    if (!IsClientFileName(file))
      return giveUp("The directory built for the client holds " + file + ", which this program did not make.");
  for (const std::string& file : ClientFileNames()) {
    const std::string spelled = SpelledSuitePath(file);
    Descriptor fd(fs.OpenAt(stagingFd.Get(), spelled, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
    if (fd.Get() < 0 || !IsRegularAt(stagingFd.Get(), spelled))
      return giveUp("The file " + shown + "/" + spelled + " could not be opened (" +
                    Reason(fd.Get() < 0 ? errno : kNotRegularFile) + ").");
    if (fs.FSync(fd.Get()) != 0) return giveUp("The changes could not be saved to disk (" + Reason(errno) + ").");
  }
  if (existing && ::fchmod(stagingFd.Get(), existingMode) != 0)
    return giveUp("The directory " + shown + " could not be given its permissions (" + Reason(errno) + ").");
  if (fs.FSync(stagingFd.Get()) != 0)
    return giveUp("The changes could not be saved to disk (" + Reason(errno) + ").");

  // Into place in one step. Over an empty directory the user made, the
  // rename replaces it (and fails should anything have come into it);
  // otherwise nothing may be there. A file system that does not know the
  // flag gets the plain rename, which replaces nothing but an empty
  // directory either.
  int renamed = fs.RenameAt(parentFd.Get(), staging, parentFd.Get(), name, existing ? 0u : RENAME_NOREPLACE);
  if (renamed != 0 && errno == EINVAL && !existing) renamed = fs.RenameAt(parentFd.Get(), staging, parentFd.Get(), name, 0);
  if (renamed != 0) {
    const int error = errno;
    if (error == EEXIST || error == ENOTEMPTY)
      return giveUp("The directory " + shown + " was made by another program while the client was being made.");
    return giveUp("The client directory " + shown + " could not be put in place (" + Reason(error) + ").");
  }
  if (fs.FSync(parentFd.Get()) != 0) {
    // The rename may not be on disk: taken back, so that nothing is made,
    // as the message says.
    const int error = errno;
    if (fs.RenameAt(parentFd.Get(), name, parentFd.Get(), staging, RENAME_NOREPLACE) == 0) {
      if (existing) fs.MakeDirectoryAt(parentFd.Get(), name, existingMode);
      ClearStaging(parentFd.Get(), staging, markName);
      return Failed("The changes could not be saved to disk (" + Reason(error) + ").");
    }
    return {NewClientStatus::Failed, "The client was made in " + shown + ", but saving its directory to disk failed (" +
                                         Reason(error) + "). Check the disk before using it."};
  }
  // The marker has done its work; should its removal fail, the next new
  // client made beside it clears it.
  if (fs.UnlinkAt(parentFd.Get(), markName, 0) == 0) fs.FSync(parentFd.Get());
  return {NewClientStatus::Created, ""};
}

std::string ClientEnclosing(int directoryFd) { return EnclosingClient(directoryFd); }

bool HoldsClientSettings(int directoryFd) {
  std::vector<std::string> names;
  if (!Entries(directoryFd, names)) return false;
  for (const std::string& name : names)
    if (::strcasecmp(name.c_str(), "CLIENT") == 0 && IsRegularAt(directoryFd, name)) return true;
  return false;
}
