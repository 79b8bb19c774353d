#include "ui/dialogs/payroll_dialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "ledger/chart.h"
#include "ledger/post_transaction.h"
#include "payroll/employee.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/journal_store.h"
#include "store/start_up.h"
#include "support/fake_screen.h"
#include "support/client_fixture.h"
#include "support/fake_payroll_dialog.h"
#include "support/fake_window.h"
#include "support/faulty_file_system.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"
#include "ui/commands/posting_controller.h"
#include "support/test_session.h"

namespace {

using Result = PayrollDialogResult;

const LocalClock kClock = FixedClock(2026, 1, 1);

// "/AB ALICE BAKER" blank-filled to 22 characters, a blank and the code.
std::string Description(const std::string& base, const std::string& code) {
  return FixedText(base, 22) + " " + code;
}

struct ExpectedLine {
  std::string description;
  std::string account;  // as stored, 6 characters
  MoneyCents cents;
};

class PayrollDialogTest : public FakeScreenTest {
 protected:
  PayrollDialogTest() : FakeScreenTest(&payroll) {}

  FakePayrollDialog payroll;
  PostingController controller{ui};

  void SetUp() override {
    WriteAdvancedPayrollClient(client, {
        {.number = "1000", .description = "CASH"},
        {.number = "2100", .description = "FICA PAYABLE"},
        {.number = "2110", .description = "FEDERAL WITHHOLDING"},
        {.number = "2120", .description = "STATE WITHHOLDING"},
        {.number = "2130", .description = "UNION DUES"},
        {.number = "2200", .description = "PAYROLL LIABILITIES", .postable = false},
        {.number = "5000", .description = "WAGES"},
        {.number = "5100", .description = "OFFICE WAGES"},
    });
    client.AddEmployee({.code = "CD",
                        .name = "CARL DENT",
                        .grossPayAccount = "5100",
                        .ficaAccount = "2100",
                        .federalAccount = "2110",
                        .stateAccount = "2120"});
  }

  void Start() {
    StartTestSession(session, "DEMO", kClock);
    std::vector<std::string> listLines;
    for (int n = 1; n <= static_cast<int>(session.lines.size()); ++n) listLines.push_back(session.ListLine(n));
    window.ListSetLines(listLines);
    window.Attach(&controller);
  }

  // The entry line as the description step leaves it when it hands a new
  // payroll line to the dialog.
  void EnterPayrollLine(const std::string& code, const std::string& reference = "1001") {
    window.SetText(kRecordNumberField, FormatNumber("####", session.recordCount + 1));
    window.SetText(kJournalField, "PR");
    window.SetText(kDateField, "120102");
    window.SetText(kReferenceField, reference);
    window.SetText(kDescriptionField, "/" + code);
    ASSERT_TRUE(LoadEmployee(session, code));
  }

  std::string Run(const std::string& code, const std::string& reference = "1001") {
    EnterPayrollLine(code, reference);
    return RunPayrollDialog(ui);
  }

  void ExpectPosted(int first, const std::vector<ExpectedLine>& lines,
                    const std::string& reference = "1001") {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i].description);
      GlTranRecord r = ReadTransaction(session, first + static_cast<int>(i));
      EXPECT_EQ(r.journal, "PR  ");
      EXPECT_EQ(r.date, "120102");
      EXPECT_EQ(r.reference, FixedText(reference, 5));
      EXPECT_EQ(r.description, lines[i].description);
      EXPECT_EQ(r.account, FixedText(lines[i].account, 6));
      EXPECT_EQ(CentsFromDouble(r.amount), lines[i].cents);
    }
  }

  CoaRecord Account(const std::string& number) {
    OpenChartFiles(session, false);
    return ReadCoaRecord(session, FindAccountRecord(session, number));
  }

  // The entry line once a check has been taken: the next record number, the
  // journal kept, the rest empty, the journal field current.
  void ExpectEntryLineAfterDone() {
    EXPECT_EQ(window.Text(kRecordNumberField), FormatNumber("####", session.recordCount + 1));
    EXPECT_EQ(window.Text(kJournalField), "PR");
    for (int id : {kReferenceField, kDescriptionField, kAccountField, kAmountField}) {
      EXPECT_EQ(window.Text(id), "") << id;
      EXPECT_EQ(ui.state.entry.Field(id), "") << id;
    }
    EXPECT_EQ(ui.state.currentField, kJournalField);
    EXPECT_EQ(ui.state.resumeField, kJournalField);
  }
};

