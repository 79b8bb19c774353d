/*
 * Moves whole files in and out as bytes, writes and checks the manifest text, and finds period
 * archives in a client directory. Files are reached in two ways: by suite path through RecordFile,
 * where a transaction can take part, or by name under an open directory descriptor, which stays
 * tied to that directory even if its path is renamed. A manifest ends in a check over the text
 * before it, and decoding compares that check before it reads the other lines. Archive names are
 * matched without regard to case, and the directory's own spelling is what a search hands back.
 */
#include "modules/close/period_archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "modules/close/period_close.h"
#include "records/client_path.h"
#include "records/command_file.h"
#include "records/file_system.h"
#include "records/record_file.h"
#include "records/undo_file.h"
#include "records/directory_names.h"

namespace close_files {

// The caller must have made sure that both characters exist and are digits. For "033124", position
// 2 gives 31.
int Digits2(const std::string& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// Tests the shape and the month but not the day, so "023124" passes here. ArchiveClientDirectory
// adds the test of the day.
bool IsPeriodEnd(const std::string& text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  int month = Digits2(text, 0);
  return month >= 1 && month <= 12;
}

// The month must be 1 to 12, as it indexes the table. February has 29 days in 2024 and 2000 but 28
// in 2100, which divides by 100 and not by 400.
int LastDay(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// A whole file as bytes. Missing: the client has no such file (and it is
// not created); Failed: it is there but could not be read (a link in its
// place is not followed, and fails).
WholeFile ReadWhole(const std::string& suitePath, std::vector<std::uint8_t>& bytes, FileTransaction* change) {
  struct stat st;
  // lstat looks at the name itself, so a link whose target is gone still counts as present. Errors
  // other than ENOENT are failures, lest an unreadable file be taken for one the client never had.
  if (::lstat(ResolveSuitePath(suitePath).c_str(), &st) != 0) return errno == ENOENT ? WholeFile::Missing : WholeFile::Failed;
  RecordFile file;
  file.Bind(change);
  // A record size of 1 makes record numbers byte positions counted from 1, so the range read below
  // starts at the first byte.
  if (!file.Open(suitePath, 1, ShareMode::AllowRead)) return WholeFile::Failed;
  bytes.assign(static_cast<std::size_t>(file.SizeBytes()), 0);
  if (!bytes.empty() && !file.ReadRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data())) return WholeFile::Failed;
  return file.LastFailed() ? WholeFile::Failed : WholeFile::Read;
}

// Writes a whole file: its bytes, then cut to their length.
bool WriteWhole(FileTransaction& change, const std::string& suitePath, const std::vector<std::uint8_t>& bytes) {
  RecordFile file;
  if (!file.Open(change, suitePath, 1, ShareMode::AllowRead)) return false;
  // Writing 100 bytes over a file of 150 leaves 50 old bytes at the end until the cut. The cut
  // stands first in the return, so it is tried even after a failed write, and it alone empties the
  // file when there are no bytes.
  bool ok = bytes.empty() || file.WriteRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data());
  return file.CutToRecords(static_cast<std::int64_t>(bytes.size())) && ok;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) CurrentFileSystem().Close(fd_);
}

// The caller owns the descriptor returned and should hand it straight to a Descriptor, which also
// accepts the negative result of a failed open.
int OpenClientDirectory(const std::string& client) {
  return CurrentFileSystem().Open(ResolveClientDirectory(client), O_RDONLY | O_DIRECTORY, 0);
}

// The names in the directory of dirfd (without "." and ".."); false when
// it cannot be listed.
bool ListDirectory(int dirfd, std::vector<std::string>& names) { return ListDirectoryNames(dirfd, names); }

