#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/file_failure.h"
#include "records/subdirectory_change.h"
#include "records/undo_file.h"

// All-or-nothing changes to the client's files.
//
// A posting touches several files (GLTRAN, GLTRAN.CTL, GLCOA, the invoice
// and customer files); a crash or a full disk half way through would leave
// them disagreeing. While a FileTransaction is open, every RecordFile write
// is kept in memory instead (reads see the kept bytes, whichever RecordFile
// reads them), so the operation itself cannot damage anything. Commit then
// makes the change with two syncs: the undo file first, then the files.
//
// States, in the order a change goes through them, with what is on disk
// at each and what recovery (change_recovery.h) does after a crash there:
//
//   open       Made by the constructor. A pending undo file of an earlier
//              change is played back first; when that fails the
//              transaction starts failed. Writes are staged in pages of
//              memory, reads and sizes see them. On disk: the client's
//              files as before the change; no undo file, or a blank one.
//              Crash: nothing to do (a blank undo file is ignored).
//   staged     Commit has stopped the staging and built the plan: the
//              before-image of every range about to change, each file's
//              old and new size, a check of the new bytes of every range.
//              On disk: as open. Crash: as open.
//   journal written
//              The plan is in the undo file (POSTING.JNL, undo_file.h),
//              sealed with a check of its body, and synced. On disk: the
//              files as before, and the way back. Crash: the plan is played
//              back (it puts back the bytes that are there already and
//              removes the files the change made). A crash while it is
//              written leaves a body whose check does not match: ignored.
//   applied    The staged bytes and subdirectories are written and the
//              client's file system is synced; Commit returns true. Crash
//              before the sync has ended: some new bytes may be on disk;
//              the change is kept when every file holds all of it (synced
//              first), played back otherwise. Crash after: kept.
//   blanked / finished
//              The undo file's first mark is blanked, without a sync, and
//              the descriptors are closed. On disk: the change; the undo
//              file blank or, where the blank has not reached the disk, a
//              plan whose new bytes are all in the files, which recovery
//              keeps. The blank undo file stays for the next change and is
//              removed, durably, when the client lock is released or
//              another module of the suite is called (RemoveIdleUndoFile),
//              before any other program can change the files.
//   given up   An apply or the sync failed. This process and the undo file
//              (mark "given up", synced) both say so before anything is put
//              back, so the change is never kept, even where all its bytes
//              reached the files. What was applied is played back and
//              synced, and the undo file blanked with a sync. When that
//              fails (the disk still fails), the failure says undoPending:
//              the undo file stays and is played back by the next
//              transaction or at the next start-up. Crash: played back.
//   failed     An open, read, write or figure failed while open or staged,
//              or the undo file could not be written. Nothing reaches the
//              files: empty files the operation made are removed (unless a
//              record file still holds one open), a half-written undo file
//              has its first mark blanked, and Commit returns false with
//              the failure. Abandon ends an open transaction the same way.
//              Crash: nothing to do.
//
// Any failed open, read, write or sync during the operation or the commit
// (before the blank) therefore leaves the files as they were and reports
// what failed.
//
// Who reaches the transaction, and how: whoever makes a change holds it and
// passes it on (MakeChange hands it to the change function, which adds its
// subdirectories to it; the posting engine's all-or-nothing wrapper and a
// posting group own theirs). Only the byte level finds it without being
// handed it: RecordFile routes every read, write, size and cut to the
// transaction open in this process, RefuseAmount notes a figure on it, and
// a transaction made while another is open joins that one. That routing
// stays implicit on purpose: every read must see the kept bytes whichever
// RecordFile makes it, including the files the session has held open since
// start-up and the files a change opens deep inside the chart, store,
// subledger, payroll and module helpers; a RecordFile that was not handed
// the transaction would read stale bytes and write past the undo file. So
// Active() and the calls it routes are private to those few, and nothing
// else can find the transaction except by being given it.

// Identity of a file while the operation runs: it may be closed and
// reopened under another spelling of its name.
struct FileKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileKey&) const = default;
};

// A figure the change cannot make: a sum that would leave the money range,
// or a stored amount that is damaged (the sentence names it and its file).
// Noted on the open change, which then makes nothing: its Commit fails
// with this failure. The caller leaves the figure unwritten.
void RefuseAmount(const std::string& file, const std::string& sentence);