const std::string kAlice = "/AB ALICE BAKER";

// Every line of a full check, in order, with the records numbered on from
// the entry line's and the account totals moved by each.
TEST_F(PayrollDialogTest, DonePostsAllSixLines) {
  client.AddTransactions({{"GJ", "120102", "1", "OPENING", "1000", 50000}});
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "1000.00");
    d.Type(kPayTips, "20.00");
    d.Type(kPayFederal, "-120.00");
    d.Type(kPayState, "-35");
    d.Type(kPayDeductionNumber, "2");
    d.Type(kPayDeduction, "-10.00");
    d.Type(kPayDeductionAccount, "2130");
    EXPECT_EQ(d.Text(kPayFica), "-78.03");
    EXPECT_EQ(d.Text(kPayNetCheck), "776.97");
    return Result::Done;
  });

  EXPECT_EQ(Run("AB"), "1");

  ASSERT_EQ(session.recordCount, 7);
  ExpectPosted(2, {{Description(kAlice, "GP"), "5000", 100000},
                   {Description(kAlice, "TP"), "*", 2000},
                   {Description(kAlice, "FI"), "2100", -7803},
                   {Description(kAlice, "FW"), "2110", -12000},
                   {Description(kAlice, "SW"), "2120", -3500},
                   {Description(kAlice, "M2"), "2130", -1000}});
  EXPECT_EQ(Account("5000").periodDebits, 100000);
  EXPECT_EQ(Account("2100").periodCredits, -7803);
  EXPECT_EQ(Account("2110").periodCredits, -12000);
  EXPECT_EQ(Account("2120").periodCredits, -3500);
  EXPECT_EQ(Account("2130").periodCredits, -1000);
  // The tips line is a memo line: stored, but not in the journal total.
  EXPECT_EQ(session.journalTotal, 50000 + 100000 - 7803 - 12000 - 3500 - 1000);
  EXPECT_EQ(window.ListCount(), 7);
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_EQ(session.lastCheckNumber, "1001");
  ExpectEntryLineAfterDone();
}

// A check of gross pay alone posts GP and FI; the FI line must not bring
// the follow-up federal line into the entry line.
TEST_F(PayrollDialogTest, DonePreFillsNoFollowUpLine) {
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "12.50");
    EXPECT_EQ(d.Text(kPayFica), "-0.95");
    return Result::Done;
  });
  EXPECT_EQ(Run("AB"), "1");
  ASSERT_EQ(session.recordCount, 2);
  ExpectPosted(1, {{Description(kAlice, "GP"), "5000", 1250},
                   {Description(kAlice, "FI"), "2100", -95}});
  ExpectEntryLineAfterDone();
  EXPECT_EQ(session.checkGross, 0);
}

TEST_F(PayrollDialogTest, DeductionNumberGivesTheMiscCode) {
  Start();
  struct Case {
    std::string number, code;
  };
  const Case cases[] = {{"2", "M2"}, {"", "M1"}, {"3", "M3"}, {"X", "MX"}, {"25", "M2"}};
  int first = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    payroll.scripts.push_back([&](FakePayrollDialog& d) {
      d.Type(kPayGrossPay, "100");
      d.Type(kPayDeductionNumber, c.number);
      d.Type(kPayDeduction, "-4.50");
      d.Type(kPayDeductionAccount, "2130");
      return Result::Done;
    });
    ASSERT_EQ(Run("AB"), "1");
    ExpectPosted(first, {{Description(kAlice, "GP"), "5000", 10000},
                         {Description(kAlice, "FI"), "2100", -765},
                         {Description(kAlice, c.code), "2130", -450}});
    first += 3;
  }
  EXPECT_EQ(session.recordCount, 15);
}

