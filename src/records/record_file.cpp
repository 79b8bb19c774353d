#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "records/file_transaction.h"
#include "records/change_guard.h"
#include "records/client_path.h"
#include "records/file_system.h"
#include "records/money.h"

namespace {

// Sharing is kept with locks on two bytes far beyond any real data:
// every opener holds a shared lock on kOpenByte (an exclusive opener an
// exclusive one), and every writer an exclusive lock on kWriteByte.
constexpr off_t kOpenByte = off_t{1} << 62;
constexpr off_t kWriteByte = kOpenByte + 1;

// Opens of one file inside this process share a single lock holder, so the
// program's own reopenings never refuse each other and a close of one of
// them keeps the others' lock. The holder is the descriptor of the first
// open, which took the locks; it stays open until the last open is closed.
struct LockHolder {
  int fd = -1;
  int users = 0;
};
std::map<std::pair<std::uint64_t, std::uint64_t>, LockHolder>& Holders() {
  static std::map<std::pair<std::uint64_t, std::uint64_t>, LockHolder> holders;
  return holders;
}

int g_sharingSuspended = 0;
int g_existingFilesOnly = 0;  // ExistingFilesOnly guards held

bool TakeLocks(FileSystem& fs, int fd, ShareMode share, bool readOnly) {
  if (g_sharingSuspended > 0) return true;
  // The two bytes are adjacent: when both take the same kind of lock, one
  // call over both does what two would.
  static_assert(kWriteByte == kOpenByte + 1);
  if (readOnly) {
    // A read-only descriptor can take only shared locks: keep writers out.
    return fs.Lock(fd, F_RDLCK, kOpenByte, 2) == 0;
  }
  if (share == ShareMode::Exclusive) return fs.Lock(fd, F_WRLCK, kOpenByte, 2) == 0;
  return fs.Lock(fd, F_RDLCK, kOpenByte, 1) == 0 && fs.Lock(fd, F_WRLCK, kWriteByte, 1) == 0;
}

// A sharing lock held elsewhere says "in use", not the lock call's errno.
int LockRefusal(int error) { return error == EAGAIN || error == EACCES ? kFileInUse : error; }

struct DamageNotes {
  std::set<std::string> reported;
  std::vector<FileNotice> pending;
};
DamageNotes& Damage() {
  static DamageNotes notes;
  return notes;
}

}  // namespace

ExistingFilesOnly::ExistingFilesOnly() { ++g_existingFilesOnly; }
ExistingFilesOnly::~ExistingFilesOnly() { --g_existingFilesOnly; }

void SuspendSharingLocks(bool suspend) { g_sharingSuspended += suspend ? 1 : (g_sharingSuspended > 0 ? -1 : 0); }

namespace {
int g_creationSuspended = 0;
}

FileCreationSuspended::FileCreationSuspended() { ++g_creationSuspended; }
FileCreationSuspended::~FileCreationSuspended() { --g_creationSuspended; }

std::vector<FileNotice> TakeFileNotices() { return std::exchange(Damage().pending, {}); }

void NoteFileNotice(const std::string& path, int error) {
  if (Damage().reported.insert(path).second) Damage().pending.push_back({path, error});
}

bool IsRecordFileHeldOpen(std::uint64_t device, std::uint64_t inode) {
  return Holders().count({device, inode}) > 0;
}

RecordFile::~RecordFile() {
  Close();
  Unbind();
}

RecordFile::RecordFile(RecordFile&& other) noexcept { *this = std::move(other); }

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    Unbind();
    transaction_ = std::exchange(other.transaction_, nullptr);
    if (transaction_) transaction_->ReplaceBound(&other, this);
    fd_ = std::exchange(other.fd_, -1);
    absent_ = std::exchange(other.absent_, false);
    readOnly_ = other.readOnly_;
    readOnlyReason_ = other.readOnlyReason_;
    openError_ = other.openError_;
    failed_ = other.failed_;
    recordSize_ = other.recordSize_;
    path_ = std::move(other.path_);
    lockKeyDev_ = other.lockKeyDev_;
    lockKeyIno_ = other.lockKeyIno_;
  }
  return *this;
}

