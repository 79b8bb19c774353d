/*
 * Runs the on-screen effects of posting, deleting and inserting journal lines against a fake
 * window and the files of a client named ACME. Text set in the window travels through
 * StoringEvents into ui.state.entry, the entry line, and the tests then read back the window's
 * fields, list, totals and messages. The order matters: accounts and other client files are
 * written first, then the store is opened and its lines loaded, then the entry line is filled, and
 * last the effect is called.
 */
#include "ui/effects/posting_effects.h"

#include <gtest/gtest.h>

#include "ledger/post_transaction.h"
#include "payroll/employee.h"
#include "payroll/payroll_lines.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

// The entry fields' change handling reduced to what these effects rely on:
// a field's text is stored into the entry line.
class StoringEvents : public QuietEvents {
 public:
  StoringEvents(FakeWindow& window, UiContext& ui) : window_(window), ui_(ui) {}
  // The tests compare window text with ui.state.entry, so both must change together; this copy
  // keeps them in step.
  void FieldChanged(int id) override { ui_.state.entry.Field(id) = window_.Text(id); }

 private:
  FakeWindow& window_;
  UiContext& ui_;
};

class PostingEffectsTest : public ::testing::Test {
 protected:
  // ui binds to session, window, dialogs and suite, and events binds to window and ui. The
  // accounts are added here, before a test opens the journal.
  PostingEffectsTest() : client("ACME"), ui{session, window, dialogs, suite}, events(window, ui) {
    session.clientDirectory = "ACME";
    client.AddAccounts({{"1000", "Cash"}, {"2100", "FICA payable"}, {"5000", "Supplies"}, {"6000", "Wages"}});
    window.Attach(&events);
  }
  // The destructor body runs before the members are destroyed, so the files are closed while temp
  // and client still exist.
  ~PostingEffectsTest() override { session.CloseAllFiles(); }

  // Loads the session, then copies its lines to the window's list by hand. ListLine counts from 1,
  // hence the loop bounds.
  void Open() {
    OpenJournalStore(session);
    LoadPostedLines(session);
    std::vector<std::string> lines;
    for (int n = 1; n <= static_cast<int>(session.lines.size()); ++n) lines.push_back(session.ListLine(n));
    window.ListSetLines(lines);
  }
  // Fills the entry line through the window, as the user would.
  void Type(const std::string& number, const std::string& journal, const std::string& date,
            const std::string& reference, const std::string& description, const std::string& account,
            const std::string& amount) {
    const std::string texts[] = {number, journal, date, reference, description, account, amount};
    // The seven field ids are consecutive, so id minus the first id indexes texts. A new field
    // would need its text at the matching place in the array.
    for (int id = kRecordNumberField; id <= kAmountField; ++id) window.SetText(id, texts[id - kRecordNumberField]);
  }
  // Using recordCount + 1 as the number makes this an append. Journal, date and reference stay
  // fixed, so successive lines add to the same totals.
  void TypeNew(const std::string& description, const std::string& account, const std::string& amount) {
    Type(std::to_string(session.recordCount + 1), "GEN", "112526", "10", description, account, amount);
  }
  std::vector<std::string> ListNumbers() const {
    std::vector<std::string> out;
    for (const std::string& line : window.List()) out.push_back(line.substr(0, 4));
    return out;
  }

  // Members are built in this order and destroyed in reverse: temp outlives client, and ui and
  // events come after the objects they refer to.
  TempDir temp;
  ClientFixture client;
  PostingSession session;
  FakeWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui;
  StoringEvents events;
};

TEST_F(PostingEffectsTest, PostingAppendsClearsAndShowsTotals) {
  Open();
  // Seeded so that the later check for an empty info line proves that posting cleared it.
  window.SetText(kInfoLine1, " Account Description:  Supplies");
  TypeNew("Paper for the copier and some more paper", "5000", "12.50");
  PostEntryLine(ui);
  // One posting gives two lines here: the description has 40 characters, while the short ones in
  // the delete and insert tests give one line each.
  ASSERT_EQ(window.List().size(), 2u);
  EXPECT_EQ(window.List()[0].substr(0, 25), "0001  GEN  112526 10     ");
  EXPECT_EQ(window.List()[1], session.ListLine(2));
  for (int id = kDateField; id <= kAmountField; ++id) {
    EXPECT_EQ(window.Text(id), "") << id;
    EXPECT_EQ(ui.state.entry.Field(id), "") << id;
  }
  EXPECT_EQ(window.Text(kJournalField), "GEN");
  EXPECT_EQ(window.Text(kInfoLine1), "");
  EXPECT_EQ(window.Text(kInfoLine2), "");
  EXPECT_EQ(window.Text(kEntryCountLabel), "   2");
  EXPECT_EQ(window.Text(kJournalTotalLabel), FormatNumber("##,###,###.##", 12.5));
  EXPECT_EQ(window.Text(kReferenceTotalLabel), FormatNumber("##,###,###.##", 12.5));
  EXPECT_TRUE(window.Messages().empty());

  // An edit rebuilds the list with the new text in place.
  Type("2", "GEN", "112526", "10", "More paper", "5000", "15.00");
  PostEntryLine(ui);
  ASSERT_EQ(window.List().size(), 2u);
  EXPECT_NE(window.List()[1].find("More paper"), std::string::npos);
  EXPECT_EQ(window.Text(kJournalTotalLabel), FormatNumber("##,###,###.##", 15));
}