// Accounts whose amount is zero are not checked and get no line; a
// deduction without an account gets none either once its amount is zero.
TEST_F(PayrollDialogTest, ZeroAmountsSkipTheirAccountsAndLines) {
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "200");
    d.Type(kPayFederal, "0.00");
    d.Type(kPayFederalAccount, "9999");
    d.Type(kPayStateAccount, "");
    d.Type(kPayDeductionNumber, "3");
    return Result::Done;
  });
  EXPECT_EQ(Run("AB"), "1");
  EXPECT_TRUE(window.Messages().empty());
  ASSERT_EQ(session.recordCount, 2);
  ExpectPosted(1, {{Description(kAlice, "GP"), "5000", 20000},
                   {Description(kAlice, "FI"), "2100", -1530}});
}

// Each account that would receive an amount must be in the chart, with the
// first of several index entries counting, and postable. The first failure
// is reported; closing the dialog shown again then posts nothing.
TEST_F(PayrollDialogTest, RejectedAccountsAreReportedInOrder) {
  // 2140 is listed twice; the later entry leads to a non-posting account,
  // which does not matter: lines go to the first. 2150 is the other way
  // round and so is refused.
  int postable = client.AddAccount({.number = "2140", .description = "DUES"});
  int heading = client.AddAccount({.number = "2150", .description = "HEADING", .postable = false});
  client.AddIndexEntry("COA.NDX", "2140", static_cast<std::int16_t>(heading));
  client.AddIndexEntry("COA.NDX", "2150", static_cast<std::int16_t>(postable));
  Start();

  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> typed;
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {"gross pay account missing",
       {{kPayGrossPay, "100"}, {kPayGrossPayAccount, "9999"}},
       "9999 is not a valid account for Gross Pay. Please Correct"},
      {"non-posting FICA account",
       {{kPayGrossPay, "100"}, {kPayFicaAccount, "2200"}},
       "2200 is not a valid account for Fica Payable. Please Correct"},
      {"tips alone still need the FICA account",
       {{kPayTips, "10"}, {kPayFicaAccount, "21"}},
       "21 is not a valid account for Fica Payable. Please Correct"},
      {"federal missing after the others were found",
       {{kPayGrossPay, "100"}, {kPayFederal, "-5"}, {kPayFederalAccount, "2999"}},
       "2999 is not a valid account for Federal Withholding. Please Correct"},
      {"gross pay reported before federal",
       {{kPayGrossPay, "100"}, {kPayGrossPayAccount, "5001"}, {kPayFederal, "-5"},
        {kPayFederalAccount, "2999"}},
       "5001 is not a valid account for Gross Pay. Please Correct"},
      {"empty state account",
       {{kPayGrossPay, "100"}, {kPayState, "-2"}, {kPayStateAccount, ""}},
       " is not a valid account for State Withholding. Please Correct"},
      {"deduction without an account",
       {{kPayGrossPay, "100"}, {kPayDeduction, "-3"}},
       " is not a valid account for Misc. Deduction. Please Correct"},
      {"first index entry not postable",
       {{kPayGrossPay, "100"}, {kPayDeduction, "-3"}, {kPayDeductionAccount, "2150"}},
       "2150 is not a valid account for Misc. Deduction. Please Correct"},
      {"a leading blank does not match",
       {{kPayGrossPay, "100"}, {kPayGrossPayAccount, "5000"}, {kPayFicaAccount, " 2100"}},
       " 2100 is not a valid account for Fica Payable. Please Correct"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t before = window.Messages().size();
    payroll.scripts.push_back([&](FakePayrollDialog& d) {
      for (const auto& [id, text] : c.typed) d.Type(id, text);
      return Result::Done;
    });
    EXPECT_EQ(Run("AB"), "0");  // the dialog shown again is cancelled
    ASSERT_EQ(window.Messages().size(), before + 1);
    EXPECT_EQ(window.Messages().back().text, c.message);
    EXPECT_EQ(window.Messages().back().title, "Problem");
    EXPECT_EQ(window.Messages().back().style, kMbOk | kMbIconStop);
    EXPECT_EQ(session.recordCount, 0);
  }

  // The later of two entries being non-posting does not matter.
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "100");
    d.Type(kPayDeduction, "-3");
    d.Type(kPayDeductionAccount, "2140");
    return Result::Done;
  });
  std::size_t before = window.Messages().size();
  EXPECT_EQ(Run("AB"), "1");
  EXPECT_EQ(window.Messages().size(), before);
  ASSERT_EQ(session.recordCount, 3);
  ExpectPosted(3, {{Description(kAlice, "M1"), "2140", -300}});
}

