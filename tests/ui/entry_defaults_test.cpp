// What Enter fills into the entry line is what the line shows and what the
// prompt announced: a posted line pressed through with Enter comes back
// unchanged, a completion is shown before it is posted, and a code fetched
// with a function key is followed by what the user types next.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records/fixed_text.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

class EntryDefaultsTest : public EntryTest {
 protected:
  void StartClient(std::vector<TransactionSetup> lines) {
    WriteClient();
    client.AddPayee(Payee("ACME", "ACME TOOL COMPANY", "2000", 'P'));
    client.AddCustomer({"C100", "Main Street Supply"});
    client.AddEmployee(Smith());
    ClientFixture::WriteFicaRates("6.2", "100000", "1.45");
    client.AddTransactions(lines);
    Start();
  }
  // Loads line k with its number and Enter, then presses Enter through
  // every field.
  void ResaveWithEnter(int k) {
    window.Replace(kRecordNumberField, std::to_string(k));
    window.Enter();
    ASSERT_EQ(window.FocusedControl(), kJournalField);
    for (int field = kJournalField; field <= kAmountField; ++field) {
      ASSERT_EQ(ui.state.currentField, field) << "line " << k;
      window.Enter();
    }
  }
  // The default the prompt of the current field announces.
  std::string Announced() const {
    const std::string p = Prompt();
    const std::size_t at = p.find(" <Enter>=");
    if (at == std::string::npos) return "(nothing)";
    std::string d = p.substr(at + 9);
    const std::size_t exit = d.find(" (X=Exit Posting)");
    return exit == std::string::npos ? d : d.substr(0, exit);
  }
};

bool SameLine(const GlTranRecord& a, const GlTranRecord& b) {
  return a.journal == b.journal && a.date == b.date && a.reference == b.reference &&
         a.description == b.description && a.account == b.account && a.amount == b.amount;
}

// Each kind of line, pressed through with Enter after loading it, is
// written back as it was: a customer payment stayed no payment, a line on
// another account than the last one moved to the last one's account, an
// empty reference got the next number, a description that starts an
// earlier one was completed.
TEST_F(EntryDefaultsTest, PostedLinePressedThroughWithEnterIsWrittenBackUnchanged) {
  StartClient({Txn("GEN", "110126", "1001", "$C100  Main Street Supp P", "1200", -25000),
               Txn("GEN", "110226", "1002", "Office rent Dec", "5000", 120000),
               Txn("GEN", "110326", "", "Bank charges", "1000", -1500),
               Txn("GEN", "110326", "1003", ".ACME ACME TOOL COMPANY 1", "2000", -4000),
               Txn("GEN", "110426", "1004", FixedText("/SMITH JOHN SMITH", 22) + " GP", "5100", 90000),
               Txn("GEN", "110426", "1005", "Rent", "5000", 5000),
               Txn("GEN", "110526", "1006", "Rent March", "2100", 7000),
               Txn("CD", "110626", "1036", "Session line 19", "1000", 100)});
  const MoneyCents total = session.journalTotal;
  for (int k = 1; k <= 7; ++k) {
    const GlTranRecord before = Stored(k);
    const std::size_t asked = dialogs.asked.size();
    ResaveWithEnter(k);
    ASSERT_EQ(StoredCount(), 8);
    const GlTranRecord after = Stored(k);
    EXPECT_TRUE(SameLine(before, after)) << "line " << k << ": " << after.description << " on " << after.account
                                         << " ref " << after.reference;
    EXPECT_EQ(session.journalTotal, total) << "line " << k;
    EXPECT_EQ(window.Text(kRecordNumberField), "   9");
    if (k == 1) {
      // The invoicing code picker starts with the line's own code.
      ASSERT_EQ(dialogs.asked.size(), asked + 1);
      EXPECT_EQ(dialogs.asked.back().title, "Invoicing Code:");
      EXPECT_EQ(dialogs.asked.back().choices[dialogs.asked.back().startChoice], "P=Payment");
    } else {
      EXPECT_EQ(dialogs.asked.size(), asked) << "line " << k;
    }
  }
  EXPECT_TRUE(Messages().empty());
}

// While a posted line is rewritten, an emptied field takes the line's own
// value, as its prompt says.
TEST_F(EntryDefaultsTest, RewrittenLineAnnouncesAndTakesItsOwnValues) {
  StartClient({Txn("GEN", "110226", "1002", "Office rent Dec", "5000", 120000),
               Txn("CD", "110626", "1036", "Session line 19", "1000", 100)});
  window.Replace(kRecordNumberField, "1");
  window.Enter();
  window.Enter();  // journal
  window.Replace(kDateField, "");
  EXPECT_EQ(Announced(), "110226");
  window.Enter();
  EXPECT_EQ(window.Text(kDateField), "110226");
  window.Enter();  // reference
  window.Replace(kDescriptionField, "");
  EXPECT_EQ(Announced(), FixedText("Office rent Dec", 25));
  window.Enter();
  EXPECT_EQ(window.Text(kDescriptionField), FixedText("Office rent Dec", 25));
  EXPECT_EQ(Announced(), "5000  ");
  window.Enter();
  EXPECT_EQ(window.Text(kAccountField), "5000  ");
  window.Enter();
  EXPECT_EQ(Stored(1).account, "5000  ");
  EXPECT_EQ(Stored(1).description, FixedText("Office rent Dec", 25));
}

