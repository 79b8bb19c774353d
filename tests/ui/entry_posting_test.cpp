#include <gtest/gtest.h>

#include <string>

#include <cerrno>

#include "records/fixed_text.h"
#include "support/faulty_file_system.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

class EntryPostingTest : public EntryTest {
 protected:
  void SetUp() override { WriteClient(); }
  // Amounts are in cents. The last line matters most, as its journal CD, date 061724, reference 41
  // and account 1000 become the defaults. The 0099 of the second line keeps its leading zeros when
  // it is loaded.
  void StartWithThree() {
    client.AddTransactions({Txn("GEN", "061524", "40", "Rent March", "5000", 10000),
                            Txn("GEN", "061624", "0099", "Wages", "5100", 20000),
                            Txn("CD", "061724", "41", "Bank fee", "1000", -500)});
    Start();
  }
};

// A line typed from the date to the amount lands in GLTRAN and the entry
// line is ready for the next one.
TEST_F(EntryPostingTest, TypedLineIsPostedAndTheEntryLineReset) {
  StartWithThree();
  TypeLine("18", "77", "Office chair", "5000", "1234");
  ASSERT_EQ(StoredCount(), 4);
  GlTranRecord r = Stored(4);
  EXPECT_EQ(r.journal, "CD  ");
  EXPECT_EQ(r.date, "061824");
  EXPECT_EQ(r.reference, "77   ");
  EXPECT_EQ(r.description, FixedText("Office chair", 25));
  EXPECT_EQ(r.account, "5000  ");
  EXPECT_DOUBLE_EQ(r.amount, 12.34);
  EXPECT_EQ(session.journalTotal, 10000 + 20000 - 500 + 1234);
  EXPECT_EQ(window.ListCount(), 4);
  EXPECT_EQ(window.Text(kRecordNumberField), "   5");
  EXPECT_EQ(window.Text(kJournalField), "CD  ");
  for (int id = kDateField; id <= kAmountField; ++id) EXPECT_EQ(window.Text(id), "") << id;
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_EQ(ui.state.resumeField, kDateField);
  EXPECT_TRUE(window.MarkerShown(603));
  EXPECT_FALSE(window.MarkerShown(607));
  EXPECT_EQ(Prompt(), "Enter Valid Date (mmddyy) <Enter>=061824 (X=Exit Posting)");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EntryPostingTest, EnterMovesOnOneFieldAtATimeWithMarkers) {
  StartWithThree();
  const int order[] = {kReferenceField, kDescriptionField, kAccountField, kAmountField};
  window.Type(kDateField, "18");
  for (int next : order) {
    window.Enter();
    EXPECT_EQ(window.FocusedControl(), next);
    // Marker ids are field ids plus 500, so next + 499 is the marker of the field just left.
    EXPECT_TRUE(window.MarkerShown(next + 500)) << next;
    EXPECT_FALSE(window.MarkerShown(next + 499)) << next;
  }
}

struct AmountCase {
  std::string typed;
  bool reversal;
  double stored;
};

TEST_F(EntryPostingTest, AmountsWithoutAPointAreCents) {
  StartWithThree();
  const AmountCase cases[] = {
      {"1234", false, 12.34}, {"12.5", false, 12.50}, {"1234", true, -12.34},
      {"100/3", false, 33.33}, {"-5", true, 0.05}, {"", false, 0.0},
  };
  int n = 3;
  for (const AmountCase& c : cases) {
    ui.state.signReversal = c.reversal;
    TypeLine("18", "1", "Amount", "5000", c.typed);
    ASSERT_EQ(StoredCount(), ++n) << c.typed;
    EXPECT_DOUBLE_EQ(Stored(n).amount, c.stored) << c.typed;
  }
}

// The sign is reversed for new lines only.
TEST_F(EntryPostingTest, SignReversalLeavesEditedLinesAlone) {
  StartWithThree();
  ui.state.signReversal = true;
  window.Replace(kRecordNumberField, "2");
  window.Enter();
  for (int i = 0; i < 4; ++i) window.Enter();
  // Leaving the description empties the account, edited lines included.
  EXPECT_EQ(window.FocusedControl(), kAccountField);
  EXPECT_EQ(window.Text(kAccountField), "");
  window.Type(kAccountField, "5100");
  window.Enter();
  window.Replace(kAmountField, "1234");
  window.Enter();
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_DOUBLE_EQ(Stored(2).amount, 12.34);
  EXPECT_EQ(Stored(2).description, FixedText("Wages", 25));
  EXPECT_EQ(window.Text(kRecordNumberField), "   4");
}

