// A change that an earlier run left half made, met from the command line:
// every command that only reads refuses with what to do and a status of
// its own, reading nothing and writing nothing; journal-books recover
// finishes the change and says how.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "books/run_books.h"
#include "records/change_recovery.h"
#include "session/client_lock.h"
#include "support/faulty_file_system.h"
#include "support/interrupted_change.h"
#include "records/record_file.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

class InterruptedChangeCommands : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    AddNumberedLines(3);
  }
  // Every file of the client, the undo file included, byte for byte.
  static books::Snapshot All() { return books::Take("DEMO"); }
  static books::Snapshot BooksOnly() {
    books::Snapshot snapshot = books::Take("DEMO");
    snapshot.erase(kChangeJournalName);
    return snapshot;
  }
};

TEST_F(InterruptedChangeCommands, EveryReadingCommandSaysWhatToDoAndReadsNothing) {
  LeaveInterruptedPosting("DEMO", false);
  ASSERT_TRUE(HasPendingUndo("DEMO"));
  const books::Snapshot before = All();
  const std::vector<std::vector<std::string>> commands = {
      {"check", "DEMO"},
      {"report", "trial-balance", "DEMO", "--text"},
      {"export", "DEMO", "--format", "csv"},
      {"export", "DEMO", "--format", "ledger"},
      {"chart", "export", "DEMO"},
      {"synonyms", "export", "DEMO"},
      {"customers", "export", "DEMO"},
      {"payees", "export", "DEMO"},
      {"employees", "export", "DEMO"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const BooksRun run = Books(args);
    EXPECT_EQ(run.code, kBooksInterrupted);
    EXPECT_NE(run.err.find("an interrupted change is waiting in DEMO: run journal-books recover DEMO, or open "
                           "the client in journal-posting. Nothing was read."),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(All(), before) << "a reading command changes nothing, the undo file included";
  }
  // The status is told where the exit statuses are.
  EXPECT_NE(Books({"--help"}).out.find("4 an interrupted change waits"), std::string::npos);
  EXPECT_NE(Books({"check", "--help"}).out.find("4 an interrupted change waits"), std::string::npos);
}

TEST_F(InterruptedChangeCommands, RecoverRollsBackOrKeepsTheChangeAndSaysWhich) {
  struct Case {
    const char* name;
    bool wholly;
    const char* says;
  } cases[] = {
      {"cut short", false, "The interrupted change in DEMO was rolled back: the files are as they were before it."},
      {"saved in full", true, "The interrupted change in DEMO had been saved in full and is kept as finished."},
  };
  const books::Snapshot start = BooksOnly();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, bytes] : start) books::Write("DEMO/" + name, bytes);
    std::remove(("DEMO/" + std::string(kChangeJournalName)).c_str());
    LeaveInterruptedPosting("DEMO", c.wholly);
    // What the posting leaves when made in full: the files as they are
    // now, with the control record that the cut-short case put back.
    books::Snapshot made = BooksOnly();
    const BooksRun run = Books({"recover", "DEMO"});
    EXPECT_EQ(run.code, kBooksOk) << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Files it touched: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("GLTRAN.CTL"), std::string::npos) << run.out;
    EXPECT_FALSE(HasPendingUndo("DEMO"));
    if (c.wholly) {
      EXPECT_EQ(BooksOnly(), made);
      EXPECT_NE(BooksOnly(), start);
    } else {
      EXPECT_EQ(BooksOnly(), start);
    }
    // The reading commands read the client again.
    EXPECT_NE(Books({"check", "DEMO"}).code, kBooksInterrupted);
    // A second run finds nothing left.
    const BooksRun again = Books({"recover", "DEMO"});
    EXPECT_EQ(again.code, kBooksOk);
    EXPECT_EQ(again.out, "Nothing to do: no interrupted change waits in DEMO.\n");
  }
}

const std::string kUndoPath = "DEMO/" + std::string(kChangeJournalName);

