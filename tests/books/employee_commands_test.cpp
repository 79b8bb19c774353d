// journal-books employees: export to standard output, import from a file
// with the employee dialog's checks, every row checked first.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "payroll/employee_record.h"
#include "support/book_files.h"
#include "run_books.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Runs the employees export and import commands through Books and checks exit codes, both output
// streams and the bytes of the client's employee files. Each test gets a fresh client ACME with
// five accounts, one employee E01 and two withholding tables. A test writes a CSV under a relative
// path, imports it, then exports again or decodes the stored record to see what changed.
constexpr const char* kHeader =
    "code,name,gross_pay_account,fica_account,federal_account,state_account,filing_status,allowances,"
    "pay_frequency,state_code,standard_gross_pay,fixed_federal,fixed_state";

// Binary mode keeps each line ending as given, so CRLF and LF input both reach the import
// unaltered. The stream is a temporary and closes at the end of the statement, so the file is
// complete before a command reads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class EmployeeCommandTest : public ::testing::Test {
 protected:
  EmployeeCommandTest() : client("ACME") {
    // The tables are read from the working directory, else the data
    // directory: point that at nothing.
    ::setenv("JOURNAL_POSTING_DATA", "no-installed-data", 1);
    client.WriteClient({});
    // Account 2000 is the one made with false: the heading that a bad row later names as its gross
    // pay account.
    client.AddAccounts({fixture::Account("2000", "LIABILITIES", false), fixture::Account("2110", "FICA"),
                        fixture::Account("2120", "FEDERAL WH"), fixture::Account("2130", "STATE WH"),
                        fixture::Account("5100", "WAGES")});
    EmployeeSetup jane{"E01", "Doe, Jane", "5100", "2110", "2120", "2130", 'S', '1', 'W', "KS"};
    // Amounts are in cents: 15000 is exported as 150.00.
    jane.fixedFederal = 15000;
    // The CSV has no column for these totals, so they can show whether an import that changes E01
    // keeps them.
    jane.periodToDateGross = 40000;
    jane.yearToDateGross = 5280000;
    client.AddEmployee(jane);
    ClientFixture::WriteWithholdingTable("FEDS.tbl", {{100000, 1000, 0}});
    ClientFixture::WriteWithholdingTable("STATEKSS.tbl", {{100000, 500, 0}});
  }
  // The variable belongs to the whole process, so it is removed here or later tests would inherit
  // it.
  ~EmployeeCommandTest() override { ::unsetenv("JOURNAL_POSTING_DATA"); }
  // Declared before client so that it is constructed first and destroyed last; the client's files
  // are written while it exists.
  TempDir temp;
  ClientFixture client;
};

// Export gives the dialog's fields; an import of it changes nothing, and a
// changed row keeps the employee's totals.
TEST_F(EmployeeCommandTest, ExportWritesTheCsvAndImportReadsIt) {
  BooksRun exported = Books({"employees", "export", "ACME"});
  EXPECT_EQ(exported.code, 0) << exported.err;
  // The name is quoted because it holds a comma.
  EXPECT_EQ(exported.out, std::string(kHeader) + "\r\nE01,\"Doe, Jane\",5100,2110,2120,2130,S,1,W,KS,0.00,150.00,0.00\r\n");
  const books::Bytes before = books::Read("ACME/EMPLOYEE.FIL");
  WriteText("same.csv", exported.out);
  BooksRun same = Books({"employees", "import", "ACME", "same.csv"});
  EXPECT_EQ(same.out, "0 employees added, 0 changed.\n");
  EXPECT_EQ(same.err, "");
  EXPECT_EQ(books::Read("ACME/EMPLOYEE.FIL"), before);

  // These rows end in LF alone, E01 loses its state account, and A7 leaves its amounts empty,
  // which come back as 0.00.
  WriteText("new.csv", std::string(kHeader) + "\n"
                       "E01,Doe Jane,5100,2110,2120,,M,3,B,KS,1500,150,45.50\n"
                       "A7,Able,5100,2110,2120,2130,S,0,W,KS,,,\n");
  BooksRun imported = Books({"employees", "import", "ACME", "new.csv"});
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "1 employee added, 1 changed.\n");
  // A7 comes first here although its row followed E01 in the import.
  EXPECT_EQ(Books({"employees", "export", "ACME"}).out,
            std::string(kHeader) + "\r\n"
                                   "A7,Able,5100,2110,2120,2130,S,0,W,KS,0.00,0.00,0.00\r\n"
                                   "E01,Doe Jane,5100,2110,2120,,M,3,B,KS,1500.00,150.00,45.50\r\n");
  const EmployeeRecord e01 = EmployeeRecord::Decode(RecordBytes("ACME\\EMPLOYEE.FIL", EmployeeRecord::kSize, 1).data());
  EXPECT_EQ(e01.yearToDate[0], 5280000);
  EXPECT_EQ(e01.periodToDate[0], 40000);
  EXPECT_EQ(e01.allowancesByte, '3');
  // Two records: E01 was replaced, not added a second time.
  EXPECT_EQ(books::Read("ACME/EMPLOYEE.FIL").size(), 2u * EmployeeRecord::kSize);
}