// After a rejection the dialog comes back with everything typed, the
// refused account's box focused with its text selected, so that typing
// replaces it; the next Done checks every account again, not only the one
// that failed. (Emptying the amounts made one wrong account cost the whole
// check, and a hurried user posted it without its deduction.)
TEST_F(PayrollDialogTest, RejectedFicaAccountThenCorrected) {
  Start();
  const std::map<int, std::string> typed = {
      {kPayCheckNumber, "2001"}, {kPayGrossPay, "500"},       {kPayFicaAccount, "2111"},
      {kPayFederal, "-50"},      {kPayDeductionNumber, "2"},  {kPayDeduction, "-7"},
      {kPayDeductionAccount, "2130"},
  };
  payroll.scripts.push_back([&](FakePayrollDialog& d) {
    for (const auto& [id, text] : typed) d.Type(id, text);
    return Result::Done;
  });
  payroll.scripts.push_back([&](FakePayrollDialog& d) {
    EXPECT_TRUE(d.DoneEnabled());
    for (const auto& [id, text] : typed) EXPECT_EQ(d.Text(id), text) << id;
    EXPECT_EQ(d.Text(kPayTips), "");
    EXPECT_EQ(d.Text(kPayState), "");
    EXPECT_EQ(d.Text(kPayFica), "-38.25");
    EXPECT_EQ(d.Text(kPayNetCheck), "404.75");
    EXPECT_EQ(d.Focused(), kPayFicaAccount);
    d.Type(kPayFicaAccount, "2100");
    d.Type(kPayFederalAccount, "2201");  // now the federal account is wrong
    return Result::Done;
  });
  payroll.scripts.push_back([&](FakePayrollDialog& d) {
    EXPECT_EQ(d.Text(kPayGrossPay), "500");
    EXPECT_EQ(d.Text(kPayDeduction), "-7");
    EXPECT_EQ(d.Focused(), kPayFederalAccount);
    d.PressEnter();  // Enter goes on from the refused box
    EXPECT_EQ(d.Focused(), kPayState);
    d.Type(kPayFederalAccount, "2110");
    return Result::Done;
  });

  EXPECT_EQ(Run("AB"), "1");

  ASSERT_EQ(payroll.showings.size(), 3u);
  EXPECT_EQ(payroll.showings[0].selectedAtOpen, 0);
  EXPECT_EQ(payroll.showings[0].focusAtOpen, kPayCheckNumber);
  const PayrollDialogStart& second = payroll.showings[1].start;
  EXPECT_EQ(second.checkNumber, "2001");
  EXPECT_EQ(second.ficaAccount, "2111");
  EXPECT_EQ(second.grossPayAccount, "5000  ");
  EXPECT_EQ(payroll.showings[1].selectedAtOpen, kPayFicaAccount);
  EXPECT_EQ(payroll.showings[2].start.federalAccount, "2201");
  EXPECT_EQ(payroll.showings[2].start.ficaAccount, "2100");
  EXPECT_EQ(payroll.showings[2].selectedAtOpen, kPayFederalAccount);
  ASSERT_EQ(window.Messages().size(), 2u);
  EXPECT_EQ(window.Messages()[0].text,
            "2111 is not a valid account for Fica Payable. Please Correct");
  EXPECT_EQ(window.Messages()[1].text,
            "2201 is not a valid account for Federal Withholding. Please Correct");

  // The check as typed the first time, with the two accounts corrected.
  ASSERT_EQ(session.recordCount, 4);
  ExpectPosted(1, {{Description(kAlice, "GP"), "5000", 50000},
                   {Description(kAlice, "FI"), "2100", -3825},
                   {Description(kAlice, "FW"), "2110", -5000},
                   {Description(kAlice, "M2"), "2130", -700}},
               "2001");
  EXPECT_EQ(Account("2130").periodCredits, -700);
  // The typed accounts stay with the loaded employee until it is loaded again.
  EXPECT_EQ(session.employee.ficaAccount, "2100");
  EXPECT_EQ(session.employee.federalAccount, "2110");
  EXPECT_EQ(session.lastCheckNumber, "2001");
}

