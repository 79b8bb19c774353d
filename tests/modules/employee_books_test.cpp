/*
 * Drives EmployeeBooks, which adds, changes and deletes employee records, against client files on
 * disk. Results are checked in the ChangeResult handed back, in the raw bytes of EMPLOYEE.FIL, and
 * in what LoadEmployee and BuildPayrollLine make of them. The fixture writes a small chart of
 * accounts and two withholding tables, and Jane() supplies a valid employee that the tests then
 * spoil or edit. Refusals are proved by comparing snapshots of the files before and after. The one
 * EmployeeBooks must read the files anew, since tests write and even remove them behind its back.
 */
#include "modules/employees/employee_books.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "payroll/employee.h"
#include "payroll/payroll_lines.h"
#include "payroll/withholding.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/master_index_run.h"
#include "support/temp_dir.h"

namespace {

// This is also the client's directory, relative to the working directory. Several tests spell it
// out in paths such as ACME\\EMPLOYEE.FIL, so the two have to change together.
const char* const kClient = "ACME";

// The withholding tables are looked for in the working directory and then
// in the installed data directory; point the latter at nothing.
class NoInstalledData {
 public:
  NoInstalledData() {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable is changed.
    if (const char* old = std::getenv("JOURNAL_POSTING_DATA")) saved_ = old, had_ = true;
    ::setenv("JOURNAL_POSTING_DATA", "no-installed-data", 1);
  }
  ~NoInstalledData() {
    if (had_) ::setenv("JOURNAL_POSTING_DATA", saved_.c_str(), 1);
    else ::unsetenv("JOURNAL_POSTING_DATA");
  }

 private:
  std::string saved_;
  // Tells a variable that was unset from one that was set to an empty text; saved_ is empty in
  // both cases, but the destructor must unset the first and restore the second.
  bool had_ = false;
};

// A valid employee for the books WriteClientFiles sets up: the four accounts are postable there,
// and status S with state KS leads to FEDS.tbl and STATEKSS.tbl, the two tables it writes.
// Changing either side alone would make unrelated tests fail or warn.
EmployeeFields Jane() {
  EmployeeFields e;
  e.code = "E01";
  e.name = "JANE DOE";
  e.grossPayAccount = "5100";
  e.ficaAccount = "2110";
  e.federalAccount = "2120";
  e.stateAccount = "2130";
  e.filingStatus = 'S';
  e.allowances = 1;
  e.payFrequency = 'W';
  e.stateCode = "KS";
  return e;
}

class EmployeeBooksTest : public ::testing::Test {
 protected:
  // The files are written in the body, after employees is already built, so constructing
  // EmployeeBooks must not depend on a chart or an employee file being there.
  EmployeeBooksTest() : client(kClient), access(ClientAccess::LockHeldByCaller(kClient)), employees(access) {
    WriteClientFiles(client);
  }
  // Static and given its fixture, so that a test which removes the client directory can fill a
  // second ClientFixture in the same way. Account 2000 is a heading (the false), kept for the case
  // that refuses to post to one.
  static void WriteClientFiles(ClientFixture& c) {
    c.WriteClient({});
    c.AddAccounts({fixture::Account("2000", "LIABILITIES", false), fixture::Account("2110", "FICA PAYABLE"),
                   fixture::Account("2120", "FEDERAL WH PAYABLE"), fixture::Account("2130", "STATE WH PAYABLE"),
                   fixture::Account("5100", "WAGES")});
    // The tables go by name to the working directory, not to the client's. The state table's name
    // is STATE, the state code and the filing status: KS and S give STATEKSS.tbl.
    ClientFixture::WriteWithholdingTable("FEDS.tbl", {{100000, 1000, 0}});
    ClientFixture::WriteWithholdingTable("STATEKSS.tbl", {{100000, 500, 0}});
  }
  // The posting journal is left out of the snapshot, so a refused change is held to leave the
  // client's other files as they were, while POSTING.JNL may differ.
  books::Snapshot Files() {
    books::Snapshot s = books::Take(kClient);
    s.erase("POSTING.JNL");
    return s;
  }
  // The record number the payroll line entry's own lookup gives code.
  static int Loaded(const std::string& code) {
    // A fresh session for each lookup keeps an employee loaded earlier from passing for a hit. 0
    // can stand for not found because record numbers start at 1.
    PostingSession session;
    session.clientDirectory = kClient;
    return LoadEmployee(session, code) ? session.employee.recordNumber : 0;
  }