void RecordFile::Bind(FileTransaction& change) {
  FileTransaction* root = &change.Root();
  if (transaction_ == root) return;
  Unbind();
  transaction_ = root;
  transaction_->AddBound(this);
}

void RecordFile::Bind(FileTransaction* change) {
  if (change)
    Bind(*change);
  else
    Unbind();
}

void RecordFile::Unbind() {
  if (transaction_) std::exchange(transaction_, nullptr)->RemoveBound(this);
}

bool RecordFile::Open(FileTransaction& change, std::string_view suitePath, std::size_t recordSize, ShareMode share,
                      bool readOnlyFallback) {
  Bind(change);
  return Open(suitePath, recordSize, share, readOnlyFallback);
}

bool RecordFile::Open(std::string_view suitePath, std::size_t recordSize, ShareMode share,
                      bool readOnlyFallback) {
  Close();
  recordSize_ = recordSize == 0 ? 1 : recordSize;
  path_ = SpelledSuitePath(suitePath);
  failed_ = true;
  FileTransaction* transaction = transaction_;
  // Inside an operation a file that cannot be opened fails the operation:
  // going on with zeros would write wrong figures elsewhere.
  auto refuse = [&](int error) {
    openError_ = error;
    if (!transaction && (error == ELOOP || error == kNotRegularFile || error == EISDIR))
      NoteFileNotice(path_, error);
    if (transaction) transaction->NoteFailure(FileFailure::Action::Open, path_.empty() ? std::string(suitePath) : path_, error);
    return false;
  };
  if (path_.empty()) return refuse(EINVAL);
  FileSystem& fs = CurrentFileSystem();

  struct stat st;
  // Nearly always the file exists as the program spells it: opening that
  // name first spares the lookups of a case-blind match. Only a missing
  // name is matched against the directory and then created. A symbolic
  // link is never followed, so nothing outside the client directory can be
  // read, written or created through one planted there.
  if (!transaction) CheckOpenOutsideChange(path_);
  int fd = fs.Open(path_, O_RDWR | kDataFileOpenFlags, 0);
  bool existed = true;
  if (fd < 0 && errno == ENOENT) {
    path_ = ResolveSuitePath(suitePath);
    existed = !transaction || ::lstat(path_.c_str(), &st) == 0;
    // A reader that must see only existing files gets the open refused; one
    // that takes a missing file as empty gets an empty file that is not made.
    const bool create = transaction || (g_existingFilesOnly == 0 && g_creationSuspended == 0);
    fd = fs.Open(path_, O_RDWR | (create ? O_CREAT : 0) | kDataFileOpenFlags, 0666);
    if (fd < 0 && errno == ENOENT && !create && g_existingFilesOnly == 0) {
      // Nothing to read: the file counts as empty, and none is made.
      absent_ = true;
      readOnly_ = true;
      readOnlyReason_ = ENOENT;
      failed_ = false;
      openError_ = 0;
      return true;
    }
  }
  bool readOnly = false;
  // Why read-write access was refused: what a later write reports.
  int refusal = fd < 0 ? errno : 0;
  if (fd < 0 && readOnlyFallback) {
    fd = fs.Open(path_, O_RDONLY | kDataFileOpenFlags, 0);
    readOnly = true;
  }
  if (fd < 0) return refuse(refusal);

  std::pair<std::uint64_t, std::uint64_t> key;
  bool regular = false;
  if (!FileIdentity(fd, key.first, key.second, regular) || !regular) {
    // A pipe, device or directory in place of a data file: reading it could
    // block or never end.
    int error = regular ? errno : kNotRegularFile;
    fs.Close(fd);
    return refuse(error);
  }
  if (!existed) transaction->NoteCreated({key.first, key.second}, path_);
  auto& holders = Holders();
  auto it = holders.find(key);
  if (it == holders.end()) {
    bool locked = TakeLocks(fs, fd, share, readOnly);
    if (!locked && !readOnly && readOnlyFallback) {
      // Read-write refused by another process: fall back to reading only.
      refusal = LockRefusal(errno);
      fs.Close(fd);
      fd = fs.Open(path_, O_RDONLY, 0);
      readOnly = true;
      locked = fd >= 0 && TakeLocks(fs, fd, share, true);
    }
    if (!locked) {
      int error = LockRefusal(errno);
      if (fd >= 0) fs.Close(fd);
      return refuse(error);
    }
    // Opened close-on-exec like every other descriptor: a program started
    // later (editor, help viewer) must not inherit the lock and outlive our
    // claim.
    holders[key] = LockHolder{fd, 1};
  } else {
    ++it->second.users;
  }
  fd_ = fd;
  readOnly_ = readOnly;
  readOnlyReason_ = refusal != 0 ? refusal : EROFS;
  // Inside a change, a file that could only be opened for reading means the
  // change cannot be made whole (the posting would skip its subledger
  // update): the operation fails and says why, though reading goes on.
  if (readOnly && transaction) transaction->NoteFailure(FileFailure::Action::Open, path_, readOnlyReason_);
  lockKeyDev_ = key.first;
  lockKeyIno_ = key.second;
  failed_ = false;
  openError_ = 0;
  return true;
}

