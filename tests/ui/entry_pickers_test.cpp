#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/fixed_text.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

class EntryPickersTest : public EntryTest {
 protected:
  // The two flags switch the payables and advanced payroll variants of the dialogs. The data is
  // written before Start. Customer C100 is added ahead of C1, and the customer list test depends
  // on that: its answer 0 picks the first row and expects C100.
  void StartClient(char payables = 'N', char advanced = 'N') {
    WriteClient("063024", payables, advanced);
    client.AddTransactions({Txn("GEN", "061524", "1", "Opening", "1000", 100)});
    client.AddPayee(Payee("ACME", "ACME TOOL COMPANY", "2000", 'P'));
    client.AddCustomer({"C100", "Main Street Supply"});
    client.AddCustomer({"C1", "ABC SUPPLY COMPANY LIMITED"});
    client.AddEmployee(Smith());
    ClientFixture::WriteFicaRates("6.2", "100000", "1.45");
    Start();
  }
  // Date and reference typed, the focus in the description.
  void ToDescription() {
    window.Type(kDateField, "20");
    window.Enter();
    window.Type(kReferenceField, "7");
    window.Enter();
  }
  void TypeDescription(const std::string& text) {
    window.Type(kDescriptionField, text);
    window.Enter();
  }
};

TEST_F(EntryPickersTest, PayeeLineTakesNameAccountAndTheCodeLetter) {
  StartClient();
  ToDescription();
  TypeDescription(".acme");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  const AskTextRequest& q = dialogs.asked[0];
  EXPECT_EQ(q.title, "Payee 1099 type (1-9)");
  EXPECT_EQ(q.prompt1, "");
  EXPECT_EQ(q.prompt2, "Click the Payee 1099 type (1-9)");
  EXPECT_EQ(q.width, 155);
  EXPECT_EQ(q.choiceWidth, 105);
  EXPECT_EQ(q.listSlots, 10);
  ASSERT_EQ(q.choices.size(), 9u);
  EXPECT_EQ(q.choices.front(), "7 Non-Employee compensation");
  EXPECT_EQ(q.choices.back(), "9 Direct sales");
  const std::string expected = FixedText(".ACME ACME TOOL COMPANY", 24) + "7";
  EXPECT_EQ(ui.state.entry[5], expected);
  EXPECT_EQ(ui.state.entry[6], "2000  ");
  EXPECT_EQ(window.FocusedControl(), kAccountField);
  window.Enter();
  window.Type(kAmountField, "5000");
  window.Enter();
  ASSERT_EQ(StoredCount(), 2);
  EXPECT_EQ(Stored(2).description, expected);
  EXPECT_EQ(Stored(2).account, "2000  ");
}

TEST_F(EntryPickersTest, PayeeTextAfterTheCodeStaysAndAnEmptyAnswerIsSeven) {
  StartClient('Y');
  ToDescription();
  dialogs.askAnswers.push_back("");
  TypeDescription(".acme new drill");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].title, "Payee 1099 type (I,P,A,D)");
  EXPECT_EQ(dialogs.asked[0].listSlots, 5);
  EXPECT_EQ(dialogs.asked[0].choices,
            (std::vector<std::string>{"I Invoice", "P Payment", "A Adjustment", "D Discount"}));
  EXPECT_EQ(ui.state.entry[5], FixedText(".ACME NEW DRILL", 24) + "7");
}

TEST_F(EntryPickersTest, UnknownPayeeKeepsTheTypedCodeAndGetsTheLetter) {
  StartClient();
  ToDescription();
  dialogs.askAnswers.push_back("3 other income");
  TypeDescription(".zed");
  EXPECT_EQ(ui.state.entry[5], FixedText(".ZED", 24) + "3");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EntryPickersTest, PayeeAloneOpensThePayeeList) {
  StartClient();
  ToDescription();
  dialogs.listAnswers.push_back(0);
  TypeDescription(".");
  ASSERT_EQ(dialogs.listsShown.size(), 1u);
  EXPECT_EQ(dialogs.listsShown[0].kind, 1);
  EXPECT_EQ(ui.state.entry[5], FixedText(".ACME ACME TOOL COMPANY", 24) + "7");
}

