#include <gtest/gtest.h>

#include <functional>

#include <string>

#include "ledger/chart.h"
#include "records/fixed_text.h"
#include "support/entry_harness.h"
#include "ui/startup.h"
#include "support/test_session.h"

using namespace entry_test;

namespace {

class EntryFieldsTest : public EntryTest {
 protected:
  // The lines have to be in the journal before Start, because the session takes the next record
  // number and the defaults from the last of them. Amounts are in cents, and an empty list gives a
  // journal without lines.
  void StartWith(std::vector<TransactionSetup> lines) {
    WriteClient();
    client.AddTransactions(lines);
    Start();
  }
};

TEST_F(EntryFieldsTest, StartsInTheDateFieldOfTheNextLine) {
  StartWith({Txn("GEN", "061524", "41", "Rent", "5000", 100), Txn("CD", "061624", "42", "Wages", "5100", 200)});
  EXPECT_EQ(window.Text(kRecordNumberField), "   3");
  EXPECT_EQ(ui.state.entry[1], "3");
  EXPECT_EQ(window.Text(kJournalField), "CD  ");
  EXPECT_EQ(ui.state.entry[2], "CD  ");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_EQ(ui.state.currentField, kDateField);
  EXPECT_EQ(window.Markers(), std::set<int>{603});
  EXPECT_EQ(Prompt(), "Enter Valid Date (mmddyy) <Enter>=061624 (X=Exit posting)");
}

TEST_F(EntryFieldsTest, EmptyJournalStartsInTheJournalField) {
  StartWith({});
  EXPECT_EQ(window.Text(kRecordNumberField), "1");
  EXPECT_EQ(ui.state.entry[1], "1");
  EXPECT_EQ(window.FocusedControl(), kJournalField);
  EXPECT_EQ(window.Markers(), std::set<int>{602});
  EXPECT_EQ(Prompt(), "Enter Journal Code (up to 4 characters)");
}

// Each field's prompt and the default it announces from the last line.
TEST_F(EntryFieldsTest, PromptsAnnounceTheLastLine) {
  StartWith({Txn("GEN", "061524", "41", "Rent March", "5000", 100)});
  // Once the date field is handled its own prompt replaces the start-up one.
  window.SetText(kDateField, "");
  EXPECT_EQ(Prompt(), "Enter Valid Date (mmddyy) <Enter>=061524 (X=Exit Posting)");
  window.Click(kReferenceField);
  EXPECT_EQ(Prompt(), "Enter Reference number (up to 5 characters) <Enter>=42");
  window.Click(kDescriptionField);
  EXPECT_EQ(Prompt(), "Enter Description of transaction <Enter>=" + FixedText("Rent March", 25));
  window.Click(kAccountField);
  EXPECT_EQ(Prompt(), "Enter GL Account number for transaction <Enter>=5000  ");
  window.Click(kAmountField);
  EXPECT_EQ(Prompt(), "Enter transaction amount");
  window.Click(kRecordNumberField);
  EXPECT_EQ(Prompt(), "Enter Record number to edit");
  window.Click(kJournalField);
  EXPECT_EQ(Prompt(), "Enter Journal Code (up to 4 characters)");
}

struct ReferenceCase {
  std::string last;
  bool increment;
  std::string announced;
};

TEST_F(EntryFieldsTest, ReferenceAnnouncementFollowsTheIncrementRule) {
  const ReferenceCase cases[] = {
      {"99", true, "100"}, {"99", false, "99"}, {"0099", true, "0100"}, {"0099", false, "0099"},
      {"A99", true, "A99"}, {"12A", true, "12A"}, {"99999", true, "99999"}, {"00009", true, "00010"},
  };
  WriteClient();
  for (const ReferenceCase& c : cases) {
    client.AddTransactions({Txn("GEN", "061524", c.last, "Line", "5000", 100)});
    StartTestSession(session, "DEMO", kEntryClock);
    PostingController controller(ui);
    window.Attach(&controller);
    ShowStartUpContents(ui);
    SetInitialEntryState(ui);
    ui.state.referenceIncrement = c.increment;
    window.Click(kReferenceField);
    EXPECT_EQ(Prompt(), "Enter Reference number (up to 5 characters) <Enter>=" + c.announced) << c.last;
    window.Attach(nullptr);
    CloseJournalStore(session);
  }
}

// Typing the number of a posted line is enough to switch to editing, even before Enter. An edited
// line has its own reference, so no default is offered, where a new line would be offered 42.
TEST_F(EntryFieldsTest, EditedLinesAnnounceNoReference) {
  StartWith({Txn("GEN", "061524", "41", "Rent", "5000", 100)});
  window.Replace(kRecordNumberField, "1");
  window.Click(kReferenceField);
  EXPECT_EQ(Prompt(), "Enter Reference number (up to 5 characters)");
}

TEST_F(EntryFieldsTest, ReferenceDropsControlCharactersAndBlanks) {
  StartWith({});
  window.SetText(kReferenceField, " 4\t2 ");
  EXPECT_EQ(ui.state.entry[4], "42");
  EXPECT_EQ(window.Text(kReferenceField), " 4\t2 ");
}

// AutoComplete: the newest description starting with the typed text is
// offered, capitals and small letters differ, one character never completes;
// what is stored is what the field shows until Enter shows the completion.
TEST_F(EntryFieldsTest, DescriptionCompletesFromTheNewestMatchingLine) {
  StartWith({Txn("GEN", "061524", "1", "Rent February", "5000", 100),
             Txn("GEN", "061524", "2", "Wages", "5100", 100),
             Txn("GEN", "061524", "3", "Rent March", "5000", 100)});
  window.Type(kDescriptionField, "Re");
  EXPECT_EQ(ui.state.entry[5], "Re");
  EXPECT_EQ(window.Text(kDescriptionField), "Re");
  EXPECT_EQ(Prompt(), "Enter Description of transaction <Enter>=" + FixedText("Rent March", 25));
  window.Type(kDescriptionField, "nt F");
  EXPECT_EQ(ui.state.entry[5], "Rent F");
  EXPECT_EQ(Prompt(), "Enter Description of transaction <Enter>=" + FixedText("Rent February", 25));
  window.Replace(kDescriptionField, "rent");
  EXPECT_EQ(ui.state.entry[5], "rent");
  EXPECT_EQ(Prompt(), "Enter Description of transaction");
  window.Replace(kDescriptionField, "R");
  EXPECT_EQ(ui.state.entry[5], "R");
  // Enter shows the completion in the field.
  window.Replace(kDescriptionField, "Wa");
  window.Enter();
  EXPECT_EQ(window.Text(kDescriptionField), FixedText("Wages", 25));
  EXPECT_EQ(ui.state.entry[5], FixedText("Wages", 25));
}

TEST_F(EntryFieldsTest, CompletionSeesLinesPostedDuringTheRun) {
  StartWith({Txn("GEN", "061524", "1", "Rent February", "5000", 100)});
  TypeLine("061624", "2", "Rent April", "5000", "100");
  ASSERT_EQ(StoredCount(), 2);
  window.Type(kDescriptionField, "Rent");
  EXPECT_EQ(Prompt(), "Enter Description of transaction <Enter>=" + FixedText("Rent April", 25));
  EXPECT_EQ(ui.state.entry[5], "Rent");
  ui.state.autoComplete = false;
  window.Replace(kDescriptionField, "Rent");
  EXPECT_EQ(ui.state.entry[5], "Rent");
}

TEST_F(EntryFieldsTest, CodedDescriptionsAreStoredInCapitals) {
  StartWith({});
  window.Type(kDescriptionField, "/smith  ");
  EXPECT_EQ(ui.state.entry[5], "/SMITH");
  window.Replace(kDescriptionField, "Smith");
  EXPECT_EQ(ui.state.entry[5], "Smith");
  window.Replace(kDescriptionField, "$c100");
  EXPECT_EQ(ui.state.entry[5], "$C100");
  // 25 characters and more are plain text.
  const std::string longer = ".abcdefghijklmnopqrstuvwxy";
  window.Replace(kDescriptionField, longer);
  EXPECT_EQ(ui.state.entry[5], longer);
}

// Tab treats a zero amount as nothing to post and goes round to the record number. Enter differs:
// it does post an empty amount, as a line of 0.00.
TEST_F(EntryFieldsTest, TabFromAZeroAmountPostsNothing) {
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  window.Click(kAmountField);
  window.Type(kAmountField, "0");
  window.Press(Key::Tab);
  EXPECT_EQ(window.FocusedControl(), kRecordNumberField);
  EXPECT_EQ(StoredCount(), 1);
}

TEST_F(EntryFieldsTest, TabFromANonZeroAmountPostsTheLine) {
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  // The day alone is enough: 17 takes month and year from the last line's 061524 and becomes
  // 061724.
  window.Type(kDateField, "17");
  window.Press(Key::Tab);
  window.Press(Key::Tab);  // empty reference: the one before, not incremented
  window.Type(kDescriptionField, "Office");
  window.Press(Key::Tab);
  window.Press(Key::Tab);  // empty account: the one before
  window.Type(kAmountField, "250");
  window.Press(Key::Tab);
  ASSERT_EQ(StoredCount(), 2);
  // Stored counts from 1. Text fields come back padded to their fixed widths, 4 for the journal, 5
  // for the reference, 25 for the description and 6 for the account, and the typed 250 is read as
  // cents, giving 2.50.
  GlTranRecord r = Stored(2);
  EXPECT_EQ(r.journal, "GEN ");
  EXPECT_EQ(r.date, "061724");
  EXPECT_EQ(r.reference, "1    ");
  EXPECT_EQ(r.description, FixedText("Office", 25));
  EXPECT_EQ(r.account, "5000  ");
  EXPECT_DOUBLE_EQ(r.amount, 2.50);
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_EQ(window.Text(kRecordNumberField), "   3");
}

TEST_F(EntryFieldsTest, TabRejectsAnInvalidDateAndStays) {
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  window.Type(kDateField, "0230");
  window.Press(Key::Tab);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Invalid Date");
  EXPECT_EQ(Messages()[0].title, "User Error");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_EQ(ui.state.resumeField, kDateField);
  EXPECT_EQ(ui.state.entry[3], "023024");
}

TEST_F(EntryFieldsTest, AddInTheAccountStartsTheChartMaintenance) {
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  // With Tab nothing is closed.
  window.Type(kAccountField, "add");
  window.Press(Key::Tab);
  ASSERT_EQ(suite.calls.size(), 1u);
  EXPECT_EQ(suite.calls[0].name, "COAMAINTENANCE");
  EXPECT_EQ(suite.calls[0].option, 0);
  EXPECT_EQ(window.Text(kAccountField), "");
  EXPECT_EQ(window.FocusedControl(), kAccountField);
  // With Enter the chart is closed around the call, the journal stays open.
  window.Type(kAccountField, "ADD");
  OpenChartFiles(session, true);
  window.Enter();
  ASSERT_EQ(suite.calls.size(), 2u);
  EXPECT_FALSE(suite.calls[1].chartOpen);
  EXPECT_TRUE(suite.calls[1].journalOpen);
  EXPECT_EQ(window.Text(kAccountField), "");
  EXPECT_EQ(window.FocusedControl(), kAccountField);
  EXPECT_EQ(ui.state.currentField, kDescriptionField);
}

// Tab acts on the three ADD codes only, with nothing closed, and leaves "/"
// in the description whichever maintenance ran.
TEST_F(EntryFieldsTest, TabFromAnAddDescriptionStartsItsMaintenance) {
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  const std::pair<const char*, const char*> cases[] = {
      {"$add", "CUSTOMERMAINT"}, {".add", "PAYEEMAINT"}, {"/ADD", "EMPLOYEEMAINT"}};
  for (const auto& [typed, module] : cases) {
    window.Replace(kDescriptionField, typed);
    window.Press(Key::Tab);
    ASSERT_FALSE(suite.calls.empty());
    EXPECT_EQ(suite.calls.back().name, module);
    EXPECT_EQ(suite.calls.back().option, 0);
    EXPECT_TRUE(suite.calls.back().journalOpen);
    EXPECT_EQ(window.Text(kDescriptionField), "/");
    EXPECT_EQ(window.FocusedControl(), kDescriptionField);
  }
  EXPECT_EQ(suite.calls.size(), 3u);
  // "." and "$" codes start no picker with Tab.
  window.Replace(kDescriptionField, "$c100");
  window.Press(Key::Tab);
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(dialogs.listsShown.empty());
  EXPECT_EQ(window.FocusedControl(), kAccountField);
}

// Every way of closing asks first while the entry line holds a line that is
// typed but not posted: Yes closes (nothing is posted), No keeps the window
// and every field as it was. With nothing typed, or a posted line loaded
// and unchanged, the window closes at once.
struct CloseWay {
  const char* name;
  std::function<void(FakeWindow&)> close;
  int focusAfterNo;
};
const CloseWay kCloseWays[] = {
    {"Esc", [](FakeWindow& w) { w.Escape(); }, kDescriptionField},
    {"FileClose", [](FakeWindow& w) { w.MenuCommand(429); }, kDescriptionField},
    {"CloseBox", [](FakeWindow& w) { w.PressCloseBox(); }, kDescriptionField},
    {"XKeyInTheDate", [](FakeWindow& w) { w.Type(kDateField, "x"); }, kDateField},
    {"XEnteredAsTheDate",
     [](FakeWindow& w) {
       w.Click(kDateField);
       w.SetText(kDateField, "X");
       w.Enter();
     },
     kDateField},
};
enum class EntryLine { Nothing, Typed, LoadedAsPosted, LoadedAndChanged };
struct CloseState {
  const char* name;
  EntryLine line;
  int answer;  // what the user answers when asked
  bool asked, closed;
};
// kIdNo is given even where no question is expected. If one came up by mistake, the answer would
// keep the window open and the closed check would fail too.
const CloseState kCloseStates[] = {
    {"NothingTyped", EntryLine::Nothing, kIdNo, false, true},
    {"TypedAnsweredNo", EntryLine::Typed, kIdNo, true, false},
    {"TypedAnsweredYes", EntryLine::Typed, kIdYes, true, true},
    {"LoadedAsPosted", EntryLine::LoadedAsPosted, kIdNo, false, true},
    {"LoadedAndChangedAnsweredNo", EntryLine::LoadedAndChanged, kIdNo, true, false},
};

class ClosingWithAnUnpostedLine : public EntryFieldsTest,
                                  public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(ClosingWithAnUnpostedLine, AsksFirstAndNoKeepsTheLine) {
  const CloseWay& way = kCloseWays[std::get<0>(GetParam())];
  const CloseState& st = kCloseStates[std::get<1>(GetParam())];
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  if (st.line == EntryLine::Typed) window.Type(kDescriptionField, "Typed, not posted");
  if (st.line == EntryLine::LoadedAsPosted || st.line == EntryLine::LoadedAndChanged) {
    window.Replace(kRecordNumberField, "1");
    window.Enter();
    if (st.line == EntryLine::LoadedAndChanged) window.Replace(kDescriptionField, "Changed");
    // Loading leaves the focus in the journal field, so it is moved to the description, where
    // focusAfterNo expects it for the ways that do not go to the date.
    window.Click(kDescriptionField);
  }
  // Taken before closing, because two of the ways put an X into the date that has to be gone again
  // after No.
  const std::string description = window.Text(kDescriptionField);
  const std::string date = window.Text(kDateField);
  window.AnswerNext(st.answer);
  way.close(window);

  ASSERT_EQ(Messages().size(), st.asked ? 1u : 0u);
  if (st.asked) {
    const auto& q = Messages().back();
    EXPECT_EQ(q.title, "Line not posted");
    EXPECT_NE(q.text.find("has not been posted"), std::string::npos) << q.text;
    EXPECT_EQ(q.style & 0xF, kMbYesNo);
    EXPECT_TRUE(q.style & kMbDefButton2);  // a reflex Enter keeps the line
  }
  EXPECT_EQ(window.Closed(), st.closed);
  EXPECT_EQ(StoredCount(), 1);
  if (!st.closed) {
    EXPECT_EQ(window.Text(kDescriptionField), description);
    // The X that asked to close is no part of the line.
    EXPECT_EQ(window.Text(kDateField), date);
    EXPECT_EQ(window.FocusedControl(), way.focusAfterNo);
  }
}

// Five ways by five states make 25 tests, named like Esc_NothingTyped. The ranges repeat the
// lengths of the two tables, so a row added to a table is not run until its range is widened.
INSTANTIATE_TEST_SUITE_P(EveryWay, ClosingWithAnUnpostedLine,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kCloseWays[std::get<0>(info.param)].name) + "_" +
                                  kCloseStates[std::get<1>(info.param)].name;
                         });

