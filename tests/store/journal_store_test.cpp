/*
 * Runs the journal store against real files in a client directory: one of fixed-size lines, one
 * holding the control record. OpenJournalStore() comes first, since it fills the session's count
 * and total and opens the files that reads, writes and moves work on. The moves shift lines but
 * leave the count to the caller. Results are often checked as raw file bytes, and a forked process
 * plays the second running session.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/byte_order.h"
#include "store/journal_store.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

// Five lines told apart by their journal code L1..L5.
std::vector<GlTranRecord> FiveLines() {
  std::vector<GlTranRecord> lines;
  for (int i = 1; i <= 5; ++i)
    lines.push_back(Line("L" + std::to_string(i), "010526", std::to_string(i), "Line", "1000", i * 1.25));
  return lines;
}

std::vector<std::string> Journals(const std::string& path) {
  std::vector<std::uint8_t> bytes = FileBytes(path);
  std::vector<std::string> out;
  for (std::size_t at = 0; at + GlTranRecord::kSize <= bytes.size(); at += GlTranRecord::kSize)
    out.push_back(GlTranRecord::Decode(bytes.data() + at).journal);
  return out;
}

class JournalStoreTest : public ::testing::Test {
 protected:
  PostingSession session;
  TempDir dir;
  void SetUp() override { session.clientDirectory = "DEMO"; }
};

TEST_F(JournalStoreTest, MissingFilesAreCreatedEmpty) {
  std::filesystem::create_directory("DEMO");
  // Wrong figures beforehand, so the zeros below must come from the open and not from the
  // session's defaults.
  session.recordCount = 9;
  session.journalTotal = 99;
  ASSERT_TRUE(OpenJournalStore(session));
  EXPECT_TRUE(std::filesystem::exists("DEMO/GLTRAN"));
  EXPECT_TRUE(std::filesystem::exists("DEMO/GLTRAN.CTL"));
  EXPECT_EQ(std::filesystem::file_size("DEMO/GLTRAN"), 0u);
  EXPECT_EQ(session.recordCount, 0);
  EXPECT_EQ(session.journalTotal, 0);
}

TEST_F(JournalStoreTest, MissingClientDirectoryOpensNothing) {
  // Missing files are created but a missing directory is not, and after the failed open a write is
  // refused.
  EXPECT_FALSE(OpenJournalStore(session));
  EXPECT_EQ(session.recordCount, 0);
  EXPECT_FALSE(WriteTransaction(session, 1, Line("GJ", "010526", "1", "x", "1000", 1)));
  EXPECT_FALSE(std::filesystem::exists("DEMO"));
}

TEST_F(JournalStoreTest, CountAndTotalComeFromTheControlRecord) {
  // Counts are two bytes, low byte first: FF 7F is 32767, while FF FF is -1 and gives 0. In the
  // short row the 11 is the lowest byte of the total, a double far too small to make a cent.
  struct Case {
    std::vector<std::uint8_t> control;
    int count;
    MoneyCents total;
  } cases[] = {
      {{}, 0, 0},                                      // empty control file
      {{3, 0, 0xAE, 0x47, 0xE1, 0x7A, 0x14, 0xAE, 0x28, 0xC0}, 3, -1234},  // no text or figure
      {{2, 0, 0x11}, 2, 0},                            // short: the rest reads as zeros
      {{0xFF, 0xFF}, 0, 0},                            // a negative count means no lines
      {{0xFF, 0x7F}, 32767, 0},
  };
  for (auto& c : cases) {
    std::filesystem::create_directory("DEMO");
    WriteFileBytes("DEMO/GLTRAN.CTL", c.control);
    ASSERT_TRUE(OpenJournalStore(session));
    EXPECT_EQ(session.recordCount, c.count);
    EXPECT_EQ(session.journalTotal, c.total);
    // The text begins at byte 10, where the longest of these files ends, so all 25 characters are
    // filled in as zeros.
    GlTranControl read = ReadControl(session);
    EXPECT_EQ(read.controlText, (std::array<std::uint8_t, 25>{}));
  }
}

TEST_F(JournalStoreTest, ControlRecordRoundTripsWhole) {
  std::filesystem::create_directory("DEMO");
  ASSERT_TRUE(OpenJournalStore(session));
  GlTranControl c;
  c.count = 4;
  c.total = -0.5;
  for (int i = 0; i < 25; ++i) c.controlText[i] = static_cast<std::uint8_t>('a' + i);
  c.reserved = {9, 8, 7, 6};
  ASSERT_TRUE(WriteControl(session, c));
  EXPECT_EQ(FileBytes("DEMO/GLTRAN.CTL").size(), GlTranControl::kSize);
  EXPECT_EQ(ReadControl(session).Encode(), c.Encode());
  ASSERT_TRUE(OpenJournalStore(session));  // reopening in the same run is allowed
  EXPECT_EQ(session.recordCount, 4);
  EXPECT_EQ(session.journalTotal, -50);
}

TEST_F(JournalStoreTest, WriteAndReadLines) {
  std::filesystem::create_directory("DEMO");
  ASSERT_TRUE(OpenJournalStore(session));
  GlTranRecord r = Line("GJ", "010526", "A1", "Office supplies", "6100", -12.34);
  // Record numbers start at 1: record 1 lies at byte 0 and record 2 at byte 54, which makes the
  // file 108 bytes long.
  EXPECT_FALSE(WriteTransaction(session, 0, r));  // record number 0 writes nothing
  EXPECT_EQ(std::filesystem::file_size("DEMO/GLTRAN"), 0u);
  ASSERT_TRUE(WriteTransaction(session, 1, r));
  ASSERT_TRUE(WriteTransaction(session, 2, r));
  EXPECT_EQ(std::filesystem::file_size("DEMO/GLTRAN"), 2 * GlTranRecord::kSize);
  GlTranRecord back = ReadTransaction(session, 2);
  EXPECT_EQ(back.reference, "A1   ");
  EXPECT_EQ(CentsFromDouble(back.amount), -1234);
  // Past the end: zeros.
  EXPECT_EQ(ReadTransaction(session, 7).Encode(), (std::array<std::uint8_t, GlTranRecord::kSize>{}));
}

TEST_F(JournalStoreTest, DeleteThreeOfFiveKeepsTheLengthAndAStaleCopy) {
  WriteJournalFiles("DEMO", FiveLines());
  ASSERT_TRUE(OpenJournalStore(session));
  ASSERT_TRUE(CloseGapAt(session, 3));
  EXPECT_EQ(Journals("DEMO/GLTRAN"), (std::vector<std::string>{"L1  ", "L2  ", "L4  ", "L5  ", "L5  "}));
  EXPECT_EQ(session.recordCount, 5);  // the caller lowers the count
  // With four lines left the next new line is number 5; it overwrites the stale copy and the file
  // stays five records long.
  session.recordCount = 4;
  ASSERT_TRUE(WriteTransaction(session, 5, Line("L6", "010526", "6", "Line", "1000", 6)));
  EXPECT_EQ(Journals("DEMO/GLTRAN"), (std::vector<std::string>{"L1  ", "L2  ", "L4  ", "L5  ", "L6  "}));
}

TEST_F(JournalStoreTest, InsertAtTwoOfFiveMovesTheRestUp) {
  WriteJournalFiles("DEMO", FiveLines());
  ASSERT_TRUE(OpenJournalStore(session));
  ASSERT_TRUE(OpenGapAt(session, 2));
  ASSERT_TRUE(WriteTransaction(session, 2, Line("NEW", "010526", "9", "Inserted", "1000", 9)));
  EXPECT_EQ(Journals("DEMO/GLTRAN"),
            (std::vector<std::string>{"L1  ", "NEW ", "L2  ", "L3  ", "L4  ", "L5  "}));
}

// The moves as the lines are copied one at a time: the bytes the block
// moves must give.
void MoveOneByOne(PostingSession& s, bool openGap, int n) {
  // Opening copies from the last line down, closing from line n + 1 up, so that a line is read
  // before it is overwritten. Opening at 2 in rising order would put L2 into record 3 and then
  // copy it on into the later ones.
  if (openGap) {
    for (int i = s.recordCount; i >= n; --i) WriteTransaction(s, i + 1, ReadTransaction(s, i));
  } else {
    for (int i = n + 1; i <= s.recordCount; ++i) WriteTransaction(s, i - 1, ReadTransaction(s, i));
  }
}

TEST_F(JournalStoreTest, BlockMovesGiveTheBytesOfOneByOneCopies) {
  struct Case {
    bool openGap;
    int n, count;
  } cases[] = {
      {true, 1, 5}, {true, 5, 5}, {true, 3, 7},  // count beyond the file: lines past its end are zeros
      {false, 1, 5}, {false, 5, 5}, {false, 2, 7}, {false, 4, 4},
  };
  for (auto& c : cases) {
    WriteJournalFiles("DEMO", FiveLines());
    WriteJournalFiles("COPY", FiveLines());
    PostingSession expected;
    expected.clientDirectory = "COPY";
    ASSERT_TRUE(OpenJournalStore(session));
    ASSERT_TRUE(OpenJournalStore(expected));
    // Set after the opens, because each open takes the count from the control record, which says
    // five.
    session.recordCount = expected.recordCount = c.count;
    ASSERT_TRUE(c.openGap ? OpenGapAt(session, c.n) : CloseGapAt(session, c.n));
    MoveOneByOne(expected, c.openGap, c.n);
    EXPECT_EQ(FileBytes("DEMO/GLTRAN"), FileBytes("COPY/GLTRAN"))
        << (c.openGap ? "open" : "close") << " at " << c.n << " of " << c.count;
  }
}

TEST_F(JournalStoreTest, MovesOutsideTheLinesChangeNothing) {
  WriteJournalFiles("DEMO", FiveLines());
  ASSERT_TRUE(OpenJournalStore(session));
  std::vector<std::uint8_t> before = FileBytes("DEMO/GLTRAN");
  // With five lines a gap may open at 1 to 6, since 6 is where an appended line goes, but only 1
  // to 5 can be closed.
  EXPECT_FALSE(OpenGapAt(session, 0));
  EXPECT_TRUE(OpenGapAt(session, 6));  // the end: nothing to move
  EXPECT_FALSE(OpenGapAt(session, 7));
  EXPECT_FALSE(CloseGapAt(session, 0));
  EXPECT_FALSE(CloseGapAt(session, 6));
  EXPECT_EQ(FileBytes("DEMO/GLTRAN"), before);
}

// A second running session on the same client: it is told the store could
// not be opened for writing, and cannot write either file.
TEST_F(JournalStoreTest, AnotherRunningSessionIsRefused) {
  WriteJournalFiles("DEMO", FiveLines());
  // Two pipes set the order: one tells this process that the child has tried its open, the other
  // keeps the child running, and so holding the store, until this side closes it.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // The fork comes before this process opens the store, so the child inherits no open journal
  // files.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(release[1]);
    // The child has just closed its copy of the release pipe's write end; while that was open, its
    // read below could not see the pipe end.
    PostingSession other;
    other.clientDirectory = "DEMO";
    char c = OpenJournalStore(other) ? 'Y' : 'N';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  ::close(release[0]);
  ::close(ready[1]);
  char opened = 0;
  // Blocks until the child reports. As this side's write end is closed, a child that died early
  // gives 0 bytes and a failed assertion instead of a hang.
  ASSERT_EQ(::read(ready[0], &opened, 1), 1);
  EXPECT_EQ(opened, 'Y');
  std::vector<std::uint8_t> before = FileBytes("DEMO/GLTRAN.CTL");
  session.recordCount = 3;  // what the session had before the refused reopen
  session.journalTotal = 125;
  // A refused reopen keeps the session's count and total but leaves both files closed, which is
  // why the two writes below fail.
  EXPECT_FALSE(OpenJournalStore(session));
  EXPECT_EQ(session.recordCount, 3);
  EXPECT_EQ(session.journalTotal, 125);
  EXPECT_FALSE(session.journal.transactions.IsOpen());
  EXPECT_FALSE(session.journal.control.IsOpen());
  EXPECT_FALSE(WriteControl(session, GlTranControl{}));
  EXPECT_FALSE(WriteTransaction(session, 1, Line("X", "010526", "1", "x", "1000", 1)));
  EXPECT_EQ(FileBytes("DEMO/GLTRAN.CTL"), before);
  ::close(release[1]);
  // The child's read returns once the release pipe is closed. Waiting for its exit matters, as the
  // open below succeeds only after the child has let go of the files.
  int status;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(OpenJournalStore(session));  // free again once it has ended
  EXPECT_EQ(session.recordCount, 5);
}

}  // namespace