// Payee lines of posted records are plain text: no lookup, no question.
TEST_F(EntryPickersTest, EditedPayeeLineIsPlainText) {
  StartClient();
  TypeLine("20", "7", ".acme", "", "100");
  ASSERT_EQ(StoredCount(), 2);
  const std::string posted = Stored(2).description;
  window.Replace(kRecordNumberField, "2");
  window.Enter();
  for (int i = 0; i < 4; ++i) window.Enter();
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(ui.state.entry[5], posted);
}

TEST_F(EntryPickersTest, CustomerLineTakesNameAndInvoicingCode) {
  StartClient();
  ToDescription();
  dialogs.listAnswers.push_back(0);
  dialogs.askAnswers.push_back("p");
  TypeDescription("$");
  ASSERT_EQ(dialogs.listsShown.size(), 1u);
  EXPECT_EQ(dialogs.listsShown[0].kind, 66);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  const AskTextRequest& q = dialogs.asked[0];
  EXPECT_EQ(q.title, "Invoicing Code:");
  EXPECT_EQ(q.prompt1, "Click the applicable Code");
  EXPECT_EQ(q.prompt2, "");
  EXPECT_EQ(q.width, 120);
  EXPECT_EQ(q.choiceWidth, 70);
  EXPECT_EQ(q.listSlots, 5);
  EXPECT_EQ(q.choices, (std::vector<std::string>{"I=Invoice", "P=Payment", "D=Discount", "A=Adjustment"}));
  EXPECT_EQ(ui.state.entry[5], "$C100  Main Street Supp P");
  EXPECT_EQ(window.FocusedControl(), kAccountField);
}

TEST_F(EntryPickersTest, CustomerCodeOtherThanIPDAIsInvoice) {
  StartClient();
  ToDescription();
  dialogs.askAnswers.push_back("x");
  TypeDescription("$c1");
  EXPECT_EQ(ui.state.entry[5], "$C1    ABC SUPPLY COMPA I");
}

