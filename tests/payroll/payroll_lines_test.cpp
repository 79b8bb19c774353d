#include "payroll/payroll_lines.h"

#include <gtest/gtest.h>

#include "payroll/employee.h"
#include "payroll/employee_record.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/posted_lines.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

CurrentEmployee Alice() {
  CurrentEmployee e;
  e.found = true;
  e.code = "AB";
  e.name = FixedText("Alexandra Bartholomew-Smythe", 30);
  e.grossPayAccount = "6000  ";
  e.ficaAccount = "2100  ";
  e.federalAccount = "2200  ";
  e.stateAccount = "2300  ";
  e.filingStatus = "S";
  e.payFrequency = "W";
  e.stateCode = "KS";
  return e;
}

TEST(PayrollLine, DescriptionLayoutAndAccounts) {
  const CurrentEmployee e = Alice();
  struct Case {
    const char *code, *account;
  } cases[] = {{"GP", "6000"}, {"FI", "2100"}, {"FW", "2200"}, {"SW", "2300"}, {"TP", "*"},
               {"CW", ""},     {"K4", ""},     {"NT", ""},     {"ZZ", ""}};
  for (const Case& c : cases) {
    const PayrollLine line = BuildPayrollLine(e, c.code);
    // "/", AB, a blank, the first 18 characters of the name, a blank, the code.
    EXPECT_EQ(line.description, std::string("/AB Alexandra Bartholo ") + c.code);
    EXPECT_EQ(line.description.size(), 25u);
    EXPECT_EQ(line.account, c.account) << c.code;
    EXPECT_EQ(line.amount, "");
  }
  EXPECT_EQ(EmployeeCodeFromDescription(BuildPayrollLine(e, "GP").description), "AB");
  EXPECT_EQ(PayrollCodeOfDescription(BuildPayrollLine(e, "FW").description), "FW");
}

TEST(PayrollLine, StandardPayFillsTheGrossAmount) {
  CurrentEmployee e = Alice();
  e.standardGrossPay = 75050;
  e.hasStandardPay = true;
  EXPECT_EQ(BuildPayrollLine(e, "GP").amount, "750.50");
  EXPECT_EQ(BuildPayrollLine(e, "FI").amount, "");
}

TEST(PayrollLine, PickerTextsAndPickedCodes) {
  // All fourteen, in the order the picker offers them.
  const std::vector<std::string> expected = {
      "GP=Gross Pay",   "FI=Fica/Med",    "FW=Fed WH",      "SW=State WH", "CW=Local WH",
      "TP=Tips",        "M1=Misc. Ded 1", "M2=Misc. Ded 2", "M3=Misc. Ded 3", "AE=Adv EI",
      "CC=Childcare",   "K4=401K",        "CA=Cafeteria Plan", "NT=Nontaxable"};
  EXPECT_EQ(PayrollPickerTexts(), expected);
  struct Case {
    const char *picked, *code;
  } cases[] = {{"", "GP"}, {"   ", "GP"}, {"FW=Fed WH", "FW"}, {"  sw=State WH", "SW"}, {"m", "M"}};
  for (const Case& c : cases) EXPECT_EQ(PayrollCodeFromPick(c.picked), c.code) << '"' << c.picked << '"';
}

TEST(PayrollLine, EmployeeCodeReadBackFromDescription) {
  struct Case {
    const char *description, *code;
  } cases[] = {{"/AB Alice Baker        GP", "AB"}, {"/ab cdef", "AB"}, {"/  XY  Z", "XY"},
               {"/ABCDEFGHIJ", "ABCDEF"},          {"/A B", "A"},       {"/", ""}};
  for (const Case& c : cases) EXPECT_EQ(EmployeeCodeFromDescription(c.description), c.code) << c.description;
}

// Each part is rounded to the cent on its own; the social security part
// stops at the wage base unless nothing has been paid this year yet.
TEST(FicaWithholding, WageBaseAndRounding) {
  FicaRates rates;
  rates.socialSecurityRate = DecimalRate::FromText("0.062");
  rates.medicareRate = DecimalRate::FromText("0.0145");
  rates.socialSecurityWageBase = 100000;
  struct Case {
    MoneyCents gross, yearToDate, expected;
  } cases[] = {
      {100000, 5000000, 6200 + 1450},       // well below the base
      {100000, 9950000, 3100 + 1450},       // only the 500.00 below the base
      {100000, 10000000, 1450},             // exactly at the base: medicare alone
      {100000, 12000000, 1450},             // beyond the base
      {15000000, 0, 930000 + 217500},       // nothing paid yet: all of G even above the base
      {10007, 0, 620 + 145},                // 620.434 and 145.1015 rounded apiece, not 766
      {1000, 0, 62 + 14},                   // 14.5 to the even cent
  };
  for (const Case& c : cases)
    EXPECT_EQ(FicaWithholding(c.gross, c.yearToDate, rates), c.expected) << c.gross << " " << c.yearToDate;
}