// A second check for another employee starts with that employee's accounts,
// the last check number and none of the first check's amounts.
TEST_F(PayrollDialogTest, SecondEmployeeStartsAfresh) {
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "300");
    d.Type(kPayTips, "15");
    d.Type(kPayState, "-9");
    d.Type(kPayGrossPayAccount, "1000");
    return Result::Done;
  });
  EXPECT_EQ(Run("AB", "1001"), "1");
  int afterFirst = session.recordCount;
  ASSERT_EQ(afterFirst, 4);

  payroll.scripts.push_back([](FakePayrollDialog& d) {
    for (int id : {kPayGrossPay, kPayTips, kPayFederal, kPayState, kPayDeduction,
                   kPayDeductionAccount})
      EXPECT_EQ(d.Text(id), "") << id;
    d.Type(kPayGrossPay, "50");
    return Result::Done;
  });
  // An empty reference: the dialog offers the check number used last.
  EXPECT_EQ(Run("CD", ""), "1");

  ASSERT_EQ(payroll.showings.size(), 2u);
  const PayrollDialogStart& start = payroll.showings[1].start;
  EXPECT_EQ(start.title, "Advanced Payroll Dialog (DEMO)");
  EXPECT_EQ(start.employeeCode, "CD");
  EXPECT_EQ(start.employeeName, "CARL DENT");
  EXPECT_EQ(start.checkNumber, "1001");
  EXPECT_EQ(start.grossPayAccount, "5100  ");
  EXPECT_TRUE(start.colours);
  ASSERT_EQ(session.recordCount, afterFirst + 2);
  ExpectPosted(afterFirst + 1, {{Description("/CD CARL DENT", "GP"), "5100", 5000},
                                {Description("/CD CARL DENT", "FI"), "2100", -382}});
  EXPECT_EQ(Account("1000").periodDebits, 30000);
  EXPECT_EQ(Account("5100").periodDebits, 5000);
}

TEST_F(PayrollDialogTest, CheckNumberStartsFromANonZeroReference) {
  Start();
  session.lastCheckNumber = "777";
  struct Case {
    std::string reference, checkNumber;
  };
  for (const Case& c : {Case{"1234", "1234"}, Case{"0", "777"}, Case{"", "777"},
                        Case{"ABC", "777"}, Case{"12A", "12A"}}) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(Run("AB", c.reference), "0");
    EXPECT_EQ(payroll.showings.back().start.checkNumber, c.checkNumber);
  }
  EXPECT_EQ(session.lastCheckNumber, "777");  // cancelled checks leave it
}

// Tips with no gross pay pass the checks but post nothing; the result still
// says the line was taken.
TEST_F(PayrollDialogTest, ZeroGrossPayPostsNothing) {
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayTips, "40");
    d.Type(kPayFederal, "-5");
    EXPECT_EQ(d.Text(kPayNetCheck), "31.94");
    return Result::Done;
  });
  EXPECT_EQ(Run("AB"), "1");
  EXPECT_EQ(session.recordCount, 0);
  EXPECT_EQ(window.ListCount(), 0);
  EXPECT_TRUE(window.Messages().empty());
  ExpectEntryLineAfterDone();
}

// A journal that refuses the first line gets no further lines of the check,
// so the refusal is reported once.
TEST_F(PayrollDialogTest, RefusedLineEndsTheCheck) {
  Start();
  payroll.scripts.push_back([this](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "100");
    d.Type(kPayFederal, "-10");
    CloseJournalStore(session);
    return Result::Done;
  });
  EXPECT_EQ(Run("AB"), "1");
  EXPECT_EQ(session.recordCount, 0);
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].title, "Error");
}

