#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "records/change_journal.h"
#include "book_files.h"
#include "records/record_file.h"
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
bool ChangeEverything() {
  RecordFile lines, control, chart, invoices;
  if (!lines.Open("CL\\GLTRAN.", 54, ShareMode::AllowRead)) return false;
  lines.Write(4, Filled(54, 'N'));
  lines.Write(2, Filled(54, 'M'));
  lines.Close();
  if (!control.Open("CL\\gltran.ctl", 39, ShareMode::AllowRead)) return false;
  control.Write(1, Filled(39, 'C'));
  if (!chart.Open("CL\\GLCOA", 213, ShareMode::AllowRead)) return false;
  Bytes account = chart.Read(2);
  account[63] = 'X';
  chart.Write(2, account);
  if (!invoices.Open("CL\\arinvi.fil", 191, ShareMode::Exclusive)) return false;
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
    ASSERT_TRUE(lines.Open("CL\\GLTRAN.", 54, ShareMode::AllowRead));
    ASSERT_TRUE(lines.Write(5, Filled(54, 'Z')));
    EXPECT_EQ(lines.SizeBytes(), 54 * 5);
    EXPECT_EQ(lines.RecordCount(), 5);
    lines.Close();

    RecordFile again;  // another spelling and record size, same file
    ASSERT_TRUE(again.Open("cl\\gltran", 27, ShareMode::AllowRead));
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

TEST(FileTransaction, CommitMakesEveryChangeWithThreeSyncs) {
  TempDir dir;
  MakeClient();
  FaultyFileSystem fs;
  {
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything());
    fs.Reset();
    ASSERT_TRUE(transaction.Commit()) << transaction.Failure().Describe();
  }
  EXPECT_EQ(fs.Count(FsCall::Sync), 3);
  EXPECT_EQ(Books(), ChangedBooks());
}

TEST(FileTransaction, AnOperationThatOnlyReadsNeedsNoSync) {
  TempDir dir;
  MakeClient();
  FaultyFileSystem fs;
  FileTransaction transaction(kClient);
  RecordFile lines;
  ASSERT_TRUE(lines.Open("CL\\GLTRAN.", 54, ShareMode::AllowRead));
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
    ASSERT_TRUE(ChangeEverything());
  }
  EXPECT_EQ(Books(), before);
  {
    FileTransaction transaction(kClient);
    ASSERT_TRUE(ChangeEverything());
    RecordFile outside;
    EXPECT_FALSE(outside.Open("CL\\no/such", 10, ShareMode::Exclusive));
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
      FileTransaction inner(kClient);
      ASSERT_TRUE(ChangeEverything());
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(Books(), before) << "the inner commit must not write";
    fs.Reset();
    ASSERT_TRUE(outer.Commit());
  }
  EXPECT_EQ(fs.Count(FsCall::Sync), 3);
  EXPECT_EQ(Books(), ChangedBooks());
}

TEST(FileTransaction, WritesOutsideTheClientDirectoryFailTheOperation) {
  TempDir dir;
  MakeClient();
  WriteFileBytes("FICA.RAT", Filled(40, 'f'));
  FileTransaction transaction(kClient);
  RecordFile rates;
  ASSERT_TRUE(rates.Open("FICA.RAT", 40, ShareMode::Exclusive));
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
// start-up has been played back, the books are exactly as before.
TEST(FileTransaction, EveryFailedCallIsReportedAndUndone) {
  const FaultCase cases[] = {
      {FsCall::Open, EACCES, false},  {FsCall::Read, EIO, false},     {FsCall::Write, ENOSPC, false},
      {FsCall::Write, ENOSPC, true},  {FsCall::Sync, EIO, false},     {FsCall::Sync, EIO, true},
      {FsCall::Unlink, EIO, false},   {FsCall::Size, EIO, false},     {FsCall::Lock, ENOLCK, false},
  };
  int tried = 0;
  for (const FaultCase& c : cases) {
    int calls;
    {
      TempDir dir;
      MakeClient();
      FaultyFileSystem fs;
      FileTransaction transaction(kClient);
      ASSERT_TRUE(ChangeEverything());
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
        bool done = ChangeEverything();
        committed = transaction.Commit();
        message = transaction.Failure().Describe();
        ASSERT_TRUE(fs.Fired());
        EXPECT_TRUE(done || !committed);
      }
      EXPECT_FALSE(committed);
      EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
      RecoveryResult recovered = RecoverChangeJournal(kClient);
      EXPECT_NE(recovered, RecoveryResult::Failed);
      EXPECT_EQ(Books(), before);
      ++tried;
    }
  }
  EXPECT_GT(tried, 30);
  std::printf("fault points tried on the record-file level: %d\n", tried);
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
    ASSERT_TRUE(ChangeEverything());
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
      ChangeEverything();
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
      ChangeEverything();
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
    ASSERT_TRUE(ChangeEverything());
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
    ASSERT_TRUE(control.Open("CL\\GLTRAN.CTL", 39, ShareMode::AllowRead));
    EXPECT_EQ(control.Read(1), Filled(39, 'c'));
    ASSERT_TRUE(transaction.Commit());
  }
  EXPECT_FALSE(HasPendingUndo(kClient));
  EXPECT_EQ(Books(), before);
}

TEST(UndoPlan, EncodesAndDecodesAndRefusesDamage) {
  UndoPlan plan;
  plan.files.push_back({"GLTRAN", false, 162, {{54, Filled(54, 'a')}, {108, Filled(10, 'b')}}});
  plan.files.push_back({"SMITH.Rdx", true, 0, {}});
  Bytes bytes = EncodeUndoPlan(plan);
  UndoPlan back;
  ASSERT_TRUE(DecodeUndoPlan(bytes.data(), bytes.size(), back));
  ASSERT_EQ(back.files.size(), 2u);
  EXPECT_EQ(back.files[0].name, "GLTRAN");
  EXPECT_EQ(back.files[0].ranges[1].bytes, Filled(10, 'b'));
  EXPECT_TRUE(back.files[1].created);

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
  // beyond the old size.
  const std::function<void(UndoPlan&)> hostile[] = {
      [](UndoPlan& p) { p.files[0].name = "../GLTRAN"; },
      [](UndoPlan& p) { p.files[0].name = "/etc"; },
      [](UndoPlan& p) { p.files[0].name = ""; },
      [](UndoPlan& p) { p.files[0].ranges[1].offset = 160; },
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