class FollowUpTest : public ::testing::Test {
 protected:
  FollowUpTest() {
    session.employee = Alice();
    session.rates.socialSecurityRate = DecimalRate::FromText("0.062");
    session.rates.medicareRate = DecimalRate::FromText("0.0145");
    session.rates.socialSecurityWageBase = 100000;
    // Weekly 500.00 annualises to 26,000.00: the second bracket at 10%
    // above 2,000.00 gives 2,400.00 a year, 46.15 a week.
    const std::vector<WithholdingRecord> table = {{200000, 0, 0}, {3000000, 1000, 0}};
    ClientBuilder::WriteWithholdingTable("FEDS.tbl", table);
    ClientBuilder::WriteWithholdingTable("STATEKSS.tbl", {{0, 200, 0}});
    session.checkGross = 50000;
  }
  std::string Posted(const char* code) { return BuildPayrollLine(session.employee, code).description; }

  TempDir temp;
  PostingSession session;
};

TEST_F(FollowUpTest, EachCodeLeadsToTheNext) {
  const PayrollFollowUp fica = PrefillPayrollFollowUp(session, Posted("GP"), 100000);
  ASSERT_TRUE(fica.prepared);
  EXPECT_EQ(fica.description, "/AB Alexandra Bartholo FI");
  EXPECT_EQ(fica.account, "2100");
  EXPECT_EQ(fica.amount, "      -76.50");

  const PayrollFollowUp federal = PrefillPayrollFollowUp(session, Posted("FI"), -7650);
  ASSERT_TRUE(federal.prepared);
  EXPECT_EQ(federal.description, "/AB Alexandra Bartholo FW");
  EXPECT_EQ(federal.account, "2200");
  EXPECT_EQ(federal.amount, "      -46.15");

  const PayrollFollowUp state = PrefillPayrollFollowUp(session, Posted("FW"), -4615);
  ASSERT_TRUE(state.prepared);
  EXPECT_EQ(state.description, "/AB Alexandra Bartholo SW");
  EXPECT_EQ(state.account, "2300");
  EXPECT_EQ(state.amount, "      -10.00");  // 2% of 26,000.00 over 52 weeks

  for (const char* code : {"SW", "CW", "TP", "M1"})
    EXPECT_FALSE(PrefillPayrollFollowUp(session, Posted(code), -100).prepared) << code;
  EXPECT_FALSE(PrefillPayrollFollowUp(session, "Plain description", 100).prepared);
}

// The year-to-date gross feeds the wage-base test of the FICA line.
TEST_F(FollowUpTest, FicaLineUsesTheYearToDateGross) {
  session.employee.yearToDateGross = 10000000;
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("GP"), 100000).amount, "      -14.50");
}

// Monthly pay gets the accounts but no computed amounts; standard pay the
// fixed amounts in "##.##", as credits like the computed ones.
TEST_F(FollowUpTest, PayFrequencyAndStandardPay) {
  session.employee.payFrequency = "M";
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FI"), -7650).amount, "");
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FI"), -7650).account, "2200");
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FW"), -4615).amount, "");

  session.employee.payFrequency = "N";  // 24 periods: 12,000.00 a year
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FI"), -7650).amount, "      -41.67");

  session.employee.hasStandardPay = true;
  session.employee.standardGrossPay = 50000;
  session.employee.fixedFederal = 2500;
  session.employee.fixedState = 500;
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FI"), -7650).amount, "-25.00");
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FW"), -2500).amount, "-5.00");
  session.employee.payFrequency = "M";
  EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FI"), -7650).amount, "-25.00");
}

