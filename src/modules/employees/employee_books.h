#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modules/maintenance/maintenance_change.h"
#include "modules/maintenance/master_file.h"
#include "payroll/employee_record.h"
#include "records/money.h"

// EMPLOYEE.FIL (332-byte employees) and its index EMPLOYEE.IDX.
inline const MasterLayout kEmployeeLayout{"EMPLOYEE.FIL", EmployeeRecord::kSize, ShareMode::Exclusive,
                                          "EMPLOYEE.IDX", 0, 6, 30};

// The pay frequency codes the employee dialog offers, with the periods a
// year the withholding counts for each.
struct PayFrequency {
  char code;
  const char* text;  // as the chooser shows it: "W=Weekly"
};
const std::vector<PayFrequency>& PayFrequencies();

// The filing statuses offered; any capital letter or digit is kept (the
// status is a character of the withholding table's name).
struct FilingStatus {
  char code;
  const char* text;  // "S=Single"
};
const std::vector<FilingStatus>& FilingStatuses();

// What the employee dialog and the import set for an employee. Every other
// byte of the record (the nine period, other and year-to-date totals, the
// bytes no field names) is kept as read.
struct EmployeeFields {
  std::string code;  // 1 to 6 characters, without padding
  std::string name;  // at most 30 characters
  std::string grossPayAccount, ficaAccount, federalAccount, stateAccount;  // account numbers
  char filingStatus = 'S';
  int allowances = 0;  // stored as the digit character
  MoneyCents standardGrossPay = 0;  // ShortAmounts: 0 to 32767.99
  MoneyCents fixedFederal = 0;
  MoneyCents fixedState = 0;
  char payFrequency = 'W';
  std::string stateCode;  // two capitals
  bool operator==(const EmployeeFields&) const = default;
};

struct EmployeeRow {
  EmployeeFields fields;
  MoneyCents yearToDateGross = 0;  // the file's first year-to-date total
  int recordNumber = 0;
};

// One client's employees. Every call reads the files afresh and every
// change is one all-or-nothing change, durable on return. A save whose
// withholding tables are missing is made, with a warning naming them.
class EmployeeBooks {
 public:
  explicit EmployeeBooks(const ClientAccess& access) : access_(access) {}

  // In code order; deleted records and entries outside the file left out.
  std::vector<EmployeeRow> Employees();
  ChangeResult Add(const EmployeeFields& employee);
  // Changes every field but the code; the totals stay as the update left them.
  ChangeResult Change(const EmployeeFields& employee);
  // Refused while the employee has year-to-date pay or payroll lines in
  // the current period.
  ChangeResult Delete(std::string_view code);

  // What the chart says of an account number, for the dialog, which shows
  // it beside the number as it is typed.
  struct AccountNote {
    bool found = false;
    bool postable = false;
    std::string description;
  };
  AccountNote Account(std::string_view number);

  const ClientAccess& Access() const { return access_; }

 private:
  const ClientAccess& access_;
};

// "" when the fields pass their own checks (no file read), else the reason.
std::string EmployeeFieldsRefusal(const EmployeeFields& employee);

// The withholding tables the payroll lines would read for the employee and
// that are missing or hold no brackets, each named in a sentence; "" when
// every table needed is there. Only frequencies that compute withholding
// need them, and only without standard pay (its fixed amounts replace the
// computed ones).
std::string MissingWithholdingTables(const EmployeeFields& employee);

// Every check of the fields, the accounts against the chart (opened by the
// caller, so an import reads it once): "" or the reason.
std::string EmployeeRefusal(MasterFile& chart, const EmployeeFields& employee);
// Puts the fields into the record and leaves every other byte as read.
void PutEmployeeFields(EmployeeRecord& record, const EmployeeFields& employee);
// The fields of a record as the dialog shows them (key from the index).
EmployeeFields EmployeeFieldsOf(std::string_view key, const EmployeeRecord& record);

// A ShortAmount figure as the dialog types it ("1500.00"), checked against
// what the 3 bytes hold; the reason names the field.
std::string ShortAmountRefusal(std::string_view field, MoneyCents cents);
