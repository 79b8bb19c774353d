/*
 * Turns a client's files held in memory into the bytes of one compressed archive, and such bytes
 * back into files. Encoding puts the manifest in first and the files after it. Decoding depends on
 * that order: the manifest fills a list of promised sizes and checksums, each later file is
 * checked against it as it comes, and a last pass finds files that never came. On failure the
 * output argument may be partly filled, so callers use it only after true.
 */
#include "modules/backup/backup_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "records/client_path.h"

namespace {

// Same level as the zstd command's default, so a backup costs what
// `tar --zstd` costs.
constexpr const char* kCompressionLevel = "3";

// Deleters for unique_ptr, so that each early return frees its handle. libarchive has separate
// calls for handles that write and handles that read.
struct ArchiveWriter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct ArchiveReader {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// The write callback of libarchive: out is the string that EncodeBackup passes to
// archive_write_open2. It returns the full size, as a smaller count would tell libarchive that
// bytes are left over.
la_ssize_t AppendTo(archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

std::string Why(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "no reason given";
}

// Takes decimal digits only: no sign, no blank, not empty. The limit of 12 digits keeps the
// largest value at 999999999999, so the sum cannot overflow 64 bits.
bool ParseSize(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool IsSha(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// What the manifest promises for one file. DecodeBackup sets seen when the member arrives, which
// shows up both a second copy and a file that never came.
struct ManifestFile {
  std::int64_t size = 0;
  std::string sha;
  bool seen = false;
};

// The manifest's text as DecodeBackup needs it: every line checked, the
// last one against the SHA-256 of the text before it.
bool DecodeManifest(const std::string& text, BackupContents& contents, std::vector<std::string>& order,
                    std::map<std::string, ManifestFile>& files, std::string& reason) {
  reason = std::string(kBackupManifestName) + " is damaged";
  const std::size_t endAt = text.rfind("\nend ");
  if (endAt == std::string::npos || text.empty() || text.back() != '\n') return false;
  // The body keeps the line break before "end ", as EncodeBackupManifest hashes it too. With a
  // body of 100 characters endAt is 99, the checksum starts at 104 and the text is 169 long, so
  // 169 - 99 - 6 = 64 characters are taken. The test for a last line break above keeps that length
  // from going below zero.
  const std::string body = text.substr(0, endAt + 1);
  const std::string sealed = text.substr(endAt + 5, text.size() - endAt - 6);
  if (sealed != Sha256Hex(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())) {
    reason += ": its own checksum does not match";
    return false;
  }
  std::istringstream in(body);
  std::string line;
  if (!std::getline(in, line) || line != kBackupManifestHead) {
    reason = std::string(kBackupManifestName) + " is not the manifest of a backup this program can read";
    return false;
  }
  // -1 can equal no number of files, so a manifest without a "files" line fails the last test even
  // when it names no file.
  std::int64_t count = -1, total = 0;
  std::map<std::string, std::string> spellings;  // each name in small letters, as first given
  while (std::getline(in, line)) {
    if (line.rfind("client ", 0) == 0) {
      contents.client = line.substr(7);
    } else if (line.rfind("taken ", 0) == 0) {
      contents.taken = line.substr(6);
    } else if (line.rfind("files ", 0) == 0) {
      if (!ParseSize(line.substr(6), count)) return false;
    } else if (line.rfind("file ", 0) == 0) {
      // a is the blank after the size and b the one after the checksum; the rest of the line is
      // the name, which may hold blanks itself. In "file 12 " followed by 64 digits and a name, a
      // is 7, b is 72 and the name starts at 73.
      const std::size_t a = line.find(' ', 5), b = a == std::string::npos ? a : line.find(' ', a + 1);
      if (b == std::string::npos) return false;
      ManifestFile f;
      const std::string name = line.substr(b + 1);
      f.sha = line.substr(a + 1, b - a - 1);
      if (!ParseSize(line.substr(5, a - 5), f.size) || !IsSha(f.sha) || f.size > kMaxBackupFile) return false;
      if (!IsBackupFileName(name)) {
        reason = std::string(kBackupManifestName) + " names " + name + ", which is no file of a client";
        return false;
      }
      // Every file is held in memory until all are checked: a manifest
      // that promises more than a backup may hold is refused before any
      // of it is unpacked.
      total += f.size;
      if (total > kMaxBackupBytes) {
        reason = std::string(kBackupManifestName) + " names files that come to more than the " +
                 std::to_string(kMaxBackupBytes >> 30) + " GiB a backup may hold";
        return false;
      }
      if (!files.emplace(name, f).second) {
        reason = std::string(kBackupManifestName) + " names " + name + " twice";
        return false;
      }
      // The program matches a client's file names without regard to case:
      // two spellings of one name would leave which is read to chance.
      std::string folded = name;
      for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (const auto [at, added] = spellings.emplace(folded, name); !added) {
        reason = std::string(kBackupManifestName) + " names " + at->second + " and " + name +
                 ", one file name spelled two ways";
        return false;
      }
      order.push_back(name);
    } else {
      return false;
    }
  }
  return count == static_cast<std::int64_t>(order.size());
}

// "client/" and "client/PERIOD-mmddyy/" as tar names the folders, with or
// without the last slash.
bool IsBackupFolderName(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path == kBackupFilesFolder) return true;
  const std::string folder = std::string(kBackupFilesFolder) + "/";
  if (path.rfind(folder, 0) != 0) return false;
  // Borrows the rule for files by adding one: "client/PERIOD-113026" is tested as
  // "PERIOD-113026/x" and can pass, "client/GLTRAN" as "GLTRAN/x" and fails. The slash test keeps
  // deeper folders out.
  const std::string name = path.substr(folder.size());
  return name.find('/') == std::string::npos && IsBackupFileName(name + "/x");
}

}  // namespace

std::string Sha256Hex(const std::uint8_t* data, std::size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

bool IsBackupFileName(const std::string& name) {
  // A name takes up the rest of its manifest line, so a line break in it would split the line in
  // two.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  const std::size_t slash = name.find('/');
  if (slash == std::string::npos) return IsSafeFileName(name);
  // Split at the first slash only; a second one stays in file and is judged by IsSafeFileName. The
  // seven characters of "PERIOD-" match in either case, and the length test keeps the loop inside
  // folder.
  const std::string folder = name.substr(0, slash), file = name.substr(slash + 1);
  if (folder.size() < 7) return false;
  for (std::size_t i = 0; i < 7; ++i)
    if (std::toupper(static_cast<unsigned char>(folder[i])) != "PERIOD-"[i]) return false;
  return IsSafeFileName(folder) && IsSafeFileName(file);
}

std::string EncodeBackupManifest(const BackupContents& contents) {
  std::string text = std::string(kBackupManifestHead) + "\nclient " + contents.client + "\ntaken " + contents.taken +
                     "\nfiles " + std::to_string(contents.files.size()) + "\n";
  for (const BackupFile& f : contents.files)
    text += "file " + std::to_string(f.bytes.size()) + " " + Sha256Hex(f.bytes.data(), f.bytes.size()) + " " +
            f.name + "\n";
  return text + "end " + Sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) + "\n";
}

bool EncodeBackup(const BackupContents& contents, std::string& out, std::string& reason) {
  out.clear();
  std::unique_ptr<archive, ArchiveWriter> a(archive_write_new());
  // The steps run in this order and stop at the first that fails, whose text Why then gives. The
  // filter must exist before its level is set, and filter and format before the archive is opened.
  // One byte in the last block means the end is not padded.
  if (!a || archive_write_add_filter_zstd(a.get()) != ARCHIVE_OK ||
      archive_write_set_filter_option(a.get(), "zstd", "compression-level", kCompressionLevel) != ARCHIVE_OK ||
      archive_write_set_format_pax_restricted(a.get()) != ARCHIVE_OK ||
      archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
      archive_write_open2(a.get(), &out, nullptr, AppendTo, nullptr, nullptr) != ARCHIVE_OK) {
    reason = "the archive could not be started (" + (a ? Why(a.get()) : std::string("out of memory")) + ")";
    return false;
  }
  const std::string manifest = EncodeBackupManifest(contents);
  const std::time_t now = std::time(nullptr);
  auto add = [&](const std::string& path, const void* data, std::size_t size, unsigned mode) {
    std::unique_ptr<archive_entry, EntryFree> e(archive_entry_new());
    archive_entry_set_pathname(e.get(), path.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), mode & 0777);
    archive_entry_set_mtime(e.get(), now, 0);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(size));
    // The size must be in the entry before the header goes out, as tar writes it there. An empty
    // file is complete with its header alone, and a short write counts as a failure.
    if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK ||
        (size > 0 && archive_write_data(a.get(), data, size) != static_cast<la_ssize_t>(size))) {
      reason = path + " could not be added to the archive (" + Why(a.get()) + ")";
      return false;
    }
    return true;
  };
  if (!add(kBackupManifestName, manifest.data(), manifest.size(), 0644)) return false;
  for (const BackupFile& f : contents.files)
    if (!add(std::string(kBackupFilesFolder) + "/" + f.name, f.bytes.data(), f.bytes.size(), f.mode)) return false;
  // Closing pushes out what zstd still holds, through AppendTo. Leaving it to the deleter would
  // lose the error of an incomplete archive.
  if (archive_write_close(a.get()) != ARCHIVE_OK) {
    reason = "the archive could not be finished (" + Why(a.get()) + ")";
    return false;
  }
  return true;
}

