/*
 * Reads a client directory into memory and writes it out as one backup file, and builds a client
 * directory anew from such contents. A backup goes from directory to snapshot to encoded bytes
 * before the output is begun, so a file that cannot be read leaves no half backup. A restore
 * builds the whole folder beside its place, syncs it and only then renames it in, so a failure up
 * to the rename leaves the old client as it was. The restore relies on names and contents that
 * DecodeBackup has checked.
 */
#include "modules/backup/client_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "modules/client/client_creation.h"
#include "modules/close/period_archive.h"
#include "records/client_lock_file.h"
#include "records/client_path.h"
#include "records/command_file.h"
#include "records/file_system.h"
#include "records/undo_file.h"

namespace {

using close_files::Descriptor;

bool IsArchiveFolder(const std::string& name) {
  return IsBackupFileName(name + "/x") && name.find('/') == std::string::npos;
}

// What a name in the client directory is, never following a link.
enum class Kind { File, Folder, Link, Other, Gone };
// Any failure of fstatat counts as Gone, not only a missing name. The answer can also be out of
// date by the time it is used, so the renames to a free name still use RENAME_NOREPLACE.
Kind KindAt(int dirfd, const std::string& name, unsigned* mode = nullptr) {
  struct stat st;
  if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Gone;
  if (mode) *mode = st.st_mode & 0777;
  if (S_ISLNK(st.st_mode)) return Kind::Link;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return Kind::Other;
}

// The plain files of one directory into snapshot, under prefix; false when
// one could not be read. Folders are taken one level deep only.
bool TakeFolder(int dirfd, const std::string& prefix, bool top, ClientSnapshot& snapshot) {
  std::vector<std::string> names;
  if (!close_files::ListDirectory(dirfd, names)) {
    snapshot.reason = (prefix.empty() ? "the client directory" : prefix) + " could not be listed (" +
                      FileErrorText(errno) + ")";
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string shown = prefix.empty() ? name : prefix + "/" + name;
    // The undo file and the lock file belong to the running programs, not
    // to the books.
    if (top && (name == kChangeJournalName || name == kClientLockFileName)) continue;
    unsigned mode = 0644;
    switch (KindAt(dirfd, name, &mode)) {
      case Kind::Link:
        snapshot.skipped.push_back(shown + " is a link; links are not followed, so it was left out.");
        continue;
      case Kind::Other:
        snapshot.skipped.push_back(shown + " is not a plain file (a device, pipe or socket); it was left out.");
        continue;
      case Kind::Gone:
        continue;
      case Kind::Folder: {
        // top is false inside an archive, so a folder there is noted and not entered; the
        // recursion ends after one level.
        if (!top || !IsArchiveFolder(name)) {
          snapshot.skipped.push_back(shown + " is a folder but no closed period's archive; it was left out.");
          continue;
        }
        // A name changed into a link since KindAt looked makes this open fail, and with it the
        // snapshot.
        Descriptor sub(CurrentFileSystem().OpenAt(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
        if (!sub) {
          snapshot.reason = shown + " could not be opened (" + FileErrorText(errno) + ")";
          return false;
        }
        if (!TakeFolder(sub.get(), shown, false, snapshot)) return false;
        continue;
      }
      case Kind::File:
        break;
    }
    if (!IsBackupFileName(shown)) {
      snapshot.skipped.push_back(shown + " has a name no client file has (a control character); it was left out.");
      continue;
    }
    BackupFile file{shown, {}, mode};
    const close_files::WholeFile read = close_files::ReadWholeAt(dirfd, name, file.bytes, kMaxBackupFile);
    if (read == close_files::WholeFile::Missing) continue;
    if (read == close_files::WholeFile::Failed) {
      // The file became something else after KindAt looked: left out with a note, as above. Any
      // other error ends the snapshot, because a backup without that file would pass for whole.
      if (errno == kNotRegularFile) {
        snapshot.skipped.push_back(shown + " is not a plain file; it was left out.");
        continue;
      }
      snapshot.reason = shown + " could not be read (" + FileErrorText(errno) + ")";
      return false;
    }
    snapshot.contents.files.push_back(std::move(file));
  }
  return true;
}

// "/books/acme//" gives "acme". A lone "/" is kept by the loop and gives an empty name.
std::string LastPart(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The client's own name: the last part of its directory, taken from the
// real path when it was named "." or "..".
std::string ClientName(const std::string& clientDirectory) {
  std::string path = ResolveClientDirectory(clientDirectory);
  // realpath is tried on every path, so a client reached through a link gets the name of the
  // directory behind it. It allocates the result, which must be freed. If it fails, the path stays
  // as given.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string name = LastPart(path);
  return IsSafeFileName(name) ? name : "client";
}

// "yyyymmdd-hhmmss" of "yyyy-mm-dd hh:mm:ss".
std::string Stamp(const std::string& taken) {
  std::string s;
  // Digits stay, the blank becomes "-" and all else is dropped: " 14:05:09" gives "-140509".
  for (char c : taken) {
    if (c >= '0' && c <= '9') s += c;
    if (c == ' ') s += '-';
  }
  return s;
}

// A folder being built by the restore, and exactly what it made in it, so
// that a failure takes away its own names and nothing else.
class Build {
 public:
  // parentFd is borrowed: it must stay open until this object is gone, as the destructor still
  // removes names through it.
  Build(int parentFd, std::string name) : parent_(parentFd), name_(std::move(name)) {}
  ~Build() {
    FileSystem& fs = CurrentFileSystem();
    // Before the descriptors are closed, because TakeAway unlinks through them.
    if (!kept_) TakeAway();
    for (int fd : folderFds_)
      if (fd >= 0) fs.Close(fd);
    if (top_ >= 0) fs.Close(top_);
  }
  const std::string& Name() const { return name_; }
  bool Made() const { return made_; }

  bool Make(std::string& reason) {
    FileSystem& fs = CurrentFileSystem();
    if (fs.MakeDirectoryAt(parent_, name_, 0777) != 0) return Fail(reason, name_ + " could not be made");
    // Set before the open, so that a folder that was made but cannot be opened is still removed.
    made_ = true;
    top_ = fs.OpenAt(parent_, name_, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (top_ < 0) return Fail(reason, name_ + " could not be opened");
    return true;
  }

  bool Write(const BackupFile& file, std::string& reason) {
    FileSystem& fs = CurrentFileSystem();
    int dirfd = top_;
    std::string name = file.name;
    if (const std::size_t slash = file.name.find('/'); slash != std::string::npos) {
      const std::string folder = file.name.substr(0, slash);
      name = file.name.substr(slash + 1);
      auto it = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f.first == folder; });
      if (it == folders_.end()) {
        if (fs.MakeDirectoryAt(top_, folder, 0777) != 0) return Fail(reason, folder + " could not be made");
        const int fd = fs.OpenAt(top_, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
        // Both lists grow together, even when the open failed and fd is -1: they are matched by
        // position, and TakeAway must know the folder to remove it. push_back may move the
        // elements, so the iterator is taken anew afterwards.
        folders_.push_back({folder, {}});
        folderFds_.push_back(fd);
        if (fd < 0) return Fail(reason, folder + " could not be opened");
        it = folders_.end() - 1;
      }
      dirfd = folderFds_[static_cast<std::size_t>(it - folders_.begin())];
      it->second.push_back(name);
    } else {
      files_.push_back(name);
    }
    // O_EXCL refuses a name that is already there instead of overwriting it. A read-only mode such
    // as 0444 binds later opens only, so this descriptor can still write; the process's umask may
    // take further bits away.
    const int fd = fs.OpenAt(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, file.mode & 0777);
    if (fd < 0) return Fail(reason, file.name + " could not be made");
    bool ok = true;
    for (std::size_t done = 0; ok && done < file.bytes.size();) {
      // PWrite may take only part, so the loop goes on from done. A result of 0 sets no errno,
      // hence EIO for the message.
      const ssize_t n = fs.PWrite(fd, file.bytes.data() + done, file.bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) {
        if (n == 0) errno = EIO;
        ok = false;
      } else {
        done += static_cast<std::size_t>(n);
      }
    }
    ok = ok && fs.FSync(fd) == 0;
    // Close can change errno. The saved value is put back unless everything before worked and
    // Close itself failed, so Fail reports the first error.
    const int error = errno;
    if (fs.Close(fd) != 0 && ok) ok = false;
    else errno = error;
    return ok || Fail(reason, file.name + " could not be written");
  }

  // Every folder's names made durable, then the folder itself.
  bool Sync(std::string& reason) {
    FileSystem& fs = CurrentFileSystem();
    for (std::size_t i = 0; i < folderFds_.size(); ++i)
      if (fs.FSync(folderFds_[i]) != 0) return Fail(reason, folders_[i].first + " could not be synced");
    // Write has synced the contents of each file, so after this the whole folder is on disk before
    // RestoreClient renames it.
    if (fs.FSync(top_) != 0) return Fail(reason, name_ + " could not be synced");
    return true;
  }

  // From now on the folder is another's (the client, or the old client kept).
  void Keep() { kept_ = true; }

 private:
  bool Fail(std::string& reason, const std::string& what) {
    reason = what + " (" + FileErrorText(errno) + ")";
    return false;
  }
  void TakeAway() {
    FileSystem& fs = CurrentFileSystem();
    // Files go before the folder that holds them and the built folder goes last: AT_REMOVEDIR
    // takes away an empty directory only. A name that someone else put there is not removed and
    // keeps its folder in place.
    for (std::size_t i = 0; i < folders_.size(); ++i) {
      if (folderFds_[i] >= 0)
        for (const std::string& f : folders_[i].second) fs.UnlinkAt(folderFds_[i], f, 0);
      if (top_ >= 0) fs.UnlinkAt(top_, folders_[i].first, AT_REMOVEDIR);
    }
    if (top_ >= 0)
      for (const std::string& f : files_) fs.UnlinkAt(top_, f, 0);
    if (made_) fs.UnlinkAt(parent_, name_, AT_REMOVEDIR);
  }

  int parent_;
  std::string name_;
  bool made_ = false, kept_ = false;
  int top_ = -1;
  std::vector<std::string> files_;
  // Each archive folder with the names of its files; folderFds_ holds its descriptor at the same
  // position.
  std::vector<std::pair<std::string, std::vector<std::string>>> folders_;
  std::vector<int> folderFds_;
};

}  // namespace

ClientSnapshot SnapshotClient(const std::string& clientDirectory, const std::string& taken) {
  ClientSnapshot snapshot;
  snapshot.contents.client = ClientName(clientDirectory);
  snapshot.contents.taken = taken;
  Descriptor dir(close_files::OpenClientDirectory(clientDirectory));
  if (!dir) {
    snapshot.reason = "the client directory " + clientDirectory + " could not be opened (" + FileErrorText(errno) + ")";
    return snapshot;
  }
  snapshot.ok = TakeFolder(dir.get(), "", true, snapshot);
  return snapshot;
}

std::string DefaultBackupName(const std::string& clientDirectory, const std::string& taken) {
  return ClientName(clientDirectory) + "-" + Stamp(taken) + ".tar.zst";
}

std::string BackupTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

BackupWritten WriteClientBackup(const std::string& clientDirectory, const std::string& output) {
  BackupWritten written;
  // Taken once, so that the default file name and the manifest carry the same time.
  const std::string taken = BackupTimeNow();
  written.path = output.empty() ? DefaultBackupName(clientDirectory, taken) : output;
  if (std::string inside = OutputInsideDirectory(written.path, ResolveClientDirectory(clientDirectory));
      !inside.empty()) {
    written.reason = "the backup " + inside + ", and no backup goes into the client it keeps";
    return written;
  }
  struct stat st;
  // Only a name made here is refused when it exists; a given output is left to OutputFile. lstat
  // sees a dangling link as existing too.
  if (output.empty() && ::lstat(written.path.c_str(), &st) == 0) {
    written.reason = written.path + " exists already";
    return written;
  }
  ClientSnapshot snapshot = SnapshotClient(clientDirectory, taken);
  // Copied before the test, so the caller learns of skipped names even when the snapshot failed.
  written.skipped = snapshot.skipped;
  if (!snapshot.ok) {
    written.reason = snapshot.reason;
    return written;
  }
  std::string archive;
  if (!EncodeBackup(snapshot.contents, archive, written.reason)) return written;
  OutputFile file(written.path);
  if (!file.Write(archive)) {
    written.reason = file.Reason();
    return written;
  }
  written.ok = true;
  written.files = snapshot.contents.files.size();
  for (const BackupFile& f : snapshot.contents.files) written.bytes += static_cast<std::int64_t>(f.bytes.size());
  return written;
}

RestoreOutcome RestoreClient(const BackupContents& contents, const std::string& clientDirectory, bool replace) {
  RestoreOutcome outcome;
  FileSystem& fs = CurrentFileSystem();
  const std::string target = ResolveClientDirectory(clientDirectory);
  const std::string parentPath = DirectoryOf(target);
  const std::string name = LastPart(target);
  if (!IsSafeFileName(name)) {
    outcome.reason = clientDirectory + " is no name for a client directory";
    return outcome;
  }
  Descriptor parent(fs.Open(parentPath.empty() ? "." : parentPath, O_RDONLY | O_DIRECTORY, 0));
  if (!parent) {
    outcome.reason = "the folder that would hold " + clientDirectory + " could not be opened (" + FileErrorText(errno) + ")";
    return outcome;
  }
  // A client inside another client, or inside a closed period's archive,
  // would be taken for part of it.
  if (const std::string above = ClientEnclosing(parent.get()); !above.empty()) {
    outcome.reason = clientDirectory + " would be inside the client directory " +
                     (parentPath.empty() ? above : parentPath + "/" + above) +
                     ", and a client is not restored inside a client or its archives";
    return outcome;
  }
  switch (KindAt(parent.get(), name)) {
    case Kind::Gone:
      replace = false;  // nothing to replace: made as a new client
      break;
    case Kind::Folder:
      if (replace) break;
      outcome.reason = clientDirectory + " exists already; give --replace to put the backup in its place";
      return outcome;
    case Kind::Link:
      outcome.reason = clientDirectory + " is a link, which is not followed; give the client directory itself";
      return outcome;
    default:
      outcome.reason = clientDirectory + " exists and is not a directory";
      return outcome;
  }
  // The new client is built beside its place, under a name no client has.
  std::string buildName;
  for (int attempt = 0; attempt < 100 && buildName.empty(); ++attempt) {
    // The process number and the attempt keep two restores apart. KindAt only looks; if the name
    // is taken before Make runs, making the directory fails and the restore stops.
    std::string candidate = "." + name + ".restore-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (KindAt(parent.get(), candidate) == Kind::Gone) buildName = candidate;
  }
  // Declared after parent and so destroyed before it. With an empty name Make is never called, and
  // the destructor removes nothing.
  Build build(parent.get(), buildName);
  if (buildName.empty() || !build.Make(outcome.reason)) {
    if (buildName.empty()) outcome.reason = "no free name for the folder the restore builds in";
    return outcome;
  }
  for (const BackupFile& f : contents.files)
    if (!build.Write(f, outcome.reason)) return outcome;
  if (!build.Sync(outcome.reason)) return outcome;
  if (!replace) {
    // RENAME_NOREPLACE fails if the name has appeared since KindAt looked, so nothing that came in
    // between is overwritten.
    if (fs.RenameAt(parent.get(), buildName, parent.get(), name, RENAME_NOREPLACE) != 0) {
      outcome.reason = buildName + " could not be renamed to " + name + " (" + FileErrorText(errno) + ")";
      return outcome;
    }
    build.Keep();
  } else {
    // One rename swaps the two folders: the name holds the old client
    // whole until it holds the new one whole.
    if (fs.RenameAt(parent.get(), buildName, parent.get(), name, RENAME_EXCHANGE) != 0) {
      outcome.reason = "the old client could not be exchanged for the restored one (" + FileErrorText(errno) + ")";
      return outcome;
    }
    // build's descriptors still point at the restored folder, which is now the client; without
    // Keep the destructor would delete its files. buildName now names the old client.
    build.Keep();
  }
  outcome.done = true;
  // The rename is made whatever this sync says; a failed one leaves it to
  // the next sync of the disk.
  fs.FSync(parent.get());
  if (!replace) return outcome;
  const std::string kept = name + ".before-restore-" + Stamp(BackupTimeNow());
  // The old client is renamed only to a free name. If that fails, say for a second restore within
  // the same second, it stays whole under buildName and leftover tells the caller where.
  if (KindAt(parent.get(), kept) == Kind::Gone &&
      fs.RenameAt(parent.get(), buildName, parent.get(), kept, RENAME_NOREPLACE) == 0) {
    fs.FSync(parent.get());
    outcome.keptAs = parentPath.empty() ? kept : parentPath + "/" + kept;
  } else {
    outcome.leftover = parentPath.empty() ? buildName : parentPath + "/" + buildName;
  }
  return outcome;
}
