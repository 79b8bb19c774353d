#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "records/change_guard.h"
#include "records/change_recovery.h"
#include "records/file_system.h"
#include "records/file_transaction.h"
#include "records/record_file.h"
#include "records/text_file.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace {

using books::Bytes;
using books::Snapshot;

const char* const kClient = "CL";

Bytes Filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }
Bytes FileBytes(const std::string& path) { return books::Read(path); }
void WriteFileBytes(const std::string& path, const Bytes& bytes) { books::Write(path, bytes); }
// The client's files without the undo file, which stays blank between
// changes.
Snapshot Books() {
  Snapshot snapshot = books::Take(kClient);
  snapshot.erase(kChangeJournalName);
  return snapshot;
}

void MakeClient() {
  std::filesystem::create_directory(kClient);
  WriteFileBytes("CL/GLTRAN", Filled(54 * 3, 'a'));
  WriteFileBytes("CL/GLTRAN.CTL", Filled(39, 'c'));
  WriteFileBytes("CL/GLCOA", Filled(213 * 2, 'g'));
}

// A change over three files that reopens one of them under another
// spelling, grows one, and creates a fourth: what a posting with a new
// receivables invoice does.
bool ChangeEverything(FileTransaction& transaction) {
  RecordFile lines, control, chart, invoices;
  if (!lines.Open(transaction, "CL\\GLTRAN.", 54, ShareMode::AllowRead)) return false;
  lines.Write(4, Filled(54, 'N'));
  lines.Write(2, Filled(54, 'M'));
  lines.Close();
  if (!control.Open(transaction, "CL\\gltran.ctl", 39, ShareMode::AllowRead)) return false;
  control.Write(1, Filled(39, 'C'));
  if (!chart.Open(transaction, "CL\\GLCOA", 213, ShareMode::AllowRead)) return false;
  Bytes account = chart.Read(2);
  account[63] = 'X';
  chart.Write(2, account);
  if (!invoices.Open(transaction, "CL\\arinvi.fil", 191, ShareMode::Exclusive)) return false;
  invoices.Write(1, Filled(191, 'I'));
  return true;
}

Snapshot ChangedBooks() {
  Snapshot books;
  books["GLTRAN"] = Filled(54 * 4, 'a');
  std::fill(books["GLTRAN"].begin() + 54, books["GLTRAN"].begin() + 108, 'M');
  std::fill(books["GLTRAN"].begin() + 162, books["GLTRAN"].end(), 'N');
  books["GLTRAN.CTL"] = Filled(39, 'C');
  books["GLCOA"] = Filled(213 * 2, 'g');
  books["GLCOA"][213 + 63] = 'X';
  books["arinvi.fil"] = Filled(191, 'I');
  return books;
}

// Kept writes are seen by every later read of the operation, through any
// handle of the same file, and the disk is untouched until the commit.
TEST(FileTransaction, ReadsSeeKeptWritesAndTheDiskWaitsForTheCommit) {
  TempDir dir;
  MakeClient();
  Snapshot before = Books();
  {
    FileTransaction transaction(kClient);
    RecordFile lines;
    ASSERT_TRUE(lines.Open(transaction, "CL\\GLTRAN.", 54, ShareMode::AllowRead));
    ASSERT_TRUE(lines.Write(5, Filled(54, 'Z')));
    EXPECT_EQ(lines.SizeBytes(), 54 * 5);
    EXPECT_EQ(lines.RecordCount(), 5);
    lines.Close();

    RecordFile again;  // another spelling and record size, same file
    ASSERT_TRUE(again.Open(transaction, "cl\\gltran", 27, ShareMode::AllowRead));
    EXPECT_EQ(again.Read(2), Filled(27, 'a'));
    EXPECT_EQ(again.Read(7), Filled(27, 0)) << "the gap before the new record reads as zeros";
    EXPECT_EQ(again.Read(9), Filled(27, 'Z'));
    Bytes span(27 * 4, 0xEE);
    ASSERT_TRUE(again.ReadRange(8, 4, span.data()));  // gap, the new record, past the end
    Bytes expected = Filled(27, 0);
    expected.resize(27 * 3, 'Z');
    expected.resize(27 * 4, 0);
    EXPECT_EQ(span, expected);
    EXPECT_EQ(Books(), before);
    ASSERT_TRUE(transaction.Commit());
  }
  Bytes expected = Filled(54 * 3, 'a');
  expected.resize(54 * 4, 0);
  expected.resize(54 * 5, 'Z');
  EXPECT_EQ(FileBytes("CL/GLTRAN"), expected);
  EXPECT_FALSE(HasPendingUndo(kClient));
}

// One sync for the undo file, one for the changed files; the blank that
// retires the undo file is not synced.
TEST(FileTransaction, CommitMakesEveryChangeWithTwoSyncs) {
  TempDir dir;
  MakeClient();
  FaultyFileSystem fs;
  {
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything(transaction));
    fs.Reset();
    ASSERT_TRUE(transaction.Commit()) << transaction.Failure().Describe();
  }
  EXPECT_EQ(fs.Count(FsCall::Sync), 2);
  EXPECT_EQ(Books(), ChangedBooks());
}

TEST(FileTransaction, AnOperationThatOnlyReadsNeedsNoSync) {
  TempDir dir;
  MakeClient();
  FaultyFileSystem fs;
  FileTransaction transaction(kClient);
  RecordFile lines;
  ASSERT_TRUE(lines.Open(transaction, "CL\\GLTRAN.", 54, ShareMode::AllowRead));
  lines.Read(1);
  ASSERT_TRUE(transaction.Commit());
  EXPECT_EQ(fs.Count(FsCall::Sync), 0);
}

// Leaving the scope without a commit, or a commit after a failure, drops
// everything, files the operation created included.
TEST(FileTransaction, AbandonedOrFailedOperationsLeaveTheBooksAlone) {
  TempDir dir;
  MakeClient();
  Snapshot before = Books();
  {
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything(transaction));
  }
  EXPECT_EQ(Books(), before);
  {
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything(transaction));
    RecordFile outside;
    EXPECT_FALSE(outside.Open(transaction, "CL\\no/such", 10, ShareMode::Exclusive));
    EXPECT_TRUE(transaction.Failed());
    EXPECT_FALSE(transaction.Commit());
  }
  EXPECT_EQ(Books(), before);
}

