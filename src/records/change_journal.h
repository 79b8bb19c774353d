#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// All-or-nothing changes to the client's files.
//
// A posting touches several files (GLTRAN, GLTRAN.CTL, GLCOA, the invoice
// and customer files); a crash or a full disk half way through would leave
// them disagreeing. While a FileTransaction is open, every RecordFile write
// is kept in memory instead (reads see the kept bytes, whichever RecordFile
// reads them), so the operation itself cannot damage anything. Commit then
// makes the change with two syncs:
//   1. the before-image of every byte range about to change, each file's
//      old size and, for recognising a change that is wholly made, each
//      file's new size and a check of the new bytes of every range, go into
//      the undo file POSTING.JNL in the client directory, which is synced;
//   2. the changes are written and the client's file system is synced.
// When Commit returns true the change is on disk. The undo file's first
// mark is then blanked without a sync: should the blank not reach the disk
// before a crash, the undo file found at the next start-up describes a
// change whose new bytes are all in the files, and RecoverChangeJournal
// keeps it. A crash before step 1 completes leaves the files untouched (an
// undo file whose check does not match is ignored); a crash after it
// leaves an undo file that RecoverChangeJournal plays back at the next
// start-up unless every file already holds what the change leaves. The
// blank undo file stays for the next change and is removed, durably, when
// the client lock is released or another module of the suite is called.
// Any failed open, read, write or sync during the operation or the commit
// (before the blank) puts the files back as they were and reports what
// failed; such a change is marked given up in the undo file, and recovery
// always rolls it back.

// Name of the undo file inside the client directory.
inline constexpr const char* kChangeJournalName = "POSTING.JNL";

// The first thing that went wrong in an operation, for the user.
struct FileFailure {
  enum class Action {
    None,
    Open,     // a file could not be opened
    Read,     // a file could not be read
    Write,    // a change could not be written
    Save,     // a sync to disk failed
    Journal,  // the undo file could not be written
    Undo,     // an earlier change could not be undone yet
    Amount,   // a figure beyond what the books can hold, or a damaged one
  };
  Action action = Action::None;
  std::string file;  // file name as on disk ("" when not about one file)
  int error = 0;     // errno
  std::string detail = {};  // Amount: the sentence that names the figure
  // The files could not be put back at once (the disk still fails); the
  // undo file stays and is played back before the next change or at the
  // next start-up.
  bool undoPending = false;

  explicit operator bool() const { return action != Action::None; }
  // One plain sentence: "The file GLCOA could not be written (No space left
  // on device)."
  std::string Describe() const;
};

// Identity of a file while the operation runs: it may be closed and
// reopened under another spelling of its name.
struct FileKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileKey&) const = default;
};

// The undo file's content: what to put back for each file and, in the
// current version, what the change leaves in it.
struct UndoPlan {
  struct Range {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;  // the bytes before the change
  };
  // A range the change writes (past the old size too) and a check of the
  // bytes it writes there.
  struct Written {
    std::int64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t check = 0;  // 64-bit FNV-1a of the new bytes
  };
  struct File {
    std::string name;          // plain file name in the client directory
    bool created = false;      // made by the operation: removed on undo
    std::int64_t oldSize = 0;  // cut back to this size on undo
    std::vector<Range> ranges;
    std::int64_t newSize = 0;  // the size the change leaves
    std::vector<Written> written = {};
  };
  std::vector<File> files;
  // A subdirectory of the client directory that the change makes with
  // files in it, or takes away with its files. A plan with any is written
  // as the third version of the body.
  struct Subdirectory {
    struct Entry {
      std::string name;  // plain file name inside the subdirectory
      std::int64_t size = 0;
      std::uint64_t check = 0;  // 64-bit FNV-1a of its bytes
      std::vector<std::uint8_t> bytes = {};  // removed: the whole file, put back on undo
    };
    std::string name;      // plain name of the subdirectory in the client directory
    bool removed = false;  // false: made by the change, removed with its files on undo
    std::vector<Entry> entries;
  };
  std::vector<Subdirectory> subdirectories = {};
  // The new sizes and checks are recorded (an undo file of the first
  // version has none and is always played back).
  bool knowsNewBytes = false;
  // The change failed and was given up: played back whatever the files
  // hold.
  bool givenUp = false;
};

// Encodes a plan with its closing check (magic, length and checksum); the
// second version of the body when the plan knows the new bytes.
std::vector<std::uint8_t> EncodeUndoPlan(const UndoPlan& plan);
// The check the undo file keeps of a whole file of a subdirectory: its four
// quarters (the last one with the remainder) each hashed with 64-bit
// FNV-1a, and the four hashes, little-endian, hashed once more with it.
std::uint64_t ContentCheck(const std::uint8_t* data, std::size_t size);

// Puts the check (magic, length, checksum) in front of an undo file's body.
std::vector<std::uint8_t> SealUndoFile(std::vector<std::uint8_t> body);

// True when the client directory holds an undo file still to be finished
// (not a blank one).
bool HasPendingUndo(const std::string& clientDirectory);
// What stands under the undo file's name when it is no regular file ("a
// directory", "a symbolic link", "a named pipe", "a device", "a socket"),
// looked at without following a link; "" for a regular file or none. Such
// an entry holds no undo of this program and is left alone: recovery fails
// on it, so no change is made while it is there.
std::string UndoNameHeldBy(const std::string& clientDirectory);
// Removes a blank undo file and syncs the directory: its blank was never
// synced, and a stale copy of the last change's undo file left on disk
// would, after a crash, be taken for an interrupted change once other
// programs have changed the files. One still to be finished stays, and so
// does one whose first mark cannot be read.
void RemoveIdleUndoFile(const std::string& clientDirectory);
// Decodes an undo file. False when it is incomplete, damaged or names a
// file outside the client directory; plan is then left empty.
bool DecodeUndoPlan(const std::uint8_t* data, std::size_t size, UndoPlan& plan);

enum class RecoveryResult {
  NothingToDo,  // no undo file
  Complete,     // a blank undo file over a whole one: a finished change's leftover, removed
  RolledBack,   // an interrupted change was undone
  Discarded,    // an undo file from before step 1 completed: nothing had changed
  Finished,     // the interrupted change had wholly reached the files: kept
  Failed,       // the files could not be put back; the undo file stays
};
// Finishes a leftover undo file of the client directory: keeps a change
// that every file already holds in full, plays back any other. A file that
// cannot be read to tell which leaves the undo file in place (Failed).
// Call it with the client lock held and before anything reads the client's
// files.
// files, when given, gets the names of the files the change touched (as
// the undo file names them), so that the user can be told.
RecoveryResult RecoverChangeJournal(const std::string& clientDirectory, std::vector<std::string>* files = nullptr);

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
  struct SubdirectoryFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // ContentCheck of bytes when the caller has it already.
    std::optional<std::uint64_t> check = {};
  };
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

 private:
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

  struct StagedSubdirectory {
    std::string name;
    bool removed = false;
    std::vector<SubdirectoryFile> files;
    // How far Commit got: the directory made (or taken away), and how many
    // of its files were written (or removed); an undo inside this process
    // puts back only that.
    bool directoryDone = false;
    std::size_t filesDone = 0;
  };

  bool InClientDirectory(const std::string& path) const;
  bool AddSubdirectory(const std::string& name, bool removed, std::vector<SubdirectoryFile> files);
  bool ApplySubdirectories();
  UndoPlan AppliedPart(const UndoPlan& plan) const;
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
  std::vector<StagedSubdirectory> subdirectories_;
};