// The casts matter: toupper is undefined for negative values, which a plain char above 127 can
// have.
bool SameBlindToCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The whole of a file of the directory of dirfd, never through a link and
// only a regular file of at most limit bytes. Missing when there is no
// such name; errno tells why it failed otherwise (kNotRegularFile for a
// link, directory or device, kFileTooLarge beyond limit).
WholeFile ReadWholeAt(int dirfd, const std::string& name, std::vector<std::uint8_t>& bytes, std::int64_t limit) {
  FileSystem& fs = CurrentFileSystem();
  bytes.clear();
  // O_NOFOLLOW makes a link fail with ELOOP, which is renamed below. O_NONBLOCK keeps the open
  // from waiting for a writer when the name is a pipe.
  Descriptor fd(fs.OpenAt(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
  if (!fd) {
    if (errno == ELOOP) errno = kNotRegularFile;
    return errno == ENOENT ? WholeFile::Missing : WholeFile::Failed;
  }
  std::uint64_t device, inode;
  bool regular = false;
  // The kind of file is asked of the open descriptor, not of the name, so replacing the name in
  // the meantime cannot change what is read.
  if (!FileIdentity(fd.get(), device, inode, regular) || !regular) {
    if (!regular) errno = kNotRegularFile;
    return WholeFile::Failed;
  }
  off_t size = fs.FileSize(fd.get());
  if (size < 0) return WholeFile::Failed;
  // The limit is tested before the buffer is sized, so an oversized file costs no memory.
  if (size > limit) {
    errno = kFileTooLarge;
    return WholeFile::Failed;
  }
  bytes.resize(static_cast<std::size_t>(size));
  for (std::size_t done = 0; done < bytes.size();) {
    // A read may return fewer bytes than asked for, so each pass goes on from what is done. Bytes
    // added after the size was taken are not read.
    ssize_t n = fs.PRead(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) return WholeFile::Failed;
    if (n == 0) {
      bytes.resize(done);  // cut while being read
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return WholeFile::Read;
}

// Pads with zeros to 16 digits because ParseHex takes no other length: 255 becomes
// "00000000000000ff".
std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::uint64_t CheckOf(const std::vector<std::uint8_t>& bytes) { return ContentCheck(bytes.data(), bytes.size()); }

// Fields are parted by single spaces and entries by newlines, so a name must contain neither. The
// layout must stay in step with DecodeManifest, which expects two words on an absent line and six
// on a file line.
std::vector<std::uint8_t> EncodeManifest(const Manifest& m) {
  std::string text = std::string(kManifestHead) + "\nperiod-end " + m.periodEnd + "\n";
  for (const ManifestEntry& e : m.entries) {
    if (e.absent)
      text += "absent " + e.name + "\n";
    else
      text += "file " + e.name + " " + std::to_string(e.size) + " " + Hex(e.check) + " " + std::to_string(e.afterSize) +
              " " + Hex(e.afterCheck) + "\n";
  }
  // The check covers the text up to and including the newline before this line, the same span that
  // DecodeManifest recomputes.
  text += "check " + Hex(ContentCheck(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) + "\n";
  return {text.begin(), text.end()};
}

// Eighteen digits at most, since 999999999999999999 still fits a signed 64-bit integer and longer
// numbers might not. Signs and blanks are refused; after false the value may be half built.
bool ParseNumber(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Takes exactly the form Hex writes: 16 digits, lower case. Sixteen digits of four bits fill the
// 64 bits without loss.
bool ParseHex(const std::string& text, std::uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

// Empty words are kept: "a  b" gives three words and "a " gives two. A doubled or trailing space
// in a manifest line therefore changes the word count and gets the line refused.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t space = line.find(' ', at);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

bool IsArchivedFile(const std::string& name) {
  return std::any_of(std::begin(kArchivedFiles), std::end(kArchivedFiles), [&](const char* n) { return name == n; });
}

// False when the text is not a whole manifest of this program's: cut,
// changed, or naming a file that no close keeps.
bool DecodeManifest(const std::vector<std::uint8_t>& bytes, Manifest& m) {
  // Clears what the caller passed in, but a later refusal can leave the entries read so far, so
  // the manifest may be used only after true.
  m = Manifest{};
  std::string text(bytes.begin(), bytes.end());
  if (text.empty() || text.back() != '\n') return false;
  // Skips the closing newline to find the one before it, which ends the checked text. In
  // "ab\ncheck x\n" that is position 2, and the tail is the 7 characters "check x".
  std::size_t last = text.rfind('\n', text.size() - 2);
  if (last == std::string::npos) return false;
  std::vector<std::string> tail = Words(text.substr(last + 1, text.size() - last - 2));
  std::uint64_t check;
  if (tail.size() != 2 || tail[0] != "check" || !ParseHex(tail[1], check) ||
      check != ContentCheck(bytes.data(), last + 1))
    return false;
  std::vector<std::string> lines;
  // Stops at the newline before the check line, so the check line itself is not among the lines
  // parsed as entries.
  for (std::size_t at = 0; at <= last;) {
    std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2 || lines[0] != kManifestHead) return false;
  std::vector<std::string> period = Words(lines[1]);
  if (period.size() != 2 || period[0] != "period-end" || !IsPeriodEnd(period[1])) return false;
  m.periodEnd = period[1];
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::vector<std::string> w = Words(lines[i]);
    ManifestEntry e;
    if (w.size() == 2 && w[0] == "absent") {
      e.name = w[1];
      e.absent = true;
    } else if (w.size() == 6 && w[0] == "file") {
      e.name = w[1];
      if (!ParseNumber(w[2], e.size) || !ParseHex(w[3], e.check) || !ParseNumber(w[4], e.afterSize) ||
          !ParseHex(w[5], e.afterCheck))
        return false;
    } else {
      return false;
    }
    // Limiting names to the fixed list also keeps out paths such as "../CLIENT". A listed file
    // without any line is accepted.
    if (!IsArchivedFile(e.name)) return false;
    // Two lines for one file could give it two different sizes and checks, with no way to tell
    // which holds.
    for (const ManifestEntry& other : m.entries)
      if (other.name == e.name) return false;
    m.entries.push_back(e);
  }
  return true;
}

// Whatever is already under the archive's name (in any case), as the
// sentence that stops the close; "" when the name is free.
std::string ArchiveNameTaken(const std::string& client, const std::string& periodEnd) {
  Descriptor dir(OpenClientDirectory(client));
  std::vector<std::string> names;
  if (!dir || !ListDirectory(dir.get(), names))
    return "The client directory cannot be read to make the archive " + ArchiveName(periodEnd) + " (" +
           FileErrorText(errno) + ").";
  for (const std::string& name : names) {
    if (!SameBlindToCase(name, ArchiveName(periodEnd))) continue;
    struct stat st;
    // This wording stands when the entry cannot be examined or is neither link, file nor
    // directory.
    std::string what = "something this program did not make";
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode))
        what = "a link";
      else if (S_ISREG(st.st_mode))
        what = "a file";
      else if (S_ISDIR(st.st_mode)) {
        // Opened relative to the client directory and without following links, so a directory
        // swapped for a link after the test above fails to open.
        Descriptor sub(CurrentFileSystem().OpenAt(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
        std::vector<std::uint8_t> bytes;
        Manifest m;
        // The directory counts as an archive when its manifest can be read and decodes whole; a
        // damaged or oversized one gives the other wording.
        what = sub && ReadWholeAt(sub.get(), kManifestName, bytes, kMaxManifest) == WholeFile::Read &&
                       DecodeManifest(bytes, m)
                   ? "the archive of an earlier close of this period"
                   : "a directory that holds no archive of this program";
      }
    }
    return name + " is already in the client directory (" + what +
           "), where the close keeps the period's archive; the close changes nothing it did not make: move or "
           "rename " + name + " first.";
  }
  return "";
}

}  // namespace close_files

using namespace close_files;

std::string ArchiveName(const std::string& periodEnd) { return "PERIOD-" + periodEnd; }

// IsPeriodEnd must come first, as it proves the six digits that Digits2 then indexes. Years are
// taken as 2000 to 2099: "022924" passes because 2024 has a 29 February, while "022923" gives "".
// The path is only composed; nothing checks that it exists.
std::string ArchiveClientDirectory(const std::string& clientDirectory, const std::string& periodEnd) {
  // Only a period end names an archive: any other text ("033124/..") would
  // lead out of it.
  if (!IsPeriodEnd(periodEnd) || Digits2(periodEnd, 2) < 1 ||
      Digits2(periodEnd, 2) > LastDay(Digits2(periodEnd, 0), 2000 + Digits2(periodEnd, 4)))
    return "";
  return clientDirectory + "/" + ArchiveName(periodEnd);
}

// An empty return means success, and archiveDirectory is filled in that case alone; otherwise the
// text is the reason. The first name that matches decides, even if it turns out to be a link or a
// plain file.
std::string FindArchive(const std::string& client, const std::string& periodEnd, std::string& archiveDirectory) {
  archiveDirectory.clear();
  const std::string path = ArchiveClientDirectory(client, periodEnd);
  if (path.empty()) return "the period end " + periodEnd + " is not a date MMDDYY";
  Descriptor dir(OpenClientDirectory(client));
  std::vector<std::string> names;
  if (!dir || !ListDirectory(dir.get(), names))
    return "the client directory " + client + " cannot be read (" + FileErrorText(errno) + ")";
  for (const std::string& name : names) {
    if (!SameBlindToCase(name, ArchiveName(periodEnd))) continue;
    struct stat st;
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return name + " in " + client + " cannot be read (" + FileErrorText(errno) + ")";
    if (!S_ISDIR(st.st_mode))
      return name + " in " + client + " is " + (S_ISLNK(st.st_mode) ? "a link" : "not a directory") +
             ", not the archive of a closed period";
    // Uses the name as listed, not the composed path, so "period-033124" is still found where the
    // file system tells cases apart.
    archiveDirectory = client + "/" + name;
    return "";
  }
  return "no closed period ending " + periodEnd + " is kept in " + client;
}

bool IsPeriodArchive(const std::string& directory) {
  Descriptor dir(OpenClientDirectory(directory));
  if (!dir) return false;
  // Either sign is enough: the holder opened from this directory, or a manifest of its own.
  if (Descriptor holder(OpenArchiveHolder(dir.get())); holder) return true;
  // An archive moved out of its client still carries its manifest.
  std::vector<std::uint8_t> bytes;
  if (ReadWholeAt(dir.get(), kManifestName, bytes, kMaxManifest) != WholeFile::Read) return false;
  const std::string head = std::string(kManifestHead) + "\n";
  // Compares the first line alone, so a manifest damaged further down still marks an archive. The
  // newline in the head keeps a longer first line with the same beginning from matching.
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}
