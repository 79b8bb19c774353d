#include "records/file_transaction.h"

#include "records/client_lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "records/change_recovery.h"
#include "records/client_path.h"
#include "records/file_system.h"
#include "records/change_guard.h"
#include "records/journal_io.h"
#include "records/record_file.h"

using namespace journal_io;

namespace {

bool KeyOf(const std::string& path, FileKey& key) { return PathIdentity(path, key.device, key.inode); }

}  // namespace

void FileTransaction::RefuseAmount(const std::string& file, const std::string& sentence) {
  if (Failed()) return;
  NoteFailure(FileFailure::Action::Amount, file, 0);
  NoteAmountDetail(sentence);
}

FileTransaction::FileTransaction(FileTransaction& outer) : outer_(&outer.Root()) {}

FileTransaction::FileTransaction(const std::string& clientDirectory) {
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
    NoteChangeOpen(directoryKey_.device, directoryKey_.inode);
    marked_ = true;
  }
}

void FileTransaction::EndMark() {
  if (marked_) NoteChangeEnded(directoryKey_.device, directoryKey_.inode);
  marked_ = false;
}

FileTransaction::~FileTransaction() {
  if (!outer_ && !finished_) Abandon();
}

void FileTransaction::AddBound(RecordFile* file) { bound_.push_back(file); }

void FileTransaction::RemoveBound(RecordFile* file) { std::erase(bound_, file); }

void FileTransaction::ReplaceBound(RecordFile* from, RecordFile* to) {
  std::replace(bound_.begin(), bound_.end(), from, to);
}

void FileTransaction::UnbindAll() {
  for (RecordFile* file : std::exchange(bound_, {})) file->transaction_ = nullptr;
}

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
  subdirectories_.AddToPlan(plan);
  return true;
}

bool FileTransaction::AddSubdirectory(const std::string& name, bool removed, std::vector<SubdirectoryFile> files) {
  if (outer_) return outer_->AddSubdirectory(name, removed, std::move(files));
  std::string bad;
  if (!subdirectories_.Add(name, removed, std::move(files), bad)) {
    NoteFailure(FileFailure::Action::Write, JoinPath(directory_, bad), EINVAL);
    return false;
  }
  return !failure_;
}

bool FileTransaction::MakeSubdirectory(const std::string& name, std::vector<SubdirectoryFile> files) {
  return AddSubdirectory(name, false, std::move(files));
}

bool FileTransaction::RemoveSubdirectory(const std::string& name, std::vector<SubdirectoryFile> files) {
  return AddSubdirectory(name, true, std::move(files));
}

bool FileTransaction::ApplySubdirectories() {
  if (subdirectories_.Empty()) return true;
  FileSystem& fs = CurrentFileSystem();
  int dirfd = OpenDirectory(fs, directory_);
  FileKey opened;
  if (dirfd < 0 || !FileIdentity(dirfd, opened.device, opened.inode) || opened != directoryKey_) {
    NoteFailure(FileFailure::Action::Open, directory_, dirfd < 0 ? errno : ESTALE);
    CloseKeepingErrno(fs, dirfd);
    return false;
  }
  FileFailure failed;
  const bool ok = subdirectories_.Apply(fs, dirfd, directory_, failed);
  if (!ok) NoteFailure(failed.action, failed.file, failed.error);
  CloseKeepingErrno(fs, dirfd);
  return ok;
}

bool FileTransaction::WriteJournal(const UndoPlan& plan) {
  FileSystem& fs = CurrentFileSystem();
  std::vector<std::uint8_t> bytes = EncodeUndoPlan(plan);
  if (bytes.size() > kUndoCheckSize + kMaxUndoBody) {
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
  if (journalFd_ >= 0 && WriteAll(fs, journalFd_, GivenUpUndoMark(), 8, 0))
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
  bool ok = PlayBack(directory_, subdirectories_.AppliedPart(plan), true, failed) &&
            fs.SyncFileSystem(directory_) == 0;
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
  EndMark();
  for (auto& [key, file] : files_)
    if (file.fd >= 0) CurrentFileSystem().Close(file.fd);
  files_.clear();
  subdirectories_.Clear();
  if (journalFd_ >= 0) CurrentFileSystem().Close(journalFd_);
  journalFd_ = -1;
  finished_ = true;
  UnbindAll();
}

void FileTransaction::Abandon() {
  if (outer_ || finished_) return;
  UnbindAll();
  EndMark();
  DropCreatedFiles();
  Finish();
}

bool FileTransaction::Commit() {
  if (outer_) return !outer_->Failed();
  if (finished_) return !failure_;
  UnbindAll();  // from here on the record files go straight to disk
  EndMark();    // and what writes them is this commit
  FileSystem& fs = CurrentFileSystem();
  UndoPlan plan;
  if (failure_ || !BuildPlan(plan)) {
    DropCreatedFiles();
    Finish();
    return false;
  }
  bool changes = !subdirectories_.Empty() || std::any_of(files_.begin(), files_.end(), [](const auto& entry) {
    return entry.second.fd >= 0 && (entry.second.size != entry.second.oldSize || !DirtySpans(entry.second).empty());
  });
  if (!changes) {  // nothing but reads (and perhaps empty new files)
    Finish();
    return true;
  }
  // From the undo file to its blank, readers wait.
  ChangeLockScope changeLock(directory_);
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

