// The close and the reopen against what a hostile or careless user leaves
// in and around the client: every kind of entry under the archive's name,
// every damage to an archive, a change made after the close to each master
// file. Each case compares the whole tree -- the files outside the client,
// the client and the archive, links as links -- byte for byte before and
// after. Then a kill at every file call of a close and of a reopen, and a
// failure at every call: afterwards `check` is clean and the books are
// wholly as before or wholly as after.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "books/books_command.h"
#include "modules/check/client_check.h"
#include "modules/close/period_close.h"
#include "records/change_recovery.h"
#include "session/client_file.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/faulty_file_system.h"
#include "support/file_contents.h"
#include "support/file_tree.h"
#include "support/killed_run.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kClient = "CLOSE";
constexpr const char* kArchive = "CLOSE/PERIOD-113026";

// The books as close and reopen leave them: the client and its archive,
// without the undo file that stays blank between changes.
Tree Books() { return TakeTree(kClient, false); }

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void MakeWritable(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

class CloseReopenHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientFixture c(kClient);
    ClientSetup setup;
    setup.periodEnd = "113026";
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    setup.payablesFlag = 'N';
    setup.timeLogFlag = 'N';
    c.WriteClient(setup);
    // The chart's totals are those of the lines, so the books agree.
    c.AddAccounts({AccountSetup{"1010", "Cash", true, "RA", 50000, 0, 0, 100000},
                   AccountSetup{"3900", "Retained Earnings", true, "RE", 0, 0, 0, -100000},
                   AccountSetup{"4010", "Sales", true, "RI", 0, -50000, 0, 0}});
    c.AddSynonym("CASH", "1010");
    c.AddEmployee(fixture::Employee("E1", "EVA ONE"));
    c.AddTransactions({{"GJ", "111026", "R1", "Cash sale", "1010", 50000},
                       {"GJ", "111026", "R1", "Cash sale", "4010", -50000}});
    fs::create_directories("OUTSIDE/DEEP");
    Write("OUTSIDE/a.txt", "the user's own file\n");
    Write("OUTSIDE/DEEP/b.txt", "another\n");
    ASSERT_TRUE(CheckClient(kClient).empty());
  }

  CloseResult Close() { return ClosePeriod(ClientAccess::LockHeldByCaller(kClient)); }
  ChangeResult Reopen() { return ReopenPeriod(ClientAccess::LockHeldByCaller(kClient)); }

  TempDir dir;
};

