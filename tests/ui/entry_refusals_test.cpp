// Texts in the entry line that cannot be stored as they read on screen are
// refused with a message and kept in their field; nothing is posted, and the
// typed line is never emptied without a word.

#include <gtest/gtest.h>

#include <string>

#include "records/fixed_text.h"
#include "ui/entry/amount_arithmetic.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

struct TypedAmountCase {
  std::string typed;
  bool taken;
};

TEST(TypedAmount, TakesFiguresTheListWritesAndTheTwoOperations) {
  const TypedAmountCase cases[] = {
      {"", true},           {"1234", true},        {"12.5", true},        {"-5", true},
      {" 1234 ", true},     {"+7.00", true},       {".5", true},          {"1,250.00", true},
      {"-12,345,678.90", true}, {"100/3", true},   {"10*1.5", true},      {"1,250.00/2", true},
      {"?", true},          {"12abc", false},      {"abc", false},        {"1,250", false},
      {"12,50.00", false},  {"1234,567.00", false}, {",250.00", false},   {"1,2500.00", false},
      {"5/0", false},       {"5*0", false},        {"5/0.00001", false},  {"100/4*2", false},
      {"10/3/9", false},    {"12abc*2", false},    {"1e3", false},        {"&H10", false},
      {"12 34", false},     {"-", false},          {".", false},          {"/3", false},
  };
  for (const TypedAmountCase& c : cases) EXPECT_EQ(IsTypedAmount(c.typed), c.taken) << c.typed;
}

class EntryRefusalTest : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    client.AddTransactions({Txn("GEN", "061524", "1", "Rent", "5000", 25000)});
    Start();
  }
  // Date to account with Enter; the amount is typed but not entered.
  void TypeUpToTheAmount(const std::string& amount) {
    EnterDateToAccount();
    ASSERT_EQ(window.FocusedControl(), kAmountField);
    window.Replace(kAmountField, amount);
  }
  void EnterDateToAccount() {
    for (const char* text : {"18", "2", "Amount", "5000"}) {
      window.Replace(window.FocusedControl(), text);
      window.Enter();
    }
  }
  void ExpectKeptAndRefused(const std::string& text, int field, const std::string& shown, int stored) {
    ASSERT_FALSE(Messages().empty()) << text;
    EXPECT_EQ(Messages().back().text, text);
    EXPECT_EQ(Messages().back().title, "User Error");
    EXPECT_EQ(StoredCount(), stored);
    EXPECT_EQ(window.FocusedControl(), field);
    EXPECT_TRUE(window.MarkerShown(field + 500));
    EXPECT_EQ(window.Text(field), shown);
    EXPECT_EQ(TrimRightBlanks(window.Text(kDescriptionField)), "Amount");
    EXPECT_EQ(window.Text(kAccountField), "5000");
  }
};

TEST_F(EntryRefusalTest, AmountWithThousandsSeparatorsPostsItsWholeValue) {
  TypeUpToTheAmount("1,250.00");
  window.Enter();
  ASSERT_EQ(StoredCount(), 2);
  EXPECT_DOUBLE_EQ(Stored(2).amount, 1250.00);
  EXPECT_TRUE(Messages().empty());
}

// Read up to their first odd character these would post 0.12, 0.05 and
// 0.01; refused, they stay in the field to be put right.
TEST_F(EntryRefusalTest, TextThatIsNoAmountIsRefusedAndKept) {
  int stored = 1;
  for (const char* typed : {"12abc", "5/0", "1,250", "5*0"}) {
    TypeUpToTheAmount(typed);
    const std::size_t before = Messages().size();
    window.Enter();
    ASSERT_EQ(Messages().size(), before + 1) << typed;
    ExpectKeptAndRefused("Invalid Amount", kAmountField, typed, stored);
    // Tab out of it is refused the same way.
    window.Press(Key::Tab);
    ASSERT_EQ(Messages().size(), before + 2) << typed;
    ExpectKeptAndRefused("Invalid Amount", kAmountField, typed, stored);
    window.Replace(kAmountField, "250");
    window.Enter();
    ASSERT_EQ(StoredCount(), ++stored) << typed;
    EXPECT_DOUBLE_EQ(Stored(stored).amount, 2.50);
  }
}

// A seven-character date passed the date step and the whole line then
// vanished at the amount, with nothing stored and nothing said.
TEST_F(EntryRefusalTest, DateOfSevenDigitsIsRefusedAtTheDateStep) {
  window.Type(kDateField, "1215261");
  window.Enter();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Invalid Date");
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_EQ(window.Text(kDateField), "1215261");
  window.Press(Key::Tab);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, "Invalid Date");
  EXPECT_EQ(window.FocusedControl(), kDateField);
}

// A date changed with the mouse, past the date step: the amount step sends
// the user back with a word and keeps every field.
TEST_F(EntryRefusalTest, DateTypedPastTheDateStepIsRefusedAtTheAmount) {
  int stored = 1;
  for (const char* date : {"1215261", "12152", "023024"}) {
    EnterDateToAccount();
    window.Click(kDateField);
    window.Replace(kDateField, date);
    window.Click(kAmountField);
    window.Replace(kAmountField, "1234");
    window.Enter();
    ExpectKeptAndRefused("Invalid Date", kDateField, date, stored);
    EXPECT_EQ(window.Text(kAmountField), "1234");
    // Put right, the line posts.
    window.Replace(kDateField, "061824");
    window.Click(kAmountField);
    window.Enter();
    ASSERT_EQ(StoredCount(), ++stored) << date;
    EXPECT_EQ(Stored(stored).date, "061824");
    EXPECT_DOUBLE_EQ(Stored(stored).amount, 12.34);
  }
}

}  // namespace
