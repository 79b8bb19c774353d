// What start-up tells the user of a change that an earlier run left half
// made: once, in a message box of the main window, that an interrupted
// change was found, whether it was undone or completed, and the files it
// touched -- and nothing when there was nothing to finish.
#include <gtest/gtest.h>

#include <string>

#include "support/book_files.h"
#include "records/change_recovery.h"
#include "support/interrupted_change.h"
#include "support/entry_harness.h"
#include "ui/effects/recovery_notice.h"

using namespace entry_test;

namespace {

class RecoveryNoticeTest : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    AddNumberedLines(3);
  }
  books::Snapshot Books() {
    books::Snapshot snapshot = books::Take("DEMO");
    snapshot.erase(kChangeJournalName);
    return snapshot;
  }
  // Start-up as the program runs it: the leftover change is finished
  // before anything reads the files, the window is built, and then the
  // notice goes up.
  void StartAfterRecovery() {
    const RecoveryNotice notice = RecoverInterruptedChange("DEMO");
    Start();
    ShowRecoveryNotice(window, notice);
  }
};

TEST_F(RecoveryNoticeTest, AnUndoneChangeIsToldOnceWithTheFilesItTouched) {
  const books::Snapshot before = Books();
  LeaveInterruptedPosting("DEMO", false);
  StartAfterRecovery();
  ASSERT_EQ(Messages().size(), 1u);
  const FakeWindow::Message& m = Messages()[0];
  EXPECT_EQ(m.title, "Interrupted change");
  EXPECT_EQ(m.style, kMbOk | kMbIconExclamation);
  EXPECT_NE(m.text.find("A change to the client's files was interrupted before it was saved in full"),
            std::string::npos) << m.text;
  EXPECT_NE(m.text.find("It has been undone"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("Files it touched: GLCOA, GLTRAN, GLTRAN.CTL."), std::string::npos) << m.text;
  EXPECT_EQ(Books(), before);
  EXPECT_EQ(session.recordCount, 3);
}

TEST_F(RecoveryNoticeTest, ACompletedChangeIsToldOnceWithTheFilesItTouched) {
  LeaveInterruptedPosting("DEMO", true);
  StartAfterRecovery();
  ASSERT_EQ(Messages().size(), 1u);
  const FakeWindow::Message& m = Messages()[0];
  EXPECT_EQ(m.title, "Interrupted change");
  EXPECT_EQ(m.style, kMbOk | kMbIconInformation);
  EXPECT_NE(m.text.find("interrupted after it had been saved in full"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("It has been completed"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("Files it touched: GLCOA, GLTRAN, GLTRAN.CTL."), std::string::npos) << m.text;
  EXPECT_EQ(StoredCount(), 4);
  EXPECT_EQ(session.recordCount, 4);
}

// Told once: the next start-up finds nothing to finish and says nothing;
// nor does one whose undo file never described a change that reached the
// files.
TEST_F(RecoveryNoticeTest, NothingToFinishSaysNothing) {
  LeaveInterruptedPosting("DEMO", false);
  EXPECT_EQ(RecoverInterruptedChange("DEMO").result, RecoveryResult::RolledBack);
  StartAfterRecovery();
  EXPECT_TRUE(Messages().empty());

  books::Write("DEMO/POSTING.JNL", books::Bytes(40, 0));  // a blank, or one cut short before its sync
  const RecoveryNotice notice = RecoverInterruptedChange("DEMO");
  EXPECT_EQ(notice.result, RecoveryResult::Discarded);
  ShowRecoveryNotice(window, notice);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
