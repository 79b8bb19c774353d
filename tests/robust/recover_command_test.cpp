// A change that an earlier run left half made, met from the command line:
// every command that only reads refuses with what to do and a status of
// its own, reading nothing and writing nothing; journal-books recover
// finishes the change and says how.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "book_files.h"
#include "books/run_books.h"
#include "records/change_recovery.h"
#include "session/client_lock.h"
#include "support/faulty_file_system.h"
#include "support/interrupted_change.h"
#include "ui/entry_test_harness.h"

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

TEST_F(InterruptedChangeCommands, RecoverOfAnUndoFileFromBeforeAnyChangeRemovesItOnly) {
  const books::Snapshot before = BooksOnly();
  // The mark of a change still to finish, over a body whose check fails:
  // its writing was cut short, before any file was touched.
  std::vector<std::uint8_t> undo = EncodeUndoPlan(UndoPlan{});
  undo.back() ^= 0xFF;
  books::Write("DEMO/" + std::string(kChangeJournalName), undo);
  ASSERT_TRUE(HasPendingUndo("DEMO"));
  const BooksRun run = Books({"recover", "DEMO"});
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_EQ(run.out, "Nothing to do: the interrupted change in DEMO had not yet changed any file; its undo file was "
                     "removed.\n");
  EXPECT_FALSE(HasPendingUndo("DEMO"));
  EXPECT_EQ(books::Take("DEMO"), before);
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