TEST(FileTransaction, NestedScopesJoinTheOuterOne) {
  TempDir dir;
  MakeClient();
  Snapshot before = Books();
  FaultyFileSystem fs;
  {
    FileTransaction outer(kClient);
    {
      FileTransaction inner(outer);
      ASSERT_TRUE(ChangeEverything(inner));
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(Books(), before) << "the inner commit must not write";
    fs.Reset();
    ASSERT_TRUE(outer.Commit());
  }
  EXPECT_EQ(fs.Count(FsCall::Sync), 2);
  EXPECT_EQ(Books(), ChangedBooks());
}

// Only files bound to the change take part in it: an unbound one would
// write the disk while the change is open, which a build with the guard stops
// (change_guard.h) naming the file. A binding holds across a close and a
// reopen and moves with the file, and the change's end unbinds every file,
// so a write after it goes straight to disk.
TEST(FileTransaction, OnlyBoundFilesTakePartAndTheEndUnbindsThem) {
  struct Case {
    const char* what;
    // Writes record 1 of GLTRAN.CTL as 'K' through a file it leaves in
    // *kept (bound or not, as the case says).
    std::function<void(FileTransaction&, RecordFile& kept)> write;
    bool throughTheChange;  // the write waits for the commit
  };
  const std::vector<Case> cases = {
      {"unbound",
       [](FileTransaction&, RecordFile& kept) {
         ASSERT_TRUE(kept.Open("CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
         ASSERT_TRUE(kept.Write(1, Filled(39, 'K')));
       },
       false},
      {"opened with the change",
       [](FileTransaction& t, RecordFile& kept) {
         ASSERT_TRUE(kept.Open(t, "CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
         ASSERT_TRUE(kept.Write(1, Filled(39, 'K')));
       },
       true},
      {"bound, then closed and reopened",
       [](FileTransaction& t, RecordFile& kept) {
         kept.Bind(t);
         ASSERT_TRUE(kept.Open("CL\\GLCOA", 213, ShareMode::AllowRead));
         kept.Close();
         ASSERT_TRUE(kept.Open("CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
         ASSERT_TRUE(kept.Write(1, Filled(39, 'K')));
       },
       true},
      {"moved from a bound file",
       [](FileTransaction& t, RecordFile& kept) {
         RecordFile first;
         ASSERT_TRUE(first.Open(t, "CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
         kept = std::move(first);
         EXPECT_EQ(first.Transaction(), nullptr);
         ASSERT_TRUE(kept.Write(1, Filled(39, 'K')));
       },
       true},
      {"bound to a joined change",
       [](FileTransaction& t, RecordFile& kept) {
         FileTransaction inner(t);
         ASSERT_TRUE(kept.Open(inner, "CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
         ASSERT_TRUE(inner.Commit());
         ASSERT_TRUE(kept.Write(1, Filled(39, 'K')));
       },
       true},
      {"bound, then unbound",
       [](FileTransaction& t, RecordFile& kept) {
         ASSERT_TRUE(kept.Open(t, "CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
         kept.Bind(nullptr);
         ASSERT_TRUE(kept.Write(1, Filled(39, 'K')));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeClient();
    RecordFile kept;
    if (!c.throughTheChange && ChangeGuardActive()) {
      EXPECT_DEATH(
          {
            FileTransaction transaction(kClient);
            c.write(transaction, kept);
          },
          "outside the change open on its client: .*CL/GLTRAN.CTL");
      EXPECT_EQ(FileBytes("CL/GLTRAN.CTL"), Filled(39, 'c'));
      ASSERT_TRUE(kept.Open("CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
      ASSERT_TRUE(kept.Write(1, Filled(39, 'L')));
      EXPECT_EQ(FileBytes("CL/GLTRAN.CTL"), Filled(39, 'L')) << "with no change open, straight to disk";
      continue;
    }
    {
      FileTransaction transaction(kClient);
      c.write(transaction, kept);
      EXPECT_EQ(kept.Transaction() != nullptr, c.throughTheChange);
      EXPECT_EQ(FileBytes("CL/GLTRAN.CTL"), Filled(39, c.throughTheChange ? 'c' : 'K'));
      if (!ChangeGuardActive()) {
        RecordFile reader;  // unbound: sees the disk
        ASSERT_TRUE(reader.Open("CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
        EXPECT_EQ(reader.Read(1), Filled(39, c.throughTheChange ? 'c' : 'K'));
      }
      ASSERT_TRUE(transaction.Commit()) << transaction.Failure().Describe();
    }
    EXPECT_EQ(FileBytes("CL/GLTRAN.CTL"), Filled(39, 'K'));
    EXPECT_EQ(kept.Transaction(), nullptr) << "the commit unbinds";
    ASSERT_TRUE(kept.Write(1, Filled(39, 'L')));
    EXPECT_EQ(FileBytes("CL/GLTRAN.CTL"), Filled(39, 'L')) << "after the change, straight to disk";
  }
}

// While a change is open on a client, a write to that client's files that
// bypasses it, or a record file opened without it, stops a build with the
// guard, naming the file, however the client is
// spelled and whichever door of the file layer the write takes; files that
// are not the client's books (outputs and shared tables in the working
// directory, another client, the lock file) and writes after the change
// are left alone.
TEST(ChangeGuard, StopsAWriteThatBypassesTheOpenChangeOnly) {
  if (!ChangeGuardActive()) GTEST_SKIP() << "built without the guard";
  struct Case {
    const char* what;
    std::function<bool()> write;
    const char* stopped;  // the file named when the write is stopped, or nullptr
    bool opened = false;  // stopped at the open of a record file
  };
  auto writeAt = [](const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path, O_RDWR | O_CREAT, 0666);
    if (fd < 0) return false;
    const bool ok = fs.PWrite(fd, "x", 1, 0) == 1;
    fs.Close(fd);
    return ok;
  };
  const std::vector<Case> cases = {
      {"a whole-file replace of a client file",
       [] {
         FileFailure failure;
         bool oldKept = false;
         return ReplaceTextFile("CL/NOTES.TXT", "notes", failure, oldKept);
       },
       "/CL/"},
      {"a file of the client's archive", [&] { return writeAt("CL/ARCHIVE/GLTRAN"); }, "/CL/ARCHIVE/GLTRAN"},
      {"the client spelled through a link", [&] { return writeAt("ALIAS/GLTRAN.CTL"); }, "/CL/GLTRAN.CTL"},
      {"a client file taken away", [] { return CurrentFileSystem().Unlink("CL/GLCOA") == 0; }, "CL/GLCOA"},
      {"a cut of a client file",
       [] {
         FileSystem& fs = CurrentFileSystem();
         const int fd = fs.Open("CL/GLTRAN", O_RDWR, 0);
         const bool cut = fd >= 0 && fs.Truncate(fd, 54) == 0;
         if (fd >= 0) fs.Close(fd);
         return cut;
       },
       "/CL/GLTRAN"},
      {"a record file made in the client outside the change",
       [] {
         RecordFile file;
         return file.Open("CL\\BANKREC", 1, ShareMode::AllowRead);
       },
       "CL/BANKREC", true},
      {"a record file read outside the change",
       [] {
         RecordFile file;
         return file.Open("CL\\GLCOA", 213, ShareMode::AllowRead) && file.Read(1) == Filled(213, 'g');
       },
       "CL/GLCOA", true},
      {"an output in the working directory", [&] { return writeAt("REPORT.CSV"); }, nullptr},
      {"a shared table",
       [] {
         RecordFile rates;
         return rates.Open("FICA.RAT", 40, ShareMode::Exclusive) && rates.Write(1, Filled(40, 'x'));
       },
       nullptr},
      {"another client", [&] { return writeAt("OTHER/GLTRAN.CTL"); }, nullptr},
      {"the client lock file", [&] { return writeAt("CL/CLIENT.LCK"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeClient();
    std::filesystem::create_directory("CL/ARCHIVE");
    std::filesystem::create_directory("OTHER");
    std::filesystem::create_directory_symlink("CL", "ALIAS");
    WriteFileBytes("FICA.RAT", Filled(40, 'f'));
    const Snapshot before = Books();
    if (c.stopped) {
      EXPECT_DEATH(
          {
            FileTransaction transaction(kClient);
            c.write();
          },
          std::string(c.opened ? "a file opened" : "a write") + " outside the change open on its client: .*" +
              c.stopped);
      EXPECT_EQ(Books(), before);
      FileTransaction after(kClient);
      ASSERT_TRUE(after.Commit());
      EXPECT_TRUE(c.write()) << "with no change open the write goes ahead";
    } else {
      FileTransaction transaction(kClient);
      EXPECT_TRUE(c.write());
      EXPECT_TRUE(transaction.Commit()) << transaction.Failure().Describe();
    }
  }
}

TEST(FileTransaction, WritesOutsideTheClientDirectoryFailTheOperation) {
  TempDir dir;
  MakeClient();
  WriteFileBytes("FICA.RAT", Filled(40, 'f'));
  FileTransaction transaction(kClient);
  RecordFile rates;
  ASSERT_TRUE(rates.Open(transaction, "FICA.RAT", 40, ShareMode::Exclusive));
  EXPECT_FALSE(rates.Write(1, Filled(40, 'x')));
  EXPECT_FALSE(transaction.Commit());
  EXPECT_EQ(FileBytes("FICA.RAT"), Filled(40, 'f'));
}

struct FaultCase {
  FsCall kind;
  int error;
  bool persistent;  // a disk that stays full: even the undo cannot write
};

// Every call of every kind that the operation and its commit make is
// failed in turn: the commit says so, and once any undo left for the next
// start-up has been played back, the books are exactly as before. The one
// exception is the commit's last write, the unsynced blank that retires the
// undo file: the change is made and on disk before it, so the commit
// succeeds, and the undo file the failed blank leaves is recognised as
// finished.
TEST(FileTransaction, EveryFailedCallIsReportedAndUndone) {
  const FaultCase cases[] = {
      {FsCall::Open, EACCES, false},  {FsCall::Read, EIO, false},     {FsCall::Write, ENOSPC, false},
      {FsCall::Write, ENOSPC, true},  {FsCall::Sync, EIO, false},     {FsCall::Sync, EIO, true},
      {FsCall::Unlink, EIO, false},   {FsCall::Size, EIO, false},     {FsCall::Lock, ENOLCK, false},
  };
  int tried = 0, blanks = 0;
  for (const FaultCase& c : cases) {
    int calls;
    {
      TempDir dir;
      MakeClient();
      FaultyFileSystem fs;
      FileTransaction transaction(kClient);
      ASSERT_TRUE(ChangeEverything(transaction));
      ASSERT_TRUE(transaction.Commit());
      calls = fs.Count(c.kind);
    }
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(std::string(FsCallName(c.kind)) + " call " + std::to_string(n) +
                   (c.persistent ? " and after" : ""));
      TempDir dir;
      MakeClient();
      Snapshot before = Books();
      bool committed;
      std::string message;
      {
        FaultyFileSystem fs;
        fs.FailNth(c.kind, n, c.error, c.persistent);
        FileTransaction transaction(kClient);
        bool done = ChangeEverything(transaction);
        committed = transaction.Commit();
        message = transaction.Failure().Describe();
        ASSERT_TRUE(fs.Fired());
        EXPECT_TRUE(done || !committed);
      }
      const bool blank = c.kind == FsCall::Write && n == calls;
      if (blank) {
        EXPECT_TRUE(committed) << message;
        EXPECT_EQ(message, "");
        EXPECT_TRUE(HasPendingUndo(kClient));
        EXPECT_EQ(RecoverChangeJournal(kClient), RecoveryResult::Finished);
        EXPECT_EQ(Books(), ChangedBooks());
        ++blanks;
        continue;
      }
      EXPECT_FALSE(committed);
      EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
      RecoveryResult recovered = RecoverChangeJournal(kClient);
      EXPECT_NE(recovered, RecoveryResult::Failed);
      EXPECT_NE(recovered, RecoveryResult::Finished);
      EXPECT_EQ(Books(), before);
      ++tried;
    }
  }
  EXPECT_EQ(blanks, 2) << "the blank's write, failed once and for good";
  EXPECT_GT(tried, 30);
  std::printf("fault points tried on the record-file level: %d\n", tried + blanks);
}

// The process ends before each call of the operation's commit in turn, as
// a kill or power cut would end it: after the next start-up's recovery the
// books are either exactly as before or exactly as changed.
TEST(FileTransaction, ACrashAtAnyCallLeavesAllOrNothing) {
  int calls;
  {
    TempDir dir;
    MakeClient();
    FaultyFileSystem fs;
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything(transaction));
    ASSERT_TRUE(transaction.Commit());
    calls = fs.TotalCount();
  }
  int before = 0, after = 0;
  for (int n = 1; n <= calls + 1; ++n) {
    SCOPED_TRACE("crash at call " + std::to_string(n));
    TempDir dir;
    MakeClient();
    Snapshot original = Books();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyFileSystem fs;
      fs.CrashAtCall(n);
      FileTransaction transaction(kClient);
      ChangeEverything(transaction);
      _exit(transaction.Commit() ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(RecoverChangeJournal(kClient), RecoveryResult::Failed);
    Snapshot now = Books();
    if (WEXITSTATUS(status) == 3) {
      EXPECT_EQ(now, ChangedBooks()) << "a commit that returned must be there";
    }
    if (now == original) {
      ++before;
    } else {
      EXPECT_EQ(now, ChangedBooks());
      ++after;
    }
  }
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
}

// The recovery itself is cut short before each of its calls in turn (a
// second crash while the first one is being cleaned up): the next recovery
// still brings back exactly the books from before the interrupted change.
TEST(RecoverChangeJournal, ACrashDuringRecoveryIsRecoveredNextTime) {
  // An interrupted commit: the undo file is on disk and the changes half
  // written.
  auto interrupted = [] {
    MakeClient();
    pid_t child = ::fork();
    if (child == 0) {
      FaultyFileSystem fs;
      FileTransaction transaction(kClient);
      ChangeEverything(transaction);
      fs.Reset();
      fs.CrashAtCall(9);  // the undo file is synced, two of the changes are written
      transaction.Commit();
      _exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  int calls;
  Snapshot original;
  {
    TempDir dir;
    MakeClient();
    original = Books();
    std::filesystem::remove_all(kClient);
    ASSERT_TRUE(interrupted());
    ASSERT_TRUE(HasPendingUndo(kClient));
    Snapshot halfWay = Books();
    ASSERT_NE(halfWay, original);
    ASSERT_NE(halfWay, ChangedBooks());
    FaultyFileSystem fs;
    ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
    calls = fs.TotalCount();
    EXPECT_EQ(Books(), original);
  }
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("recovery cut short at call " + std::to_string(n));
    TempDir dir;
    ASSERT_TRUE(interrupted());
    pid_t child = ::fork();
    if (child == 0) {
      FaultyFileSystem fs;
      fs.CrashAtCall(n);
      RecoverChangeJournal(kClient);
      _exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit 0 is the cut at call n; exit 1 a recovery that needed fewer calls
    // this time (the count can differ from the measured run, as it does
    // under the sanitizers). Either way the next recovery must end right.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(RecoverChangeJournal(kClient), RecoveryResult::Failed);
    EXPECT_EQ(Books(), original);
  }
}

TEST(FileTransaction, ALeftoverUndoFileIsPlayedBackBeforeTheNextChange) {
  TempDir dir;
  MakeClient();
  Snapshot before = Books();
  {
    FaultyFileSystem fs;
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything(transaction));
    // The disk fills up right after the undo file: neither the change nor
    // its undo can be written.
    fs.FailNth(FsCall::Write, 2, ENOSPC, true);
    EXPECT_FALSE(transaction.Commit());
  }
  ASSERT_TRUE(HasPendingUndo(kClient)) << "the undo could not be made and must wait";
  {
    FileTransaction transaction(kClient);
    EXPECT_FALSE(transaction.Failed());
    RecordFile control;
    ASSERT_TRUE(control.Open(transaction, "CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
    EXPECT_EQ(control.Read(1), Filled(39, 'c'));
    ASSERT_TRUE(transaction.Commit());
  }
  EXPECT_FALSE(HasPendingUndo(kClient));
  EXPECT_EQ(Books(), before);
}

// The commit's writes, the blank of the undo file being the last.
int CommitWrites() {
  TempDir dir;
  MakeClient();
  FaultyFileSystem fs;
  FileTransaction transaction(kClient);
  EXPECT_TRUE(ChangeEverything(transaction));
  fs.Reset();
  EXPECT_TRUE(transaction.Commit());
  return fs.Count(FsCall::Write);
}

// Makes the books, commits ChangeEverything with the blank of the undo
// file failing, and returns the undo file so left: valid, as a crash right
// after a commit can leave it on disk, since the blank is never synced.
Bytes CommitLeavingAValidUndoFile() {
  const int writes = CommitWrites();
  MakeClient();
  FaultyFileSystem fs;
  FileTransaction transaction(kClient);
  EXPECT_TRUE(ChangeEverything(transaction));
  fs.Reset();
  fs.FailNth(FsCall::Write, writes, EIO);
  EXPECT_TRUE(transaction.Commit()) << transaction.Failure().Describe();
  EXPECT_TRUE(fs.Fired());
  EXPECT_TRUE(HasPendingUndo(kClient));
  return FileBytes("CL/POSTING.JNL");
}

// A valid undo file is kept only when every file holds all that the change
// leaves: the size and the new bytes of each range it writes. Anything less
// is an interrupted change and is played back.
TEST(RecoverChangeJournal, KeepsAChangeWhoseNewBytesAreAllThereAndRollsBackAnyOther) {
  Snapshot original, changed;
  Bytes undo;
  {
    TempDir dir;
    MakeClient();
    original = Books();
    undo = CommitLeavingAValidUndoFile();
    changed = Books();
    ASSERT_EQ(changed, ChangedBooks());
  }
  struct Case {
    const char* what;
    std::function<void(Snapshot&)> files;  // from the books as changed
    RecoveryResult result;
  };
  const Case cases[] = {
      {"every file as the change left it", [](Snapshot&) {}, RecoveryResult::Finished},
      {"the control record not yet written", [&](Snapshot& f) { f["GLTRAN.CTL"] = original["GLTRAN.CTL"]; },
       RecoveryResult::RolledBack},
      {"the new invoice file missing", [](Snapshot& f) { f.erase("arinvi.fil"); }, RecoveryResult::RolledBack},
      {"the new invoice file cut short", [](Snapshot& f) { f["arinvi.fil"].resize(100); },
       RecoveryResult::RolledBack},
      {"the lines file not yet grown", [](Snapshot& f) { f["GLTRAN"].resize(54 * 3); }, RecoveryResult::RolledBack},
      {"the lines file grown but its new record still zeros",
       [](Snapshot& f) { std::fill(f["GLTRAN"].begin() + 162, f["GLTRAN"].end(), 0); }, RecoveryResult::RolledBack},
      {"one byte of an account not yet written", [](Snapshot& f) { f["GLCOA"][213 + 63] = 'g'; },
       RecoveryResult::RolledBack},
      {"a file longer than the change leaves it", [](Snapshot& f) { f["GLTRAN.CTL"].push_back('c'); },
       RecoveryResult::RolledBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Snapshot files = changed;
    c.files(files);
    books::Restore(kClient, files);
    WriteFileBytes("CL/POSTING.JNL", undo);
    EXPECT_EQ(RecoverChangeJournal(kClient), c.result);
    EXPECT_EQ(Books(), c.result == RecoveryResult::Finished ? changed : original);
    EXPECT_FALSE(std::filesystem::exists("CL/POSTING.JNL"));
  }
}

// The next change in the same run finishes such an undo file first and
// keeps what it describes.
TEST(RecoverChangeJournal, TheNextChangeKeepsAFinishedChangeItsUndoFileOutlived) {
  TempDir dir;
  CommitLeavingAValidUndoFile();
  {
    FileTransaction transaction(kClient);
    EXPECT_FALSE(transaction.Failed()) << transaction.Failure().Describe();
    EXPECT_FALSE(HasPendingUndo(kClient));
    RecordFile control;
    ASSERT_TRUE(control.Open(transaction, "CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
    EXPECT_EQ(control.Read(1), Filled(39, 'C'));
    ASSERT_TRUE(control.Write(1, Filled(39, 'D')));
    ASSERT_TRUE(transaction.Commit());
  }
  Snapshot expected = ChangedBooks();
  expected["GLTRAN.CTL"] = Filled(39, 'D');
  EXPECT_EQ(Books(), expected);
}

// When the files cannot be read to tell whether the change reached them,
// recovery neither keeps nor plays back: the undo file stays, nothing is
// touched, and a later recovery finishes the job. The same holds for every
// other call of the keeping that fails.
TEST(RecoverChangeJournal, AKeepThatCannotBeCheckedOrFinishedLeavesTheUndoFileForLater) {
  Snapshot changed;
  Bytes undo;
  {
    TempDir dir;
    undo = CommitLeavingAValidUndoFile();
    changed = Books();
  }
  std::array<int, static_cast<int>(FsCall::kCount)> calls{};
  {
    TempDir dir;
    books::Restore(kClient, changed);
    WriteFileBytes("CL/POSTING.JNL", undo);
    FaultyFileSystem fs;
    ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::Finished);
    for (int k = 0; k < static_cast<int>(FsCall::kCount); ++k) calls[k] = fs.Count(static_cast<FsCall>(k));
  }
  const FaultCase cases[] = {
      {FsCall::Open, EACCES, false}, {FsCall::Read, EIO, false},   {FsCall::Size, EIO, false},
      {FsCall::Sync, EIO, false},    {FsCall::Unlink, EIO, false},
  };
  int tried = 0;
  for (const FaultCase& c : cases) {
    for (int n = 1; n <= calls[static_cast<int>(c.kind)]; ++n) {
      SCOPED_TRACE(std::string(FsCallName(c.kind)) + " call " + std::to_string(n));
      TempDir dir;
      books::Restore(kClient, changed);
      WriteFileBytes("CL/POSTING.JNL", undo);
      {
        FaultyFileSystem fs;
        fs.FailNth(c.kind, n, c.error);
        EXPECT_EQ(RecoverChangeJournal(kClient), RecoveryResult::Failed);
        ASSERT_TRUE(fs.Fired());
      }
      EXPECT_EQ(Books(), changed);
      RecoveryResult again = RecoverChangeJournal(kClient);
      // A failed sync of the directory comes after the undo file is gone.
      EXPECT_TRUE(again == RecoveryResult::Finished || again == RecoveryResult::NothingToDo);
      EXPECT_EQ(Books(), changed);
      ++tried;
    }
  }
  EXPECT_GE(tried, 10);
}

// The blank of a finished change is never synced, so removing the idle undo
// file must reach the disk before other programs change the files: a stale
// valid copy found after a crash would otherwise undo their work. One still
// to be finished stays.
TEST(RemoveIdleUndoFile, RemovesTheBlankOneDurablyAndKeepsOneToFinish) {
  TempDir dir;
  MakeClient();
  {
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything(transaction));
    ASSERT_TRUE(transaction.Commit());
  }
  ASSERT_TRUE(std::filesystem::exists("CL/POSTING.JNL"));
  {
    FaultyFileSystem fs;
    RemoveIdleUndoFile(kClient);
    EXPECT_EQ(fs.Count(FsCall::Sync), 1) << "the directory is synced after the removal";
  }
  EXPECT_FALSE(std::filesystem::exists("CL/POSTING.JNL"));

  CommitLeavingAValidUndoFile();
  RemoveIdleUndoFile(kClient);
  EXPECT_TRUE(HasPendingUndo(kClient));
}

// An undo file of the first version records no new bytes: whatever the
// files hold, it is played back as it always was.
TEST(RecoverChangeJournal, AnUndoFileOfTheFirstVersionIsAlwaysPlayedBack) {
  Snapshot original, changed;
  Bytes undo;
  {
    TempDir dir;
    MakeClient();
    original = Books();
    undo = CommitLeavingAValidUndoFile();
    changed = Books();
  }
  UndoPlan plan;
  ASSERT_TRUE(DecodeUndoPlan(undo.data(), undo.size(), plan));
  ASSERT_TRUE(plan.knowsNewBytes);
  plan.knowsNewBytes = false;
  Bytes first = EncodeUndoPlan(plan);
  ASSERT_EQ(std::string(first.begin() + 24, first.begin() + 32), "JPUNDO01");
  TempDir dir;
  books::Restore(kClient, changed);
  WriteFileBytes("CL/POSTING.JNL", first);
  EXPECT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
  EXPECT_EQ(Books(), original);
}

// An undo file shorter than its check says was cut short before its sync,
// so the client's files were never touched: it is dropped, even when the
// bytes it lacks are zeros that would have passed the check.
TEST(RecoverChangeJournal, AnUndoFileCutShortIsDroppedEvenWhenItsMissingTailIsZeros) {
  Snapshot changed;
  Bytes undo;
  {
    TempDir dir;
    MakeClient();
    undo = CommitLeavingAValidUndoFile();
    changed = Books();
  }
  // An undo file that ends in zeros: one of the first version, which ends
  // with the last before-image, whose last bytes are made zeros.
  UndoPlan plan;
  ASSERT_TRUE(DecodeUndoPlan(undo.data(), undo.size(), plan));
  plan.knowsNewBytes = false;
  // A file with a before-image goes last, so that image ends the body.
  auto withImage = std::find_if(plan.files.begin(), plan.files.end(),
                                [](const UndoPlan::File& f) { return !f.ranges.empty(); });
  ASSERT_NE(withImage, plan.files.end());
  std::rotate(withImage, withImage + 1, plan.files.end());
  Bytes& last = plan.files.back().ranges.back().bytes;
  ASSERT_GE(last.size(), 4u);
  std::fill(last.end() - 4, last.end(), 0);
  const Bytes whole = EncodeUndoPlan(plan);
  ASSERT_TRUE(DecodeUndoPlan(whole.data(), whole.size(), plan));
  Bytes cut(whole.begin(), whole.end() - 4);
  ASSERT_FALSE(DecodeUndoPlan(cut.data(), cut.size(), plan));

  TempDir dir;
  books::Restore(kClient, changed);
  WriteFileBytes("CL/POSTING.JNL", cut);
  EXPECT_EQ(RecoverChangeJournal(kClient), RecoveryResult::Discarded);
  EXPECT_EQ(Books(), changed);
  EXPECT_FALSE(std::filesystem::exists("CL/POSTING.JNL"));
}

// A disk that takes every write but then fails to sync the client's files,
// and from then on cannot open or remove them to put them back; with
// markFails, not even the undo file can be written any more.
class StuckAfterTheWrites : public FileSystem {
 public:
  explicit StuckAfterTheWrites(bool markFails) : markFails_(markFails) { previous_ = InstallFileSystem(this); }
  ~StuckAfterTheWrites() override { InstallFileSystem(previous_); }
  int SyncFileSystem(const std::string&) override {
    stuck_ = true;
    errno = EIO;
    return -1;
  }
  int Open(const std::string& path, int flags, mode_t mode) override {
    if (stuck_ && path.find(kChangeJournalName) == std::string::npos) {
      errno = EIO;
      return -1;
    }
    return FileSystem::Open(path, flags, mode);
  }
  int Unlink(const std::string& path) override {
    if (stuck_) {
      errno = EIO;
      return -1;
    }
    return FileSystem::Unlink(path);
  }
  ssize_t PWrite(int fd, const void* buf, size_t len, off_t offset) override {
    if (stuck_ && markFails_) {
      errno = EIO;
      return -1;
    }
    return FileSystem::PWrite(fd, buf, len, offset);
  }

 private:
  bool markFails_;
  bool stuck_ = false;
  FileSystem* previous_ = nullptr;
};

// Every byte of a failed change reached the files and none could be put
// back: the user was told the change was not made, so recovery must roll it
// back even though the files would pass for a finished change -- whether
// the undo file could be marked given up (seen from the next start-up, in
// another process) or only this process knows it.
TEST(RecoverChangeJournal, AChangeGivenUpIsRolledBackEvenWhenItsBytesAllReachedTheFiles) {
  for (bool markFails : {false, true}) {
    SCOPED_TRACE(markFails ? "the mark could not be written; the same process recovers"
                           : "marked in the undo file; the next start-up recovers");
    TempDir dir;
    MakeClient();
    Snapshot original = Books();
    auto failedCommit = [markFails] {
      StuckAfterTheWrites fs(markFails);
      FileTransaction transaction(kClient);
      if (!ChangeEverything(transaction)) return 1;
      if (transaction.Commit()) return 2;
      return transaction.Failure().undoPending && transaction.Failure().action == FileFailure::Action::Save ? 0 : 3;
    };
    if (markFails) {
      ASSERT_EQ(failedCommit(), 0);
    } else {
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) _exit(failedCommit());
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    ASSERT_EQ(Books(), ChangedBooks()) << "every new byte is in the files";
    ASSERT_TRUE(HasPendingUndo(kClient));
    EXPECT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
    EXPECT_EQ(Books(), original);
  }
}

TEST(UndoPlan, EncodesAndDecodesAndRefusesDamage) {
  UndoPlan plan;
  plan.knowsNewBytes = true;
  plan.files.push_back({"GLTRAN", false, 162, {{54, Filled(54, 'a')}, {108, Filled(10, 'b')}}, 216,
                        {{54, 162, 0x0123456789abcdefull}}});
  plan.files.push_back({"SMITH.Rdx", true, 0, {}, 191, {{0, 191, 7}}});
  Bytes bytes = EncodeUndoPlan(plan);
  UndoPlan back;
  ASSERT_TRUE(DecodeUndoPlan(bytes.data(), bytes.size(), back));
  ASSERT_EQ(back.files.size(), 2u);
  EXPECT_TRUE(back.knowsNewBytes);
  EXPECT_FALSE(back.givenUp);
  EXPECT_EQ(back.files[0].name, "GLTRAN");
  EXPECT_EQ(back.files[0].ranges[1].bytes, Filled(10, 'b'));
  EXPECT_EQ(back.files[0].newSize, 216);
  ASSERT_EQ(back.files[0].written.size(), 1u);
  EXPECT_EQ(back.files[0].written[0].offset, 54);
  EXPECT_EQ(back.files[0].written[0].length, 162u);
  EXPECT_EQ(back.files[0].written[0].check, 0x0123456789abcdefull);
  EXPECT_TRUE(back.files[1].created);
  EXPECT_EQ(back.files[1].newSize, 191);

  // The first version, and the mark of a change given up.
  UndoPlan variant = plan;
  variant.knowsNewBytes = false;
  Bytes first = EncodeUndoPlan(variant);
  ASSERT_TRUE(DecodeUndoPlan(first.data(), first.size(), back));
  EXPECT_FALSE(back.knowsNewBytes);
  EXPECT_EQ(back.files[0].ranges[1].bytes, Filled(10, 'b'));
  EXPECT_TRUE(back.files[0].written.empty());
  variant = plan;
  variant.givenUp = true;
  Bytes givenUp = EncodeUndoPlan(variant);
  ASSERT_TRUE(DecodeUndoPlan(givenUp.data(), givenUp.size(), back));
  EXPECT_TRUE(back.givenUp);
  EXPECT_EQ(back.files[0].newSize, 216);

  // Cut short anywhere: never taken for a plan.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(DecodeUndoPlan(bytes.data(), size, back)) << size;
  // Any single damaged byte is caught by the check.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Bytes damaged = bytes;
    damaged[i] ^= 0x40;
    EXPECT_FALSE(DecodeUndoPlan(damaged.data(), damaged.size(), back)) << i;
  }
  // Well-formed but hostile: a name that leaves the directory, a range
  // beyond the old size, a written range beyond the new size.
  const std::function<void(UndoPlan&)> hostile[] = {
      [](UndoPlan& p) { p.files[0].name = "../GLTRAN"; },
      [](UndoPlan& p) { p.files[0].name = "/etc"; },
      [](UndoPlan& p) { p.files[0].name = ""; },
      [](UndoPlan& p) { p.files[0].ranges[1].offset = 160; },
      [](UndoPlan& p) { p.files[0].written[0].length = 163; },
      [](UndoPlan& p) { p.files[1].newSize = std::int64_t{1} << 41; },
  };
  for (const auto& damage : hostile) {
    UndoPlan changed = plan;
    damage(changed);
    Bytes encoded = EncodeUndoPlan(changed);
    EXPECT_FALSE(DecodeUndoPlan(encoded.data(), encoded.size(), back));
  }
}

TEST(RecoverChangeJournal, IgnoresAnUndoFileThatWasCutShort) {
  TempDir dir;
  MakeClient();
  Snapshot before = Books();
  UndoPlan plan;
  plan.files.push_back({"GLTRAN", false, 54, {{0, Filled(54, 'q')}}});
  Bytes bytes = EncodeUndoPlan(plan);
  bytes.pop_back();
  WriteFileBytes("CL/POSTING.JNL", bytes);
  EXPECT_EQ(RecoverChangeJournal(kClient), RecoveryResult::Discarded);
  EXPECT_EQ(Books(), before);
  EXPECT_EQ(RecoverChangeJournal(kClient), RecoveryResult::NothingToDo);
}

}  // namespace

namespace {

// A change that shortens a file, the way removing an index entry does:
// the last GLCOA record goes, the one before is rewritten, and GLTRAN
// grows by a line.
bool CutAndChange(FileTransaction& transaction) {
  RecordFile chart, lines;
  if (!chart.Open(transaction, "CL\\GLCOA", 213, ShareMode::AllowRead) || !lines.Open(transaction, "CL\\GLTRAN.", 54, ShareMode::AllowRead))
    return false;
  return chart.Write(1, Filled(213, 'K')) && chart.CutToRecords(1) && lines.Write(4, Filled(54, 'L'));
}

Snapshot CutBooks() {
  Snapshot books;
  books["GLTRAN"] = Filled(54 * 3, 'a');
  books["GLTRAN"].resize(54 * 4, 'L');
  books["GLTRAN.CTL"] = Filled(39, 'c');
  books["GLCOA"] = Filled(213, 'K');
  return books;
}

}  // namespace

// A cut is kept like a write: reads see the shorter file at once, the disk
// only at the commit, and a failed call or a crash anywhere in the commit
// leaves the files as before or as changed, the cut bytes put back.
TEST(FileTransaction, ACutFileIsAllOrNothingLikeAWrite) {
  {
    TempDir dir;
    MakeClient();
    Snapshot before = Books();
    FileTransaction transaction(kClient);
    ASSERT_TRUE(CutAndChange(transaction));
    RecordFile chart;
    ASSERT_TRUE(chart.Open(transaction, "CL\\GLCOA", 213, ShareMode::AllowRead));
    EXPECT_EQ(chart.RecordCount(), 1);
    EXPECT_EQ(chart.Read(2), Filled(213, 0)) << "the cut record reads as past the end";
    ASSERT_TRUE(chart.Write(3, Filled(213, 'Z')));
    EXPECT_EQ(chart.Read(2), Filled(213, 0)) << "growing again leaves a gap of zeros, not the old bytes";
    ASSERT_TRUE(chart.CutToRecords(1));
    EXPECT_EQ(Books(), before);
    ASSERT_TRUE(transaction.Commit());
    chart.Close();
    EXPECT_EQ(Books(), CutBooks());
  }
  int calls;
  {
    TempDir dir;
    MakeClient();
    FaultyFileSystem fs;
    FileTransaction transaction(kClient);
    ASSERT_TRUE(CutAndChange(transaction));
    ASSERT_TRUE(transaction.Commit());
    calls = fs.TotalCount();
    EXPECT_EQ(fs.Count(FsCall::Truncate), 1);
  }
  for (FsCall kind : {FsCall::Truncate, FsCall::Write, FsCall::Sync}) {
    SCOPED_TRACE(FsCallName(kind));
    TempDir dir;
    MakeClient();
    Snapshot before = Books();
    {
      FaultyFileSystem fs;
      fs.FailNth(kind, 1, EIO);
      FileTransaction transaction(kClient);
      CutAndChange(transaction);
      EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_NE(RecoverChangeJournal(kClient), RecoveryResult::Failed);
    EXPECT_EQ(Books(), before);
  }
  int before = 0, after = 0;
  for (int n = 1; n <= calls + 1; ++n) {
    SCOPED_TRACE("crash at call " + std::to_string(n));
    TempDir dir;
    MakeClient();
    Snapshot original = Books();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyFileSystem fs;
      fs.CrashAtCall(n);
      FileTransaction transaction(kClient);
      CutAndChange(transaction);
      _exit(transaction.Commit() ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(RecoverChangeJournal(kClient), RecoveryResult::Failed);
    Snapshot now = Books();
    if (WEXITSTATUS(status) == 3) {
      EXPECT_EQ(now, CutBooks());
    }
    if (now == original)
      ++before;
    else if (now == CutBooks())
      ++after;
    else
      ADD_FAILURE() << "half a change";
  }
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
}

namespace {

// A change of many pages, as an import makes: a run of 150,000 bytes that
// starts inside the first page of a file of 100,003 bytes, covers pages
// that lie within it whole and in part, and reaches past its end; and ten
// bytes after a gap.
constexpr std::size_t kBigSize = 100003, kRunFrom = 1000, kRunTo = 151000, kTailAt = 300001;

std::uint8_t RunByte(std::size_t at) { return static_cast<std::uint8_t>(at * 7 % 251); }

Bytes BigFile() {
  Bytes bytes(kBigSize);
  for (std::size_t i = 0; i < kBigSize; ++i) bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
  return bytes;
}

Bytes ChangedBigFile() {
  Bytes bytes = BigFile();
  bytes.resize(kTailAt + 10, 0);
  for (std::size_t i = kRunFrom; i < kRunTo; ++i) bytes[i] = RunByte(i);
  std::fill(bytes.begin() + kTailAt, bytes.end(), 'Z');
  return bytes;
}

bool ChangeBig(FileTransaction& transaction) {
  RecordFile big;
  if (!big.Open(transaction, "CL\\BIG", 1, ShareMode::Exclusive)) return false;
  Bytes run(kRunTo - kRunFrom);
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = RunByte(kRunFrom + i);
  return big.WriteRange(kRunFrom + 1, static_cast<std::int64_t>(run.size()), run.data()) &&
         big.Write(kTailAt + 1, Filled(1, 'Z')) && big.WriteRange(kTailAt + 2, 9, Filled(9, 'Z').data());
}

}  // namespace

// Every byte of a change of many pages reaches the file once committed,
// reads inside the change see it, and recovery tells the whole change from
// one that lacks a single byte anywhere in it.
TEST(FileTransaction, AChangeOfManyPagesIsWrittenWholeAndCheckedByteForByte) {
  const Bytes changed = ChangedBigFile();
  int writes;
  {
    TempDir dir;
    MakeClient();
    WriteFileBytes("CL/BIG", BigFile());
    FaultyFileSystem fs;
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeBig(transaction));
    RecordFile big;
    ASSERT_TRUE(big.Open(transaction, "CL\\BIG", 1, ShareMode::Exclusive));
    EXPECT_EQ(big.SizeBytes(), static_cast<std::int64_t>(changed.size()));
    for (std::size_t from : {std::size_t{990}, std::size_t{4090}, std::size_t{98300}, std::size_t{100000},
                             kRunTo - 5, kTailAt - 5}) {
      Bytes seen(10, 0xEE);
      ASSERT_TRUE(big.ReadRange(static_cast<std::int64_t>(from) + 1, 10, seen.data()));
      EXPECT_EQ(seen, Bytes(changed.begin() + static_cast<std::ptrdiff_t>(from),
                            changed.begin() + static_cast<std::ptrdiff_t>(from) + 10))
          << "at " << from;
    }
    big.Close();
    EXPECT_EQ(FileBytes("CL/BIG"), BigFile());
    fs.Reset();
    ASSERT_TRUE(transaction.Commit()) << transaction.Failure().Describe();
    writes = fs.Count(FsCall::Write);
    EXPECT_EQ(FileBytes("CL/BIG"), changed);
  }

  // The same change with the blank of its undo file failing leaves the
  // undo file valid, as a crash right after the commit can.
  Bytes undo;
  {
    TempDir dir;
    MakeClient();
    WriteFileBytes("CL/BIG", BigFile());
    FaultyFileSystem fs;
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeBig(transaction));
    fs.Reset();
    fs.FailNth(FsCall::Write, writes, EIO);
    ASSERT_TRUE(transaction.Commit());
    ASSERT_TRUE(fs.Fired());
    ASSERT_TRUE(HasPendingUndo(kClient));
    undo = FileBytes("CL/POSTING.JNL");
  }
  struct Case {
    const char* what;
    std::size_t at;  // a byte put back as it was before the change, or none
    RecoveryResult result;
  } cases[] = {
      {"every byte there", 0, RecoveryResult::Finished},
      {"the first byte of the run missing", kRunFrom, RecoveryResult::RolledBack},
      {"a byte inside the old file missing", 70001, RecoveryResult::RolledBack},
      {"a byte past the old end still zero", 140000, RecoveryResult::RolledBack},
      {"the last byte of the run missing", kRunTo - 1, RecoveryResult::RolledBack},
      {"a byte after the gap missing", kTailAt + 9, RecoveryResult::RolledBack},
  };
  const Bytes original = BigFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeClient();
    Bytes files = changed;
    if (c.at) files[c.at] = c.at < kBigSize ? original[c.at] : 0;
    WriteFileBytes("CL/BIG", files);
    WriteFileBytes("CL/POSTING.JNL", undo);
    EXPECT_EQ(RecoverChangeJournal(kClient), c.result);
    EXPECT_EQ(FileBytes("CL/BIG"), c.result == RecoveryResult::Finished ? changed : original);
  }
}