TEST_F(EntryFieldsTest, XEnteredAsTheDateClosesTheWindow) {
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  window.SetText(kDateField, "X");
  window.Enter();
  EXPECT_TRUE(window.Closed());
  EXPECT_EQ(StoredCount(), 1);
}

// Up goes back one field; ResumeField is left one further back.
TEST_F(EntryFieldsTest, UpArrowMovesBackOneField) {
  StartWith({Txn("GEN", "061524", "1", "Rent", "5000", 100)});
  struct Step {
    int from, to, resume, marker;
  };
  for (Step st : {Step{107, 106, 105, 606}, Step{106, 105, 104, 605}, Step{105, 104, 103, 604},
                  Step{104, 103, 102, 603}, Step{103, 102, 101, 602}}) {
    window.Click(st.from);
    window.ShowMarker(st.from + 500);
    window.Press(Key::Up);
    EXPECT_EQ(window.FocusedControl(), st.to);
    EXPECT_EQ(ui.state.currentField, st.to);
    EXPECT_EQ(ui.state.resumeField, st.resume);
    EXPECT_TRUE(window.MarkerShown(st.marker)) << st.from;
    EXPECT_FALSE(window.MarkerShown(st.from + 500)) << st.from;
  }
  window.Press(Key::Up);
  EXPECT_EQ(window.FocusedControl(), kRecordNumberField);
  EXPECT_EQ(ui.state.resumeField, kRecordNumberField);
  EXPECT_TRUE(window.Markers().empty());
}