// Every kind of entry already under the archive's name stops the close,
// which names it and changes nothing anywhere; the staging name of earlier
// versions is no concern of the close and stays as it is.
TEST_F(CloseReopenHostile, AnythingUnderTheArchiveNameStopsTheCloseAndNothingAnywhereChanges) {
  struct Planted {
    const char* what;
    const char* name;  // below the client directory
    std::function<void(const std::string& path)> plant;
    bool closes;
  };
  const std::vector<Planted> table = {
      {"a link to a directory outside", "PERIOD-113026", [](const std::string& p) { fs::create_directory_symlink("../OUTSIDE", p); }, false},
      {"a link to a file outside", "PERIOD-113026", [](const std::string& p) { fs::create_symlink("../OUTSIDE/a.txt", p); }, false},
      {"a dangling link", "PERIOD-113026", [](const std::string& p) { fs::create_symlink("../NOWHERE", p); }, false},
      {"a plain file", "PERIOD-113026", [](const std::string& p) { Write(p, "not an archive"); }, false},
      {"an empty directory", "PERIOD-113026", [](const std::string& p) { fs::create_directory(p); }, false},
      {"the user's directory", "PERIOD-113026",
       [](const std::string& p) {
         fs::create_directory(p);
         Write(p + "/GLTRAN", "the user's notes");
       },
       false},
      {"the user's directory in small letters", "period-113026",
       [](const std::string& p) {
         fs::create_directory(p);
         Write(p + "/notes.txt", "kept");
       },
       false},
      {"a staging name linked outside", "PERIOD-113026.new",
       [](const std::string& p) { fs::create_directory_symlink("../OUTSIDE", p); }, true},
      {"a staging name that is the user's directory", "PERIOD-113026.new",
       [](const std::string& p) {
         fs::create_directory(p);
         Write(p + "/CLIENT", "the user's");
       },
       true},
  };
  const Tree clean = TakeTree(".", false);
  for (const Planted& c : table) {
    SCOPED_TRACE(c.what);
    const std::string path = std::string(kClient) + "/" + c.name;
    c.plant(path);
    const Tree before = TakeTree(".");
    CloseResult r = Close();
    if (!c.closes) {
      ASSERT_EQ(r.change.status, ChangeResult::Status::Refused) << r.change.Message();
      EXPECT_NE(r.change.reason.find(std::string(c.name) + " is already in the client directory"), std::string::npos)
          << r.change.reason;
      EXPECT_NE(r.change.reason.find("Nothing was changed."), std::string::npos) << r.change.reason;
      EXPECT_EQ(TakeTree("."), before);
    } else {
      ASSERT_TRUE(r.change.Made()) << r.change.Message();
      Tree after = TakeTree(".");
      for (const auto& [name, what] : before)
        if (name.rfind("OUTSIDE", 0) == 0 || name.rfind(path, 0) == 0) {
          EXPECT_EQ(after[name], what) << name;
        }
      ASSERT_TRUE(Reopen().Made());
    }
    fs::remove_all(path);
    ASSERT_EQ(TakeTree(".", false), clean) << "the case did not end where it began";
  }
}

// Every damage to the archive, and every change made after the close to a
// master file, stops the reopen before it writes a byte; it names the file.
TEST_F(CloseReopenHostile, ADamagedArchiveOrALaterChangeStopsTheReopenAndNothingAnywhereChanges) {
  struct Damage {
    const char* what;
    std::function<void()> damage;
    const char* said;
  };
  const std::vector<Damage> table = {
      {"the archive is a link to a whole copy outside",
       [] {
         fs::rename(kArchive, "OUTSIDE/COPY");
         fs::create_directory_symlink("../OUTSIDE/COPY", kArchive);
       },
       "PERIOD-113026 is a link"},
      {"CLIENT missing", [] { fs::remove(std::string(kArchive) + "/CLIENT"); }, "PERIOD-113026/CLIENT is missing"},
      {"GLTRAN missing", [] { fs::remove(std::string(kArchive) + "/GLTRAN"); }, "PERIOD-113026/GLTRAN is missing"},
      {"GLTRAN cut short",
       [] {
         const std::string p = std::string(kArchive) + "/GLTRAN";
         MakeWritable(p);
         fs::resize_file(p, fs::file_size(p) / 2);
       },
       "PERIOD-113026/GLTRAN holds 54 bytes where the close kept 108"},
      {"GLCOA emptied",
       [] {
         const std::string p = std::string(kArchive) + "/GLCOA";
         MakeWritable(p);
         fs::resize_file(p, 0);
       },
       "PERIOD-113026/GLCOA holds 0 bytes"},
      {"CLIENT overwritten",
       [] {
         const std::string p = std::string(kArchive) + "/CLIENT";
         std::string bytes = FileContents(p);
         bytes[0] = static_cast<char>(bytes[0] ^ 0x20);
         MakeWritable(p);
         Write(p, bytes);
       },
       "PERIOD-113026/CLIENT is not what the close kept"},
      {"the manifest missing", [] { fs::remove(std::string(kArchive) + "/MANIFEST"); }, "has no manifest"},
      {"the manifest changed",
       [] {
         const std::string p = std::string(kArchive) + "/MANIFEST";
         std::string bytes = FileContents(p);
         bytes[bytes.find("file GLTRAN ") + 12] = '9';
         MakeWritable(p);
         Write(p, bytes);
       },
       "PERIOD-113026/MANIFEST is damaged"},
      {"a file the close did not keep", [] { Write(std::string(kArchive) + "/ARCUST.Fil", "x"); },
       "PERIOD-113026/ARCUST.Fil is not a file the close kept"},
      {"an account added since", [] { ClientFixture(kClient).AddAccounts({fixture::Account("1020", "Bank")}); },
       "the chart of accounts (GLCOA)"},
      {"a synonym added since", [] { ClientFixture(kClient).AddSynonym("SALES", "4010"); },
       "the account synonyms (SYNONYM.NDX)"},
      {"an employee added since", [] { ClientFixture(kClient).AddEmployee(fixture::Employee("E2", "AL TWO")); },
       "the employees (EMPLOYEE.FIL)"},
      {"the settings changed since",
       [] {
         ClientFields fields;
         ASSERT_TRUE(ReadClientFields(kClient, fields));
         fields.name = "RENAMED";
         ASSERT_FALSE(WriteClientFields(kClient, fields));
       },
       "the client settings (CLIENT)"},
  };
  const Tree open = TakeTree(".", false);
  ASSERT_TRUE(Close().change.Made());
  const Tree closed = TakeTree(".");
  for (const Damage& c : table) {
    SCOPED_TRACE(c.what);
    c.damage();
    const Tree before = TakeTree(".");
    ChangeResult r = Reopen();
    ASSERT_EQ(r.status, ChangeResult::Status::Refused) << r.Message();
    EXPECT_NE(r.reason.find(c.said), std::string::npos) << r.reason;
    EXPECT_NE(r.reason.find("Nothing was changed."), std::string::npos) << r.reason;
    EXPECT_EQ(TakeTree("."), before);
    RestoreTree(closed);  // the closed books for the next case
    ASSERT_EQ(TakeTree("."), closed);
  }
  // The whole archive is taken, and the books are as they were.
  ASSERT_TRUE(Reopen().Made());
  EXPECT_EQ(TakeTree(".", false), open);
}