// Fixed withholdings are credits to the liability accounts whichever sign
// the employee file holds them with; a debit there would raise the
// employee's pay instead of withholding from it.
TEST_F(FollowUpTest, FixedWithholdingsAreCreditsWhateverTheStoredSign) {
  session.employee.hasStandardPay = true;
  session.employee.standardGrossPay = 150000;
  struct Case {
    MoneyCents federal, state;
    const char *federalText, *stateText;
  } cases[] = {
      {15000, 4500, "-150.00", "-45.00"},   // as the employee maintenance stores them
      {-15000, -4500, "-150.00", "-45.00"},
      {1, 0, "-0.01", " 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.federalText);
    session.employee.fixedFederal = c.federal;
    session.employee.fixedState = c.state;
    EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FI"), -11475).amount, c.federalText);
    EXPECT_EQ(PrefillPayrollFollowUp(session, Posted("FW"), -15000).amount, c.stateText);
  }
}

class EmployeeFileTest : public ::testing::Test {
 protected:
  EmployeeFileTest() : client("ACME") { session.clientDirectory = "ACME"; }
  ~EmployeeFileTest() override { session.CloseAllFiles(); }

  void AddPostedLine(const std::string& description, MoneyCents cents) {
    GlTranRecord line;
    line.description = FixedText(description, 25);
    line.account = "6000  ";
    line.amount = DoubleFromCents(cents);
    session.lines.push_back(PostedLineOf(line));
    session.recordCount = static_cast<int>(session.lines.size());
  }

  TempDir temp;
  ClientFixture client;
  PostingSession session;
};

// Only lines of exactly this employee with "GP" in 24-25 count: lines of
// ABC are not lines of AB.
TEST_F(EmployeeFileTest, YearToDateGrossCountsOnlyThisEmployeesGrossLines) {
  EmployeeSetup ab;
  ab.code = "AB";
  ab.name = "Alice Baker";
  ab.yearToDateGross = 500000;
  ab.periodToDateGross = 100000;
  client.AddEmployee(ab);
  EmployeeSetup abc = ab;
  abc.code = "ABC";
  abc.name = "Abe Carter";
  abc.yearToDateGross = 0;
  abc.periodToDateGross = 0;
  client.AddEmployee(abc);

  auto payroll = [](const char* head, const char* code) { return FixedText(head, 23) + code; };
  AddPostedLine(payroll("/AB Alice Baker", "GP"), 10000);
  AddPostedLine(payroll("/ABC Abe Carter", "GP"), 20000);
  AddPostedLine(payroll("/AB Alice Baker", "FW"), -5000);
  AddPostedLine(payroll("/ab Alice Baker", "GP"), 2500);
  AddPostedLine(payroll("/AB", " GP"), 70000);  // shifted one place: not a gross line
  AddPostedLine("Unrelated line", 99999);

  ASSERT_TRUE(LoadEmployee(session, " AB "));
  EXPECT_EQ(session.employee.code, "AB");
  EXPECT_EQ(TrimRightBlanks(session.employee.name), "Alice Baker");
  EXPECT_EQ(session.employee.recordNumber, 1);
  EXPECT_EQ(session.employee.yearToDateGross, 500000 - 100000 + 10000 + 2500);
  EXPECT_EQ(session.employee.fileYearToDateGross, 500000);

  ASSERT_TRUE(LoadEmployee(session, "ABC"));
  EXPECT_EQ(session.employee.yearToDateGross, 20000);

  // An unknown code only clears the found flag.
  EXPECT_FALSE(LoadEmployee(session, "ZZ"));
  EXPECT_FALSE(session.employee.found);
  EXPECT_EQ(session.employee.code, "ABC");
}

TEST_F(EmployeeFileTest, FieldsAndAllowanceBytes) {
  struct Case {
    std::uint8_t byte;
    int count;
  } cases[] = {{'3', 3}, {3, 3}, {' ', 32}, {'0', 0}};
  int n = 0;
  for (const Case& c : cases) {
    EmployeeSetup e;
    e.code = "E" + std::to_string(++n);
    e.name = "Employee";
    e.grossPayAccount = "6000";
    e.ficaAccount = "2100";
    e.federalAccount = "2200";
    e.stateAccount = "2300";
    e.allowancesByte = c.byte;
    e.filingStatus = 'M';
    e.payFrequency = 'B';
    e.stateCode = "MO";
    e.standardGrossPay = 120000;
    e.fixedFederal = 1500;
    e.fixedState = -300;
    client.AddEmployee(e);
    ASSERT_TRUE(LoadEmployee(session, e.code));
    EXPECT_EQ(session.employee.allowances, c.count) << int(c.byte);
  }
  const CurrentEmployee& e = session.employee;
  EXPECT_EQ(e.grossPayAccount, "6000  ");
  EXPECT_EQ(e.stateAccount, "2300  ");
  EXPECT_EQ(e.filingStatus, "M");
  EXPECT_EQ(e.payFrequency, "B");
  EXPECT_EQ(e.stateCode, "MO");
  EXPECT_TRUE(e.hasStandardPay);
  EXPECT_EQ(e.standardGrossPay, 120000);
  EXPECT_EQ(e.fixedState, -300);
}

// Three blanks in the standard-pay field mean no standard pay.
TEST_F(EmployeeFileTest, BlankStandardPayIsNoStandardPay) {
  EmployeeSetup e;
  e.code = "AB";
  e.name = "Alice Baker";
  e.standardGrossPay = 50000;
  client.AddEmployee(e);
  std::vector<std::uint8_t> bytes = RecordBytes(client.Path("EMPLOYEE.FIL"), EmployeeRecord::kSize, 1);
  bytes[178] = bytes[179] = bytes[180] = ' ';
  client.WriteRecord("EMPLOYEE.FIL", EmployeeRecord::kSize, 1, bytes);
  ASSERT_TRUE(LoadEmployee(session, "AB"));
  EXPECT_FALSE(session.employee.hasStandardPay);
  EXPECT_EQ(BuildPayrollLine(session.employee, "GP").amount, "");
}

}  // namespace
