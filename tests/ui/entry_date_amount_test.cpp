#include <gtest/gtest.h>

#include <string>

#include "support/entry_harness.h"
#include "ui/entry/amount_arithmetic.h"
#include "ui/entry/complete_date.h"

using namespace entry_test;

namespace {

struct DateCase {
  std::string typed, defaultDate, periodEnd;
  bool valid;
  std::string completed;
};

// Each row guards one completion or calendar rule.
TEST(CompleteDateText, CompletesAndChecksTypedDates) {
  const DateCase cases[] = {
      {"5", "061524", "063024", true, "060524"},      // a day alone takes month and year of the default
      {"0704", "061524", "063024", true, "070424"},   // month and day take the default's year
      {"13", "061524", "063024", true, "061324"},
      {"0230", "061524", "063024", false, "023024"},  // February has no day 30
      {"022924", "061524", "063024", true, "022924"}, // leap year
      {"022923", "061524", "063024", false, "022923"},
      {"0", "061524", "063024", false, "0"},          // a lone 0 never completes
      {"12A", "061524", "063024", false, "12A"},      // left as typed
      {"15", "", "093024", true, "091524"},           // no default: the period end
      {"", "", "093024", false, ""},                  // nothing to complete from
      {"", "061524", "063024", true, "061524"},       // empty takes the default
      {"70424", "061524", "063024", true, "070424"},  // five digits get a leading 0
      {"0704", "", "093024", true, "070424"},         // no default: the period end's year
      {"000124", "061524", "063024", false, "000124"},// month 00
      {"100024", "061524", "063024", false, "100024"},// day 00 after month 10
      {"101000", "061524", "063024", true, "101000"}, // year 00 is fine
      {"133124", "061524", "063024", false, "133124"},// month 13
      {"043124", "061524", "063024", false, "043124"},
      {"0615241", "061524", "063024", false, "0615241"},// a seventh character: refused, kept as typed
      {"1215261", "061524", "063024", false, "1215261"},
      {"5", "", "", false, "05"},                     // nothing to complete a day from
  };
  for (const DateCase& c : cases) {
    std::string d = c.typed;
    EXPECT_EQ(CompleteDateText(d, c.defaultDate, c.periodEnd), c.valid) << "typed " << c.typed;
    EXPECT_EQ(d, c.completed) << "typed " << c.typed;
  }
}

struct AmountCase {
  std::string typed, stored;
};

TEST(AmountArithmetic, DividesMultipliesOrKeepsTheText) {
  const AmountCase cases[] = {
      {"100/3", "33.33"},
      {"10*1.5", "15.00"},
      {"5/0", "5/0"},          // no result: the text as typed
      {"5*0", "5*0"},
      {"1234", "1234"},
      {"  12.5", "12.5"},      // leading blanks go
      {"100/4*2", "200.00"},   // both signs: the product wins
      {"100/0*2", "200.00"},
      {"100/4*0", "25.00"},    // a zero factor leaves the quotient
      {"-7/2", "-3.50"},
      {"12abc*2", "24.00"},    // reading stops at the first non-number
      {"1/8", "0.13"},         // half away from zero
      {"10/3/9", "3.33"},      // the divisor ends at the second sign
      {"1,250.00", "1250.00"}, // thousands separators as the list writes them
      {"2,500.00/2", "1250.00"},
      {"1,250", "1,250"},      // not a typed amount: kept for the amount step to refuse
  };
  for (const AmountCase& c : cases) EXPECT_EQ(StoredAmount(c.typed), c.stored) << c.typed;
}

class EntryAmountTest : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    client.AddTransactions({Txn("GEN", "061524", "1", "Rent", "5000", 25000)});
    Start();
    window.Click(kAmountField);
  }
};

TEST_F(EntryAmountTest, FieldKeepsTheExpressionWhileTheEntryLineHoldsTheResult) {
  window.Type(kAmountField, "100/3");
  EXPECT_EQ(window.Text(kAmountField), "100/3");
  EXPECT_EQ(ui.state.entry[7], "33.33");
  EXPECT_EQ(Prompt(), "Enter transaction amount");
}

// "?" fills in the amount that brings the journal total to zero.
TEST_F(EntryAmountTest, QuestionMarkFillsTheBalancingAmount) {
  window.Type(kAmountField, "?");
  EXPECT_EQ(window.Text(kAmountField), "-250.00");
  EXPECT_EQ(ui.state.entry[7], "-250.00");
}

}  // namespace