TEST_F(EntryPostingTest, RecordNumberLoadsRefusesOrMovesOn) {
  StartWithThree();
  window.Replace(kRecordNumberField, "5");
  window.Enter();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Invalid Record Number");
  EXPECT_EQ(Messages()[0].title, "Error");
  EXPECT_EQ(window.FocusedControl(), kRecordNumberField);
  EXPECT_EQ(ui.state.resumeField, kRecordNumberField);

  window.Replace(kRecordNumberField, "4");
  window.Enter();
  EXPECT_EQ(window.FocusedControl(), kJournalField);
  EXPECT_EQ(window.Text(kDateField), "");

  window.Replace(kRecordNumberField, "2");
  window.Enter();
  EXPECT_EQ(window.FocusedControl(), kJournalField);
  EXPECT_EQ(ui.state.recordNumber, 2);
  EXPECT_EQ(ui.state.entry[3], "061624");
  EXPECT_EQ(ui.state.entry[4], "0099");
  EXPECT_EQ(ui.state.entry[5], FixedText("Wages", 25));
  EXPECT_EQ(ui.state.entry[6], "5100  ");
  EXPECT_EQ(ui.state.entry[7], "200.00");
  EXPECT_TRUE(window.MarkerShown(602));
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(EntryPostingTest, EmptyReferenceTakesTheLastOnePlusOne) {
  struct Case {
    std::string last;
    bool increment;
    std::string taken;
  };
  // What the prompt announced: a reference of digits keeps its width and
  // leading zeros, one that is not a number repeats.
  const Case cases[] = {{"41", true, "42"}, {"41", false, "41"}, {"0099", true, "0100"},
                        {"12A", true, "12A"}, {"A9", true, "A9"}, {"99999", true, "99999"}};
  Start();
  for (const Case& c : cases) {
    ui.state.defaults.Fields(session)[4] = c.last;
    ui.state.referenceIncrement = c.increment;
    window.Replace(kReferenceField, "");
    EXPECT_EQ(Prompt(), "Enter Reference number (up to 5 characters) <Enter>=" + c.taken) << c.last;
    window.Enter();
    EXPECT_EQ(window.Text(kReferenceField), c.taken) << c.last;
    EXPECT_EQ(ui.state.entry[4], c.taken) << c.last;
  }
}

// "D" copies date, reference and description of the line before and goes
// straight on to the description.
TEST_F(EntryPostingTest, DittoCopiesTheLineBefore) {
  StartWithThree();
  window.Type(kDateField, "d");
  window.Enter();
  EXPECT_EQ(window.FocusedControl(), kDescriptionField);
  EXPECT_EQ(ui.state.entry[3], "061724");
  EXPECT_EQ(ui.state.entry[4], "41");
  EXPECT_EQ(ui.state.entry[5], FixedText("Bank fee", 25));
  window.Enter();
  window.Enter();
  window.Replace(kAmountField, "100");
  window.Enter();
  ASSERT_EQ(StoredCount(), 4);
  EXPECT_EQ(Stored(4).date, "061724");
  EXPECT_EQ(Stored(4).reference, "41   ");
  EXPECT_EQ(Stored(4).account, "1000  ");  // the default account
}

TEST_F(EntryPostingTest, InvalidDateKeepsTheUserInTheDateField) {
  StartWithThree();
  window.Type(kDateField, "12A");
  window.Enter();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Invalid Date");
  EXPECT_EQ(Messages()[0].title, "User Error");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_TRUE(window.MarkerShown(603));
  EXPECT_EQ(window.Text(kDateField), "12A");
}

TEST_F(EntryPostingTest, RejectedAccountIsEmptiedHereAndInTheDefaults) {
  StartWithThree();
  for (const char* account : {"9999", "3000"}) {
    window.Click(kAccountField);
    window.Replace(kAccountField, account);
    window.Enter();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().text, "Invaid Posting Account");
    EXPECT_EQ(Messages().back().title, account);
    EXPECT_EQ(window.Text(kAccountField), "");
    EXPECT_EQ(ui.state.entry[6], "");
    EXPECT_EQ(ui.state.defaults.Fields(session)[6], "");
    EXPECT_EQ(window.FocusedControl(), kAccountField);
    EXPECT_TRUE(window.MarkerShown(607));
  }
}