// The check's lines go to the disk as one change: when its commit cannot
// sync the files, none of them is posted, one message says so, and the
// dialog comes back holding what was typed; Done then posts the check as if
// nothing had happened.
TEST_F(PayrollDialogTest, ACheckThatCannotBeSavedComesBackInTheDialog) {
  client.AddTransactions({{"GJ", "120102", "1", "OPENING", "1000", 50000}});
  Start();
  const std::vector<std::string> list = window.List();
  const MoneyCents total = session.journalTotal;
  FaultyFileSystem fs;
  const std::map<int, std::string> typed = {
      {kPayCheckNumber, "1002"}, {kPayGrossPay, "1000.00"},   {kPayFederal, "-120.00"},
      {kPayState, "-35"},        {kPayDeductionNumber, "3"},  {kPayDeduction, "-10.00"},
      {kPayDeductionAccount, "2130"},
  };
  payroll.scripts.push_back([&](FakePayrollDialog& d) {
    for (const auto& [id, text] : typed) d.Type(id, text);
    fs.FailNth(FsCall::Sync, 2, EIO);  // the sync of the changed files
    return Result::Done;
  });
  payroll.scripts.push_back([&](FakePayrollDialog& d) {
    EXPECT_EQ(session.recordCount, 1);
    EXPECT_EQ(session.journalTotal, total);
    EXPECT_EQ(window.List(), list);
    for (const auto& [id, text] : typed) EXPECT_EQ(d.Text(id), text) << id;
    EXPECT_EQ(d.Text(kPayFica), "-76.50");
    EXPECT_EQ(d.Text(kPayNetCheck), "758.50");
    fs.Reset();
    return Result::Done;  // nothing typed again
  });

  EXPECT_EQ(Run("AB"), "1");

  EXPECT_EQ(fs.Count(FsCall::Sync), 2) << "one commit for the check";
  ASSERT_EQ(window.Messages().size(), 1u);
  const std::string& text = window.Messages()[0].text;
  EXPECT_EQ(window.Messages()[0].title, "Error");
  EXPECT_NE(text.find("The pay check was not posted."), std::string::npos) << text;
  EXPECT_NE(text.find(std::strerror(EIO)), std::string::npos) << text;
  EXPECT_NE(text.find("The payroll dialog still holds what you typed."), std::string::npos) << text;
  ASSERT_EQ(payroll.showings.size(), 2u);
  EXPECT_EQ(payroll.showings[1].start.checkNumber, "1002");

  ASSERT_EQ(session.recordCount, 6);
  ExpectPosted(2, {{Description(kAlice, "GP"), "5000", 100000},
                   {Description(kAlice, "FI"), "2100", -7650},
                   {Description(kAlice, "FW"), "2110", -12000},
                   {Description(kAlice, "SW"), "2120", -3500},
                   {Description(kAlice, "M3"), "2130", -1000}},
               "1002");
  EXPECT_EQ(Account("5000").periodDebits, 100000);
  EXPECT_EQ(session.journalTotal, 50000 + 100000 - 7650 - 12000 - 3500 - 1000);
  EXPECT_EQ(window.ListCount(), 6);
  ExpectEntryLineAfterDone();
}

// A check the journal cannot hold in full is refused before any line is
// posted; one that just fits is posted.
TEST_F(PayrollDialogTest, ACheckBeyondAFullJournalIsRefusedWhole) {
  GlTranControl control;
  control.count = kMaxJournalLines - 2;
  WriteControlFile("DEMO", control);
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "100");
    d.Type(kPayFederal, "-10");  // GP, FI and FW: three lines
    return Result::Done;
  });
  EXPECT_EQ(Run("AB"), "0");
  EXPECT_EQ(session.recordCount, kMaxJournalLines - 2);
  EXPECT_EQ(ReadControl(session).count, kMaxJournalLines - 2);
  EXPECT_EQ(Account("5000").periodDebits, 0);
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text,
            "The journal is full (32,767 lines): it has room for 2 more and the pay check takes 3. "
            "The pay check was not posted.");
  EXPECT_EQ(ui.state.currentField, kDateField);  // as after Cancel
  EXPECT_EQ(payroll.showings.size(), 1u);

  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "100");  // GP and FI
    return Result::Done;
  });
  EXPECT_EQ(Run("AB"), "1");
  EXPECT_EQ(session.recordCount, kMaxJournalLines);
  EXPECT_EQ(ReadControl(session).count, kMaxJournalLines);
  ExpectPosted(kMaxJournalLines - 1, {{Description(kAlice, "GP"), "5000", 10000},
                                      {Description(kAlice, "FI"), "2100", -765}});
  EXPECT_EQ(window.Messages().size(), 1u);
}