bool DecodeBackup(const std::string& bytes, BackupContents& contents, std::string& reason) {
  contents = {};
  std::unique_ptr<archive, ArchiveReader> a(archive_read_new());
  // Only tar and zstd are enabled, so other container formats are not recognised. The reader works
  // straight on bytes, which must stay unchanged until it is freed.
  if (!a || archive_read_support_filter_zstd(a.get()) != ARCHIVE_OK ||
      archive_read_support_format_tar(a.get()) != ARCHIVE_OK ||
      archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    reason = "it is cut short, damaged or no backup (" + (a ? Why(a.get()) : std::string("out of memory")) + ")";
    return false;
  }
  std::vector<std::string> order;
  std::map<std::string, ManifestFile> listed;
  std::map<std::string, BackupFile> found;
  bool manifestRead = false;
  std::string last = "its start";
  for (;;) {
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      reason = "it is damaged or cut short after " + last + " (" + Why(a.get()) + ")";
      return false;
    }
    const char* p = archive_entry_pathname(e);
    const std::string path = p ? p : "";
    last = path;
    // An archive packed again by tar names the folders too: the client's
    // own and its closed periods' are passed over, as no file is made for
    // them; any other folder is refused below as a name no backup makes.
    if (archive_entry_filetype(e) == AE_IFDIR && !archive_entry_hardlink(e) && !archive_entry_symlink(e) &&
        IsBackupFolderName(path))
      continue;
    // The link fields are tested beside the type, because libarchive can give a hard link that
    // carries data the type of a plain file.
    if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) || archive_entry_symlink(e)) {
      reason = path + " is not a plain file (a link, a device or a directory), which no backup holds";
      return false;
    }
    const std::string folder = std::string(kBackupFilesFolder) + "/";
    const bool isManifest = path == kBackupManifestName;
    if (!isManifest && (path.rfind(folder, 0) != 0 || !IsBackupFileName(path.substr(folder.size())))) {
      reason = path + " is a name outside the client (an absolute name, \"..\" or a folder no backup makes)";
      return false;
    }
    // Two rules in one test: the manifest must not have been read yet, and for a file it must have
    // been.
    if (isManifest ? manifestRead : !manifestRead) {
      reason = isManifest ? std::string(kBackupManifestName) + " is given twice"
                          : path + " comes before the manifest " + kBackupManifestName;
      return false;
    }
    const la_int64_t size = archive_entry_size(e);
    if (!archive_entry_size_is_set(e) || size < 0 || size > kMaxBackupFile) {
      reason = path + " has no size a client file can have";
      return false;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // archive_read_data may give less than asked for, so it is called until the buffer is full.
    // Zero means the data ended before the size in the header.
    while (done < data.size()) {
      const la_ssize_t n = archive_read_data(a.get(), data.data() + done, data.size() - done);
      if (n <= 0) {
        reason = path + " is damaged or cut short (" + (n < 0 ? Why(a.get()) : std::string("it ends early")) + ")";
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    if (isManifest) {
      manifestRead = true;
      if (!DecodeManifest(std::string(data.begin(), data.end()), contents, order, listed, reason)) return false;
      continue;
    }
    const std::string name = path.substr(folder.size());
    auto it = listed.find(name);
    if (it == listed.end()) {
      reason = name + " is in the archive but not in its manifest";
      return false;
    }
    if (it->second.seen) {
      reason = name + " is given twice";
      return false;
    }
    it->second.seen = true;
    if (static_cast<std::int64_t>(data.size()) != it->second.size ||
        Sha256Hex(data.data(), data.size()) != it->second.sha) {
      reason = name + " does not match its size and checksum in the manifest";
      return false;
    }
    found.emplace(name, BackupFile{name, std::move(data), static_cast<unsigned>(archive_entry_perm(e)) & 0777});
  }
  if (!manifestRead) {
    reason = std::string("it holds no manifest ") + kBackupManifestName;
    return false;
  }
  const bool settings = std::any_of(order.begin(), order.end(), [](const std::string& name) {
    return name.size() == 6 && ::strncasecmp(name.c_str(), "CLIENT", 6) == 0;
  });
  if (!settings) {
    reason = std::string(kBackupManifestName) + " names no CLIENT file, so it is no backup of a client";
    return false;
  }
  // The files go out in the manifest's order, not the archive's. A name marked seen is in found,
  // as a member that failed its check has already ended the call, and names are unique, so each is
  // moved once.
  for (const std::string& name : order) {
    if (!listed[name].seen) {
      reason = name + ", named in the manifest, is missing from the archive";
      return false;
    }
    contents.files.push_back(std::move(found[name]));
  }
  return true;
}
