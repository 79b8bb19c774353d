// A line a finished bank statement cleared is deleted or rewritten only
// after the question, No its default.

#include <gtest/gtest.h>

#include "ledger/bank_state.h"
#include "records/fixed_text.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

// Works on twenty numbered lines, of which records 12 and 15 are stored as cleared on one
// statement of account 5000.
class ClearedLineQuestionTest : public EntryTest {
 protected:
  // The session must be started before the bank state is built, because each cleared entry carries
  // a check computed from the bytes of its line in that session.
  void SetUp() override {
    WriteClient();
    AddNumberedLines(20);
    Start();
    bankrec::BankState state;
    bankrec::AccountState& a = state.Get("5000");
    a.statements = {{"112526", 1200}};
    a.lines = {{12, bankrec::LineCheck(session.Line(12).Bytes().data()), "112526"},
               {15, bankrec::LineCheck(session.Line(15).Bytes().data()), "112526"}};
    ASSERT_TRUE(bankrec::WriteBankState(nullptr, "DEMO", state));
  }
  // Reads the state back from disk, so it shows what was really stored and not what the session
  // holds.
  std::vector<int> ClearedRecords() {
    bankrec::BankState state;
    std::string error;
    EXPECT_EQ(bankrec::ReadBankState("DEMO", state, error), bankrec::StateRead::Read) << error;
    std::vector<int> records;
    for (const bankrec::ClearedLine& c : state.Find("5000")->lines) records.push_back(c.record);
    return records;
  }
  // Counts the questions asked since the test began, and checks on each that it offers Yes and No
  // with the second button as default.
  int Questions() const {
    int n = 0;
    for (const auto& m : Messages())
      if (m.title == "Cleared Line") {
        ++n;
        // The low four bits of a message box style select its buttons; the default button is a
        // separate bit.
        EXPECT_EQ(m.style & 0xF, kMbYesNo);
        EXPECT_TRUE(m.style & kMbDefButton2);
      }
    return n;
  }
  // Goes through the entry line as a user does: the record number and Enter first, then each field
  // closed by Enter, the amount last. Account 5000 is typed each time, so only the description and
  // amount differ between calls.
  void Rewrite(int n, const std::string& description, const std::string& amount) {
    window.Replace(kRecordNumberField, std::to_string(n));
    window.Enter();
    window.Click(kDescriptionField);
    window.Replace(kDescriptionField, description);
    window.Enter();
    window.Type(kAccountField, "5000");
    window.Enter();
    window.Replace(kAmountField, amount);
    window.Enter();
  }
};

TEST_F(ClearedLineQuestionTest, DeletingAClearedLineAsksAndNoKeepsIt) {
  window.AnswerNext(kIdYes);  // "Delete record 12 ?"; the next question gets the default, No
  window.DoubleClickListLine(11);
  ASSERT_EQ(Questions(), 1);
  EXPECT_EQ(Messages().back().text,
            "This line was cleared on the statement of 11/25/26. Deleting it takes it off that statement, which then "
            "no longer agrees with the bank. Delete it all the same?");
  EXPECT_EQ(StoredCount(), 20);
  EXPECT_EQ(ClearedRecords(), (std::vector<int>{12, 15}));
}

TEST_F(ClearedLineQuestionTest, YesDeletesAndTheLaterClearedLineMovesUp) {
  // One Yes is for the ordinary delete question, the other for the cleared-line question that
  // follows it.
  window.AnswerNext(kIdYes);
  window.AnswerNext(kIdYes);
  window.DoubleClickListLine(11);
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(StoredCount(), 19);
  // Record 12 is gone from the state, and old record 15 is now 14 because the lines after the
  // deleted one moved up.
  EXPECT_EQ(ClearedRecords(), (std::vector<int>{14}));
}

// Covers three rewrites in turn: same amount, changed amount refused, changed amount accepted.
TEST_F(ClearedLineQuestionTest, ARewriteAsksOnlyWhenTheAmountChanges) {
  Rewrite(15, "Line 15 corrected", "15.00");  // the bank saw the same: no question
  EXPECT_EQ(Questions(), 0);
  EXPECT_EQ(Stored(15).description, FixedText("Line 15 corrected", 25));
  EXPECT_EQ(ClearedRecords(), (std::vector<int>{12, 15}));

  Rewrite(12, "Line 12", "12.50");  // No, the default: nothing written
  EXPECT_EQ(Questions(), 1);
  EXPECT_DOUBLE_EQ(Stored(12).amount, 12.0);
  EXPECT_EQ(ClearedRecords(), (std::vector<int>{12, 15}));

  window.AnswerNext(kIdYes);
  Rewrite(12, "Line 12", "12.50");
  // The count is cumulative: one question from the refused rewrite and one from this.
  EXPECT_EQ(Questions(), 2);
  EXPECT_DOUBLE_EQ(Stored(12).amount, 12.5);
  // The accepted rewrite takes record 12 off the statement but leaves the line itself in the
  // journal with its new amount.
  EXPECT_EQ(ClearedRecords(), (std::vector<int>{15}));
}

}  // namespace
