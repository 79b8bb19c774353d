// What the user sees when a change cannot be saved: a message box that says
// what failed and that the line was not posted (or inserted), the entry
// line as typed, the list and the books as before -- and Enter again, once
// the disk is back, makes the change.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "records/undo_file.h"
#include "support/faulty_file_system.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

class FailedChangeOnScreen : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    AddNumberedLines(3);
    Start();
  }
  std::vector<std::string> EntryTexts() {
    std::vector<std::string> texts;
    for (int id = kRecordNumberField; id <= kAmountField; ++id) texts.push_back(window.Text(id));
    return texts;
  }
  // Types date to amount, leaving the amount's Enter to the caller.
  void TypeAllButTheLastEnter(const std::string& amount) {
    for (const char* text : {"0610", "R9", "Rent for June", "5000"}) {
      window.Replace(window.FocusedControl(), text);
      window.Enter();
    }
    window.Replace(window.FocusedControl(), amount);
  }
  void ExpectNotMadeMessage(const char* notDone, int error) {
    ASSERT_FALSE(Messages().empty());
    const FakeWindow::Message& m = Messages().back();
    EXPECT_EQ(m.title, "Error");
    EXPECT_NE(m.text.find(notDone), std::string::npos) << m.text;
    EXPECT_NE(m.text.find(std::strerror(error)), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("Nothing was changed"), std::string::npos) << m.text;
  }
};

TEST_F(FailedChangeOnScreen, APostingThatCannotBeSavedKeepsTheTypedLine) {
  const books::Snapshot before = books::TakeBooks("DEMO");
  const std::vector<std::string> list = window.List();
  TypeAllButTheLastEnter("123.45");
  FaultyFileSystem fs;
  fs.FailNth(FsCall::Sync, 2, EIO);  // the sync of the changed files
  const std::vector<std::string> typed = EntryTexts();
  const std::size_t messages = Messages().size();
  window.Enter();
  ASSERT_TRUE(fs.Fired());
  ASSERT_EQ(Messages().size(), messages + 1);
  ExpectNotMadeMessage("The line was not posted.", EIO);
  EXPECT_EQ(EntryTexts(), typed);
  EXPECT_EQ(window.List(), list);
  EXPECT_EQ(session.recordCount, 3);
  EXPECT_EQ(books::TakeBooks("DEMO"), before);

  // The disk is back: the same Enter posts the line.
  fs.Reset();
  window.Enter();
  EXPECT_EQ(StoredCount(), 4);
  EXPECT_EQ(window.ListCount(), 4);
  EXPECT_EQ(Stored(4).description, FixedText("Rent for June", 25));
  EXPECT_EQ(window.Text(kRecordNumberField), "   5");
}

TEST_F(FailedChangeOnScreen, AnInsertThatCannotBeSavedStaysInInsertMode) {
  const books::Snapshot before = books::TakeBooks("DEMO");
  dialogs.askAnswers.push_back("2");
  window.MenuCommand(409);
  ASSERT_TRUE(ui.state.insertMode);
  TypeAllButTheLastEnter("5.00");
  FaultyFileSystem fs;
  fs.FailNth(FsCall::Write, 1, ENOSPC, true);  // the disk is full
  const std::vector<std::string> typed = EntryTexts();
  window.Enter();
  ASSERT_TRUE(fs.Fired());
  ExpectNotMadeMessage("The line was not inserted.", ENOSPC);
  EXPECT_TRUE(ui.state.insertMode);
  EXPECT_EQ(window.Text(kEntryCaption), "Insert Record 2");
  EXPECT_EQ(EntryTexts(), typed);
  EXPECT_EQ(books::TakeBooks("DEMO"), before);

  fs.Reset();
  window.Enter();
  EXPECT_FALSE(ui.state.insertMode);
  EXPECT_EQ(StoredCount(), 4);
  EXPECT_EQ(Stored(2).description, FixedText("Rent for June", 25));
}

}  // namespace