// The command line says the same and exits 1, with nothing changed.
TEST_F(CloseReopenHostile, TheCommandsExitOneAndSayNothingWasChanged) {
  fs::create_directory_symlink("../OUTSIDE", kArchive);
  const Tree before = TakeTree(".");
  std::ostringstream out, err;
  EXPECT_EQ(RunBooks({"close", kClient}, out, err), kBooksFailed);
  EXPECT_NE(err.str().find("PERIOD-113026 is already in the client directory (a link)"), std::string::npos)
      << err.str();
  EXPECT_EQ(TakeTree("."), before);
  fs::remove(kArchive);
  ASSERT_EQ(RunBooks({"close", kClient}, out, err), kBooksOk) << err.str();
  MakeWritable(std::string(kArchive) + "/GLCOA");
  fs::resize_file(std::string(kArchive) + "/GLCOA", 10);
  const Tree damaged = TakeTree(".");
  std::ostringstream out2, err2;
  EXPECT_EQ(RunBooks({"reopen", kClient}, out2, err2), kBooksFailed);
  EXPECT_NE(err2.str().find("PERIOD-113026/GLCOA holds 10 bytes"), std::string::npos) << err2.str();
  EXPECT_EQ(TakeTree("."), damaged);
}

// Lines dated outside the period stop the close, each named by record and
// date; a PADJ line before the period is a prior-period adjustment and
// passes; --accept-dates closes anyway.
TEST_F(CloseReopenHostile, LinesDatedOutsideThePeriodStopTheCloseUnlessAccepted) {
  struct Case {
    const char* journal;
    const char* date;
    const char* said;  // nullptr: the close goes ahead
  };
  const std::vector<Case> table = {
      {"GJ", "120126", "record 3 (reference R2) is dated 12/01/26, after the period end 11/30/26"},
      {"GJ", "103126", "record 3 (reference R2) is dated 10/31/26, before the period's first day 11/01/26"},
      {"PADJ", "120126", "record 3 (reference R2) is dated 12/01/26, after the period end 11/30/26"},
      {"padj", "103126", nullptr},
      {"GJ", "110126", nullptr},
      {"GJ", "113026", nullptr},
  };
  const Tree open = TakeTree(".");
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.journal) + " " + c.date);
    // A memo line, so the totals stay as they are.
    ClientFixture(kClient).AddTransactions({{c.journal, c.date, "R2", "Note", "*", 0}});
    ASSERT_TRUE(CheckClient(kClient).empty());
    const Tree before = TakeTree(".");
    CloseResult r = Close();
    if (c.said) {
      ASSERT_EQ(r.change.status, ChangeResult::Status::Refused);
      EXPECT_NE(r.change.reason.find(c.said), std::string::npos) << r.change.reason;
      EXPECT_NE(r.change.reason.find("--accept-dates"), std::string::npos) << r.change.reason;
      EXPECT_EQ(TakeTree("."), before);
      std::ostringstream out, err;
      ASSERT_EQ(RunBooks({"close", kClient, "--accept-dates"}, out, err), kBooksOk) << err.str();
    } else {
      ASSERT_TRUE(r.change.Made()) << r.change.Message();
    }
    ASSERT_TRUE(Reopen().Made());
    RestoreTree(open);  // without the memo line
  }
}