class FileTransaction {
 public:
  // Starts keeping RecordFile writes in memory. When another transaction is
  // already open this one joins it: its Commit only reports, and the outer
  // one decides. A leftover undo file is played back first; when that fails
  // the transaction starts failed.
  explicit FileTransaction(const std::string& clientDirectory);
  // Discards the kept changes when Commit was not called.
  ~FileTransaction();
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  // Makes every kept change durable, or none of them. True on success.
  bool Commit();
  // Drops the kept changes; the files stay as they were.
  void Abandon();

  // A file of a subdirectory the change makes or takes away.
  using SubdirectoryFile = ::SubdirectoryFile;
  // Makes the subdirectory name of the client directory, holding these
  // files (read-only, written in the order given), as part of the change:
  // on Commit, after the client's files and before the sync, with the undo
  // file naming each so that a roll-back removes exactly what was made.
  // Nothing of that name may exist at Commit: the change then fails. False
  // (the change failed) when a name is not a plain file name.
  bool MakeSubdirectory(const std::string& name, std::vector<SubdirectoryFile> files);
  // Takes away the subdirectory name and exactly these files, which the
  // caller has read and found as given (their bytes go into the undo file).
  // Anything else found in it at Commit fails the change.
  bool RemoveSubdirectory(const std::string& name, std::vector<SubdirectoryFile> files);

  bool Failed() const;
  const FileFailure& Failure() const;

 private:
  friend class RecordFile;
  friend void RefuseAmount(const std::string& file, const std::string& sentence);

  // The transaction RecordFile must route its calls to, or nullptr.
  static FileTransaction* Active();

  // Calls from RecordFile while this transaction is active.
  void NoteFailure(FileFailure::Action action, const std::string& path, int error);
  void NoteAmountDetail(const std::string& sentence);
  void NoteCreated(FileKey key, const std::string& path);
  bool Stage(FileKey key, const std::string& path, std::int64_t offset, const std::uint8_t* data,
             std::size_t length);
  // Cuts the file to size bytes (a larger size changes nothing).
  bool StageCut(FileKey key, const std::string& path, std::int64_t size);
  void Overlay(FileKey key, std::int64_t offset, std::uint8_t* out, std::size_t length) const;
  std::int64_t LogicalSize(FileKey key, std::int64_t diskSize) const;

  static constexpr std::size_t kPageSize = 4096;
  struct Page {
    // Every byte is set when the page is staged: read from the disk, zero
    // past the file's end, or written over.
    std::unique_ptr<std::uint8_t[]> bytes{new std::uint8_t[kPageSize]};
    std::uint32_t dirtyFrom = kPageSize, dirtyTo = 0;
  };
  struct StagedFile {
    std::string path;  // resolved path
    std::string name;  // name inside the client directory
    int fd = -1;       // our own descriptor, kept until the end
    bool created = false;
    std::int64_t oldSize = 0;
    std::int64_t size = 0;
    // The smallest size a cut left; the disk's bytes from here on are no
    // longer the file's (they read as zeros until written again).
    std::int64_t cutTo = 0;
    std::map<std::int64_t, Page> pages;  // page number -> current bytes
  };
  struct Span {
    std::int64_t from, to;
  };

  bool InClientDirectory(const std::string& path) const;
  bool AddSubdirectory(const std::string& name, bool removed, std::vector<SubdirectoryFile> files);
  bool ApplySubdirectories();
  StagedFile* Touch(FileKey key, const std::string& path);
  static std::vector<Span> DirtySpans(const StagedFile& file);
  static std::vector<UndoPlan::Written> StagedChecks(const StagedFile& file);
  bool BuildPlan(UndoPlan& plan);
  bool WriteJournal(const UndoPlan& plan);
  void MarkGivenUp();
  bool BlankJournal(bool sync);
  bool ApplyStaged();
  void Undo(const UndoPlan& plan);
  void DropCreatedFiles();
  void Finish();

  FileTransaction* outer_ = nullptr;  // set when joined
  bool finished_ = false;
  std::string directory_;  // resolved client directory
  std::string journalPath_;
  int journalFd_ = -1;  // the undo file, open from its writing to the end
  FileKey directoryKey_;
  FileFailure failure_;
  std::map<FileKey, StagedFile> files_;
  SubdirectoryChanges subdirectories_;
};