TEST_F(PayrollDialogTest, CancelAndCloseButtonPostNothing) {
  Start();
  for (Result ending : {Result::Cancel, Result::Closed}) {
    payroll.scripts.push_back([ending](FakePayrollDialog& d) {
      d.Type(kPayGrossPay, "100");
      d.Type(kPayGrossPayAccount, "9999");
      return ending;
    });
    EXPECT_EQ(Run("AB"), "0");
    EXPECT_EQ(session.recordCount, 0);
    EXPECT_TRUE(window.Messages().empty());
    for (int id : {kReferenceField, kDescriptionField, kAccountField, kAmountField})
      EXPECT_EQ(window.Text(id), "") << id;
    EXPECT_EQ(window.Text(kJournalField), "PR");
    EXPECT_EQ(window.Text(kDateField), "120102");
    EXPECT_EQ(ui.state.currentField, kDateField);
    EXPECT_EQ(ui.state.resumeField, kDateField);
    EXPECT_EQ(session.employee.grossPayAccount, "5000  ");
  }
}

// The wage base is tested against the employee file's year-to-date gross
// alone: lines already posted this period do not count.
TEST_F(PayrollDialogTest, WageBaseUsesTheFileYearToDate) {
  client.AddEmployee({.code = "EF",
                      .name = "EVA FORD",
                      .grossPayAccount = "5000",
                      .ficaAccount = "2100",
                      .federalAccount = "2110",
                      .stateAccount = "2120",
                      .yearToDateGross = 16800000});
  client.AddTransactions(
      {{"PR", "120102", "900", Description("/EF EVA FORD", "GP"), "5000", 60000}});
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "1000");
    return Result::Done;
  });
  EXPECT_EQ(Run("EF"), "1");
  // Social security on the 600.00 left below 168,600.00, medicare on all.
  ExpectPosted(2, {{Description("/EF EVA FORD", "GP"), "5000", 100000},
                   {Description("/EF EVA FORD", "FI"), "2100", -3720 - 1450}});
}

// The Enter key walks the amounts, stopping at an account only while it is
// blank, starting from the box that last notified.
TEST_F(PayrollDialogTest, EnterMovesThroughTheBoxes) {
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    std::vector<int> seen;
    auto enter = [&] {
      d.PressEnter();
      seen.push_back(d.Focused());
    };
    for (int i = 0; i < 6; ++i) enter();
    EXPECT_EQ(seen, (std::vector<int>{kPayGrossPay, kPayTips, kPayFederal, kPayState,
                                      kPayDeduction, kPayDeductionAccount}));
    enter();
    EXPECT_EQ(d.Focused(), kPayCheckNumber);

    // Blank accounts are visited; from an account the next amount follows.
    d.Type(kPayGrossPayAccount, "  ");
    d.Type(kPayFicaAccount, "");
    d.Type(kPayDeductionAccount, "2130");
    seen.clear();
    d.Type(kPayCheckNumber, "5");
    for (int i = 0; i < 9; ++i) enter();
    EXPECT_EQ(seen, (std::vector<int>{kPayGrossPay, kPayGrossPayAccount, kPayTips,
                                      kPayFicaAccount, kPayFederal, kPayState, kPayDeduction,
                                      kPayCheckNumber, kPayGrossPay}));
    // A click elsewhere moves the start.
    seen.clear();
    d.Type(kPayFederal, "-1");
    enter();
    d.Type(kPayDeductionNumber, "2");
    enter();
    EXPECT_EQ(seen, (std::vector<int>{kPayState, kPayDeduction}));
    return Result::Cancel;
  });
  EXPECT_EQ(Run("AB"), "0");
}