// After a rewrite the defaults of a new line come from the rewritten line;
// each prompt says so, and Enter fills in what it said.
TEST_F(EntryDefaultsTest, EachPromptAnnouncesWhatEnterFills) {
  StartClient({Txn("GEN", "110526", "1004", "Office rent Dec", "5000", 120000),
               Txn("GEN", "110526", "1005", "Insurance", "5100", 3000),
               Txn("CD", "110326", "1036", "Session line 19", "1000", 100)});
  ResaveWithEnter(1);
  ASSERT_EQ(window.FocusedControl(), kDateField);
  const std::string date = Announced();
  window.Enter();
  EXPECT_EQ(window.Text(kDateField), date);
  const std::string reference = Announced();
  window.Enter();
  EXPECT_EQ(window.Text(kReferenceField), reference);
  const std::string description = Announced();
  window.Enter();
  EXPECT_EQ(window.Text(kDescriptionField), description);
  const std::string account = Announced();
  window.Enter();
  EXPECT_EQ(window.Text(kAccountField), account);
  window.Replace(kAmountField, "100");
  window.Enter();
  ASSERT_EQ(StoredCount(), 4);
  EXPECT_EQ(Stored(4).date, date);
  EXPECT_EQ(TrimRightBlanks(Stored(4).reference), reference);
  EXPECT_EQ(Stored(4).description, description);
  EXPECT_EQ(Stored(4).account, account);
}

// With "Session line 1" and the newer "Session line 19" posted, the shorter
// text is posted when it is what the field shows, whether the field is left
// with Tab or with the mouse.
TEST_F(EntryDefaultsTest, DescriptionPostedIsTheOneTheFieldShows) {
  StartClient({Txn("GEN", "110126", "1", "Session line 1", "5000", 100),
               Txn("GEN", "110126", "19", "Session line 19", "5000", 100),
               Txn("GEN", "110126", "2", "Rent 2", "5000", 100),
               Txn("GEN", "110126", "25", "Rent 25", "5000", 100)});
  struct Way {
    const char* typed;
    const char* offered;
    std::function<void()> leave;  // from the description to the account field
  };
  const Way ways[] = {{"Session line 1", "Session line 19", [&] { window.Press(Key::Tab); }},
                      {"Rent 2", "Rent 25", [&] { window.Click(kAccountField); }}};
  int stored = 4;
  for (const Way& way : ways) {
    window.Replace(kDateField, "02");
    window.Enter();
    window.Enter();
    window.Type(kDescriptionField, way.typed);
    // Offered in the prompt, not yet in the field or the line.
    EXPECT_EQ(Announced(), FixedText(way.offered, 25)) << way.typed;
    EXPECT_EQ(ui.state.entry[5], way.typed);
    way.leave();
    ASSERT_EQ(window.FocusedControl(), kAccountField) << way.typed;
    EXPECT_EQ(window.Text(kDescriptionField), way.typed);
    window.Replace(kAccountField, "5000");
    window.Click(kAmountField);
    window.Replace(kAmountField, "100");
    window.Enter();
    ASSERT_EQ(StoredCount(), ++stored) << way.typed;
    EXPECT_EQ(Stored(stored).description, FixedText(way.typed, 25));
  }
  // Enter takes the completion, and shows it before the line can be posted.
  window.Replace(kDateField, "02");
  window.Enter();
  window.Enter();
  window.Type(kDescriptionField, "Session l");
  window.Enter();
  EXPECT_EQ(window.Text(kDescriptionField), FixedText("Session line 1", 25));
  EXPECT_EQ(ui.state.entry[5], FixedText("Session line 1", 25));
  EXPECT_EQ(window.FocusedControl(), kAccountField);
}

// F3 leaves the code and one blank with the cursor after them: the text
// typed next makes a payee line of the code, that text and the code letter,
// on the payee's account.
TEST_F(EntryDefaultsTest, TextTypedAfterAFetchedCodeMakesACodedLine) {
  StartClient({Txn("GEN", "110126", "1", "Opening", "1000", 100)});
  window.Replace(kDateField, "02");
  window.Enter();
  window.Enter();
  dialogs.listAnswers.push_back(0);
  window.Press(Key::F3);
  EXPECT_EQ(window.Text(kDescriptionField), ".ACME ");
  window.Type(kDescriptionField, "tool repairs");
  EXPECT_EQ(ui.state.entry[5], ".ACME TOOL REPAIRS");
  window.Enter();
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].title, "Payee 1099 type (1-9)");
  EXPECT_EQ(window.Text(kDescriptionField), FixedText(".ACME TOOL REPAIRS", 24) + "7");
  EXPECT_EQ(window.Text(kAccountField), "2000  ");
  window.Enter();
  window.Replace(kAmountField, "4000");
  window.Enter();
  ASSERT_EQ(StoredCount(), 2);
  EXPECT_EQ(Stored(2).description, FixedText(".ACME TOOL REPAIRS", 24) + "7");
  EXPECT_EQ(Stored(2).account, "2000  ");
}

}  // namespace
