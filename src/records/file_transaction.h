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
// them disagreeing. While a FileTransaction is open, every write through a
// RecordFile bound to it is kept in memory instead (reads through any file
// bound to it see the kept bytes, whichever RecordFile reads them), so the
// operation itself cannot damage anything. Commit then
// makes the change with two syncs: the undo file first, then the files.
//
// States, in the order a change goes through them, with what is on disk
// at each and what recovery (change_recovery.h) does after a crash there:
//
//   open       Made by the constructor. A pending undo file of an earlier
//              change is played back first; when that fails the
//              transaction starts failed. Writes through the files bound
//              to it are staged in pages of memory, and their reads and
//              sizes see them. On disk: the client's
//              files as before the change; no undo file, or a blank one.
//              Crash: nothing to do (a blank undo file is ignored).
//   staged     Commit has stopped the staging (every bound file is
//              unbound: from here on record files go straight to disk)
//              and built the plan: the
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
// Who reaches the transaction, and how: nothing finds it; whoever makes a
// change holds it and hands it on. MakeChange hands it to the change
// function; the posting engine's all-or-nothing wrapper and a posting group
// own theirs and hand it to the session (PostingSession::change), whose
// helpers hand it on to the files they open. A RecordFile takes part in a
// change only once it is bound to it (RecordFile::Bind, or the Open that
// takes the transaction): from then on its reads, writes, sizes and cuts
// go through the transaction, across closes and reopens of the same
// RecordFile, until the transaction ends (Commit or Abandon unbind every
// file bound to it, so the files go straight to disk again) or the file is
// unbound or destroyed. A RecordFile that is not bound reads and writes the
// disk even while a change is open, so every file a change reads or writes
// inside the client directory must be bound to it: an unbound one would
// read stale bytes and write past the undo file. (A build with the change
// guard stops such a file at its open or its write: change_guard.h.) (Files outside it, the
// shared withholding tables, are only read; a bound write there fails the
// change.) To add a change: take the FileTransaction& that MakeChange hands
// you and open each file with it, file.Open(change, path, ...), or hand it
// to the helper that opens them (MasterFile::Open(change),
// ChartStore::Open(change), the helpers' FileTransaction* parameters); a
// posting finds it on the session. A transaction that must
// take part in another one joins it explicitly (the constructor taking the
// outer transaction): files bound to it are bound to the outer one, its
// Commit only reports, and the outer one decides.
//
// Invariants: a bound file's transaction is open (not finished, Commit not
// begun); every file bound to a transaction is in its list of bound files
// and the other way round; a joined transaction never outlives the one it
// joined.

// Identity of a file while the operation runs: it may be closed and
// reopened under another spelling of its name.
struct FileKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileKey&) const = default;
};

class RecordFile;

class FileTransaction {
 public:
  // Starts keeping the writes of the RecordFiles bound to it in memory. A
  // leftover undo file is played back first; when that fails the
  // transaction starts failed.
  explicit FileTransaction(const std::string& clientDirectory);
  // Joins outer (which must outlive this one): files bound here are bound
  // to outer, failures are outer's, Commit only reports and Abandon leaves
  // outer open.
  explicit FileTransaction(FileTransaction& outer);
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

  // A figure the change cannot make: a sum that would leave the money
  // range, or a stored amount that is damaged (the sentence names it and
  // its file). The change then makes nothing: its Commit fails with this
  // failure. The caller leaves the figure unwritten.
  void RefuseAmount(const std::string& file, const std::string& sentence);

 private:
  friend class RecordFile;

  // The transaction that decides: this one, or the one it joined.
  FileTransaction& Root() { return outer_ ? *outer_ : *this; }
  // Kept by RecordFile::Bind and its unbinding.
  void AddBound(RecordFile* file);
  void RemoveBound(RecordFile* file);
  void ReplaceBound(RecordFile* from, RecordFile* to);
  // Sends every bound file straight to disk again.
  void UnbindAll();

  // Calls from the RecordFiles bound to this transaction.
  void NoteFailure(FileFailure::Action action, const std::string& path, int error);
  void NoteAmountDetail(const std::string& sentence);
  void NoteCreated(FileKey key, const std::string& path);
  bool Stage(FileKey key, const std::string& path, std::int64_t offset, const std::uint8_t* data,
             std::size_t length);
  // Cuts the file to size bytes (a larger size changes nothing).
  bool StageCut(FileKey key, const std::string& path, std::int64_t size);
  void Overlay(FileKey key, std::int64_t offset, std::uint8_t* out, std::size_t length) const;
  // Fills out from the kept pages when they hold the whole range (a page
  // holds every byte of its part of the file), so the disk need not be
  // read; false, with out untouched, otherwise.
  bool ReadKept(FileKey key, std::int64_t offset, std::uint8_t* out, std::size_t length) const;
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
  // Ends this change's mark on its directory (change_guard.h), once.
  void EndMark();

  FileTransaction* outer_ = nullptr;  // set when joined
  std::vector<RecordFile*> bound_;    // files routed to this transaction
  bool finished_ = false;
  bool marked_ = false;  // its directory is marked as having a change open
  std::string directory_;  // resolved client directory
  std::string journalPath_;
  int journalFd_ = -1;  // the undo file, open from its writing to the end
  FileKey directoryKey_;
  FileFailure failure_;
  std::map<FileKey, StagedFile> files_;
  SubdirectoryChanges subdirectories_;
};