TEST_F(EntryPickersTest, UnknownCustomerIsRefused) {
  StartClient();
  ToDescription();
  TypeDescription("$zz9 more");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Invalid Customer");
  EXPECT_EQ(Messages()[0].title, "ZZ9");
  EXPECT_EQ(ui.state.entry[5], "");
  EXPECT_EQ(window.Text(kDescriptionField), "");
  EXPECT_EQ(window.FocusedControl(), kDescriptionField);
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(EntryPickersTest, PayrollLineFromTheEmployeeListAndThePayCode) {
  StartClient();
  ToDescription();
  dialogs.listAnswers.push_back(0);
  dialogs.askAnswers.push_back("FW=Fed WH");
  TypeDescription("/");
  ASSERT_EQ(dialogs.listsShown.size(), 1u);
  EXPECT_EQ(dialogs.listsShown[0].kind, 24);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  const AskTextRequest& q = dialogs.asked[0];
  EXPECT_EQ(q.title, "Payroll Pay code ");
  EXPECT_EQ(q.prompt1, "Click the Payroll Transaction type ");
  EXPECT_EQ(q.prompt2, "wanted");
  EXPECT_EQ(q.width, 150);
  EXPECT_EQ(q.choiceWidth, 105);
  EXPECT_EQ(q.listSlots, 14);
  ASSERT_EQ(q.choices.size(), 14u);
  EXPECT_EQ(q.choices.front(), "GP=Gross Pay");
  const std::string expected = FixedText("/SMITH JOHN SMITH", 22) + " FW";
  EXPECT_EQ(ui.state.entry[5], expected);
  EXPECT_EQ(ui.state.entry[5].size(), 25u);
  EXPECT_EQ(ui.state.entry[6], "2110");
  EXPECT_EQ(window.FocusedControl(), kAccountField);
}

// A gross pay line is followed by its FICA line, pre-filled.
TEST_F(EntryPickersTest, GrossPayLineIsFollowedByTheFicaLine) {
  StartClient();
  ToDescription();
  dialogs.askAnswers.push_back("");  // nothing picked: GP
  TypeDescription("/smith");
  EXPECT_EQ(ui.state.entry[5], FixedText("/SMITH JOHN SMITH", 22) + " GP");
  window.Enter();
  window.Type(kAmountField, "100000");
  window.Enter();
  ASSERT_EQ(StoredCount(), 2);
  EXPECT_EQ(Stored(2).description, FixedText("/SMITH JOHN SMITH", 22) + " GP");
  EXPECT_EQ(Stored(2).account, "5100  ");
  EXPECT_DOUBLE_EQ(Stored(2).amount, 1000.00);

  // The follow-up waits in the account field.
  EXPECT_EQ(window.FocusedControl(), kAccountField);
  EXPECT_EQ(ui.state.entry[5], FixedText("/SMITH JOHN SMITH", 22) + " FI");
  EXPECT_EQ(TrimBlanks(ui.state.entry[6]), "2100");
  EXPECT_EQ(window.Text(kRecordNumberField), "   3");
  window.Enter();
  window.Enter();
  ASSERT_EQ(StoredCount(), 3);
  EXPECT_EQ(Stored(3).description, FixedText("/SMITH JOHN SMITH", 22) + " FI");
  EXPECT_EQ(Stored(3).date, "062024");
  EXPECT_EQ(Stored(3).reference, "7    ");
  EXPECT_DOUBLE_EQ(Stored(3).amount, -(62.00 + 14.50));
}

// A code question left with Esc completes nothing: the description (and
// the account a payee lookup filled in) are as typed, the user is back in
// the description, and Enter there asks again.
struct EscCase {
  // typed goes in first, kept must remain after Esc, and secondAnswer then leads to completed.
  const char* typed;
  std::string kept;
  std::string secondAnswer;
  std::string completed;
};

class CodeQuestionLeftWithEsc : public EntryPickersTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(CodeQuestionLeftWithEsc, KeepsTheTypedDescriptionAndAsksAgainOnEnter) {
  const EscCase& c = GetParam();
  StartClient();
  ToDescription();
  dialogs.askAnswers = {std::nullopt, c.secondAnswer};
  TypeDescription(c.typed);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(window.Text(kDescriptionField), c.kept);
  EXPECT_EQ(ui.state.entry[5], c.kept);
  EXPECT_EQ(window.Text(kAccountField), "");
  EXPECT_EQ(window.FocusedControl(), kDescriptionField);
  EXPECT_TRUE(window.MarkerShown(605));
  EXPECT_FALSE(window.MarkerShown(606));
  EXPECT_TRUE(Messages().empty());

  window.Enter();
  ASSERT_EQ(dialogs.asked.size(), 2u);
  EXPECT_EQ(ui.state.entry[5], c.completed);
  EXPECT_EQ(window.FocusedControl(), kAccountField);
  EXPECT_EQ(StoredCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    PayeeCustomerPayroll, CodeQuestionLeftWithEsc,
    ::testing::Values(EscCase{".acme", ".ACME", "1 Rents", FixedText(".ACME ACME TOOL COMPANY", 24) + "1"},
                      EscCase{"$c1", "$C1", "P", "$C1    ABC SUPPLY COMPA P"},
                      EscCase{"/smith", "/SMITH", "FW=Fed WH", FixedText("/SMITH JOHN SMITH", 22) + " FW"}));

TEST_F(EntryPickersTest, UnknownEmployeeIsRefused) {
  StartClient();
  ToDescription();
  TypeDescription("/nobody");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Invalid Employee code");
  EXPECT_EQ(Messages()[0].title, "Error");
  EXPECT_EQ(window.FocusedControl(), kDescriptionField);
  EXPECT_TRUE(dialogs.asked.empty());
}

// With advanced payroll the dialog takes the check; cancelling it leaves the
// user in the date field of an empty line.
TEST_F(EntryPickersTest, AdvancedPayrollHandsOverToTheDialog) {
  StartClient('N', 'Y');
  ToDescription();
  TypeDescription("/smith");
  ASSERT_EQ(payrollDialog.showings.size(), 1u);
  EXPECT_EQ(payrollDialog.showings[0].start.employeeCode, "SMITH");
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_EQ(window.FocusedControl(), kDateField);
  EXPECT_EQ(ui.state.resumeField, kDateField);
  for (int id = kDateField; id <= kAmountField; ++id) EXPECT_EQ(window.Text(id), "") << id;
  EXPECT_TRUE(window.MarkerShown(603));
  EXPECT_FALSE(window.MarkerShown(606));
  EXPECT_EQ(StoredCount(), 1);
}

}  // namespace
