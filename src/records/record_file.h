#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FileTransaction;

// How a data file is shared with other processes while it is open.
enum class ShareMode {
  AllowRead,  // others may read but not write (GLTRAN, GLTRAN.CTL, GLCOA)
  Exclusive,  // nobody else may open it
};

// While suspended (calls nest: true suspends, false ends one suspension),
// opens take no sharing locks: for a reader that holds the client lock's
// shared form, which already keeps every change away while it reads, so
// that it can read files a posting session holds open.
void SuspendSharingLocks(bool suspend);

// While one of these lives (they nest), an open outside a change creates
// nothing: a file missing under its name is taken as an empty one (zero
// records, read-only) and the directory is left as it was. For the commands
// that only read a client, which must never make a file there. Where an
// ExistingFilesOnly is held as well, a missing file fails the open instead.
class FileCreationSuspended {
 public:
  FileCreationSuspended();
  ~FileCreationSuspended();
  FileCreationSuspended(const FileCreationSuspended&) = delete;
  FileCreationSuspended& operator=(const FileCreationSuspended&) = delete;
};

// While one is held (they nest), an open outside a change opens only a file
// that exists: a missing one fails the open (ENOENT) instead of being
// created empty. A reader holds one, so that reading a client, a closed
// period's archive above all, never adds a file to it.
class ExistingFilesOnly {
 public:
  ExistingFilesOnly();
  ~ExistingFilesOnly();
  ExistingFilesOnly(const ExistingFilesOnly&) = delete;
  ExistingFilesOnly& operator=(const ExistingFilesOnly&) = delete;
};

// The most records a file of the suite holds: record numbers in the index
// files and the count in the journal's control record are 16-bit signed.
inline constexpr std::int64_t kMaxRecordsInFile = 32767;

// A random-access file of fixed-size records numbered from 1 with no header:
// record n starts at byte (n - 1) * size. Every open is open-or-create,
// except outside a change while FileCreationSuspended lives.
// Reading past the end gives zeros; a failed operation has no effect and is
// remembered in LastFailed(). While the file is bound to a FileTransaction
// (Bind, or the Open that takes one), writes are kept by the transaction and
// reads and sizes see them; an unbound file reads and writes the disk. The
// sharing rule is kept with open-file-description locks, so two processes get the refusals the suite expects
// while opens of the same file inside this process never refuse each other.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // A move takes the other file's binding along (and drops this one's).
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  // Makes this file part of change: from now on its reads, writes, sizes
  // and cuts go through the transaction, and a failed open, read or write
  // fails the change. The binding belongs to this object, not to one open:
  // it holds across Close and Open until change ends (Commit, Abandon), or
  // until Unbind or the file's end. Bind(nullptr) unbinds, so a helper that
  // is handed a change or none can pass it straight on.
  void Bind(FileTransaction& change);
  void Bind(FileTransaction* change);
  void Unbind();
  // The change this file is bound to, or nullptr.
  FileTransaction* Transaction() const { return transaction_; }

  // Opens (creating it empty when missing) the file named by a suite path
  // ("DEMO\GLTRAN."). When read-write access is refused and readOnlyFallback
  // is set, the file is opened for reading only. Closes any file held first.
  // A symbolic link or anything but a regular file under the name is
  // refused (and noted for the user, TakeFileNotices, outside a change).
  bool Open(std::string_view suitePath, std::size_t recordSize, ShareMode share,
            bool readOnlyFallback = false);
  // Bind(change), then the same Open: how a change opens a file.
  bool Open(FileTransaction& change, std::string_view suitePath, std::size_t recordSize, ShareMode share,
            bool readOnlyFallback = false);
  void Close();

  bool IsOpen() const { return fd_ >= 0 || absent_; }
  // Opened while file creation was suspended with nothing under the name:
  // it reads as an empty file and takes no write.
  bool IsAbsent() const { return absent_; }
  // Why the last Open failed (an errno value or a code of file_system.h:
  // kFileInUse, kNotRegularFile), 0 after one that succeeded.
  int OpenError() const { return openError_; }
  bool IsReadOnly() const { return readOnly_; }
  bool LastFailed() const { return failed_; }
  std::size_t RecordSize() const { return recordSize_; }
  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }

  // File size in bytes (0 when not open).
  std::int64_t SizeBytes() const;
  // Size / record size, rounded to the nearest whole number, a half to even.
  std::int64_t RecordCount() const;
  // RecordCount() up to limit, the most its format can hold. A larger file
  // is damaged: inside a change the change fails and names it; otherwise the
  // file is noted for the user (TakeFileNotices) and only its first limit
  // records are used. Every read sized by the file's length goes through
  // this, so a huge (or sparse) file can neither exhaust memory nor keep a
  // scan running for hours.
  std::int64_t UsableRecordCount(std::int64_t limit = kMaxRecordsInFile);

  // Record n (n >= 1); zeros past the end, when closed or for n < 1.
  std::vector<std::uint8_t> Read(std::int64_t n);
  bool Read(std::int64_t n, std::uint8_t* out);
  // count consecutive records from first into out (count * size bytes).
  bool ReadRange(std::int64_t first, std::int64_t count, std::uint8_t* out);

  // Writes record n (n >= 1). Nothing is written when closed or read-only.
  bool Write(std::int64_t n, const std::vector<std::uint8_t>& record);
  bool Write(std::int64_t n, const std::uint8_t* record);
  bool WriteRange(std::int64_t first, std::int64_t count, const std::uint8_t* data);

  // Cuts the file to its first count records (a file that is not longer
  // is left alone). Nothing is cut when closed or read-only.
  bool CutToRecords(std::int64_t count);

  // Writes raw bytes at a byte offset (for appending text files).
  bool WriteBytesAt(std::int64_t offset, const void* data, std::size_t length);
  bool Sync();

 private:
  friend class FileTransaction;

  bool ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t length);
  bool WriteAt(std::int64_t offset, const std::uint8_t* data, std::size_t length);

  int fd_ = -1;
  bool absent_ = false;  // open, but missing on disk (see FileCreationSuspended)
  bool readOnly_ = false;
  int readOnlyReason_ = 0;  // errno of the refused read-write open
  int openError_ = 0;
  bool failed_ = false;
  std::size_t recordSize_ = 1;
  std::string path_;
  std::uint64_t lockKeyDev_ = 0, lockKeyIno_ = 0;
  FileTransaction* transaction_ = nullptr;  // the change this file is bound to
};

// A file refused or found damaged outside a change, for the user: a change
// reports its own failure, but a read that goes on without the file (the
// time log, an account validation, a list) would otherwise say nothing.
struct FileNotice {
  std::string path;
  int error = 0;  // kFileTooLarge, kNotRegularFile, ELOOP, EISDIR
};
// The notices not handed out yet; each file is handed out once per run.
std::vector<FileNotice> TakeFileNotices();
void NoteFileNotice(const std::string& path, int error);

// True while some RecordFile of this process has the file open.
bool IsRecordFileHeldOpen(std::uint64_t device, std::uint64_t inode);

// Opens, appends text to and closes a plain text file named by a suite path
// (created when missing, opened exclusively), as part of change when one is
// given. Returns false on failure.
bool AppendTextFile(std::string_view suitePath, std::string_view text, FileTransaction* change = nullptr);