// A line that cannot be posted stays in the entry line and the user is told.
TEST_F(PostingEffectsTest, RefusedPostingsKeepTheEntryLine) {
  // Writing a full count into the control file imitates a full journal without creating its lines.
  // It must be written before the store is opened.
  GlTranControl control;
  control.count = kMaxJournalLines;
  WriteControlFile("ACME", control);
  OpenJournalStore(session);
  LoadPostedLines(session);
  TypeNew("No room left", "5000", "1.00");
  PostEntryLine(ui);
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, "The journal is full (32,767 lines); the line was not posted.");
  EXPECT_EQ(window.Messages()[0].title, "Error");
  EXPECT_EQ(window.Text(kDescriptionField), "No room left");
  EXPECT_EQ(window.Text(kAmountField), "1.00");

  // The journal is still full, yet the message is about the number, so a bad record number is
  // reported ahead of the lack of room.
  Type("0", "GEN", "112526", "10", "Line zero", "5000", "1.00");
  PostEntryLine(ui);
  ASSERT_EQ(window.Messages().size(), 2u);
  EXPECT_EQ(window.Messages()[1].text, "Invalid Record Number");
  EXPECT_EQ(window.Text(kDescriptionField), "Line zero");
}

// After a gross-pay line the FICA line stands in the entry line with its
// account validated, and the focus is to go to the account.
TEST_F(PostingEffectsTest, PayrollFollowUpIsShownAndValidated) {
  EmployeeSetup e;
  e.code = "AB";
  e.name = "Alice Baker";
  e.grossPayAccount = "6000";
  e.ficaAccount = "2100";
  client.AddEmployee(e);
  // The expected FICA amount follows from these rates: 200.00 x (0.062 + 0.0145) = 15.30, shown as
  // negative. The wage base is far above 200, so it does not limit the result.
  session.rates.socialSecurityRate = DecimalRate::FromText("0.062");
  session.rates.medicareRate = DecimalRate::FromText("0.0145");
  session.rates.socialSecurityWageBase = 100000;
  Open();
  LoadEmployee(session, "AB");
  ui.state.resumeField = 108;
  const std::string gross = PayrollDescription(session.employee, "GP");
  Type("1", "PAY", "112526", "3001", gross, "6000", "200.00");
  PostEntryLine(ui);
  EXPECT_EQ(window.Text(kJournalField), "PAY");
  EXPECT_EQ(window.Text(kDateField), "112526");
  EXPECT_EQ(window.Text(kReferenceField), "3001");
  // The follow-up keeps the first 23 characters of the gross-pay description and puts FI after
  // them.
  EXPECT_EQ(window.Text(kDescriptionField), gross.substr(0, 23) + "FI");
  EXPECT_EQ(window.Text(kAccountField), "2100");
  EXPECT_EQ(window.Text(kAmountField), FormatNumber("#########.##", -15.30));
  EXPECT_EQ(window.Text(kInfoLine1), " Account Description:  " + FixedText("FICA payable", 30));
  EXPECT_EQ(ui.state.resumeField, kAccountField);
  // The entry line counts its fields from 1, so index 7 is the amount. The follow-up has to reach
  // the stored entry as well as the window.
  EXPECT_EQ(ui.state.entry[7], window.Text(kAmountField));
}

TEST_F(PostingEffectsTest, DeleteRenumbersTheListAndTheLineNumberField) {
  Open();
  for (const char* d : {"One", "Two", "Three"}) {
    TypeNew(d, "5000", "1.00");
    PostEntryLine(ui);
  }
  DeleteLineOnScreen(ui, "   1");
  EXPECT_EQ(ListNumbers(), (std::vector<std::string>{"0001", "0002"}));
  EXPECT_NE(window.List()[0].find("Two"), std::string::npos);
  // Two lines remain, so the number field offers 2 + 1 = 3, the next one to append, padded to four
  // characters.
  EXPECT_EQ(window.Text(kRecordNumberField), "   3");
  EXPECT_EQ(window.Text(kEntryCountLabel), "   2");
  EXPECT_EQ(window.Text(kJournalTotalLabel), FormatNumber("##,###,###.##", 2));
}

TEST_F(PostingEffectsTest, InsertShowsTheLineOrRefusesThePosition) {
  Open();
  for (const char* d : {"One", "Two"}) {
    TypeNew(d, "5000", "1.00");
    PostEntryLine(ui);
  }
  // With two lines in the journal, position 3 is refused: an insert needs an existing line to go
  // in front of.
  window.SetText(kEntryCaption, "Insert Record 3");
  Type("", "GEN", "112526", "11", "Refused", "5000", "4.00");
  InsertLineOnScreen(ui, "3");
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, "Invalid Record for Insert");
  EXPECT_EQ(window.Messages()[0].title, "Error");
  EXPECT_EQ(window.Pauses(), std::vector<int>{200});
  EXPECT_EQ(window.Text(kEntryCaption), "Add / Edit Postings");
  EXPECT_EQ(window.List().size(), 2u);

  ui.state.insertMode = true;
  window.SetText(kEntryCaption, "Insert Record 1");
  // Nothing is retyped, so this also shows that the refusal kept the entry line. The total becomes
  // 1.00 + 1.00 + 4.00 = 6.
  InsertLineOnScreen(ui, "1");
  EXPECT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(ListNumbers(), (std::vector<std::string>{"0001", "0002", "0003"}));
  EXPECT_NE(window.List()[0].find("Refused"), std::string::npos);
  EXPECT_NE(window.List()[2].find("Two"), std::string::npos);
  EXPECT_EQ(window.Text(kEntryCountLabel), "   3");
  EXPECT_EQ(window.Text(kJournalTotalLabel), FormatNumber("##,###,###.##", 6));
  EXPECT_EQ(window.Text(kEntryCaption), "Add / Edit Postings");
  EXPECT_FALSE(ui.state.insertMode);
}

}  // namespace