void RecordFile::Close() {
  absent_ = false;
  if (fd_ < 0) return;
  FileSystem& fs = CurrentFileSystem();
  int fd = std::exchange(fd_, -1);
  auto& holders = Holders();
  auto it = holders.find({lockKeyDev_, lockKeyIno_});
  if (it == holders.end()) {
    fs.Close(fd);
    return;
  }
  // The holder's descriptor outlives its own open while others use the file.
  if (fd != it->second.fd) fs.Close(fd);
  if (--it->second.users <= 0) {
    fs.Close(it->second.fd);  // drops the locks
    holders.erase(it);
  }
}

std::int64_t RecordFile::SizeBytes() const {
  if (fd_ < 0) return 0;
  off_t size = CurrentFileSystem().FileSize(fd_);
  std::int64_t disk = size < 0 ? 0 : static_cast<std::int64_t>(size);
  if (FileTransaction* transaction = transaction_) {
    if (size < 0) transaction->NoteFailure(FileFailure::Action::Read, path_, errno);
    return transaction->LogicalSize({lockKeyDev_, lockKeyIno_}, disk);
  }
  return disk;
}

std::int64_t RecordFile::RecordCount() const {
  return static_cast<std::int64_t>(
      RoundHalfEven(static_cast<double>(SizeBytes()) / static_cast<double>(recordSize_)));
}

std::int64_t RecordFile::UsableRecordCount(std::int64_t limit) {
  std::int64_t count = RecordCount();
  if (count <= limit) return count;
  if (FileTransaction* transaction = transaction_) {
    transaction->NoteFailure(FileFailure::Action::Read, path_, kFileTooLarge);
  } else {
    NoteFileNotice(path_, kFileTooLarge);
  }
  return limit;
}

bool RecordFile::ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t length) {
  if (absent_ && offset >= 0) {
    std::memset(out, 0, length);  // all of it lies past the end
    failed_ = false;
    return true;
  }
  if (fd_ < 0 || offset < 0) {
    std::memset(out, 0, length);
    failed_ = true;
    return false;
  }
  // Bytes the change keeps whole need no read of the disk: a posting reads
  // back the control record and the account totals it has just written.
  if (transaction_ && transaction_->ReadKept({lockKeyDev_, lockKeyIno_}, offset, out, length)) {
    failed_ = false;
    return true;
  }
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = CurrentFileSystem().PRead(fd_, out + done, length - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      std::memset(out, 0, length);
      failed_ = true;
      if (FileTransaction* transaction = transaction_)
        transaction->NoteFailure(FileFailure::Action::Read, path_, errno);
      return false;
    }
    if (n == 0) break;  // past the end: the rest reads as zeros
    done += static_cast<std::size_t>(n);
  }
  // Only what lies past the end is cleared: the bytes read need no zeros first.
  std::memset(out + done, 0, length - done);
  if (FileTransaction* transaction = transaction_)
    transaction->Overlay({lockKeyDev_, lockKeyIno_}, offset, out, length);
  failed_ = false;
  return true;
}

