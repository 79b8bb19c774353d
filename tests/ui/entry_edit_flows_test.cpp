#include <gtest/gtest.h>

#include <string>

#include "records/fixed_text.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

class EntryEditFlowsTest : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    AddNumberedLines(20);
    Start();
  }
  // Counts by title over all messages since the test began, so a repeated question shows up as 2
  // even when other messages came between.
  int DeleteQuestions() const {
    int n = 0;
    for (const auto& m : Messages())
      if (m.title == "Delete ?") ++n;
    return n;
  }
};

// Clicking a line and then clicking elsewhere asks about that line once.
TEST_F(EntryEditFlowsTest, ClickThenClickElsewhereAsksOnceAndNoKeepsTheLine) {
  window.SelectListLine(11);
  window.Click(kDescriptionField);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Delete record   12 ?");
  EXPECT_EQ(Messages()[0].title, "Delete ?");
  // The low four bits of a message box style hold the button set; the mask drops the icon and
  // default-button flags.
  EXPECT_EQ(Messages()[0].style & 0xF, kMbYesNo);
  // No is the default: the question follows a mere click into a field.
  EXPECT_TRUE(Messages()[0].style & kMbDefButton2);
  EXPECT_EQ(StoredCount(), 20);
  EXPECT_EQ(window.ListCount(), 20);
  // The refused question also clears the selection, which keeps the next loss of focus from asking
  // again. The focus ends in the date field, not in the description field that was clicked.
  EXPECT_EQ(window.SelectedLine(), -1);
  EXPECT_EQ(window.ListLine(11), session.ListLine(12));
  EXPECT_EQ(window.Pauses(), std::vector<int>{1});
  EXPECT_EQ(window.FocusedControl(), kDateField);
}

TEST_F(EntryEditFlowsTest, DoubleClickAsksOnceAndYesDeletes) {
  window.AnswerNext(kIdYes);
  window.DoubleClickListLine(11);
  EXPECT_EQ(DeleteQuestions(), 1);
  ASSERT_EQ(StoredCount(), 19);
  EXPECT_EQ(Stored(12).reference, "13   ");
  EXPECT_EQ(Stored(12).description, FixedText("Line 13", 25));
  EXPECT_EQ(window.ListCount(), 19);
  EXPECT_EQ(window.Text(kRecordNumberField), "  20");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  // The list lost the focus with nothing selected: no second question.
  window.Click(kAmountField);
  EXPECT_EQ(DeleteQuestions(), 1);
}

// Right-click loads the line; the focus leaving the list then asks about
// it; after No the line stays loaded and can be rewritten.
TEST_F(EntryEditFlowsTest, RightClickLoadsThenNoThenRewrite) {
  window.SelectListLine(6);
  window.RightClickList();
  EXPECT_EQ(DeleteQuestions(), 1);
  EXPECT_EQ(Messages()[0].text, "Delete record    7 ?");
  EXPECT_EQ(ui.state.recordNumber, 7);
  EXPECT_EQ(window.Text(kRecordNumberField), "0007");
  EXPECT_EQ(ui.state.entry[4], "7");
  EXPECT_EQ(ui.state.entry[5], FixedText("Line 7", 25));
  EXPECT_EQ(ui.state.entry[7], "7.00");

  window.Click(kDateField);
  window.Enter();  // date
  window.Enter();  // reference
  window.Enter();  // description
  window.Type(kAccountField, "5100");
  window.Enter();
  window.Replace(kAmountField, "777");
  window.Enter();
  ASSERT_EQ(StoredCount(), 20);
  GlTranRecord r = Stored(7);
  EXPECT_EQ(r.description, FixedText("Line 7", 25));
  EXPECT_EQ(r.account, "5100  ");
  EXPECT_DOUBLE_EQ(r.amount, 7.77);
  EXPECT_EQ(Stored(8).description, FixedText("Line 8", 25));
  EXPECT_EQ(window.Text(kRecordNumberField), "  21");
  EXPECT_EQ(DeleteQuestions(), 1);
}

