/*
 * Lays out the payroll lines of one period as a register, with a row for each check and totals by
 * employee and for the period. Lines are first gathered by employee code into checks of five
 * figures; a second pass turns these into rows and adds up the totals from the same figures. The
 * lines of one check must follow one another within an employee, as a line is matched only against
 * that employee's latest check.
 */
#include <array>
#include <map>

#include "modules/reports/reports.h"
#include "payroll/payroll_lines.h"
#include "records/fixed_text.h"
#include "store/posted_lines.h"

namespace {

enum Column { kEmployee, kName, kDate, kCheck, kGross, kFica, kFederal, kState, kOther, kNet };

// Gross pay, then what was withheld (shown as positive figures), then net.
struct Check {
  std::string date, reference;
  std::array<MoneyCents, 5> cents{};  // gross, FICA, federal, state, other
  // The withholdings are held as positive figures, so they are taken off: 100000 less 7650, 12000,
  // 4000 and 2500 leaves 73850.
  MoneyCents Net() const { return cents[0] - cents[1] - cents[2] - cents[3] - cents[4]; }
  void Add(const Check& o) {
    for (std::size_t i = 0; i < cents.size(); ++i) cents[i] += o.cents[i];
  }
};

// Which figure a payroll code goes to; tips are not paid through the check.
int SlotOf(const std::string& code) {
  // The results index Check::cents. A code not listed here counts as another deduction, and -1
  // tells the caller to leave the line out.
  if (code == "GP") return 0;
  if (code == "FI") return 1;
  if (code == "FW") return 2;
  if (code == "SW") return 3;
  if (code == "TP") return -1;
  return 4;
}

void PutCheck(ReportRow& row, const Check& c) {
  row.cells[kGross] = ReportCell::Money(c.cents[0]);
  // Relies on kGross to kOther following one another in the order of the slots.
  for (int i = 1; i < 5; ++i) row.cells[kGross + i] = ReportCell::Money(c.cents[static_cast<std::size_t>(i)]);
  row.cells[kNet] = ReportCell::Money(c.Net());
}

}  // namespace

Report PayrollRegisterReport(const ClientBooks& books) {
  Report r = ReportShell(books, ReportKind::PayrollRegister);
  r.columns = {{"Emp", "employee", 6},      {"Name", "name", 20},           {"Date", "date", 8},
               {"Check", "check", 5},       {"Gross", "gross", 12, true},   {"FICA", "fica", 11, true},
               {"Federal", "federal", 11, true}, {"State", "state", 11, true},
               {"Other", "other_deductions", 11, true}, {"Net", "net", 12, true}};
  // Each employee's checks (a date and reference), in record order.
  std::map<std::string, std::vector<Check>> byEmployee;
  for (const PostedLine& line : books.lines) {
    std::string description = PrintedText(line.Description());
    if (description.empty() || description[0] != '/' || IsMemoAccount(line.Account())) continue;
    std::string code = EmployeeCodeFromDescription(line.Description());
    int slot = SlotOf(PayrollCodeOfDescription(line.Description()));
    if (code.empty() || slot < 0) continue;
    std::vector<Check>& checks = byEmployee[code];
    std::string date = PrintedText(line.Date()), reference = TrimBlanks(PrintedText(line.Reference()));
    // Lines of other employees in between do not split a check, since each code has its own list.
    if (checks.empty() || checks.back().date != date || checks.back().reference != reference)
      checks.push_back({date, reference, {}});
    // Withholdings are credits in the journal; the register shows them withheld.
    checks.back().cents[static_cast<std::size_t>(slot)] += slot == 0 ? line.Cents() : -line.Cents();
  }
  Check period;
  // The map hands out the employees in the order of their codes.
  for (const auto& [code, checks] : byEmployee) {
    // Stays when no employee has the code, so the checks are still shown.
    std::string name = "(not in the employee file)";
    for (const BookEmployee& e : books.employees)
      if (e.code == code) name = e.name;
    // The employee's heading, which a page that goes on with the checks
    // repeats.
    ReportRow& heading = r.AddRow(RowStyle::Group);
    heading.cells[kEmployee] = ReportCell::Text(code);
    heading.cells[kName] = ReportCell::Text(name);
    Check employeeTotal;
    for (const Check& c : checks) {
      ReportRow& row = r.AddRow(RowStyle::Detail);
      row.cells[kEmployee] = ReportCell::Text(code);
      row.cells[kName] = ReportCell::Text(name);
      row.cells[kDate] = ReportCell::Text(ShownDate(c.date));
      row.cells[kCheck] = ReportCell::Text(c.reference);
      PutCheck(row, c);
      employeeTotal.Add(c);
    }
    ReportRow& sub = r.AddRow(RowStyle::Subtotal);
    sub.cells[kName] = ReportCell::Text("Total " + code);
    PutCheck(sub, employeeTotal);
    period.Add(employeeTotal);
  }
  ReportRow& total = r.AddRow(RowStyle::Total);
  total.cells[kName] = ReportCell::Text("Period total");
  PutCheck(total, period);
  return r;
}
