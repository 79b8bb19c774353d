/*
 * Drives PostingController through a fake window, fake dialogs and recording suite modules, and
 * checks what menu commands, keys and list events do to the focus, the entry fields and the shared
 * UiContext state. Start writes a DEMO client, opens a session on it and fills the window as
 * start-up would; tests that need posted lines call it again with a count. Tests often set
 * currentField and resumeField directly to place the user, then send a command by number. The last
 * test uses no window and holds the command table against the menus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "records/format_number.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/commands/commands.h"
#include "ui/commands/help_texts.h"
#include "ui/commands/posting_controller.h"
#include "ui/commands/switches.h"
#include "support/test_session.h"

namespace {

using fixture::Account;
using fixture::Customer;
using fixture::Employee;
using fixture::Payee;
// Leaves every other client setting at its default. The date is mmddyy, so "123102" is the last
// day of 2002.
ClientSetup PeriodEnding(std::string periodEnd) {
  ClientSetup c;
  c.periodEnd = std::move(periodEnd);
  return c;
}

// Remembers every focus move the logic asks for, in order.
class FocusRecordingWindow : public FakeWindow {
 public:
  // Records the move and still passes it on, so FocusedControl stays right and tests can check
  // both the path and the end point.
  void SetFocus(int id) override {
    focusCalls.push_back(id);
    FakeWindow::SetFocus(id);
  }
  std::vector<int> focusCalls;
};

// The suite's modules, recording what they were called with and whether any
// of the program's files was still open at the time.
class RecordingSuite : public SuiteModules {
 public:
  struct Call {
    std::string name, directory, code;
    int option = 0;
    bool anyFileOpen = false;
  };
  // Keeps a reference, because Record must see which files are open at the moment of a call; the
  // session has to outlive the suite.
  explicit RecordingSuite(PostingSession& session) : session_(session) {}

  void PRNTJRNL(std::string& directory, std::string& code) override {
    Record("PRNTJRNL", directory, code, 0);
  }
  void PRINTLEDGER(std::string& directory, std::string& code, std::int16_t& option) override {
    Record("PRINTLEDGER", directory, code, option);
  }
  void PUPPROC(std::string& directory, std::string code) override {
    Record("PUPPROC", directory, code, 0);
  }
  // Hands out the prepared results in order, then "" once they run out, which is also what a
  // calculator closed without a figure gives.
  std::string CALCIT(std::int32_t& option) override {
    calculatorOptions.push_back(option);
    std::string r = calculatorResults.empty() ? "" : calculatorResults.front();
    if (!calculatorResults.empty()) calculatorResults.pop_front();
    return r;
  }

  std::vector<Call> calls;
  std::function<void()> during;  // runs inside a report or update call
  std::deque<std::string> calculatorResults;
  std::vector<std::int32_t> calculatorOptions;

 private:
  void Record(const char* name, const std::string& directory, const std::string& code, int option) {
    const PostingSession& s = session_;
    // One open file among these nine is enough to set the flag.
    bool open = s.journal.transactions.IsOpen() || s.journal.control.IsOpen() ||
                s.chart.accounts.IsOpen() || s.chart.index.IsOpen() || s.chart.synonyms.IsOpen() ||
                s.payees.master.IsOpen() || s.payees.index.IsOpen() || s.employees.master.IsOpen() ||
                s.employees.index.IsOpen();
    // The call is stored before the hook runs, so nothing the hook does to the files can change
    // the recorded flag.
    calls.push_back({name, directory, code, option, open});
    if (during) during();
  }
  PostingSession& session_;
};

const LocalClock kClock = FixedClock(2026, 1, 1);

// The order of the members matters: temp comes first so that the relative directory DEMO lies
// inside it, and ui and controller come last because they are built on the members above them.
class ControllerTest : public ::testing::Test {
 protected:
  TempDir temp;
  ClientFixture client{"DEMO"};
  PostingSession session;
  FocusRecordingWindow window;
  FakeDialogs dialogs;
  RecordingSuite suite{session};
  UiContext ui{session, window, dialogs, suite};
  PostingController controller{ui};

  // Starts a session on a client with the given number of posted lines and
  // fills the fake window the way start-up fills the real one.
  void Start(int records) {
    // SetUp has already run this once with no lines, so a later call writes the client anew before
    // adding its own.
    client.WriteClient(PeriodEnding("123102"));
    std::vector<TransactionSetup> lines;
    // Line i carries i as its reference, "LINE i" as its description and 100 * i as its amount, so
    // a test can tell the lines apart.
    for (int i = 1; i <= records; ++i)
      lines.push_back({"GJ", "120102", std::to_string(i), "LINE " + std::to_string(i), "1000", 100 * i});
    if (!lines.empty()) client.AddTransactions(lines);
    StartTestSession(session, "DEMO", kClock);
    // With lines already posted the user starts in the date field, 103; in an empty journal, in
    // the journal field, 102.
    ui.state.currentField = records > 0 ? 103 : 102;
    std::vector<std::string> listLines;
    // Records count from 1 and list lines from 0, so record n ends up at index n - 1.
    for (int n = 1; n <= static_cast<int>(session.lines.size()); ++n) listLines.push_back(session.ListLine(n));
    window.ListSetLines(listLines);
    window.SetFocus(ui.state.currentField);
    window.Attach(&controller);
    // The record number field shows the next free number: with 20 lines stored, 21.
    window.SetText(101, FormatNumber("####", session.recordCount + 1));
    window.SetText(102, ui.state.defaults.CarriedJournal(session));
    window.SetText(219, kStartupSwitchesText);
    // Drops the moves made while setting up, so a test sees only those its own actions cause.
    window.focusCalls.clear();
  }
  void SetUp() override { Start(0); }
};

// Always returns at least one piece, and a closing line break yields an empty last one: "a\r\nb"
// gives two pieces, and so does "a\r\n".
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find("\r\n", from);
    lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return lines;
    // Steps over both characters of the break.
    from = at + 2;
  }
}

// ---- Focus after a command -------------------------------------------------

TEST_F(ControllerTest, FocusRulesAfterHelpAndInfoCommands) {
  struct Case {
    int command, current, resumeBefore;
    std::vector<int> focusCalls;
    int resumeAfter;
  };
  // focusCalls lists the moves in order. Command 456 with field 105 current and no ResumeField
  // goes to 105 and then 103; command 457 from the same state goes straight to 103. The values 300
  // and 100 count as foreign and are replaced, while 104 is kept.
  const Case cases[] = {
      // Rule B: an unset or foreign ResumeField becomes the date field.
      {457, 105, 0, {103}, 103},
      {457, 105, 300, {103}, 103},
      {457, 105, 105, {105}, 105},
      {410, 103, 104, {104}, 104},
      {410, 103, 100, {103}, 103},
      // Rule A: an unset ResumeField becomes the date field; a set one wins.
      {467, 105, 0, {103}, 103},
      {467, 103, 106, {106}, 106},
      {470, 104, 0, {103}, 103},
      {459, 103, 105, {105}, 105},
      {455, 104, 101, {101}, 101},
      // The current field first, then rule A.
      {456, 105, 0, {105, 103}, 103},
      {456, 104, 106, {104, 106}, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Both fields are set afresh for each case, so no case depends on where the one before it
    // ended.
    ui.state.currentField = c.current;
    ui.state.resumeField = c.resumeBefore;
    window.focusCalls.clear();
    window.MenuCommand(c.command);
    EXPECT_EQ(window.focusCalls, c.focusCalls);
    EXPECT_EQ(window.FocusedControl(), c.focusCalls.back());
    EXPECT_EQ(ui.state.resumeField, c.resumeAfter);
  }
}

// Rule C moves the focus but never changes ResumeField.
TEST_F(ControllerTest, InsertCommandUsesRuleC) {
  ui.state.insertMode = true;  // a second insert command only moves the focus
  struct Case {
    int resumeBefore, focus;
  };
  // 250 is no entry field, so the focus goes to the date field, yet ResumeField must still read
  // 250 afterwards. 101 is accepted as it is.
  for (Case c : {Case{0, 103}, Case{250, 103}, Case{106, 106}, Case{101, 101}}) {
    SCOPED_TRACE(c.resumeBefore);
    ui.state.resumeField = c.resumeBefore;
    window.MenuCommand(409);
    EXPECT_EQ(window.FocusedControl(), c.focus);
    EXPECT_EQ(ui.state.resumeField, c.resumeBefore);
  }
}

// The message takes an id outside the entry fields too: 24 gets the focus just as 106 does.
TEST_F(ControllerTest, FocusMessageMovesTheFocusToTheNamedControl) {
  controller.FocusMessage(106);
  EXPECT_EQ(window.FocusedControl(), 106);
  controller.FocusMessage(24);
  EXPECT_EQ(window.FocusedControl(), 24);
}

TEST_F(ControllerTest, UnknownIdsDoNothing) {
  // Gives the focus a known place; the recorded moves are then cleared, so a move seen below can
  // only come from the ids tried.
  window.Click(105);
  window.focusCalls.clear();
  // Among these are numbers next to real commands, such as 408 and 458. Each is sent with both
  // values of the second argument, and neither may cause a move, a box, a list or a close.
  for (int id : {24, 22, 200, 219, 408, 458, 471, 999}) {
    controller.Command(id, 0);
    controller.Command(id, 1);
  }
  EXPECT_TRUE(window.focusCalls.empty());
  EXPECT_TRUE(window.InfoBoxes().empty());
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_TRUE(dialogs.listsShown.empty());
  EXPECT_FALSE(window.CloseRequested());
}

TEST_F(ControllerTest, EscCloseAndCommand501CloseTheWindow) {
  for (int id : {2, 429, 501}) {
    SCOPED_TRACE(id);
    // A window closes once, so each id gets its own window and controller; the session, dialogs
    // and suite are shared with the fixture.
    FakeWindow w;
    UiContext context{session, w, dialogs, suite};
    PostingController handler(context);
    w.Attach(&handler);
    w.MenuCommand(id);
    EXPECT_TRUE(w.Closed());
  }
  // The key itself is tried on the fixture's window, apart from the command number sent above.
  window.Escape();
  EXPECT_TRUE(window.Closed());
}

// ---- Hand-over points ------------------------------------------------------

// The list's events, the insert command, Enter and the field commands reach
// the entry workflow.
TEST_F(ControllerTest, ListEventsInsertAndEnterAreHandedOver) {
  Start(20);
  // Right-click loads the record; the focus leaving the list asks once.
  window.SelectListLine(6);
  window.RightClickList();
  EXPECT_EQ(window.Text(101), "0007");
  EXPECT_EQ(window.Text(105), session.Line(7).Description());
  // Loading the record moves the focus out of the list, which must ask about the deletion once and
  // not once per event.
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, "Delete record    7 ?");

  // A double-click asks about its own line, once.
  window.DoubleClickListLine(11);
  // The count includes the question from the right-click, so two means that the double-click added
  // exactly one.
  ASSERT_EQ(window.Messages().size(), 2u);
  EXPECT_EQ(window.Messages()[1].text, "Delete record   12 ?");
  EXPECT_EQ(session.recordCount, 20);  // answered No

  // Prepares the answer to the record number prompt, without which the insert command would have
  // no number to work with.
  dialogs.askAnswers.push_back("5");
  ui.state.resumeField = 0;
  window.MenuCommand(409);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].title, "Insert Record Number");
  EXPECT_TRUE(ui.state.insertMode);
  EXPECT_EQ(window.FocusedControl(), 103);
  // The focus went to the date field, but an unset ResumeField stays unset, as rule C demands.
  EXPECT_EQ(ui.state.resumeField, 0);
}

TEST_F(ControllerTest, EnterAndFieldCommandsReachTheEntryLine) {
  window.Type(102, "GJ");
  window.Enter();  // leaves the journal field for the date
  EXPECT_EQ(window.FocusedControl(), 103);
  EXPECT_EQ(ui.state.currentField, 103);
  // A field's own id sent as a command makes that field the current one.
  controller.Command(104, 0);
  EXPECT_EQ(ui.state.currentField, 104);
}

// ---- Help and information boxes -------------------------------------------

TEST_F(ControllerTest, InfoBoxesShowTheirTitlesAndTexts) {
  struct Case {
    int command;
    const char* title;
    std::size_t lines;
    const char* first;
    const char* last;
  };
  // The title, the number of lines and the first line are checked for each box; a null last line
  // means that the last one is not compared.
  const Case cases[] = {
      {456, "About Journal Posting", 4, "Journal Posting Application", nullptr},
      {457, "To Delete a record:", 6, "To Delete a record, Double Click the record", "Updated."},
      {410, "To Insert a record:", 3, "To Insert a record, Select Insert Record from the Edit Menu. ",
       "Then complete the rest of the fields as normal."},
      {467, "Help - Edit Record", 8, "To edit (change) a record previously posted",
       "to write the updated record."},
      {470, "Help - Some of the keys", 10, "The tab key has been made to work almost like",
       "prior records listbox to edit a prior record."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    window.MenuCommand(c.command);
    // The boxes pile up over the loop, so the newest is the one this command showed.
    const FakeWindow::Message& box = window.InfoBoxes().back();
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.style, 64);
    std::vector<std::string> lines = SplitCrLf(box.text);
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.front(), c.first);
    if (c.last) {
      EXPECT_EQ(lines.back(), c.last);
    }
    // A text ending in a line break would show an empty line at the foot of the box.
    EXPECT_NE(box.text.substr(box.text.size() - 2), "\r\n");
  }
  std::vector<std::string> keys = SplitCrLf(KeysHelpText());
  EXPECT_EQ(keys[4], "field when it will bring up the Chard of accounts");
  EXPECT_EQ(keys[7], " respectively when in the Description textbox. ");
  // Information boxes and message boxes are recorded apart; none of these commands may use the
  // second kind.
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(ControllerTest, PayrollCodesMessageBox) {
  // This text comes in a message box with an OK button, unlike the other help texts, so it is
  // looked for in Messages.
  window.MenuCommand(459);
  ASSERT_EQ(window.Messages().size(), 1u);
  const FakeWindow::Message& m = window.Messages()[0];
  EXPECT_EQ(m.title, "Payroll codes");
  EXPECT_EQ(m.style, kMbOk | kMbIconInformation);
  std::vector<std::string> lines = SplitCrLf(m.text);
  // Stops the test on a wrong count, because lines up to index 14 are read below.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "Payroll Codes for Posting After the Fact Payroll are:");
  EXPECT_EQ(lines[1], "GP\t = Gross Pay");
  EXPECT_EQ(lines[6], "TP\t = Tips reported use * as account");
  EXPECT_EQ(lines[11], "NT\t = Non-Taxable Pay (Contract Labor)");
  EXPECT_EQ(lines[13], "field along with the '/' and Employee code in postition 1-7");
  EXPECT_EQ(lines[14], "to designate the payroll entry type.");
}

// F1 opens the help, except in the account field where it opens the chart.
TEST_F(ControllerTest, HelpKeyOpensHelpOrTheChartInTheAccountField) {
  client.AddAccount(Account("4010", "SALES"));

  ui.state.currentField = 103;
  window.HelpKey();
  EXPECT_EQ(dialogs.helpTopics, (std::vector<std::string>{"JournalPosting"}));
  EXPECT_TRUE(dialogs.listsShown.empty());
  EXPECT_EQ(window.FocusedControl(), 103);

  window.Click(106);
  ui.state.currentField = 106;
  window.SetText(106, "12");
  // With no answer queued, the list closes without a choice.
  window.HelpKey();  // no choice: the field keeps its text
  ASSERT_EQ(dialogs.listsShown.size(), 1u);
  EXPECT_EQ(dialogs.listsShown[0].title, "Chart of Accounts (select)");
  EXPECT_EQ(window.Text(106), "12");
  EXPECT_EQ(window.FocusedControl(), 106);

  // Answer 0 picks the first line of the list, account 4010, which arrives filled with blanks to
  // six characters.
  dialogs.listAnswers.push_back(0);
  ui.state.resumeField = 104;  // F1 in the account field ignores ResumeField
  window.HelpKey();
  EXPECT_EQ(window.Text(106), "4010  ");
  EXPECT_EQ(window.FocusedControl(), 106);
  EXPECT_EQ(dialogs.helpTopics.size(), 1u);

  // The menu's help command does use ResumeField, still 104 from above, where the F1 key in the
  // account field did not.
  window.MenuCommand(455);
  EXPECT_EQ(dialogs.helpTopics.size(), 2u);
  EXPECT_EQ(window.FocusedControl(), 104);
}

// ---- Status bar ------------------------------------------------------------

TEST_F(ControllerTest, StatusTextOfEveryMenuItem) {
  const std::pair<int, const char*> items[] = {
      {401, "Display Chart of Accounts"},
      {402, "Display Employee File"},
      {403, "Display Payee File"},
      {404, "Display Synonym File"},
      {405, "Display Customer File"},
      {406, "Call up the Popup Calculator"},
      {407, "Enter Journal Notes"},
      {409, "Insert a new Record within current records"},
      {410, "Info on how to Insert a Record"},
      {411, "This Enables/Disables Reference field from Automatically changing"},
      {412, "Reverse Sign of Amount On/Off"},
      {429, "Exit the program - Return to the menu"},
      {455, "Help file Contents - Processing Section where Journal Posting starts"},
      {456, "About the program"},
      {457, "Info on how to Delete a Record"},
      {459, "Display the Payroll Codes"},
      {460, "Auto Complete Description Field On/Off"},
      {465, "Print Journal"},
      {466, "Print Detail Ledger"},
      {467, "Edit (change) a transaction"},
      {469, "Update Employee File"},
  };
  // The ids that show a blank are tried after each item, so the item's text has to be replaced and
  // cannot linger.
  for (auto [id, text] : items) {
    window.HighlightMenu(id);
    EXPECT_EQ(window.Status(), text) << id;
    // The keys item, popup titles, separators and a closed menu: one blank.
    for (int blank : {470, 0, 1, 2, 3, -1, 408}) {
      window.HighlightMenu(blank);
      EXPECT_EQ(window.Status(), " ") << blank;
    }
  }
}

// ---- Switches --------------------------------------------------------------

TEST_F(ControllerTest, SwitchesLineIsRebuiltAfterEachFlipAndFocusStays) {
  // The start-up text says "descriptions enabled" while the line rebuilt after a flip says
  // "description enabled", so flipping a switch twice does not bring the first text back.
  EXPECT_EQ(window.Text(219),
            "AutoComplete descriptions enabled - Sign of Amount will not be Reversed - Reference will be "
            "Incremented");
  window.Click(105);
  window.focusCalls.clear();

  struct Step {
    int command;
    const char* line;
  };
  // Seven flips: each switch is seen in both states, also while others are off their starting
  // values, so a flip that touched a second switch would show in the line.
  const Step steps[] = {
      {460, "AutoComplete description not enabled - Sign of Amount will not be Reversed - Reference will be Incremented"},
      {460, "AutoComplete description enabled - Sign of Amount will not be Reversed - Reference will be Incremented"},
      {412, "AutoComplete description enabled - Sign of Amount will be Reversed - Reference will be Incremented"},
      {411, "AutoComplete description enabled - Sign of Amount will be Reversed - Reference will not be Incremented"},
      {460, "AutoComplete description not enabled - Sign of Amount will be Reversed - Reference will not be Incremented"},
      {412, "AutoComplete description not enabled - Sign of Amount will not be Reversed - Reference will not be Incremented"},
      {411, "AutoComplete description not enabled - Sign of Amount will not be Reversed - Reference will be Incremented"},
  };
  // The expected flags start at the program's defaults and flip along with the commands, so the
  // line and the state are checked independently of each other.
  bool autoComplete = true, reversal = false, increment = true;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    window.MenuCommand(s.command);
    if (s.command == 460) autoComplete = !autoComplete;
    if (s.command == 412) reversal = !reversal;
    if (s.command == 411) increment = !increment;
    EXPECT_EQ(window.Text(219), s.line);
    EXPECT_EQ(ui.state.autoComplete, autoComplete);
    EXPECT_EQ(ui.state.signReversal, reversal);
    EXPECT_EQ(ui.state.referenceIncrement, increment);
  }
  // Flipping a switch asks for no focus move at all, which is stricter than ending where it began.
  EXPECT_TRUE(window.focusCalls.empty());
  EXPECT_EQ(window.FocusedControl(), 105);
}

// ---- The start-up scroll ---------------------------------------------------

TEST_F(ControllerTest, FirstEventScrollsTheLastThirteenRecordsIntoView) {
  Start(15);
  EXPECT_FALSE(ui.state.listScrolled);
  window.Click(104);
  // 15 records less the 13 to be shown leaves index 2, counted from 0.
  EXPECT_EQ(window.ListTopIndex(), 2);  // record 3 at the top
  EXPECT_TRUE(ui.state.listScrolled);

  window.ListSetTopIndex(0);  // the user scrolls back; later events leave it
  window.Click(105);
  EXPECT_EQ(window.ListTopIndex(), 0);
}

// With 14 records the same sum would give index 1, but the list stays at 5. The flag is set all
// the same, so later events do not try again.
TEST_F(ControllerTest, FourteenRecordsAreNotScrolled) {
  Start(14);
  window.ListSetTopIndex(5);
  window.Click(104);
  EXPECT_EQ(window.ListTopIndex(), 5);
  EXPECT_TRUE(ui.state.listScrolled);
}

TEST_F(ControllerTest, ScrollsAgainAfterTheListIsRebuilt) {
  Start(16);
  window.Click(104);
  // 16 - 13 = 3.
  EXPECT_EQ(window.ListTopIndex(), 3);

  // A deletion rebuilds the list from 15 lines and clears the flag.
  std::vector<std::string> lines;
  for (int i = 0; i < 15; ++i) lines.push_back(window.ListLine(i));
  window.ListSetLines(lines);
  // The scroll position is worked out from the record count, so it has to be lowered along with
  // the list: 15 - 13 = 2 below.
  session.recordCount = 15;
  ui.state.listScrolled = false;
  // Filling the list puts it back at its top, which is why the scroll has to happen a second time.
  EXPECT_EQ(window.ListTopIndex(), 0);
  window.Click(105);
  EXPECT_EQ(window.ListTopIndex(), 2);
}

// ---- Reports and the employee update --------------------------------------

TEST_F(ControllerTest, ReportsRunWithEveryFileClosedAndTheStoreReopenedAfterwards) {
  Start(3);
  struct Case {
    int command;
    RecordingSuite::Call call;
    const char* newPeriodEnd;
  };
  // Each case names the module with the code and option it must receive, and a period end of its
  // own, so a value left from the case before cannot pass for one read again.
  const Case cases[] = {
      {465, {"PRNTJRNL", "DEMO", "FJP", 0, false}, "013103"},
      {466, {"PRINTLEDGER", "DEMO", "FJP", 1, false}, "022803"},
      {469, {"PUPPROC", "DEMO", "13", 0, false}, "033103"},
  };
  // An unposted line stands in the fields.
  window.Type(104, "77");
  window.Type(105, "Unposted rent");
  window.Type(106, "1000");
  window.Type(107, "12500");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A file opened outside the command itself must be closed as well before the module runs.
    session.chart.accounts.Open("DEMO\\GLCOA", 213, ShareMode::AllowRead);  // left open by a lookup
    // The module changes the settings; the program must read them again.
    suite.during = [&] { client.WriteClient(PeriodEnding(c.newPeriodEnd)); };
    // Puts the user in the description, so that ending in the date field is a real move.
    window.Click(105);
    window.MenuCommand(c.command);

    // Guards back() on the next line, which must not be used on an empty vector.
    ASSERT_FALSE(suite.calls.empty());
    const RecordingSuite::Call& got = suite.calls.back();
    EXPECT_EQ(got.name, c.call.name);
    EXPECT_EQ(got.directory, c.call.directory);
    EXPECT_EQ(got.code, c.call.code);
    EXPECT_EQ(got.option, c.call.option);
    EXPECT_FALSE(got.anyFileOpen);

    // The hook wrote this date while the module ran, so it can only come from reading the client
    // again after the call.
    EXPECT_EQ(session.client.periodEnd, c.newPeriodEnd);
    EXPECT_TRUE(session.journal.transactions.IsOpen());
    EXPECT_TRUE(session.journal.control.IsOpen());
    EXPECT_EQ(session.recordCount, 3);
    EXPECT_FALSE(session.chart.accounts.IsOpen());  // reopened by its next user
    EXPECT_EQ(window.FocusedControl(), 103);
    // Reopening the store must not reset the entry line; the half-typed fields are compared after
    // each of the three commands.
    EXPECT_EQ(window.Text(104), "77");
    EXPECT_EQ(window.Text(105), "Unposted rent");
    EXPECT_EQ(window.Text(106), "1000");
    EXPECT_EQ(window.Text(107), "12500");
  }
  EXPECT_EQ(suite.calls.size(), 3u);
  EXPECT_EQ(session.clientDirectory, "DEMO");
}

// ---- File menu lists -------------------------------------------------------

class ListCommandTest : public ControllerTest {
 protected:
  void SetUp() override {
    // Must come first, since it writes the client that these master records are added to.
    ControllerTest::SetUp();
    client.AddAccount(Account("4010", "SALES"));
    client.AddEmployee(Employee("E2", "SMITH JOHN"));
    client.AddPayee(Payee("P1", "ACME SUPPLY"));
    client.AddCustomer(Customer("C100", "ABC COMPANY"));
    client.AddSynonym("CASH", "1000");
  }
  // Puts the user in a field and answers the next list with its first line.
  void InField(int field) {
    window.Click(field);
    // Names the current field outright, because the list commands decide by it whether a choice
    // may be made.
    ui.state.currentField = field;
    window.focusCalls.clear();
    // One answer per call, to be used up by the one list the test opens next.
    dialogs.listAnswers.push_back(0);
  }
};

TEST_F(ListCommandTest, ChosenCodesGoIntoTheirFields) {
  struct Case {
    int command, field, target;
    const char* text;
    std::vector<int> focusCalls;
  };
  // A code goes in behind its mark, "/" for employees, "." for payees and "$" for customers.
  // Employee and payee codes fill seven characters with the mark and customer codes six; accounts
  // and synonyms have no mark and also fill six.
  const Case cases[] = {
      {401, 106, 106, "4010  ", {103}},
      {402, 105, 105, "/E2    ", {105, 103}},
      {403, 105, 105, ".P1    ", {105, 103}},
      {405, 105, 105, "$C100 ", {105, 103}},
      {404, 106, 106, "CASH  ", {106, 106}},  // ResumeField becomes 106
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Cleared for each case, because the synonym list leaves it at 106 and the expected moves
    // assume that it is unset.
    ui.state.resumeField = 0;
    InField(c.field);
    window.MenuCommand(c.command);
    EXPECT_TRUE(dialogs.listsShown.back().selectMode);
    EXPECT_EQ(window.Text(c.target), c.text);
    EXPECT_EQ(window.focusCalls, c.focusCalls);
  }
  EXPECT_EQ(ui.state.resumeField, 106);
  // Each list took its answer, so none was opened twice and none was skipped.
  EXPECT_TRUE(dialogs.listAnswers.empty());
}

// The picks reach the entry line too: the account as shown, the employee's
// description as the change handling stores it once the focus has left it.
TEST_F(ListCommandTest, PickedCodesReachTheEntryLine) {
  InField(106);
  window.MenuCommand(401);
  // The entry line is indexed by field id less 100, so field 106 is entry[6]. The account keeps
  // its filling blanks, while the description "/E2    " is stored below as "/E2".
  EXPECT_EQ(ui.state.entry[6], "4010  ");
  InField(105);
  window.MenuCommand(402);
  EXPECT_EQ(ui.state.entry[5], "/E2");
  EXPECT_EQ(window.FocusedControl(), 103);
}

// A code the File-menu lists put into the description is offered no
// completion, even while the user stays in the description and an earlier
// line's description starts with the code.
TEST_F(ListCommandTest, PickedDescriptionCodesAreOfferedNoCompletion) {
  // Each description starts with one picked code, blanks included, so a completion would have a
  // match to offer.
  client.AddTransactions({{"GJ", "120102", "1", "/E2    WEEKLY PAY", "1000", 100},
                          {"GJ", "120102", "2", ".P1    OFFICE RENT", "1000", 200},
                          {"GJ", "120102", "3", "$C100 INVOICE 7", "1000", 300}});
  // Starts the session again so that it loads the three lines just added to the files.
  StartTestSession(session, "DEMO", kClock);
  // Without the switch on and the lines loaded, the loop below would pass without testing
  // anything.
  ASSERT_TRUE(ui.state.autoComplete);
  ASSERT_EQ(session.recordCount, 3);
  for (int command : {402, 403, 405}) {
    SCOPED_TRACE(command);
    InField(105);
    window.SetText(105, "");
    ui.state.resumeField = 105;  // as after Enter in the reference
    window.MenuCommand(command);
    // The user must still be in the description; leaving it would hide a completion for another
    // reason.
    ASSERT_EQ(window.FocusedControl(), 105);
    // The prompt line shows the plain request for a description and no offered text.
    EXPECT_EQ(window.Text(218), "Enter Description of transaction");
  }
}

// A list opened from a field that its code does not belong to is for looking only. InField queues
// a choice even here, yet both fields must keep what was typed.
TEST_F(ListCommandTest, ViewOnlyListsChangeNoField) {
  window.SetText(105, "typed");
  window.SetText(106, "12");
  for (int command : {401, 402, 403, 404, 405}) {
    SCOPED_TRACE(command);
    InField(103);  // not the field any of these codes goes into
    window.MenuCommand(command);
    EXPECT_FALSE(dialogs.listsShown.back().selectMode);
    EXPECT_EQ(window.Text(105), "typed");
    EXPECT_EQ(window.Text(106), "12");
    EXPECT_EQ(window.FocusedControl(), 103);
  }
}

// ---- Calculator and notes --------------------------------------------------

TEST_F(ControllerTest, CalculatorResultGoesIntoTheAmountOnlyWhenItIsResumeField) {
  window.SetText(107, "500");
  // One result for each of the three calls below, the last standing for a calculator closed
  // without a figure.
  suite.calculatorResults = {"99", "12.5", ""};

  ui.state.resumeField = 103;
  window.MenuCommand(406);
  // The result "99" is dropped, because the user was in the date field and not in the amount.
  EXPECT_EQ(window.Text(107), "500");
  EXPECT_EQ(window.FocusedControl(), 103);

  ui.state.resumeField = 107;
  window.MenuCommand(406);
  // "12.5" has four characters, so eight blanks come before it.
  EXPECT_EQ(window.Text(107), "        12.5");  // right-aligned in 12
  EXPECT_EQ(window.FocusedControl(), 107);

  window.MenuCommand(406);  // closed without a figure: the amount stays
  EXPECT_EQ(window.Text(107), "        12.5");
  // The calculator is called with option 0 each time, also when its result is not going to be
  // used.
  EXPECT_EQ(suite.calculatorOptions, (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(ControllerTest, CalculatorKeepsTheLastTwelveCharactersOfALongResult) {
  suite.calculatorResults = {"1234567890.125"};
  ui.state.resumeField = 107;
  window.MenuCommand(406);
  // The result has 14 characters; the field keeps the last 12, so the leading "12" is lost and the
  // decimals survive.
  EXPECT_EQ(window.Text(107), "34567890.125");
}

TEST_F(ControllerTest, JournalNotesOpenTheEditorAndEndInTheDateField) {
  window.Type(105, "half typed");
  ui.state.resumeField = 0;
  window.focusCalls.clear();
  window.MenuCommand(407);
  ASSERT_EQ(dialogs.notesOpened.size(), 1u);
  // The file is named after December 2002, the client's period end, and not after the clock, which
  // says January 2026.
  EXPECT_EQ(dialogs.notesOpened[0], "DEMO/noteDecember2002.TXT");
  EXPECT_EQ(window.Text(105), "half typed");
  EXPECT_EQ(ui.state.resumeField, 103);
  // The first move follows ResumeField, unset here and so turned into 103; the second goes to the
  // date field.
  EXPECT_EQ(window.focusCalls, (std::vector<int>{103, 103}));

  ui.state.resumeField = 106;
  window.focusCalls.clear();
  window.MenuCommand(407);
  // With ResumeField at 106 the two moves can be told apart: first the account, then the date
  // field.
  EXPECT_EQ(window.focusCalls, (std::vector<int>{106, 103}));
}

}  // namespace

// ---- The command table -------------------------------------------------------

TEST(CommandTable, EveryMenuItemIsOneCommandWithACaption) {
  // Collects the ids met so far, to show that no command stands in two menus or twice in one.
  std::vector<int> seen;
  for (const MenuLayout& menu : MainMenus()) {
    for (CommandId item : menu.items) {
      // Separators may repeat and belong to no command, so they are left out of the uniqueness
      // check.
      if (item == CommandId::Separator) continue;
      const CommandEntry* command = FindCommand(IdOf(item));
      // A menu item without an entry in the table ends the test here, before the pointer is used.
      ASSERT_NE(command, nullptr) << IdOf(item);
      EXPECT_EQ(command->id, item);
      EXPECT_NE(command->run, nullptr) << IdOf(item);
      EXPECT_FALSE(CommandMenuText(item).empty()) << IdOf(item);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), IdOf(item)), 0) << "twice in the menus: " << IdOf(item);
      seen.push_back(IdOf(item));
    }
  }
  // Enter, Esc and the Done button are commands in no menu.
  for (CommandId key : {CommandId::Enter, CommandId::Escape, CommandId::Done}) {
    ASSERT_NE(FindCommand(IdOf(key)), nullptr);
    // An empty caption is what marks a command as having no menu text.
    EXPECT_EQ(CommandMenuText(key), "");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), IdOf(key)), 0);
  }
  // Ids that are no command: controls, separators, unknown numbers.
  for (int none : {0, 3, 101, 107, 408, 600, 1000}) EXPECT_EQ(FindCommand(none), nullptr) << none;
}