TEST_F(EntryFieldsTest, FunctionKeysFetchCodesIntoTheDescription) {
  StartWith({});
  client.AddCustomer({"C100", "MAIN STREET SUPPLY"});
  window.Click(kDescriptionField);
  dialogs.listAnswers.push_back(0);
  window.Press(Key::F4);
  ASSERT_EQ(dialogs.listsShown.size(), 1u);
  EXPECT_EQ(dialogs.listsShown[0].kind, 66);
  // The code is followed by one blank, with the cursor after it, so what is
  // typed next follows the code as if typed by hand.
  EXPECT_EQ(window.Text(kDescriptionField), "$C100 ");
  EXPECT_EQ(ui.state.entry[5], "$C100");
  // "/" alone with no choice stays "/".
  window.Replace(kDescriptionField, "/");
  window.Press(Key::F2);
  EXPECT_EQ(dialogs.listsShown.size(), 2u);
  EXPECT_EQ(TrimRightBlanks(window.Text(kDescriptionField)), "/");
  // A typed description opens no list.
  window.Replace(kDescriptionField, "Rent");
  window.Press(Key::F3);
  EXPECT_EQ(dialogs.listsShown.size(), 2u);
  EXPECT_EQ(window.Text(kDescriptionField), "Rent");
}

TEST_F(EntryFieldsTest, EnterInTheJournalCapitalisesTheAdjustmentCodes) {
  StartWith({});
  window.Type(kJournalField, "padj");
  window.Enter();
  EXPECT_EQ(window.Text(kJournalField), "PADJ");
  EXPECT_EQ(ui.state.entry[2], "PADJ");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_FALSE(window.MarkerShown(603));
  window.Replace(kJournalField, "gen");
  window.Enter();
  EXPECT_EQ(ui.state.entry[2], "gen");
  EXPECT_TRUE(window.MarkerShown(603));
}

}  // namespace
