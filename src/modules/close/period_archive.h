#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the period close and the reopen share: the files an archive keeps,
// its manifest, and whole-file reads and writes that never follow a link.
// Inside the close module only.
class FileTransaction;

namespace close_files {

// The files a close changes, kept as they were in the archive.
// BANKREC came later: an archive made before has no line for it.
inline const char* const kArchivedFiles[] = {"CLIENT",      "GLTRAN",       "GLTRAN.CTL",   "GLCOA",
                                             "COA.NDX",     "SYNONYM.NDX",  "EMPLOYEE.FIL", "EMPLOYEE.IDX",
                                             "BANKREC"};

int Digits2(const std::string& text, std::size_t at);
bool IsPeriodEnd(const std::string& text);
int LastDay(int month, int year);

// A whole file as bytes (as change holds it, when one is given). Missing:
// the client has no such file (and it is not created); Failed: it is there
// but could not be read (a link in its place is not followed, and fails).
enum class WholeFile { Read, Missing, Failed };
WholeFile ReadWhole(const std::string& suitePath, std::vector<std::uint8_t>& bytes,
                    FileTransaction* change = nullptr);
// Writes a whole file as part of change: its bytes, then cut to their length.
bool WriteWhole(FileTransaction& change, const std::string& suitePath, const std::vector<std::uint8_t>& bytes);

// A descriptor closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

int OpenClientDirectory(const std::string& client);
// The names in the directory of dirfd (without "." and ".."); false when
// it cannot be listed.
bool ListDirectory(int dirfd, std::vector<std::string>& names);
bool SameBlindToCase(const std::string& a, const std::string& b);
// The whole of a file of the directory of dirfd, never through a link and
// only a regular file of at most limit bytes. Missing when there is no
// such name; errno tells why it failed otherwise (kNotRegularFile for a
// link, directory or device, kFileTooLarge beyond limit).
WholeFile ReadWholeAt(int dirfd, const std::string& name, std::vector<std::uint8_t>& bytes, std::int64_t limit);

// The archive's manifest, written last into it: every file kept, its size
// and check as kept and as the close left it in the client directory, the
// files the client did not have, and a check of the text before it.
inline constexpr const char* kManifestName = "MANIFEST";
inline constexpr const char* kManifestHead = "journal-posting period archive 1";
inline constexpr std::int64_t kMaxManifest = 64 * 1024;
// No archived file comes near this (a full journal is under 2 MB).
inline constexpr std::int64_t kMaxArchivedFile = std::int64_t{1} << 30;

struct ManifestEntry {
  std::string name;
  bool absent = false;  // the client had no such file at the close
  std::int64_t size = 0, afterSize = 0;
  std::uint64_t check = 0, afterCheck = 0;
};

struct Manifest {
  std::string periodEnd;
  std::vector<ManifestEntry> entries;
};

std::uint64_t CheckOf(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> EncodeManifest(const Manifest& m);
// False when the text is not a whole manifest of this program's: cut,
// changed, or naming a file that no close keeps.
bool DecodeManifest(const std::vector<std::uint8_t>& bytes, Manifest& m);

// Whatever is already under the archive's name (in any case), as the
// sentence that stops the close; "" when the name is free.
std::string ArchiveNameTaken(const std::string& client, const std::string& periodEnd);

}  // namespace close_files