// Every row is checked with the dialog's rules; one wrong row writes nothing.
TEST_F(EmployeeCommandTest, BadRowsAreListedByLineAndNothingIsWritten) {
  // Both files are captured, so a write to just one of them would show.
  const books::Bytes master = books::Read("ACME/EMPLOYEE.FIL"), index = books::Read("ACME/EMPLOYEE.IDX");
  WriteText("bad.csv", std::string(kHeader) + "\r\n"
                       "NEW,New,5100,2110,2120,2130,S,0,W,KS,,,\r\n"
                       "NEW,Again,5100,2110,2120,2130,S,0,W,KS,,,\r\n"
                       "ab,Small,5100,2110,2120,2130,S,0,W,KS,,,\r\n"
                       "H1,Heading,2000,2110,2120,2130,S,0,W,KS,,,\r\n"
                       "F1,Frequency,5100,2110,2120,2130,S,0,Q,KS,,,\r\n"
                       "A1,Allowances,5100,2110,2120,2130,S,12,W,KS,,,\r\n"
                       "P1,Pay,5100,2110,2120,2130,S,0,W,KS,32768.00,,\r\n"
                       "S1,Status,5100,2110,2120,2130,SM,0,W,KS,,,\r\n"
                       "X1,Short row,5100\r\n");
  BooksRun r = Books({"employees", "import", "ACME", "bad.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  const char* lines[] = {
      "bad.csv line 3: The employee NEW is on line 2 already.",
      "bad.csv line 4: The employee code ab holds small letters; use capitals.",
      "bad.csv line 5: The gross pay account 2000 is a heading; it takes no postings.",
      "bad.csv line 6: The pay frequency Q is not one of W, B, S, M and N.",
      "bad.csv line 7: The allowances 12 are not a count from 0 to 9.",
      "bad.csv line 8: The standard gross pay 32768.00 is more than 32767.99, the most the employee file holds.",
      "bad.csv line 9: The filing status SM is not one character.",
      "bad.csv line 10: The row has 3 fields, not 13.",
      "8 rows are wrong; nothing was written.",
  };
  // Each search starts after the previous match, so the messages must appear in this order. A
  // missing one leaves the position alone, and the rest are still checked.
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::string wanted = std::string("journal-books employees import: ") + line;
    const std::size_t found = r.err.find(wanted, at);
    EXPECT_NE(found, std::string::npos) << wanted << "\n" << r.err;
    if (found != std::string::npos) at = found + wanted.size();
  }
  EXPECT_EQ(books::Read("ACME/EMPLOYEE.FIL"), master);
  EXPECT_EQ(books::Read("ACME/EMPLOYEE.IDX"), index);
}

TEST_F(EmployeeCommandTest, MissingWithholdingTablesAreToldAndTheImportMade) {
  WriteText("mo.csv", std::string(kHeader) + "\nMO1,Missouri,5100,2110,2120,2130,S,0,W,MO,,,\n"
                                             "MO2,Monthly,5100,2110,2120,2130,S,0,M,MO,,,\n");
  BooksRun r = Books({"employees", "import", "ACME", "mo.csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "2 employees added, 0 changed.\n");
  // The whole text is compared, so the missing table is told once, for MO1, though MO2 has the
  // same state and filing status.
  EXPECT_EQ(r.err, "journal-books employees import: MO1: The state withholding table STATEMOS.tbl is missing; "
                   "its withholding will be 0.\n");
  BooksRun help = Books({"employees", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("gross_pay_account,fica_account,federal_account,state_account,"), std::string::npos);
  EXPECT_NE(Books({"--help"}).out.find("employees"), std::string::npos);
}

}  // namespace