// Puts mark in place of the undo file's first mark, keeping the rest.
void Remark(const char (&mark)[9]) {
  books::Bytes undo = books::Read(kUndoPath);
  ASSERT_GE(undo.size(), 24u);
  std::copy(mark, mark + 8, undo.begin());
  books::Write(kUndoPath, undo);
}

// The client's files as in snapshot, and no other.
void Reset(const books::Snapshot& snapshot) {
  std::filesystem::remove_all("DEMO");
  books::Restore("DEMO", snapshot);
}

bool UndoNameFree() {
  struct stat st;
  return ::lstat(kUndoPath.c_str(), &st) != 0 && errno == ENOENT;
}

// Each kind of undo file a run can leave, told apart: the blank one a
// finished change leaves is no interrupted change; one cut short before
// the files were touched changed nothing; a pending one is finished or
// rolled back; one given up is always rolled back.
TEST_F(InterruptedChangeCommands, RecoverTellsEachKindOfLeftoverUndoFileApart) {
  enum class After { AsLeft, AsBefore };
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool interrupted;   // the reading commands refuse it as an interrupted change
    const char* says;   // recover's whole output
    After books;        // the books after recover
  };
  const Case cases[] = {
      {"blank over a whole undo file: the change had finished",
       [] {
         LeaveInterruptedPosting("DEMO", true);
         Remark("\0\0\0\0\0\0\0\0");
       },
       false, "Nothing to do: the last change to DEMO was complete; the blank undo file it left was removed.\n",
       After::AsLeft},
      {"empty: cut short before its first byte", [] { books::Write(kUndoPath, {}); }, false,
       "Nothing to do: the interrupted change in DEMO had not yet changed any file; its undo file was removed.\n",
       After::AsLeft},
      {"its mark over a body whose check fails: cut short before its sync",
       [] {
         std::vector<std::uint8_t> undo = EncodeUndoPlan(UndoPlan{});
         undo.back() ^= 0xFF;
         books::Write(kUndoPath, undo);
       },
       true,
       "Nothing to do: the interrupted change in DEMO had not yet changed any file; its undo file was removed.\n",
       After::AsLeft},
      {"pending, the files not wholly changed", [] { LeaveInterruptedPosting("DEMO", false); }, true,
       "The interrupted change in DEMO was rolled back: the files are as they were before it. Files it touched: ",
       After::AsBefore},
      {"pending, every file wholly changed", [] { LeaveInterruptedPosting("DEMO", true); }, true,
       "The interrupted change in DEMO had been saved in full and is kept as finished. Files it touched: ",
       After::AsLeft},
      {"given up, every file wholly changed",
       [] {
         LeaveInterruptedPosting("DEMO", true);
         Remark("JPUNDBAK");
       },
       true,
       "The interrupted change in DEMO was rolled back: the files are as they were before it. Files it touched: ",
       After::AsBefore},
  };
  const books::Snapshot start = BooksOnly();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(start);
    c.plant();
    const books::Snapshot left = BooksOnly();
    EXPECT_EQ(Books({"check", "DEMO"}).code == kBooksInterrupted, c.interrupted);
    EXPECT_FALSE(UndoNameFree()) << "a reading command leaves the undo file";
    const BooksRun run = Books({"recover", "DEMO"});
    EXPECT_EQ(run.code, kBooksOk) << run.err;
    EXPECT_EQ(run.out.substr(0, std::string(c.says).size()), c.says) << run.out;
    EXPECT_TRUE(UndoNameFree());
    EXPECT_EQ(BooksOnly(), c.books == After::AsLeft ? left : start);
    EXPECT_NE(Books({"check", "DEMO"}).code, kBooksInterrupted);
  }
}

