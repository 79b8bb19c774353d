#include "records/change_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "records/client_path.h"
#include "records/file_system.h"
#include "records/record_file.h"

namespace {

FileTransaction* g_active = nullptr;

// Undo file layout, little-endian:
//   "JPUNDCHK"  u64 length of the body, u64 FNV-1a of the body
//   body:       "JPUNDO02"  u32 file count
//   per file:   u16 name length, name, u8 created, i64 old size,
//               i64 new size, u32 range count, the ranges,
//               u32 written count, the written ranges
//   per range:  i64 offset, u32 length, the bytes before the change
//   per written range: i64 offset, u32 length, u64 FNV-1a of the new bytes
// A body of the first version ("JPUNDO01") has neither the new size nor the
// written ranges. A body of the third version ("JPUNDO03") is the second
// followed by the subdirectories the change makes or takes away:
//               u32 subdirectory count
//   per subdirectory: u16 name length, name, u8 removed (0 made by the
//               change, 1 taken away by it), u32 entry count, the entries
//   per entry:  u16 name length, name, i64 size, u64 ContentCheck of its bytes,
//               and for a subdirectory taken away the size bytes of the
//               file as they were
// Only a change that has subdirectories is written as the third version,
// and its check is ContentCheck of the body instead of FNV-1a. A file whose check does not match the body was cut short
// before it was synced, and nothing had changed yet. Bytes after the body
// are left over from an earlier, longer undo and mean nothing. A change
// that failed and is being put back has "JPUNDBAK" in place of the first
// mark: the same check, but never kept.
//
// The file is kept between changes and rewritten in place, and a finished
// change only blanks its first mark: an overwrite within the file's size
// needs no metadata on disk, so its sync costs what a plain data write
// costs, where creating and removing the file each time cost a journal
// commit of the file system twice per posting. The blank is not synced at
// all: the new sizes and checks tell a change that wholly reached the
// files from one that did not, so an undo file that outlives its change is
// recognised and dropped.
constexpr char kHeadMagic1[8] = {'J', 'P', 'U', 'N', 'D', 'O', '0', '1'};
constexpr char kHeadMagic2[8] = {'J', 'P', 'U', 'N', 'D', 'O', '0', '2'};
constexpr char kHeadMagic3[8] = {'J', 'P', 'U', 'N', 'D', 'O', '0', '3'};
constexpr char kCheckMagic[8] = {'J', 'P', 'U', 'N', 'D', 'C', 'H', 'K'};
constexpr char kGivenUpMagic[8] = {'J', 'P', 'U', 'N', 'D', 'B', 'A', 'K'};
constexpr std::size_t kCheckSize = 24;
// Room written once when the file is made, so most undo files fit.
constexpr std::size_t kUndoFileRoom = 64 * 1024;
// No client file comes near this; a larger figure is damage.
constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 40;
// The largest body an undo file may have. The largest change there is, an
// insert or delete at the top of a full journal, takes some 2 MB of
// before-images (32,767 lines of 54 bytes) besides a few records of the
// other files; a body beyond this is damage, and is never read whole.
constexpr std::uint64_t kMaxUndoBody = 64ull << 20;

constexpr std::uint64_t kFnvStart = 1469598103934665603ull;

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size, std::uint64_t hash = kFnvStart) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= kFnvPrime;
  }
  return hash;
}