// Done is enabled once the gross pay, FICA and federal accounts all hold
// text (blanks count) and stays enabled when one is emptied again.
TEST_F(PayrollDialogTest, DoneFollowsTheThreeAccounts) {
  client.AddEmployee({.code = "GH", .name = "GUS HALE"});  // blank accounts
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    EXPECT_TRUE(d.DoneEnabled());  // six blanks each
    d.Type(kPayGrossPayAccount, "");
    EXPECT_TRUE(d.DoneEnabled());
    d.Type(kPayGrossPay, "10");
    return Result::Done;
  });
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    EXPECT_FALSE(d.DoneEnabled());  // the emptied gross pay account
    d.Type(kPayStateAccount, "2120");
    d.Type(kPayFederalAccount, "");
    EXPECT_FALSE(d.DoneEnabled());
    d.Type(kPayGrossPayAccount, "5000");
    EXPECT_FALSE(d.DoneEnabled());
    d.Type(kPayFederalAccount, " ");
    EXPECT_TRUE(d.DoneEnabled());
    d.Type(kPayFederalAccount, "");
    EXPECT_TRUE(d.DoneEnabled());
    return Result::Cancel;
  });
  EXPECT_EQ(Run("GH"), "0");
  ASSERT_EQ(payroll.showings.size(), 2u);
  EXPECT_TRUE(payroll.showings[0].doneEnabledAtOpen);
  EXPECT_FALSE(payroll.showings[1].doneEnabledAtOpen);
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, " is not a valid account for Gross Pay. Please Correct");
}

// The boxes show the FICA and net check as the user types; what is typed
// into the FICA box itself changes nothing.
TEST_F(PayrollDialogTest, LiveComputationFollowsEveryKeystroke) {
  Start();
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    EXPECT_EQ(d.Text(kPayFica), "0.00");
    d.Type(kPayGrossPay, "3");
    EXPECT_EQ(d.Text(kPayFica), "-0.23");
    d.Type(kPayGrossPay, "30.00");
    EXPECT_EQ(d.Text(kPayFica), "-2.29");
    EXPECT_EQ(d.Text(kPayNetCheck), "27.71");
    d.Type(kPayFica, "-99");
    EXPECT_EQ(d.Text(kPayNetCheck), "27.71");
    d.Type(kPayGrossPay, "1000.00");
    d.Type(kPayFederal, "-120.00");
    EXPECT_EQ(d.Text(kPayFica), "-76.50");
    EXPECT_EQ(d.Text(kPayNetCheck), "803.50");
    d.Type(kPayState, "-3");
    d.Type(kPayDeduction, "-0.5");
    d.Type(kPayDeductionAccount, "2130");
    EXPECT_EQ(d.Text(kPayNetCheck), "800.00");
    return Result::Done;
  });
  EXPECT_EQ(Run("AB"), "1");
  ExpectPosted(2, {{Description(kAlice, "FI"), "2100", -7650}});
}

}  // namespace

namespace {

// Enter in the description of a new payroll line opens the dialog when the
// client has advanced payroll; after Done the user is in the journal field
// of the next line.
TEST_F(PayrollDialogTest, EnterInTheDescriptionRunsTheDialog) {
  Start();
  window.SetText(kRecordNumberField, FormatNumber("####", 1));
  window.SetText(kJournalField, "PR");
  window.SetText(kDateField, "120102");
  window.SetText(kReferenceField, "1001");
  window.Click(kDescriptionField);
  window.Type(kDescriptionField, "/ab");
  payroll.scripts.push_back([](FakePayrollDialog& d) {
    d.Type(kPayGrossPay, "100");
    return Result::Done;
  });

  window.Enter();

  ASSERT_EQ(payroll.showings.size(), 1u);
  EXPECT_EQ(payroll.showings[0].start.employeeName, "ALICE BAKER");
  ASSERT_EQ(session.recordCount, 2);
  ExpectPosted(1, {{Description(kAlice, "GP"), "5000", 10000},
                   {Description(kAlice, "FI"), "2100", -765}});
  EXPECT_EQ(window.FocusedControl(), kJournalField);
  EXPECT_EQ(window.Text(kRecordNumberField), "   3");
  for (int id : {kDateField, kReferenceField, kDescriptionField, kAccountField, kAmountField})
    EXPECT_EQ(window.Text(id), "") << id;
}

}  // namespace
