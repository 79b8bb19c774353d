/*
 * Finds an employee by code and fills session.employee from the master record. LoadEmployee opens
 * the files when either is closed, scans the index for a record number, decodes that record and
 * then works out the year-to-date gross from it and the lines posted so far in session.lines. That
 * last step depends on the session's record count as well as on the files.
 */
#include "payroll/employee.h"

#include <algorithm>
#include <array>

#include "payroll/employee_record.h"
#include "payroll/payroll_lines.h"
#include "payroll/withholding.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"

namespace {

// The first usable index entry whose 6 key bytes equal the key, or 0.
int FindEmployeeRecord(PostingSession& session, const std::string& key) {
  EmployeeFiles& files = session.employees;
  const std::vector<std::uint8_t> index = ReadAllRecords(files.index);
  for (std::size_t off = 0; off + IndexEntry::kSize <= index.size(); off += IndexEntry::kSize) {
    IndexEntry entry = IndexEntry::Decode(index.data() + off);
    if (entry.key != key) continue;
    // A matching entry whose record number is not usable is passed over, so a later entry with the
    // same key can still be found.
    if (IsMasterRecord(entry.recordNumber, files.master)) return entry.recordNumber;
  }
  return 0;
}

// The gross pay of this period's posted lines of the employee.
MoneyCents PostedGrossPay(const PostingSession& session, const std::string& code) {
  // A negative count becomes 0 before the cast; cast directly, -1 would turn into a huge size and
  // every held line would be counted.
  const std::size_t count = std::min(session.lines.size(), static_cast<std::size_t>(std::max(session.recordCount, 0)));
  MoneyCents sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PostedLine& line = session.lines[i];
    if (PayrollCodeOfDescription(line.Description()) == "GP" && EmployeeCodeFromDescription(line.Description()) == code)
      sum = ShownSum(sum, line.Cents());
  }
  return sum;
}

// The record's own code is left out: LoadEmployee sets e.code from the key it searched for.
void CopyRecord(CurrentEmployee& e, const EmployeeRecord& r) {
  e.name = r.name;
  e.grossPayAccount = r.grossPayAccount;
  e.ficaAccount = r.ficaAccount;
  e.federalAccount = r.federalAccount;
  e.stateAccount = r.stateAccount;
  e.filingStatus = r.filingStatus;
  e.allowances = AllowanceCount(r.allowancesByte);
  e.payFrequency = r.payFrequency;
  e.stateCode = r.stateCode;
  e.standardGrossPay = r.standardGrossPay;
  e.fixedFederal = r.fixedFederal;
  e.fixedState = r.fixedState;
  e.hasStandardPay = r.standardGrossPay != 0;
  e.fileYearToDateGross = r.yearToDate[0];
}

}  // namespace

void OpenEmployeeFiles(PostingSession& session) {
  EmployeeFiles& files = session.employees;
  files.master.Close();
  files.index.Close();
  files.master.Open(SuitePath(session.clientDirectory, "EMPLOYEE.FIL"), EmployeeRecord::kSize, ShareMode::Exclusive);
  files.index.Open(SuitePath(session.clientDirectory, "EMPLOYEE.IDX"), IndexEntry::kSize, ShareMode::Exclusive);
}

// Example for the gross: 50,000.00 to date in the file, 2,000.00 of it for this period, and posted
// GP lines of 1,500.00 give 50,000.00 - 2,000.00 + 1,500.00 = 49,500.00.
bool LoadEmployee(PostingSession& session, const std::string& code) {
  if (!session.employees.master.IsOpen() || !session.employees.index.IsOpen()) OpenEmployeeFiles(session);
  const std::string key = FixedText(TrimBlanks(code), IndexEntry::kKeyWidth);
  const int recordNumber = FindEmployeeRecord(session, key);
  CurrentEmployee& e = session.employee;
  e.found = recordNumber != 0;
  if (!e.found) return false;

  std::array<std::uint8_t, EmployeeRecord::kSize> bytes{};
  session.employees.master.Read(recordNumber, bytes.data());
  const EmployeeRecord record = EmployeeRecord::Decode(bytes.data());
  e.recordNumber = recordNumber;
  // Must be set before PostedGrossPay runs below, which matches the posted lines against it.
  e.code = TrimBlanks(key);
  CopyRecord(e, record);
  // A damaged figure makes the year-to-date gross damaged, never a wrapped one.
  e.yearToDateGross =
      ShownSum(ShownSum(record.yearToDate[0], -record.periodToDate[0]), PostedGrossPay(session, e.code));
  return true;
}
