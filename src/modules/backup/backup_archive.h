#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A backup of one client as one file: a tar archive compressed with zstd,
// made and read through libarchive. Its first member is the manifest
// (kBackupManifestName), then every file of the client under "client/",
// a closed period's files under "client/PERIOD-mmddyy/". The manifest names
// each file with its size and SHA-256 and ends with the SHA-256 of the text
// before its last line, so a reader can tell a whole backup from a damaged
// one before it writes anything. The layout is written down in
// docs/file-formats.md.

inline constexpr const char* kBackupManifestName = "BACKUP-MANIFEST";
inline constexpr const char* kBackupManifestHead = "journal-posting client backup 1";
inline constexpr const char* kBackupFilesFolder = "client";
// A client of full files and twelve archives is under 100 MB; the limit
// keeps a hostile archive from taking all the memory.
inline constexpr std::int64_t kMaxBackupFile = std::int64_t{1} << 30;
inline constexpr std::int64_t kMaxBackupBytes = std::int64_t{4} << 30;

// One file of the client by its place in it: "GLTRAN", or
// "PERIOD-113026/GLTRAN" for a file of a closed period's archive.
struct BackupFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
  // Its permission bits (a closed period's files are read-only), kept in
  // the member's tar header.
  unsigned mode = 0644;
};

struct BackupContents {
  std::string client;  // the client's name as the backup was taken (its directory's last part)
  std::string taken;   // when, "yyyy-mm-dd hh:mm:ss" local time
  std::vector<BackupFile> files;
};

// The SHA-256 of bytes as 64 small hexadecimal digits.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

// True when name is a place a backup may hold: a file name, or a
// "PERIOD-..." archive name, a slash and a file name (IsSafeFileName for
// each part).
bool IsBackupFileName(const std::string& name);

// The manifest's text for these contents.
std::string EncodeBackupManifest(const BackupContents& contents);

// The archive's bytes. False with the reason when libarchive refused.
bool EncodeBackup(const BackupContents& contents, std::string& archive, std::string& reason);

// Reads a whole archive and checks it against its manifest before anything
// is handed back: a member that is not a plain file (a link, a device, a
// directory), a name outside the client ("../", an absolute name, a
// deeper path), a name given twice, a file missing from the archive or
// from the manifest, a size or checksum that does not match, a damaged
// manifest or a cut archive. False with the reason, naming the member
// that fails.
bool DecodeBackup(const std::string& archive, BackupContents& contents, std::string& reason);