bool RecordFile::WriteAt(std::int64_t offset, const std::uint8_t* data, std::size_t length) {
  FileTransaction* transaction = transaction_;
  if (fd_ < 0 || readOnly_ || offset < 0) {
    failed_ = true;
    if (transaction)
      transaction->NoteFailure(FileFailure::Action::Write, path_, fd_ < 0 ? EBADF : readOnly_ ? readOnlyReason_ : EINVAL);
    return false;
  }
  if (transaction) {
    failed_ = !transaction->Stage({lockKeyDev_, lockKeyIno_}, path_, offset, data, length);
    return !failed_;
  }
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = CurrentFileSystem().PWrite(fd_, data + done, length - done, offset + static_cast<off_t>(done));
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  failed_ = false;
  return true;
}

std::vector<std::uint8_t> RecordFile::Read(std::int64_t n) {
  std::vector<std::uint8_t> record(recordSize_, 0);
  Read(n, record.data());
  return record;
}

bool RecordFile::Read(std::int64_t n, std::uint8_t* out) {
  if (n < 1) {
    std::memset(out, 0, recordSize_);
    failed_ = true;
    return false;
  }
  return ReadAt((n - 1) * static_cast<std::int64_t>(recordSize_), out, recordSize_);
}

bool RecordFile::ReadRange(std::int64_t first, std::int64_t count, std::uint8_t* out) {
  if (count <= 0) return true;
  std::size_t length = static_cast<std::size_t>(count) * recordSize_;
  if (first < 1) {
    std::memset(out, 0, length);
    failed_ = true;
    return false;
  }
  return ReadAt((first - 1) * static_cast<std::int64_t>(recordSize_), out, length);
}

bool RecordFile::Write(std::int64_t n, const std::vector<std::uint8_t>& record) {
  if (record.size() < recordSize_) {
    std::vector<std::uint8_t> padded(record);
    padded.resize(recordSize_, 0);
    return Write(n, padded.data());
  }
  return Write(n, record.data());
}

bool RecordFile::Write(std::int64_t n, const std::uint8_t* record) {
  if (n < 1) {
    failed_ = true;
    return false;
  }
  return WriteAt((n - 1) * static_cast<std::int64_t>(recordSize_), record, recordSize_);
}

bool RecordFile::WriteRange(std::int64_t first, std::int64_t count, const std::uint8_t* data) {
  if (count <= 0) return true;
  if (first < 1) {
    failed_ = true;
    return false;
  }
  return WriteAt((first - 1) * static_cast<std::int64_t>(recordSize_), data,
                 static_cast<std::size_t>(count) * recordSize_);
}

bool RecordFile::CutToRecords(std::int64_t count) {
  FileTransaction* transaction = transaction_;
  if (fd_ < 0 || readOnly_ || count < 0) {
    failed_ = true;
    if (transaction)
      transaction->NoteFailure(FileFailure::Action::Write, path_, fd_ < 0 ? EBADF : readOnly_ ? readOnlyReason_ : EINVAL);
    return false;
  }
  const std::int64_t size = count * static_cast<std::int64_t>(recordSize_);
  if (transaction) {
    failed_ = !transaction->StageCut({lockKeyDev_, lockKeyIno_}, path_, size);
    return !failed_;
  }
  if (SizeBytes() <= size) {
    failed_ = false;
    return true;
  }
  failed_ = CurrentFileSystem().Truncate(fd_, static_cast<off_t>(size)) != 0;
  return !failed_;
}

bool RecordFile::WriteBytesAt(std::int64_t offset, const void* data, std::size_t length) {
  return WriteAt(offset, static_cast<const std::uint8_t*>(data), length);
}

bool RecordFile::Sync() {
  if (fd_ < 0) return false;
  if (transaction_) return true;  // the commit makes it durable
  failed_ = CurrentFileSystem().FDataSync(fd_) != 0;
  return !failed_;
}

bool AppendTextFile(std::string_view suitePath, std::string_view text, FileTransaction* change) {
  RecordFile file;
  file.Bind(change);
  if (!file.Open(suitePath, 1, ShareMode::Exclusive)) return false;
  return file.WriteBytesAt(file.SizeBytes(), text.data(), text.size());
}