// The FNV-1a of four byte ranges at once. Each step of one hash waits for
// the multiply of the step before, so a single range runs at a multiply's
// latency per byte; four hashes side by side keep the multiplier busy and
// take little longer than one.
void Fnv1aFour(const std::uint8_t* const data[4], const std::size_t size[4], std::uint64_t hash[4]) {
  const std::size_t common = std::min(std::min(size[0], size[1]), std::min(size[2], size[3]));
  const std::uint8_t *a = data[0], *b = data[1], *c = data[2], *d = data[3];
  std::uint64_t ha = hash[0], hb = hash[1], hc = hash[2], hd = hash[3];
  for (std::size_t i = 0; i < common; ++i) {
    ha = (ha ^ a[i]) * kFnvPrime;
    hb = (hb ^ b[i]) * kFnvPrime;
    hc = (hc ^ c[i]) * kFnvPrime;
    hd = (hd ^ d[i]) * kFnvPrime;
  }
  hash[0] = ha;
  hash[1] = hb;
  hash[2] = hc;
  hash[3] = hd;
  for (int k = 0; k < 4; ++k) hash[k] = Fnv1a(data[k] + common, size[k] - common, hash[k]);
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Unsigned(int width, std::uint64_t& value) {
    if (size_ - at_ < static_cast<std::size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= std::uint64_t{data_[at_ + i]} << (8 * i);
    at_ += static_cast<std::size_t>(width);
    return true;
  }
  bool Bytes(std::size_t count, const std::uint8_t*& bytes) {
    if (size_ - at_ < count) return false;
    bytes = data_ + at_;
    at_ += count;
    return true;
  }
  bool AtEnd() const { return at_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool DecodeBody(const std::uint8_t* data, std::size_t size, UndoPlan& plan) {
  Reader in(data, size);
  const std::uint8_t* magic;
  std::uint64_t fileCount;
  if (!in.Bytes(8, magic)) return false;
  const bool withSubdirectories = std::memcmp(magic, kHeadMagic3, 8) == 0;
  if (withSubdirectories || std::memcmp(magic, kHeadMagic2, 8) == 0)
    plan.knowsNewBytes = true;
  else if (std::memcmp(magic, kHeadMagic1, 8) != 0)
    return false;
  if (!in.Unsigned(4, fileCount)) return false;
  for (std::uint64_t f = 0; f < fileCount; ++f) {
    UndoPlan::File file;
    std::uint64_t nameLength, created, oldSize, newSize = 0, rangeCount;
    const std::uint8_t* name;
    if (!in.Unsigned(2, nameLength) || !in.Bytes(nameLength, name) || !in.Unsigned(1, created) ||
        !in.Unsigned(8, oldSize) || (plan.knowsNewBytes && !in.Unsigned(8, newSize)) || !in.Unsigned(4, rangeCount))
      return false;
    file.name.assign(reinterpret_cast<const char*>(name), nameLength);
    // Only plain names of files beside the undo file, never a way out.
    if (!IsSafeFileName(file.name) || created > 1) return false;
    file.created = created == 1;
    file.oldSize = static_cast<std::int64_t>(oldSize);
    file.newSize = static_cast<std::int64_t>(newSize);
    if (oldSize > static_cast<std::uint64_t>(kMaxFileSize) || newSize > static_cast<std::uint64_t>(kMaxFileSize))
      return false;
    for (std::uint64_t r = 0; r < rangeCount; ++r) {
      std::uint64_t offset, length;
      const std::uint8_t* bytes;
      if (!in.Unsigned(8, offset) || !in.Unsigned(4, length) || !in.Bytes(length, bytes)) return false;
      // Before-images lie within the old size; the rest is cut off.
      if (offset > oldSize || length > oldSize - offset) return false;
      file.ranges.push_back({static_cast<std::int64_t>(offset), std::vector<std::uint8_t>(bytes, bytes + length)});
    }
    if (plan.knowsNewBytes) {
      std::uint64_t writtenCount;
      if (!in.Unsigned(4, writtenCount)) return false;
      for (std::uint64_t w = 0; w < writtenCount; ++w) {
        std::uint64_t offset, length, check;
        if (!in.Unsigned(8, offset) || !in.Unsigned(4, length) || !in.Unsigned(8, check)) return false;
        // What the change writes lies within the size it leaves.
        if (offset > newSize || length > newSize - offset) return false;
        file.written.push_back({static_cast<std::int64_t>(offset), static_cast<std::uint32_t>(length), check});
      }
    }
    plan.files.push_back(std::move(file));
  }
  if (withSubdirectories) {
    std::uint64_t count;
    if (!in.Unsigned(4, count)) return false;
    for (std::uint64_t d = 0; d < count; ++d) {
      UndoPlan::Subdirectory sub;
      std::uint64_t nameLength, removed, entries;
      const std::uint8_t* name;
      if (!in.Unsigned(2, nameLength) || !in.Bytes(nameLength, name) || !in.Unsigned(1, removed) ||
          !in.Unsigned(4, entries) || removed > 1)
        return false;
      sub.name.assign(reinterpret_cast<const char*>(name), nameLength);
      if (!IsSafeFileName(sub.name)) return false;
      sub.removed = removed == 1;
      for (std::uint64_t e = 0; e < entries; ++e) {
        UndoPlan::Subdirectory::Entry entry;
        std::uint64_t size, check;
        if (!in.Unsigned(2, nameLength) || !in.Bytes(nameLength, name) || !in.Unsigned(8, size) ||
            !in.Unsigned(8, check) || size > static_cast<std::uint64_t>(kMaxFileSize))
          return false;
        entry.name.assign(reinterpret_cast<const char*>(name), nameLength);
        if (!IsSafeFileName(entry.name)) return false;
        entry.size = static_cast<std::int64_t>(size);
        entry.check = check;
        if (sub.removed) {
          const std::uint8_t* bytes;
          if (!in.Bytes(static_cast<std::size_t>(size), bytes)) return false;
          entry.bytes.assign(bytes, bytes + size);
        }
        sub.entries.push_back(std::move(entry));
      }
      plan.subdirectories.push_back(std::move(sub));
    }
  }
  return in.AtEnd();
}

bool WriteAll(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t length, std::int64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = fs.PWrite(fd, data + done, length - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads length bytes at offset; what lies past the end stays zero.
// Reads length bytes at offset; past the file's end the rest is zeros, and
// *got (when asked for) says how many bytes the file held.
bool ReadAll(FileSystem& fs, int fd, std::uint8_t* out, std::size_t length, std::int64_t offset,
             std::size_t* got = nullptr) {
  if (got) *got = 0;
  if (length == 0) return true;
  std::memset(out, 0, length);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = fs.PRead(fd, out + done, length - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (got) *got = done;
  return true;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

bool KeyOf(const std::string& path, FileKey& key) { return PathIdentity(path, key.device, key.inode); }

// Opens a file of the client directory named by the undo file (or the undo
// file itself) the way record files are opened: never through a symbolic
// link, never blocking on a pipe, and only a regular file (errno
// kNotRegularFile otherwise), so a link planted under one of those names
// cannot make a playback write outside the client directory.
// With a directory handle, name is opened inside that directory instead.
int OpenClientFile(FileSystem& fs, const std::string& path, int flags, mode_t mode, int dirfd = -1,
                   const std::string& name = "") {
  int fd = dirfd >= 0 ? fs.OpenAt(dirfd, name, flags | kDataFileOpenFlags, mode)
                      : fs.Open(path, flags | kDataFileOpenFlags, mode);
  if (fd < 0) return -1;
  FileKey key;
  bool regular = false;
  if (!FileIdentity(fd, key.device, key.inode, regular) || !regular) {
    int error = regular ? errno : kNotRegularFile;
    fs.Close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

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

// The client directory's handle, through which its subdirectories are
// reached; -1 with errno set on failure.
int OpenDirectory(FileSystem& fs, const std::string& directory) {
  return fs.Open(directory.empty() ? "." : directory, O_RDONLY | O_DIRECTORY, 0);
}

// A subdirectory of the directory of dirfd, never through a link: a link
// there fails with ELOOP or ENOTDIR, a file with ENOTDIR.
int OpenSubdirectory(FileSystem& fs, int dirfd, const std::string& name) {
  return fs.OpenAt(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
}

void CloseKeepingErrno(FileSystem& fs, int fd) {
  int saved = errno;
  if (fd >= 0) fs.Close(fd);
  errno = saved;
}

// A new read-only file of the subdirectory holding bytes; *made is set once
// the name exists, so that an undo knows to take it away again.
bool WriteNewFileAt(FileSystem& fs, int dirfd, const std::string& name, const std::vector<std::uint8_t>& bytes,
                    bool* made = nullptr) {
  int fd = fs.OpenAt(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0444);
  if (fd < 0) return false;
  if (made) *made = true;
  bool ok = WriteAll(fs, fd, bytes.data(), bytes.size(), 0);
  CloseKeepingErrno(fs, fd);
  return ok;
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

// Puts every file of the plan back. A file the operation created is
// removed; inside the running program it is only emptied while a record
// file still holds it open (an empty file reads exactly like a missing one,
// and removing it would leave that holder writing to a nameless file).
// Returns false on the first failure, with errno set and failed naming the
// file; playing the plan again later is safe.
bool PlayBack(const std::string& directory, const UndoPlan& plan, bool keepHeldFiles, std::string& failed) {
  FileSystem& fs = CurrentFileSystem();
  for (const UndoPlan::File& file : plan.files) {
    std::string path = JoinPath(directory, file.name);
    failed = path;
    FileKey key;
    if (file.created && !(keepHeldFiles && KeyOf(path, key) && IsRecordFileHeldOpen(key.device, key.inode))) {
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

// Undo files of changes this process gave up on and could not put back
// yet, by absolute path. The given-up mark in the file says the same, but
// writing it may have failed with the rest; a change given up must never
// be kept, even where every one of its bytes reached the files (a sync
// that failed after the last write).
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

}  // namespace

std::string FileFailure::Describe() const {
  std::string reason = error != 0 ? " (" + FileErrorText(error) + ")" : std::string();
  switch (action) {
    case Action::None:
      return "";
    case Action::Open:
      return "The file " + file + " could not be opened" + reason + ".";
    case Action::Read:
      if (error == kFileTooLarge) return "The file " + file + " is damaged: it is larger than its format can hold.";
      return "The file " + file + " could not be read" + reason + ".";
    case Action::Write:
      return "The file " + file + " could not be written" + reason + ".";
    case Action::Save:
      return "The changes could not be saved to disk" + reason + ".";
    case Action::Journal:
      return "The undo file " + file + " could not be written" + reason + ".";
    case Action::Undo:
      return "An earlier interrupted change to " + file + " could not be undone" + reason + ".";
    case Action::Amount:
      return detail;
  }
  return "";
}

namespace {

std::uint64_t ContentCheckOf(const std::uint8_t* data, std::size_t size);

// The checksum of a body: 64-bit FNV-1a, or for a body of the third
// version, whose before-images may hold whole files, the faster
// ContentCheck.
std::uint64_t BodySum(const std::uint8_t* body, std::size_t size) {
  if (size >= 8 && std::memcmp(body, kHeadMagic3, 8) == 0) return ContentCheckOf(body, size);
  return Fnv1a(body, size);
}

// Fills in the check in front of the body that follows kCheckSize bytes
// left for it.
void SealInPlace(std::vector<std::uint8_t>& out) {
  const std::size_t body = out.size() - kCheckSize;
  std::memcpy(out.data(), kCheckMagic, 8);
  const std::uint64_t sum = BodySum(out.data() + kCheckSize, body);
  for (int i = 0; i < 8; ++i) {
    out[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(body) >> (8 * i));
    out[16 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeUndoPlan(const UndoPlan& plan) {
  // Sized first and written once, the check in front made in place: the
  // before-images, which may be large, are copied no more than once here.
  const bool withSubdirectories = plan.knowsNewBytes && !plan.subdirectories.empty();
  std::size_t size = kCheckSize + 12;
  for (const UndoPlan::File& file : plan.files) {
    size += 2 + file.name.size() + 1 + 8 + (plan.knowsNewBytes ? 8 : 0) + 4;
    for (const UndoPlan::Range& range : file.ranges) size += 12 + range.bytes.size();
    if (plan.knowsNewBytes) size += 4 + 20 * file.written.size();
  }
  if (withSubdirectories) {
    size += 4;
    for (const UndoPlan::Subdirectory& sub : plan.subdirectories) {
      size += 2 + sub.name.size() + 1 + 4;
      for (const UndoPlan::Subdirectory::Entry& entry : sub.entries)
        size += 2 + entry.name.size() + 16 + (sub.removed ? entry.bytes.size() : 0);
    }
  }
  std::vector<std::uint8_t> out(size);
  std::uint8_t* at = out.data() + kCheckSize;
  auto put = [&](std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) *at++ = static_cast<std::uint8_t>(value >> (8 * i));
  };
  auto putBytes = [&](const void* bytes, std::size_t count) {
    if (count > 0) std::memcpy(at, bytes, count);
    at += count;
  };
  putBytes(withSubdirectories ? kHeadMagic3 : plan.knowsNewBytes ? kHeadMagic2 : kHeadMagic1, 8);
  put(plan.files.size(), 4);
  for (const UndoPlan::File& file : plan.files) {
    put(file.name.size(), 2);
    putBytes(file.name.data(), file.name.size());
    put(file.created ? 1 : 0, 1);
    put(static_cast<std::uint64_t>(file.oldSize), 8);
    if (plan.knowsNewBytes) put(static_cast<std::uint64_t>(file.newSize), 8);
    put(file.ranges.size(), 4);
    for (const UndoPlan::Range& range : file.ranges) {
      put(static_cast<std::uint64_t>(range.offset), 8);
      put(range.bytes.size(), 4);
      putBytes(range.bytes.data(), range.bytes.size());
    }
    if (!plan.knowsNewBytes) continue;
    put(file.written.size(), 4);
    for (const UndoPlan::Written& written : file.written) {
      put(static_cast<std::uint64_t>(written.offset), 8);
      put(written.length, 4);
      put(written.check, 8);
    }
  }
  if (withSubdirectories) {
    put(plan.subdirectories.size(), 4);
    for (const UndoPlan::Subdirectory& sub : plan.subdirectories) {
      put(sub.name.size(), 2);
      putBytes(sub.name.data(), sub.name.size());
      put(sub.removed ? 1 : 0, 1);
      put(sub.entries.size(), 4);
      for (const UndoPlan::Subdirectory::Entry& entry : sub.entries) {
        put(entry.name.size(), 2);
        putBytes(entry.name.data(), entry.name.size());
        // A removed file's size is the length of the bytes that follow.
        put(static_cast<std::uint64_t>(sub.removed ? static_cast<std::int64_t>(entry.bytes.size()) : entry.size), 8);
        put(entry.check, 8);
        if (sub.removed) putBytes(entry.bytes.data(), entry.bytes.size());
      }
    }
  }
  SealInPlace(out);
  if (plan.givenUp) std::memcpy(out.data(), kGivenUpMagic, 8);
  return out;
}

std::uint64_t ContentCheck(const std::uint8_t* data, std::size_t size) { return ContentCheckOf(data, size); }

namespace {

std::uint64_t ContentCheckOf(const std::uint8_t* data, std::size_t size) {
  // Four quarters side by side run at the speed of one (see Fnv1aFour).
  const std::size_t quarter = size / 4;
  const std::uint8_t* parts[4] = {data, data + quarter, data + 2 * quarter, data + 3 * quarter};
  const std::size_t sizes[4] = {quarter, quarter, quarter, size - 3 * quarter};
  std::uint64_t hash[4] = {kFnvStart, kFnvStart, kFnvStart, kFnvStart};
  Fnv1aFour(parts, sizes, hash);
  std::uint8_t joined[32];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 8; ++i) joined[8 * k + i] = static_cast<std::uint8_t>(hash[k] >> (8 * i));
  return Fnv1a(joined, sizeof joined);
}

}  // namespace

std::vector<std::uint8_t> SealUndoFile(std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> out(kCheckSize + body.size());
  if (!body.empty()) std::memcpy(out.data() + kCheckSize, body.data(), body.size());
  SealInPlace(out);
  return out;
}

bool DecodeUndoPlan(const std::uint8_t* data, std::size_t size, UndoPlan& plan) {
  plan = UndoPlan{};
  if (size < kCheckSize) return false;
  bool givenUp = std::memcmp(data, kGivenUpMagic, 8) == 0;
  if (!givenUp && std::memcmp(data, kCheckMagic, 8) != 0) return false;
  Reader check(data + 8, 16);
  std::uint64_t length, sum;
  check.Unsigned(8, length);
  check.Unsigned(8, sum);
  if (length > size - kCheckSize || sum != BodySum(data + kCheckSize, static_cast<std::size_t>(length))) return false;
  if (!DecodeBody(data + kCheckSize, static_cast<std::size_t>(length), plan)) {
    plan = UndoPlan{};
    return false;
  }
  plan.givenUp = givenUp;
  return true;
}

namespace {

enum class UndoState { None, Blank, Pending, Unknown };

// Looks at the undo file's first mark only; errno is set for Unknown.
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
  return std::memcmp(magic, kCheckMagic, 8) == 0 || std::memcmp(magic, kGivenUpMagic, 8) == 0 ? UndoState::Pending
                                                                                              : UndoState::Blank;
}

}  // namespace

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
  std::uint8_t head[kCheckSize];
  std::vector<std::uint8_t> bytes;
  bool read = ReadAll(fs, fd, head, sizeof head, 0);
  bool tooLarge = false;
  // A finished change blanks the first mark only: the check and the body
  // after it stay whole. One cut short or never written has no such body.
  static const std::uint8_t kBlankMark[8] = {};
  const bool blank = read && std::memcmp(head, kBlankMark, 8) == 0;
  if (read && (blank || std::memcmp(head, kCheckMagic, 8) == 0 || std::memcmp(head, kGivenUpMagic, 8) == 0)) {
    Reader check(head + 8, 8);
    std::uint64_t length = 0;
    check.Unsigned(8, length);
    tooLarge = length > kMaxUndoBody;
    if (!tooLarge) {
      // An undo file shorter than its check says was cut short before its
      // sync, whatever its missing bytes would have been: it is decoded as
      // found, never with the missing tail taken as zeros.
      std::size_t got = 0;
      bytes.resize(kCheckSize + static_cast<std::size_t>(length));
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
  if (blank && bytes.size() >= 8) std::memcpy(bytes.data(), kCheckMagic, 8);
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

void RefuseAmount(const std::string& file, const std::string& sentence) {
  FileTransaction* transaction = FileTransaction::Active();
  if (!transaction || transaction->Failed()) return;
  transaction->NoteFailure(FileFailure::Action::Amount, file, 0);
  transaction->NoteAmountDetail(sentence);
}

FileTransaction::FileTransaction(const std::string& clientDirectory) {
  if (g_active) {
    outer_ = g_active;
    return;
  }
  directory_ = ResolveClientDirectory(clientDirectory);
  journalPath_ = JoinPath(directory_, kChangeJournalName);
  if (!KeyOf(directory_, directoryKey_)) {
    NoteFailure(FileFailure::Action::Open, directory_, errno);
  } else {
    // An earlier change that could not be undone at once: finish that first,
    // or a new undo file would overwrite the only way back.
    UndoState state = UndoStateOf(journalPath_);
    if (state == UndoState::Unknown)
      NoteFailure(FileFailure::Action::Open, journalPath_, errno);
    else if (state == UndoState::Pending && RecoverChangeJournal(clientDirectory) == RecoveryResult::Failed)
      NoteFailure(FileFailure::Action::Undo, directory_, errno);
  }
  g_active = this;
}

FileTransaction::~FileTransaction() {
  if (!outer_ && !finished_) Abandon();
}

FileTransaction* FileTransaction::Active() { return g_active; }

bool FileTransaction::Failed() const { return outer_ ? outer_->Failed() : static_cast<bool>(failure_); }

const FileFailure& FileTransaction::Failure() const { return outer_ ? outer_->Failure() : failure_; }

void FileTransaction::NoteFailure(FileFailure::Action action, const std::string& path, int error) {
  if (outer_) return outer_->NoteFailure(action, path, error);
  if (failure_) return;
  failure_.action = action;
  failure_.file = path;
  failure_.error = error;
}

void FileTransaction::NoteAmountDetail(const std::string& sentence) {
  if (outer_) return outer_->NoteAmountDetail(sentence);
  if (failure_.action == FileFailure::Action::Amount) failure_.detail = sentence;
}

bool FileTransaction::InClientDirectory(const std::string& path) const {
  std::string directory = DirectoryOf(path);
  FileKey key;
  return KeyOf(directory.empty() ? "." : directory, key) && key == directoryKey_;
}

void FileTransaction::NoteCreated(FileKey key, const std::string& path) {
  if (files_.count(key) || !InClientDirectory(path)) return;
  StagedFile& file = files_[key];
  file.path = path;
  file.name = path.substr(path.rfind('/') + 1);
  file.created = true;
}

FileTransaction::StagedFile* FileTransaction::Touch(FileKey key, const std::string& path) {
  auto it = files_.find(key);
  if (it != files_.end() && it->second.fd >= 0) return &it->second;
  if (it == files_.end()) {
    // Everything an operation changes lives in the client directory, which
    // is also the only place the undo file may name.
    if (!InClientDirectory(path)) {
      NoteFailure(FileFailure::Action::Write, path, EXDEV);
      return nullptr;
    }
    it = files_.emplace(key, StagedFile{}).first;
    it->second.path = path;
    it->second.name = path.substr(path.rfind('/') + 1);
  }
  StagedFile& file = it->second;
  FileSystem& fs = CurrentFileSystem();
  // A descriptor of our own, opened afresh rather than duplicated: a
  // duplicate would share the record file's open file description and keep
  // its sharing locks alive after the record file closes, and the
  // operation's own reopening of the file would then be refused.
  file.fd = fs.Open(path, O_RDWR | kDataFileOpenFlags, 0);
  FileKey opened;
  if (file.fd < 0 || !FileIdentity(file.fd, opened.device, opened.inode) || opened != key) {
    NoteFailure(FileFailure::Action::Open, path, file.fd < 0 ? errno : ESTALE);
    if (file.fd >= 0) fs.Close(file.fd);
    file.fd = -1;
    return nullptr;
  }
  off_t size = fs.FileSize(file.fd);
  if (size < 0) {
    NoteFailure(FileFailure::Action::Read, path, errno);
    fs.Close(file.fd);
    file.fd = -1;
    return nullptr;
  }
  file.oldSize = file.size = file.cutTo = size;
  return &file;
}

bool FileTransaction::Stage(FileKey key, const std::string& path, std::int64_t offset,
                            const std::uint8_t* data, std::size_t length) {
  if (outer_) return outer_->Stage(key, path, offset, data, length);
  StagedFile* file = Touch(key, path);
  if (!file) return false;
  std::int64_t end = offset + static_cast<std::int64_t>(length);
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  for (std::int64_t number = offset / page; number * page < end; ++number) {
    auto it = file->pages.find(number);
    const std::int64_t start = number * page;
    if (it == file->pages.end()) {
      it = file->pages.emplace(number, Page{}).first;
      // A page this write covers whole takes nothing from the disk; any
      // other holds the file's bytes, and zeros past its end.
      if (offset > start || end < start + page) {
        std::uint8_t* bytes = it->second.bytes.get();
        const std::size_t stored =
            start < file->cutTo ? static_cast<std::size_t>(std::min(page, file->cutTo - start)) : 0;
        if (!ReadAll(CurrentFileSystem(), file->fd, bytes, stored, start)) {
          NoteFailure(FileFailure::Action::Read, path, errno);
          file->pages.erase(it);
          return false;
        }
        std::memset(bytes + stored, 0, kPageSize - stored);
      }
    }
    Page& p = it->second;
    std::int64_t from = std::max(offset, start), to = std::min(end, start + page);
    std::memcpy(p.bytes.get() + (from - start), data + (from - offset), static_cast<std::size_t>(to - from));
    p.dirtyFrom = std::min<std::uint32_t>(p.dirtyFrom, static_cast<std::uint32_t>(from - number * page));
    p.dirtyTo = std::max<std::uint32_t>(p.dirtyTo, static_cast<std::uint32_t>(to - number * page));
  }
  file->size = std::max(file->size, end);
  return true;
}

bool FileTransaction::StageCut(FileKey key, const std::string& path, std::int64_t size) {
  if (outer_) return outer_->StageCut(key, path, size);
  StagedFile* file = Touch(key, path);
  if (!file) return false;
  if (size < 0 || size >= file->size) return true;
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  // Pages wholly beyond the cut go; the one it falls in keeps its head.
  file->pages.erase(file->pages.lower_bound((size + page - 1) / page), file->pages.end());
  auto last = file->pages.find(size / page);
  if (last != file->pages.end()) {
    Page& p = last->second;
    const std::uint32_t keep = static_cast<std::uint32_t>(size - last->first * page);
    std::memset(p.bytes.get() + keep, 0, kPageSize - keep);
    p.dirtyTo = std::min(p.dirtyTo, keep);
  }
  file->size = size;
  file->cutTo = std::min(file->cutTo, size);
  return true;
}

void FileTransaction::Overlay(FileKey key, std::int64_t offset, std::uint8_t* out, std::size_t length) const {
  if (outer_) return outer_->Overlay(key, offset, out, length);
  auto f = files_.find(key);
  if (f == files_.end()) return;
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  std::int64_t end = offset + static_cast<std::int64_t>(length);
  // What the disk still holds beyond a cut is no longer the file's.
  if (f->second.cutTo < end && f->second.cutTo < f->second.oldSize) {
    std::int64_t from = std::max(offset, f->second.cutTo);
    std::memset(out + (from - offset), 0, static_cast<std::size_t>(end - from));
  }
  for (auto it = f->second.pages.lower_bound(offset / page); it != f->second.pages.end() && it->first * page < end;
       ++it) {
    std::int64_t from = std::max(offset, it->first * page), to = std::min(end, (it->first + 1) * page);
    std::memcpy(out + (from - offset), it->second.bytes.get() + (from - it->first * page),
                static_cast<std::size_t>(to - from));
  }
}

std::int64_t FileTransaction::LogicalSize(FileKey key, std::int64_t diskSize) const {
  if (outer_) return outer_->LogicalSize(key, diskSize);
  auto f = files_.find(key);
  return f == files_.end() || f->second.fd < 0 ? diskSize : f->second.size;
}

std::vector<FileTransaction::Span> FileTransaction::DirtySpans(const StagedFile& file) {
  std::vector<Span> spans;
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  for (const auto& [number, p] : file.pages) {
    if (p.dirtyFrom >= p.dirtyTo) continue;
    Span span{number * page + p.dirtyFrom, number * page + p.dirtyTo};
    if (!spans.empty() && spans.back().to == span.from)
      spans.back().to = span.to;
    else
      spans.push_back(span);
  }
  return spans;
}

std::vector<UndoPlan::Written> FileTransaction::StagedChecks(const StagedFile& file) {
  // One written range per staged page, each with its own check, so that
  // the checks can be made four at a time. The ranges cover exactly what
  // ApplyStaged writes, the dirty spans.
  std::vector<UndoPlan::Written> written;
  std::vector<const std::uint8_t*> data;
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  for (const auto& [number, p] : file.pages) {
    if (p.dirtyFrom >= p.dirtyTo) continue;
    written.push_back({number * page + p.dirtyFrom, p.dirtyTo - p.dirtyFrom, kFnvStart});
    data.push_back(p.bytes.get() + p.dirtyFrom);
  }
  std::size_t i = 0;
  for (; i + 4 <= written.size(); i += 4) {
    std::size_t size[4];
    std::uint64_t hash[4];
    for (int k = 0; k < 4; ++k) {
      size[k] = written[i + k].length;
      hash[k] = kFnvStart;
    }
    Fnv1aFour(&data[i], size, hash);
    for (int k = 0; k < 4; ++k) written[i + k].check = hash[k];
  }
  for (; i < written.size(); ++i) written[i].check = Fnv1a(data[i], written[i].length);
  return written;
}

bool FileTransaction::BuildPlan(UndoPlan& plan) {
  FileSystem& fs = CurrentFileSystem();
  plan.knowsNewBytes = true;
  for (const auto& [key, file] : files_) {
    UndoPlan::File undo{file.name, file.created, file.oldSize, {}};
    // The size ApplyStaged leaves: it cuts the file where a cut left it and
    // writes the dirty spans.
    undo.newSize = file.fd >= 0 ? file.cutTo : file.oldSize;
    if (file.fd >= 0 && file.cutTo < file.oldSize) {
      // The bytes a cut takes away are put back on undo.
      UndoPlan::Range range{file.cutTo, std::vector<std::uint8_t>(static_cast<std::size_t>(file.oldSize - file.cutTo))};
      if (!ReadAll(fs, file.fd, range.bytes.data(), range.bytes.size(), file.cutTo)) {
        NoteFailure(FileFailure::Action::Read, file.path, errno);
        return false;
      }
      undo.ranges.push_back(std::move(range));
    }
    if (file.fd >= 0) {
      undo.written = StagedChecks(file);
      for (Span span : DirtySpans(file)) {
        undo.newSize = std::max(undo.newSize, span.to);
        if (span.from >= file.oldSize) continue;  // new bytes: cut off on undo
        UndoPlan::Range range{span.from, std::vector<std::uint8_t>(
                                             static_cast<std::size_t>(std::min(span.to, file.oldSize) - span.from))};
        if (!ReadAll(fs, file.fd, range.bytes.data(), range.bytes.size(), span.from)) {
          NoteFailure(FileFailure::Action::Read, file.path, errno);
          return false;
        }
        undo.ranges.push_back(std::move(range));
      }
    }
    plan.files.push_back(std::move(undo));
  }
  for (const StagedSubdirectory& staged : subdirectories_) {
    UndoPlan::Subdirectory sub{staged.name, staged.removed, {}};
    for (const SubdirectoryFile& file : staged.files) {
      UndoPlan::Subdirectory::Entry entry{file.name, static_cast<std::int64_t>(file.bytes.size()),
                                          file.check ? *file.check : ContentCheck(file.bytes.data(), file.bytes.size())};
      if (staged.removed) entry.bytes = file.bytes;
      sub.entries.push_back(std::move(entry));
    }
    plan.subdirectories.push_back(std::move(sub));
  }
  return true;
}

bool FileTransaction::AddSubdirectory(const std::string& name, bool removed, std::vector<SubdirectoryFile> files) {
  if (outer_) return outer_->AddSubdirectory(name, removed, std::move(files));
  std::string bad = IsSafeFileName(name) ? std::string() : name;
  for (const SubdirectoryFile& file : files)
    if (bad.empty() && !IsSafeFileName(file.name)) bad = name + "/" + file.name;
  if (!bad.empty()) {
    NoteFailure(FileFailure::Action::Write, JoinPath(directory_, bad), EINVAL);
    return false;
  }
  subdirectories_.push_back({name, removed, std::move(files)});
  return !failure_;
}

bool FileTransaction::MakeSubdirectory(const std::string& name, std::vector<SubdirectoryFile> files) {
  return AddSubdirectory(name, false, std::move(files));
}

bool FileTransaction::RemoveSubdirectory(const std::string& name, std::vector<SubdirectoryFile> files) {
  return AddSubdirectory(name, true, std::move(files));
}

bool FileTransaction::ApplySubdirectories() {
  if (subdirectories_.empty()) return true;
  FileSystem& fs = CurrentFileSystem();
  int dirfd = OpenDirectory(fs, directory_);
  FileKey opened;
  if (dirfd < 0 || !FileIdentity(dirfd, opened.device, opened.inode) || opened != directoryKey_) {
    NoteFailure(FileFailure::Action::Open, directory_, dirfd < 0 ? errno : ESTALE);
    CloseKeepingErrno(fs, dirfd);
    return false;
  }
  bool ok = true;
  for (StagedSubdirectory& sub : subdirectories_) {
    const std::string path = JoinPath(directory_, sub.name);
    if (!sub.removed) {
      // Made here and nowhere else: a name that exists already, whatever it
      // is, is not the change's own and fails it untouched.
      if (fs.MakeDirectoryAt(dirfd, sub.name, 0755) != 0) {
        NoteFailure(FileFailure::Action::Write, path, errno);
        ok = false;
        break;
      }
      sub.directoryDone = true;
    }
    int fd = OpenSubdirectory(fs, dirfd, sub.name);
    if (fd < 0) {
      NoteFailure(FileFailure::Action::Open, path, errno);
      ok = false;
      break;
    }
    for (const SubdirectoryFile& file : sub.files) {
      bool made = false;
      ok = sub.removed ? fs.UnlinkAt(fd, file.name, 0) == 0 : WriteNewFileAt(fs, fd, file.name, file.bytes, &made);
      if (sub.removed ? ok : made) ++sub.filesDone;
      if (!ok) {
        NoteFailure(FileFailure::Action::Write, path + "/" + file.name, errno);
        break;
      }
    }
    CloseKeepingErrno(fs, fd);
    if (ok && sub.removed) {
      // Only an empty directory goes: anything the change was not told of
      // stops it.
      ok = fs.UnlinkAt(dirfd, sub.name, AT_REMOVEDIR) == 0;
      if (!ok) NoteFailure(FileFailure::Action::Write, path, errno);
      sub.directoryDone = ok;
    }
    if (!ok) break;
  }
  CloseKeepingErrno(fs, dirfd);
  return ok;
}

UndoPlan FileTransaction::AppliedPart(const UndoPlan& plan) const {
  // The undo file names all of a subdirectory; inside this process what
  // Commit actually did is known, and only that is taken back (a directory
  // that could not be made because the name was taken is left alone).
  UndoPlan part = plan;
  part.subdirectories.clear();
  for (std::size_t i = 0; i < subdirectories_.size() && i < plan.subdirectories.size(); ++i) {
    const StagedSubdirectory& staged = subdirectories_[i];
    if (!staged.removed && !staged.directoryDone) continue;
    if (staged.removed && !staged.directoryDone && staged.filesDone == 0) continue;
    UndoPlan::Subdirectory sub = plan.subdirectories[i];
    if (!staged.removed) sub.entries.resize(std::min(sub.entries.size(), staged.filesDone));
    part.subdirectories.push_back(std::move(sub));
  }
  return part;
}

bool FileTransaction::WriteJournal(const UndoPlan& plan) {
  FileSystem& fs = CurrentFileSystem();
  std::vector<std::uint8_t> bytes = EncodeUndoPlan(plan);
  if (bytes.size() > kCheckSize + kMaxUndoBody) {
    // Recovery would not read it back: such a change is not made at all.
    NoteFailure(FileFailure::Action::Journal, journalPath_, EFBIG);
    return false;
  }
  int fd = OpenClientFile(fs, journalPath_, O_RDWR | O_CREAT, 0666);
  off_t size = fd >= 0 ? fs.FileSize(fd) : -1;
  // A new file (or one that has to grow) gets room written out, and an
  // fsync so that its name and size are as durable as its contents before
  // any client file is touched; inside the room, the data sync is enough.
  bool grows = size >= 0 && static_cast<std::size_t>(size) < bytes.size();
  if (grows && bytes.size() < kUndoFileRoom) bytes.resize(kUndoFileRoom, 0);
  bool ok = size >= 0 && WriteAll(fs, fd, bytes.data(), bytes.size(), 0) &&
            (grows ? fs.FSync(fd) : fs.FDataSync(fd)) == 0;
  int saved = errno;
  if (ok) {
    journalFd_ = fd;  // kept for the blank
    return true;
  }
  if (fd >= 0) {
    // Make sure a half-written undo file is never taken for a whole one.
    static const std::uint8_t kBlank[8] = {};
    WriteAll(fs, fd, kBlank, sizeof kBlank, 0);
    fs.Close(fd);
  }
  NoteFailure(FileFailure::Action::Journal, journalPath_, saved);
  return false;
}

void FileTransaction::MarkGivenUp() {
  FileSystem& fs = CurrentFileSystem();
  int saved = errno;
  // One aligned 8-byte write in the first sector: the disk holds either
  // mark, and the check after it stays valid with both.
  if (journalFd_ >= 0 && WriteAll(fs, journalFd_, reinterpret_cast<const std::uint8_t*>(kGivenUpMagic), 8, 0))
    fs.FDataSync(journalFd_);
  errno = saved;
}

bool FileTransaction::BlankJournal(bool sync) {
  FileSystem& fs = CurrentFileSystem();
  static const std::uint8_t kBlank[8] = {};
  bool ok = journalFd_ >= 0 && WriteAll(fs, journalFd_, kBlank, sizeof kBlank, 0) &&
            (!sync || fs.FDataSync(journalFd_) == 0);
  return ok;
}

bool FileTransaction::ApplyStaged() {
  FileSystem& fs = CurrentFileSystem();
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  // A span within one page is written from the page; a longer one goes out
  // through this block a piece at a time, so that the change is never
  // copied whole and takes few calls.
  constexpr std::size_t kBlock = 16 * kPageSize;
  std::vector<std::uint8_t> block;
  for (const auto& [key, file] : files_) {
    if (file.fd < 0) continue;
    if (file.cutTo < file.oldSize && fs.Truncate(file.fd, static_cast<off_t>(file.cutTo)) != 0) {
      NoteFailure(FileFailure::Action::Write, file.path, errno);
      return false;
    }
    for (Span span : DirtySpans(file)) {
      // Dirty spans are made of staged pages only, so they have no holes.
      auto it = file.pages.find(span.from / page);
      bool ok = true;
      if (span.to <= (it->first + 1) * page) {
        ok = WriteAll(fs, file.fd, it->second.bytes.get() + (span.from - it->first * page),
                      static_cast<std::size_t>(span.to - span.from), span.from);
      } else {
        block.resize(kBlock);
        std::int64_t at = span.from;
        std::size_t filled = 0;
        for (; ok && it != file.pages.end() && it->first * page < span.to; ++it) {
          const std::int64_t from = std::max(span.from, it->first * page), to = std::min(span.to, (it->first + 1) * page);
          const std::size_t length = static_cast<std::size_t>(to - from);
          if (filled + length > kBlock) {
            ok = WriteAll(fs, file.fd, block.data(), filled, at);
            at += static_cast<std::int64_t>(filled);
            filled = 0;
          }
          std::memcpy(block.data() + filled, it->second.bytes.get() + (from - it->first * page), length);
          filled += length;
        }
        if (ok) ok = WriteAll(fs, file.fd, block.data(), filled, at);
      }
      if (!ok) {
        NoteFailure(FileFailure::Action::Write, file.path, errno);
        return false;
      }
    }
  }
  return true;
}

void FileTransaction::Undo(const UndoPlan& plan) {
  FileSystem& fs = CurrentFileSystem();
  // The change is given up from here, whatever reached the files: the undo
  // file and this process both say so before anything is put back, so no
  // later recovery keeps it. The undo file is on disk while the files are
  // being put back, so a crash in the middle can finish the job at the next
  // start-up.
  const std::string absolute = AbsoluteJournalPath(directory_);
  GivenUpJournals().insert(absolute);
  MarkGivenUp();
  std::string failed;
  bool ok = PlayBack(directory_, AppliedPart(plan), true, failed) && fs.SyncFileSystem(directory_) == 0;
  // The blank is synced here: this is the rare path.
  if (ok && BlankJournal(true)) GivenUpJournals().erase(absolute);
  // Otherwise the undo file stays and is played back by the next
  // transaction or the next start-up.
  if (!ok) failure_.undoPending = true;
}

void FileTransaction::DropCreatedFiles() {
  FileSystem& fs = CurrentFileSystem();
  for (const auto& [key, file] : files_)
    if (file.created && !IsRecordFileHeldOpen(key.device, key.inode)) fs.Unlink(file.path);
}

void FileTransaction::Finish() {
  for (auto& [key, file] : files_)
    if (file.fd >= 0) CurrentFileSystem().Close(file.fd);
  files_.clear();
  subdirectories_.clear();
  if (journalFd_ >= 0) CurrentFileSystem().Close(journalFd_);
  journalFd_ = -1;
  finished_ = true;
  if (g_active == this) g_active = nullptr;
}

void FileTransaction::Abandon() {
  if (outer_ || finished_) return;
  g_active = nullptr;
  DropCreatedFiles();
  Finish();
}

bool FileTransaction::Commit() {
  if (outer_) return !outer_->Failed();
  if (finished_) return !failure_;
  g_active = nullptr;  // from here on the record files go straight to disk
  FileSystem& fs = CurrentFileSystem();
  UndoPlan plan;
  if (failure_ || !BuildPlan(plan)) {
    DropCreatedFiles();
    Finish();
    return false;
  }
  bool changes = !subdirectories_.empty() || std::any_of(files_.begin(), files_.end(), [](const auto& entry) {
    return entry.second.fd >= 0 && (entry.second.size != entry.second.oldSize || !DirtySpans(entry.second).empty());
  });
  if (!changes) {  // nothing but reads (and perhaps empty new files)
    Finish();
    return true;
  }
  if (!WriteJournal(plan)) {
    DropCreatedFiles();
    Finish();
    return false;
  }
  bool ok = ApplyStaged() && ApplySubdirectories();
  if (ok && fs.SyncFileSystem(directory_) != 0) {
    NoteFailure(FileFailure::Action::Save, directory_, errno);
    ok = false;
  }
  if (!ok) {
    Undo(plan);
    Finish();
    return false;
  }
  // Made, and on disk. The blank that retires the undo file is not synced:
  // the next change overwrites it, and until the blank reaches the disk a
  // crash leaves an undo file whose new bytes are all in the files, which
  // recovery keeps. So a blank that fails does not fail the change either;
  // the undo file it leaves is finished before the next change.
  BlankJournal(false);
  Finish();
  return true;
}