// Many such lines: the first are named, the rest counted.
TEST_F(CloseReopenHostile, ManyLinesDatedOutsideThePeriodAreCountedAfterTheFirstOnes) {
  std::vector<TransactionSetup> notes(25, TransactionSetup{"GJ", "120126", "N", "Note", "*", 0});
  ClientFixture(kClient).AddTransactions(notes);
  CloseResult r = Close();
  ASSERT_EQ(r.change.status, ChangeResult::Status::Refused);
  EXPECT_NE(r.change.reason.find("25 lines are dated outside the period ending 11/30/26"), std::string::npos);
  EXPECT_NE(r.change.reason.find("record 22 (reference N) is dated 12/01/26"), std::string::npos);
  EXPECT_EQ(r.change.reason.find("record 23 "), std::string::npos);
  EXPECT_NE(r.change.reason.find("and 5 more"), std::string::npos) << r.change.reason;
}

// Opening the new period in the window changes nothing the reopen checks:
// a session started and ended leaves the reopen possible.
TEST_F(CloseReopenHostile, ASessionOfTheNewPeriodThatPostsNothingLeavesTheReopenPossible) {
  const Tree open = Books();
  ASSERT_TRUE(Close().change.Made());
  {
    PostingSession s;
    StartTestSession(s, kClient);
    EndSessionCore(s);
  }
  ChangeResult r = Reopen();
  ASSERT_TRUE(r.Made()) << r.Message();
  EXPECT_EQ(Books(), open);
}

TEST_F(CloseReopenHostile, AKillAtEveryCallOfACloseOrReopenLeavesTheBooksWhollyBeforeOrAfter) {
  const Tree open = Books();
  ASSERT_TRUE(Close().change.Made());
  const Tree closed = Books();
  ASSERT_TRUE(Reopen().Made());
  ASSERT_EQ(Books(), open);

  struct Sweep {
    const char* name;
    const Tree &from, &to;
    std::function<bool()> op, back;
  };
  const std::vector<Sweep> sweeps = {
      {"close", open, closed, [this] { return Close().change.Made(); }, [this] { return Reopen().Made(); }},
      {"reopen", closed, open, [this] { return Reopen().Made(); }, [this] { return Close().change.Made(); }},
  };
  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(sweep.name);
    if (&sweep.from == &closed) {
      ASSERT_TRUE(Close().change.Made());
    }
    int wholeBefore = 0, wholeAfter = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      ASSERT_EQ(Books(), sweep.from);
      if (RunKilledAt(n, sweep.op)) {
        EXPECT_EQ(Books(), sweep.to);
        ASSERT_TRUE(sweep.back());
        break;
      }
      ASSERT_NE(RecoverChangeJournal(kClient), RecoveryResult::Failed);
      EXPECT_TRUE(CheckClient(kClient).empty());
      const Tree now = Books();
      if (now == sweep.to) {
        ++wholeAfter;
        ASSERT_TRUE(sweep.back());
      } else {
        ++wholeBefore;
        ASSERT_EQ(now, sweep.from) << "neither before nor after";
      }
    }
    EXPECT_GT(wholeBefore, 10);
    EXPECT_GT(wholeAfter, 0);
  }
}