  // Declaration order is construction order. The environment is set and temp exists before client
  // makes its files, and access comes before employees, which is built from it. Destruction runs
  // the other way, so the environment is restored last.
  NoInstalledData noInstalledData;
  TempDir temp;
  ClientFixture client;
  ClientAccess access;
  EmployeeBooks employees;
};

// Every field the record defines is checked before anything is written, by
// add and by change alike.
TEST_F(EmployeeBooksTest, BadCodesAndFieldsAreRefusedWithNothingWritten) {
  ASSERT_TRUE(employees.Add(Jane()).Made());
  // Taken after E01 is added, so that record is part of what each refusal must leave alone.
  const books::Snapshot before = Files();
  struct Case {
    const char* why;
    std::function<void(EmployeeFields&)> spoil;
    bool changeToo;  // the code stays valid, so a change must refuse it too
  } cases[] = {
      {"empty code", [](EmployeeFields& e) { e.code = ""; }, false},
      {"code too long", [](EmployeeFields& e) { e.code = "SEVENCH"; }, false},
      {"inner blank", [](EmployeeFields& e) { e.code = "A B"; }, false},
      {"small letters", [](EmployeeFields& e) { e.code = "ab"; }, false},
      {"slash", [](EmployeeFields& e) { e.code = "A/B"; }, false},
      {"NUL", [](EmployeeFields& e) { e.code = std::string("A\0B", 3); }, false},
      {"entry line's command", [](EmployeeFields& e) { e.code = "ADD"; }, false},
      {"not single-byte", [](EmployeeFields& e) { e.code = "\xc3\x89"; }, false},
      {"there already", [](EmployeeFields& e) { e.name = "AGAIN"; }, false},
      {"empty name", [](EmployeeFields& e) { e.name = ""; }, true},
      {"name too long", [](EmployeeFields& e) { e.name = std::string(31, 'N'); }, true},
      {"deletion mark", [](EmployeeFields& e) { e.name = "***DELETED***"; }, true},
      {"gross pay account empty", [](EmployeeFields& e) { e.grossPayAccount = ""; }, true},
      {"FICA account not in the chart", [](EmployeeFields& e) { e.ficaAccount = "9999"; }, true},
      {"federal account a heading", [](EmployeeFields& e) { e.federalAccount = "2000"; }, true},
      {"state account small letters", [](EmployeeFields& e) { e.stateAccount = "x1"; }, true},
      {"filing status small", [](EmployeeFields& e) { e.filingStatus = 's'; }, true},
      {"filing status blank", [](EmployeeFields& e) { e.filingStatus = ' '; }, true},
      {"ten allowances", [](EmployeeFields& e) { e.allowances = 10; }, true},
      {"negative allowances", [](EmployeeFields& e) { e.allowances = -1; }, true},
      {"standard pay beyond 3 bytes", [](EmployeeFields& e) { e.standardGrossPay = 3276800; }, true},
      {"negative standard pay", [](EmployeeFields& e) { e.standardGrossPay = -1; }, true},
      {"fixed federal beyond 3 bytes", [](EmployeeFields& e) { e.fixedFederal = 4000000; }, true},
      {"fixed state beyond 3 bytes", [](EmployeeFields& e) { e.fixedState = 3276800; }, true},
      {"pay frequency not listed", [](EmployeeFields& e) { e.payFrequency = 'Q'; }, true},
      {"state code one letter", [](EmployeeFields& e) { e.stateCode = "K"; }, true},
      {"state code small", [](EmployeeFields& e) { e.stateCode = "ks"; }, true},
      {"state code digit", [](EmployeeFields& e) { e.stateCode = "K1"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EmployeeFields e = Jane();
    // A free code makes sure the refusal comes from the spoiled field and not from E01 being there
    // already. The other cases start from E01; the one that spoils just the name keeps it and so
    // tests the duplicate.
    if (c.changeToo) e.code = "E02";
    c.spoil(e);
    ChangeResult r = employees.Add(e);
    EXPECT_EQ(r.status, ChangeResult::Status::Refused);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(Files(), before);
    if (!c.changeToo) continue;
    // Change finds its record by code, so the spoiled fields are now aimed at the record that
    // exists.
    e.code = "E01";
    r = employees.Change(e);
    EXPECT_EQ(r.status, ChangeResult::Status::Refused);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(Files(), before);
  }
  // The figures at the edge of the 3 bytes are kept exactly.
  EmployeeFields most = Jane();
  // The whole units are a signed 16-bit number, so 32767 units and 99 hundredths is the largest
  // figure. One cent more, 3276800, needs 32768 units and is refused in the cases above.
  most.standardGrossPay = 3276799;
  most.fixedFederal = 3276799;
  ASSERT_TRUE(employees.Change(most).Made());
  EXPECT_EQ(employees.Employees().at(0).fields.standardGrossPay, 3276799);
  EXPECT_EQ(employees.Change({}).status, ChangeResult::Status::Refused);
}

// After each add and delete the index is ascending and unique, records
// never move, and both the receivables-style halving search and the payroll
// line entry's own lookup find every employee there and none deleted.
TEST_F(EmployeeBooksTest, LookupsFindEveryEmployeeAfterAddsAndDeletes) {
  // 24 and 25 lie on either side of the size at which the halving search takes over from a plain
  // scan; 1000 makes it halve many times.
  for (int size : {24, 25, 1000}) {
    SCOPED_TRACE(size);
    // Each size starts from an empty client, so record numbers begin at 1 again. The withholding
    // tables stay, as they lie outside this directory.
    std::filesystem::remove_all(kClient);
    ClientFixture fresh(kClient);
    WriteClientFiles(fresh);
    MasterIndexRun run{kClient, "EMPLOYEE.FIL", "EMPLOYEE.IDX", EmployeeRecord::kSize};
    // The add hands back the record number, which the run needs to compare with what the lookups
    // find later. A refused add would show up there as a wrong number.
    run.add = [&](const std::string& code) {
      EmployeeFields e = Jane();
      e.code = code;
      return employees.Add(e).recordNumber;
    };
    run.remove = [&](const std::string& code) { return employees.Delete(code).Made(); };
    run.lookups.push_back({"payroll entry", Loaded});
    std::map<std::string, int> left = RunAddsAndDeletes(run, size);
    std::vector<EmployeeRow> rows = employees.Employees();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(size));
    // Indexing the map with a code it does not hold yields 0, which is no record number, so a row
    // for a deleted or unknown employee fails here too.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].recordNumber, left[rows[i].fields.code]);
  }
}

// The dialog sets the fields it shows; the totals of the employee update,
// the bytes no field names, three blanks for a zero standard pay and an
// allowance count stored as its bare byte all stay as read.
TEST_F(EmployeeBooksTest, ChangeKeepsEveryByteItDoesNotEdit) {
  client.AddEmployee(fixture::Employee("E01", "JANE DOE"));
  std::vector<std::uint8_t> before = RecordBytes("ACME\\EMPLOYEE.FIL", EmployeeRecord::kSize, 1);
  // The bytes the change below may alter: the name, the four six-byte accounts, filing status,
  // allowances, the two three-byte fixed withholdings, and pay frequency with state code. Standard
  // pay at 178 to 180 is left out on purpose, because its value does not change and its blanks
  // must survive.
  auto edited = [](std::size_t i) {
    return (i >= 6 && i < 36) || (i >= 130 && i < 154) || i == 175 || i == 176 || (i >= 181 && i < 187) || (i >= 327 && i < 330);
  };
  // The fill differs from byte to byte, so a shifted or blanked stretch is noticed: byte 36 gets
  // 253 and byte 37 gets 4, the value wrapping at 256.
  for (std::size_t i = 36; i < EmployeeRecord::kSize; ++i)
    if (!edited(i)) before[i] = static_cast<std::uint8_t>(i * 7 + 1);
  // This has to follow the fill, which would otherwise overwrite the blanks. They read as zero,
  // the standard pay Jane() leaves.
  before[178] = before[179] = before[180] = ' ';  // standard pay: three blanks
  before[176] = 3;                                // three allowances, as a bare count
  client.WriteRecord("EMPLOYEE.FIL", EmployeeRecord::kSize, 1, before);

  // Each account moves to a different one, so two fields stored in each other's place would show.
  // The state account may be empty, unlike the gross pay account.
  EmployeeFields e = Jane();
  e.name = "JANE SMITH";
  e.grossPayAccount = "2110";
  e.ficaAccount = "2120";
  e.federalAccount = "2130";
  e.stateAccount = "";
  e.filingStatus = 'M';
  e.allowances = 3;
  e.fixedFederal = 15000;
  e.fixedState = 4512;
  e.payFrequency = 'B';
  e.stateCode = "MO";
  ChangeResult r = employees.Change(e);
  ASSERT_TRUE(r.Made()) << r.Message();
  const std::vector<std::uint8_t> after = RecordBytes("ACME\\EMPLOYEE.FIL", EmployeeRecord::kSize, 1);
  for (std::size_t i = 0; i < EmployeeRecord::kSize; ++i)
    if (!edited(i)) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  const EmployeeRecord stored = EmployeeRecord::Decode(after.data());
  EXPECT_EQ(stored.name, FixedText("JANE SMITH", 30));
  // Each account is six characters padded with blanks, and the empty state account becomes six
  // blanks at the end.
  EXPECT_EQ(stored.grossPayAccount + stored.ficaAccount + stored.federalAccount + stored.stateAccount,
            "2110  2120  2130        ");
  EXPECT_EQ(stored.filingStatus + stored.payFrequency + stored.stateCode, "MBMO");
  // The count asked for equals the one stored, so the bare byte 3 stays and is not rewritten as
  // the digit '3'.
  EXPECT_EQ(after[176], 3);
  // ShortAmounts: 16-bit whole units, then the hundredths.
  EXPECT_EQ(GetInt16(after.data() + 181), 150);
  EXPECT_EQ(after[183], 0);
  EXPECT_EQ(GetInt16(after.data() + 184), 45);
  EXPECT_EQ(after[186], 12);

  // A changed count is stored as its digit.
  e.allowances = 4;
  ASSERT_TRUE(employees.Change(e).Made());
  EXPECT_EQ(RecordBytes("ACME\\EMPLOYEE.FIL", EmployeeRecord::kSize, 1)[176], '4');
}

// The payroll lines read what the dialog stored: standard pay as the gross
// pay amount and the fixed withholdings as positive figures.
TEST_F(EmployeeBooksTest, AddedEmployeeIsPaidByThePayrollLines) {
  EmployeeFields e = Jane();
  e.standardGrossPay = 150000;
  e.fixedFederal = 15000;
  e.fixedState = 4500;
  ChangeResult r = employees.Add(e);
  ASSERT_TRUE(r.Made()) << r.Message();
  EXPECT_EQ(r.recordNumber, 1);
  EXPECT_EQ(GetText(RecordBytes("ACME\\EMPLOYEE.FIL", EmployeeRecord::kSize, 1).data(), 6), "E01   ");
  PostingSession session;
  session.clientDirectory = kClient;
  ASSERT_TRUE(LoadEmployee(session, "E01"));
  const CurrentEmployee& loaded = session.employee;
  EXPECT_TRUE(loaded.hasStandardPay);
  EXPECT_EQ(loaded.fixedFederal, 15000);
  EXPECT_EQ(loaded.fixedState, 4500);
  EXPECT_EQ(loaded.allowances, 1);
  EXPECT_EQ(loaded.grossPayAccount, "5100  ");
  // The 150000 cents of standard pay come out as the text 1500.00 without any amount being
  // entered.
  EXPECT_EQ(BuildPayrollLine(loaded, "GP").amount, "1500.00");
}

TEST_F(EmployeeBooksTest, DeleteIsRefusedWhileTheEmployeeHasPay) {
  // The records are numbered in the order added: PAID is 1, NOW is 2 and NOWX is 3. The checks at
  // the end count on these numbers.
  EmployeeSetup paid = fixture::Employee("PAID", "PAID THIS YEAR");
  paid.yearToDateGross = 123456;
  client.AddEmployee(paid);
  client.AddEmployee(fixture::Employee("NOW", "PAID THIS PERIOD"));
  client.AddEmployee(fixture::Employee("NOWX", "NEVER PAID"));
  // The payroll line is tied to its employee by the code after the slash in its description. NOW
  // is given no year-to-date pay here, so this line alone must block the delete.
  client.AddTransactions({{"PAY", "011526", "101", "/NOW PAID THIS PERIOD   GP", "5100", 50000}});
  const books::Snapshot before = Files();
  struct Case {
    const char* code;
    const char* reason;
  } cases[] = {
      {"PAID", "Employee PAID has year-to-date gross pay of 1234.56; it cannot be deleted."},
      {"NOW", "Employee NOW has payroll lines in this period; it cannot be deleted."},
      {"NONE", "The employee NONE is not there."},
  };
  for (const Case& c : cases) {
    ChangeResult r = employees.Delete(c.code);
    EXPECT_EQ(r.status, ChangeResult::Status::Refused) << c.code;
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(Files(), before);
  }
  // NOWX shares its first letters with NOW, not its code.
  ASSERT_TRUE(employees.Delete("NOWX").Made());
  // The deleted record keeps its place in the file, and its name is overwritten with the mark.
  // That is why an employee may not be given this name.
  EXPECT_EQ(GetText(RecordBytes("ACME\\EMPLOYEE.FIL", EmployeeRecord::kSize, 3).data() + 6, 30),
            FixedText("***DELETED***", 30));
  EXPECT_EQ(Loaded("NOWX"), 0);
  EXPECT_EQ(Loaded("NOW"), 2);
  EXPECT_EQ(employees.Employees().size(), 2u);
}

// A table the payroll lines would read and that is missing or empty is
// named, and the save is made all the same.
TEST_F(EmployeeBooksTest, MissingWithholdingTablesAreWarnedOfNotRefused) {
  // The table is there but has no brackets, which has its own wording in the warning, apart from a
  // table that is missing.
  ClientFixture::WriteWithholdingTable("FEDM.tbl", {});
  struct Case {
    char status, frequency;
    std::string state;
    MoneyCents standardPay;
    std::string warning;
  } cases[] = {
      {'S', 'W', "KS", 0, ""},
      {'S', 'B', "MO", 0, "The state withholding table STATEMOS.tbl is missing; its withholding will be 0."},
      {'M', 'S', "KS", 0,
       "The federal withholding table FEDM.tbl holds no brackets; its withholding will be 0. "
       "The state withholding table STATEKSM.tbl is missing; its withholding will be 0."},
      {'H', 'N', "KS", 0,
       "The federal withholding table FEDH.tbl is missing; its withholding will be 0. "
       "The state withholding table STATEKSH.tbl is missing; its withholding will be 0."},
      {'H', 'M', "KS", 0, ""},      // monthly pay computes no withholding
      {'H', 'W', "KS", 100000, ""},  // standard pay has its fixed amounts
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    EmployeeFields e = Jane();
    // Codes E1 to E6 give each case a record of its own, so no add is refused as a duplicate and
    // the count at the end is 6.
    e.code = "E" + std::to_string(++k);
    e.filingStatus = c.status;
    e.payFrequency = c.frequency;
    e.stateCode = c.state;
    e.standardGrossPay = c.standardPay;
    ChangeResult r = employees.Add(e);
    EXPECT_TRUE(r.Made()) << r.Message();
    EXPECT_EQ(r.warning, c.warning);
    // Nothing differs from what was just added, yet the warning comes again: it depends on the
    // fields saved, not on which of them changed.
    EXPECT_EQ(employees.Change(e).warning, c.warning);
  }
  EXPECT_EQ(employees.Employees().size(), 6u);
  // Asking created no table.
  EXPECT_FALSE(std::filesystem::exists("STATEMOS.tbl"));
}

TEST_F(EmployeeBooksTest, AccountNotesSayWhatTheChartHolds) {
  EmployeeBooks::AccountNote wages = employees.Account("5100");
  EXPECT_TRUE(wages.found && wages.postable);
  EXPECT_EQ(wages.description, "WAGES");
  // Blanks around the number are ignored. A heading is found but not postable, which lets a caller
  // tell it from an account that does not exist.
  EmployeeBooks::AccountNote heading = employees.Account(" 2000 ");
  EXPECT_TRUE(heading.found);
  EXPECT_FALSE(heading.postable);
  EXPECT_FALSE(employees.Account("9999").found);
  EXPECT_FALSE(employees.Account("").found);
}

}  // namespace