// A rewritten description is found by the completion at once.
TEST_F(EntryEditFlowsTest, CompletionFollowsARewrittenLine) {
  window.Replace(kRecordNumberField, "3");
  window.Enter();
  window.Click(kDescriptionField);
  window.Replace(kDescriptionField, "Zebra crossing");
  window.Enter();
  window.Type(kAccountField, "5000");
  window.Enter();
  window.Enter();
  ASSERT_EQ(Stored(3).description, FixedText("Zebra crossing", 25));
  window.Type(kDescriptionField, "Ze");
  EXPECT_EQ(window.Text(kPromptLine), "Enter Description of transaction <Enter>=" + FixedText("Zebra crossing", 25));
  EXPECT_EQ(ui.state.entry[5], "Ze");
  window.Replace(kDescriptionField, "Line 3");
  EXPECT_EQ(ui.state.entry[5], "Line 3");
}

TEST_F(EntryEditFlowsTest, InsertRefusesPositionsOutsideTheJournal) {
  for (const char* answer : {"0", "-3", "21", "abc", ""}) {
    dialogs.askAnswers.push_back(answer);
    window.MenuCommand(409);
    EXPECT_FALSE(ui.state.insertMode) << answer;
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().text, "Invalid Record number for Insert");
    EXPECT_EQ(Messages().back().title, "Error");
  }
  EXPECT_EQ(Messages().size(), 5u);
  const AskTextRequest& q = dialogs.asked.at(0);
  EXPECT_EQ(q.title, "Insert Record Number");
  EXPECT_EQ(q.prompt1, "");
  EXPECT_EQ(q.prompt2, "Enter Record number to be inserted");
  EXPECT_EQ(q.width, 130);
  EXPECT_TRUE(q.choices.empty());
  EXPECT_EQ(window.FocusedControl(), kDateField);
}

// The question left with Esc starts no insert and refuses nothing.
TEST_F(EntryEditFlowsTest, InsertQuestionLeftWithEscStartsNoInsert) {
  dialogs.askAnswers.push_back(std::nullopt);
  window.MenuCommand(409);
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_FALSE(ui.state.insertMode);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(window.Text(kEntryCaption).find("Insert"), std::string::npos);
  EXPECT_EQ(window.Text(kRecordNumberField), "  21");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  // A line typed afterwards is added at the end, as any new line.
  TypeLine("0610", "500", "After Esc", "5100", "5555");
  ASSERT_EQ(StoredCount(), 21);
  EXPECT_EQ(Stored(21).description, FixedText("After Esc", 25));
}

TEST_F(EntryEditFlowsTest, InsertedLineBecomesRecordFive) {
  dialogs.askAnswers.push_back("5");
  window.MenuCommand(409);
  ASSERT_TRUE(ui.state.insertMode);
  EXPECT_EQ(window.Text(kEntryCaption), "Insert Record 5");
  EXPECT_EQ(window.Text(kRecordNumberField), "");
  EXPECT_EQ(ui.state.entry[1], "0");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  // A second insert command changes nothing.
  window.MenuCommand(409);
  EXPECT_EQ(dialogs.asked.size(), 1u);

  TypeLine("0610", "500", "Inserted", "5100", "5555");
  ASSERT_EQ(StoredCount(), 21);
  EXPECT_EQ(Stored(5).description, FixedText("Inserted", 25));
  EXPECT_EQ(Stored(5).date, "061024");
  EXPECT_DOUBLE_EQ(Stored(5).amount, 55.55);
  EXPECT_EQ(Stored(4).description, FixedText("Line 4", 25));
  EXPECT_EQ(Stored(6).description, FixedText("Line 5", 25));
  EXPECT_EQ(Stored(21).description, FixedText("Line 20", 25));
  EXPECT_FALSE(ui.state.insertMode);
  EXPECT_EQ(window.Text(kEntryCaption), "Add / Edit Postings");
  EXPECT_EQ(window.Text(kRecordNumberField), "  22");
  EXPECT_EQ(window.Text(kJournalField), "GEN ");
  EXPECT_EQ(window.ListCount(), 21);
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EntryEditFlowsTest, TypingARecordNumberEndsInsertMode) {
  dialogs.askAnswers.push_back("5");
  window.MenuCommand(409);
  ASSERT_TRUE(ui.state.insertMode);
  window.Type(kRecordNumberField, "0");
  EXPECT_TRUE(ui.state.insertMode);
  window.Replace(kRecordNumberField, "8");
  EXPECT_FALSE(ui.state.insertMode);
  EXPECT_EQ(window.Text(kEntryCaption), "Add / Edit Postings");
}

}  // namespace