TEST_F(CloseReopenHostile, AFailureAtEveryCallOfACloseOrReopenLeavesTheBooksWhollyBeforeOrAfter) {
  const Tree open = Books();
  ASSERT_TRUE(Close().change.Made());
  const Tree closed = Books();
  ASSERT_TRUE(Reopen().Made());
  for (bool reopening : {false, true}) {
    SCOPED_TRACE(reopening ? "reopen" : "close");
    const Tree& from = reopening ? closed : open;
    const Tree& to = reopening ? open : closed;
    if (reopening) {
      ASSERT_TRUE(Close().change.Made());
    }
    int failures = 0;
    for (FsCall kind : {FsCall::Open, FsCall::Read, FsCall::Write, FsCall::Sync, FsCall::Truncate, FsCall::Unlink,
                        FsCall::Size, FsCall::MakeDirectory}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(FsCallName(kind)) + " " + std::to_string(n));
        ChangeResult r;
        bool fired = false;
        {
          FaultyFileSystem faults;
          faults.FailNth(kind, n, EIO);
          r = reopening ? Reopen() : Close().change;
          fired = faults.Fired();
        }
        ASSERT_NE(RecoverChangeJournal(kClient), RecoveryResult::Failed);
        EXPECT_TRUE(CheckClient(kClient).empty());
        if (r.Made()) {
          EXPECT_EQ(Books(), to);
          ASSERT_TRUE(reopening ? Close().change.Made() : Reopen().Made());
        } else {
          ++failures;
          EXPECT_NE(r.Message().find("Nothing was changed."), std::string::npos) << r.Message();
          EXPECT_EQ(Books(), from) << r.Message();
        }
        ASSERT_EQ(Books(), from);
        if (!fired) break;
      }
    }
    EXPECT_GT(failures, 10);
  }
}

// A disk that fills up part way and stays full: "Nothing was changed" is
// said only when the books are as they were; otherwise the message says
// they are put back later, and the next recovery does put them back.
TEST_F(CloseReopenHostile, AFullDiskSaysNothingWasChangedOnlyWhenThatIsSo) {
  const Tree open = Books();
  ASSERT_TRUE(Close().change.Made());
  const Tree closed = Books();
  ASSERT_TRUE(Reopen().Made());
  int pending = 0;
  for (bool reopening : {false, true}) {
    SCOPED_TRACE(reopening ? "reopen" : "close");
    const Tree& from = reopening ? closed : open;
    const Tree& to = reopening ? open : closed;
    if (reopening) {
      ASSERT_TRUE(Close().change.Made());
    }
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      ChangeResult r;
      bool fired = false;
      Tree during;
      {
        FaultyFileSystem faults;
        faults.FailNth(FsCall::Write, n, ENOSPC, /*persistent=*/true);
        r = reopening ? Reopen() : Close().change;
        fired = faults.Fired();
        during = Books();
      }
      if (r.Made()) {
        EXPECT_EQ(during, to);
        ASSERT_TRUE(reopening ? Close().change.Made() : Reopen().Made());
      } else if (r.Message().find("Nothing was changed.") != std::string::npos) {
        EXPECT_EQ(during, from) << r.Message();
      } else {
        ++pending;
        EXPECT_NE(r.Message().find("could not be put back yet"), std::string::npos) << r.Message();
        ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
      }
      EXPECT_TRUE(CheckClient(kClient).empty());
      ASSERT_EQ(Books(), from);
      if (!fired) break;
    }
  }
  EXPECT_GT(pending, 0);
}

}  // namespace