// A command that changes the client finishes an interrupted change first,
// as recover does, says on standard error which was done, and then does
// its own work; the blank undo file of a finished change is not mentioned.
TEST_F(InterruptedChangeCommands, EveryChangingCommandSaysWhatBecameOfAnInterruptedChange) {
  books::Write("syn.csv", {'c', 'o', 'd', 'e', ',', 'a', 'c', 'c', 'o', 'u', 'n', 't', '\n', 'B', 'A', 'N', 'K', ',',
                           '1', '0', '0', '0', '\n'});
  const struct {
    std::vector<std::string> args;
    const char* command;  // as the messages name it
  } commands[] = {
      {{"settings", "DEMO", "--set", "name=Renamed"}, "settings"},
      {{"synonyms", "import", "DEMO", "syn.csv"}, "synonyms import"},
      {{"update-employees", "DEMO"}, "update-employees"},
  };
  const struct {
    const char* name;
    std::function<void()> plant;
    const char* says;  // "" for nothing at all
  } leftovers[] = {
      {"pending, rolled back", [] { LeaveInterruptedPosting("DEMO", false); },
       "the interrupted change in DEMO was rolled back: the files are as they were before it. Files it touched: "},
      {"pending, kept", [] { LeaveInterruptedPosting("DEMO", true); },
       "the interrupted change in DEMO had been saved in full and is kept as finished. Files it touched: "},
      {"blank",
       [] {
         LeaveInterruptedPosting("DEMO", true);
         Remark("\0\0\0\0\0\0\0\0");
       },
       ""},
  };
  const books::Snapshot start = BooksOnly();
  for (const auto& command : commands) {
    // What the command alone leaves, from the same books.
    Reset(start);
    const BooksRun alone = Books(command.args);
    ASSERT_EQ(alone.code, kBooksOk) << command.command << ": " << alone.err;
    for (const auto& leftover : leftovers) {
      SCOPED_TRACE(std::string(command.command) + ", " + leftover.name);
      Reset(start);
      leftover.plant();
      const BooksRun run = Books(command.args);
      EXPECT_EQ(run.code, kBooksOk) << run.err;
      EXPECT_EQ(run.out, alone.out) << "the command's own work follows";
      if (*leftover.says) {
        const std::string said = "journal-books " + std::string(command.command) + ": " + leftover.says;
        EXPECT_EQ(run.err.substr(0, said.size()), said) << run.err;
        EXPECT_NE(run.err.find("GLTRAN.CTL"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line, before the command's own: " << run.err;
      } else {
        EXPECT_EQ(run.err, alone.err);
      }
      EXPECT_FALSE(HasPendingUndo("DEMO"));
    }
  }
}

// Something else under the undo file's name holds no undo of this program:
// what the last change left cannot be told. It is left alone, check
// reports it, recover says what it is, and no other command reads or
// changes the client while it is there.
TEST_F(InterruptedChangeCommands, AnUndoFileNameTakenBySomethingElseIsLeftAloneAndReported) {
  std::filesystem::create_directory("OUTSIDE");
  books::Write("OUTSIDE/victim", {'v'});
  const struct {
    const char* what;
    std::function<void()> plant;
    mode_t kind;
  } kinds[] = {
      {"a directory", [] { std::filesystem::create_directory(kUndoPath); }, S_IFDIR},
      {"a symbolic link", [] { std::filesystem::create_symlink("../OUTSIDE/victim", kUndoPath); }, S_IFLNK},
      {"a symbolic link", [] { std::filesystem::create_symlink("../OUTSIDE/nowhere", kUndoPath); }, S_IFLNK},
      {"a named pipe", [] { ASSERT_EQ(::mkfifo(kUndoPath.c_str(), 0666), 0); }, S_IFIFO},
  };
  const books::Snapshot start = BooksOnly();
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    std::filesystem::remove_all(kUndoPath);
    kind.plant();
    const std::string taken = "the undo file's name POSTING.JNL in DEMO is taken by " + std::string(kind.what) +
                              ", not an undo file of this program: it was left alone";

    const BooksRun check = Books({"check", "DEMO"});
    EXPECT_EQ(check.code, kBooksFailed) << check.err;
    EXPECT_EQ(check.out.rfind("POSTING.JNL: the undo file's name is taken by " + std::string(kind.what), 0), 0u)
        << check.out;

    const BooksRun recover = Books({"recover", "DEMO"});
    EXPECT_EQ(recover.code, kBooksFailed);
    EXPECT_TRUE(recover.out.empty()) << recover.out;
    EXPECT_NE(recover.err.find("journal-books recover: " + taken), std::string::npos) << recover.err;

    const BooksRun report = Books({"report", "trial-balance", "DEMO", "--text"});
    EXPECT_EQ(report.code, kBooksFailed);
    EXPECT_TRUE(report.out.empty()) << report.out;
    EXPECT_NE(report.err.find(taken), std::string::npos) << report.err;
    EXPECT_NE(report.err.find("nothing was read"), std::string::npos) << report.err;

    const BooksRun settings = Books({"settings", "DEMO", "--set", "name=Renamed"});
    EXPECT_EQ(settings.code, kBooksFailed);
    EXPECT_NE(settings.err.find(taken), std::string::npos) << settings.err;
    EXPECT_NE(settings.err.find("nothing was changed"), std::string::npos) << settings.err;

    // The window's start finishes nothing either.
    {
      ClientLock session;
      ASSERT_EQ(session.Acquire("DEMO"), ClientLockStatus::Acquired);
      EXPECT_EQ(RecoverChangeJournal("DEMO"), RecoveryResult::Failed);
      TakeFileNotices();  // the notice the window adds is tried in the hostile files' table
      EXPECT_EQ(ClientRecoveryFailedMessage("DEMO"),
                "The files of client DEMO cannot be used: what the last change to them left cannot be told, so it "
                "could not be undone. Nothing was changed.");
    }

    struct stat st;
    ASSERT_EQ(::lstat(kUndoPath.c_str(), &st), 0) << "the entry stays";
    EXPECT_EQ(st.st_mode & S_IFMT, kind.kind);
    EXPECT_EQ(BooksOnly(), start);
    EXPECT_EQ(books::Read("OUTSIDE/victim"), (books::Bytes{'v'}));
    EXPECT_FALSE(std::filesystem::exists("OUTSIDE/nowhere"));
  }
}

TEST_F(InterruptedChangeCommands, RecoverThatCannotFinishSaysWhyAndKeepsTheUndoFile) {
  LeaveInterruptedPosting("DEMO", false);
  const books::Snapshot before = All();
  BooksRun run;
  {
    FaultyFileSystem fs;
    fs.FailNth(FsCall::Read, 1, EIO, true);
    run = Books({"recover", "DEMO"});
    EXPECT_TRUE(fs.Fired());
  }
  EXPECT_EQ(run.code, kBooksFailed);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("journal-books recover: the interrupted change in DEMO could not be finished (" +
                         std::string(std::strerror(EIO)) + "). Its undo file stays for another try"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(HasPendingUndo("DEMO"));
  EXPECT_EQ(All(), before);

  // Held by a session, the client is not touched at all.
  ClientLock session;
  ASSERT_EQ(session.Acquire("DEMO"), ClientLockStatus::Acquired);
  const BooksRun busy = Books({"recover", "DEMO"});
  EXPECT_EQ(busy.code, kBooksFailed);
  EXPECT_NE(busy.err.find("is open in another session"), std::string::npos) << busy.err;
  EXPECT_TRUE(HasPendingUndo("DEMO"));
  session.Release();

  EXPECT_EQ(Books({"recover", "NOPE"}).code, kBooksFailed);
  EXPECT_EQ(Books({"recover"}).code, kBooksUsage);
  EXPECT_EQ(Books({"recover", "A", "B"}).code, kBooksUsage);
}

}  // namespace