TEST_F(EntryPostingTest, AcceptedAccountShowsItsDescription) {
  StartWithThree();
  window.Click(kAccountField);
  window.Enter();  // empty: the default account 1000
  EXPECT_EQ(window.Text(kAccountField), "1000  ");
  EXPECT_NE(window.Text(kInfoLine1).find("CASH IN BANK"), std::string::npos);
  EXPECT_EQ(window.FocusedControl(), kAmountField);
}

TEST_F(EntryPostingTest, IncompleteLineSendsTheUserBack) {
  StartWithThree();
  window.Replace(kJournalField, "");
  window.Click(kDateField);
  TypeLine("18", "1", "No journal", "5000", "100");
  // The missing journal code is noticed when the line is posted, not when the date is entered.
  // Going back costs no typing: once the code is in, Enter in the amount posts the kept fields.
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_EQ(window.FocusedControl(), kJournalField);
  // The fields are kept for the user to complete.
  EXPECT_EQ(window.Text(kDescriptionField), "No journal");
  window.Type(kJournalField, "GEN");
  window.Click(kAmountField);
  window.Enter();
  ASSERT_EQ(StoredCount(), 4);
  EXPECT_EQ(Stored(4).description, FixedText("No journal", 25));
}

TEST_F(EntryPostingTest, AddInTheDescriptionStartsPayeeMaintenanceWithFilesClosed) {
  StartWithThree();
  window.Click(kDescriptionField);
  window.Type(kDescriptionField, ".add");
  window.Enter();
  ASSERT_EQ(suite.calls.size(), 1u);
  EXPECT_EQ(suite.calls[0].name, "PAYEEMAINT");
  EXPECT_EQ(suite.calls[0].option, 1);  // the launch code
  EXPECT_FALSE(suite.calls[0].journalOpen);
  EXPECT_TRUE(session.journal.transactions.IsOpen());
  EXPECT_EQ(window.Text(kDescriptionField), "");
  EXPECT_EQ(window.FocusedControl(), kDescriptionField);
  EXPECT_EQ(ui.state.currentField, kReferenceField);

  window.Type(kDescriptionField, "/add");
  window.Enter();
  ASSERT_EQ(suite.calls.size(), 2u);
  EXPECT_EQ(suite.calls[1].name, "EMPLOYEEMAINT");
  EXPECT_EQ(suite.calls[1].option, 0);
  EXPECT_FALSE(suite.calls[1].journalOpen);

  // The store is open again: the next line posts.
  window.Click(kDateField);
  TypeLine("18", "1", "After maintenance", "5000", "100");
  EXPECT_EQ(StoredCount(), 4);
}

// A journal that cannot be written keeps the typed line for another try.
TEST_F(EntryPostingTest, FailedWriteKeepsTheTypedLine) {
  StartWithThree();
  window.Type(kDateField, "18");
  window.Enter();
  window.Type(kReferenceField, "77");
  window.Enter();
  window.Type(kDescriptionField, "Office chair");
  window.Enter();
  window.Type(kAccountField, "5000");
  window.Enter();
  window.Type(kAmountField, "1234");
  {
    FaultyFileSystem disk;
    disk.FailNth(FsCall::Write, 1, ENOSPC, true);
    window.Enter();
  }
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_FALSE(Messages().empty());
  EXPECT_EQ(window.FocusedControl(), kAmountField);
  EXPECT_EQ(window.Text(kDescriptionField), "Office chair");
  EXPECT_EQ(ui.state.entry[6], "5000");
  window.Enter();
  ASSERT_EQ(StoredCount(), 4);
  EXPECT_EQ(Stored(4).description, FixedText("Office chair", 25));
  EXPECT_DOUBLE_EQ(Stored(4).amount, 12.34);
}

}  // namespace
