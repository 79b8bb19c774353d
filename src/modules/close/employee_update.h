#pragma once
#include <array>
#include <string>
#include <vector>

#include "modules/maintenance/maintenance_change.h"
#include "modules/reports/report.h"
#include "records/money.h"
#include "store/posted_lines.h"

// The employee update: the period's payroll lines added into each
// employee's nine period-to-date and nine year-to-date totals of
// EMPLOYEE.FIL. The nine items, in file order:
//   1 gross pay (GP)          2 FICA withheld (FI)     3 federal withheld (FW)
//   4 state withheld (SW)     5 local withheld (CW)    6 tips reported (TP)
//   7 miscellaneous deductions (M1, M2, M3)
//   8 pre-tax deductions (K4, CA, CC)
//   9 other pay (NT, AE)
// Pay items (1, 6, 9) hold the lines' amounts as posted; withheld and
// deducted items hold them with the sign turned, so an amount withheld is
// a positive total. The period-to-date totals are what the file already
// holds of the current period: an update sets them to the period's lines
// and moves the year-to-date totals by the difference, so running it again
// changes nothing, and the year-to-date gross pay that the payroll lines
// read back stays what it was.

inline constexpr int kPayrollItems = 9;
using PayrollTotals = std::array<MoneyCents, kPayrollItems>;

// The item (0-based) a payroll code adds to, or -1 for no item.
int PayrollItemOf(const std::string& payrollCode);
// The period's payroll totals of one employee (code as read back from the
// descriptions).
PayrollTotals PeriodPayrollTotals(const std::vector<PostedLine>& lines, const std::string& employeeCode);

struct EmployeeUpdateRow {
  std::string code, name;
  PayrollTotals periodBefore{}, periodAfter{}, yearBefore{}, yearAfter{};
  bool Changed() const { return periodBefore != periodAfter || yearBefore != yearAfter; }
};

struct EmployeeUpdateResult {
  ChangeResult change;
  std::vector<EmployeeUpdateRow> rows;          // every employee, in code order
  std::vector<std::string> unknownEmployees;    // codes of payroll lines with no employee
};

// Runs the update as one all-or-nothing change.
EmployeeUpdateResult UpdateEmployees(const ClientAccess& access);
// What the update would change, without writing (rows only).
EmployeeUpdateResult PreviewEmployeeUpdate(const std::string& clientDirectory);
// True when every employee's period-to-date totals are the period's lines.
bool EmployeeUpdateCurrent(const std::string& clientDirectory);

// What changed, per employee, as a printable report.
Report EmployeeUpdateReport(const EmployeeUpdateResult& result, const std::string& clientName,
                            const std::string& periodEnd);
