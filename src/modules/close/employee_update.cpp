/*
 * Sums the period's payroll lines by employee code and item, then sets those sums against the
 * totals in each master record reached through the index. One routine, RunUpdate, serves the real
 * update, the preview and the check for being current; whether it is given a transaction decides
 * if changed records are written or only planned. Its rows hold the figures before and after, and
 * the report prints them without reading the files again. Codes that match no usable index entry
 * travel beside the rows as a separate list.
 */
#include "modules/close/employee_update.h"

#include <map>
#include <set>

#include "modules/reports/client_books.h"
#include "payroll/employee_record.h"
#include "payroll/payroll_lines.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "store/journal_store.h"

namespace {

// The item is a 0-based position in PayrollTotals and is used as an array index unchecked, so it
// must stay below kPayrollItems.
struct ItemCode {
  const char* code;
  int item;
  bool withheld;  // the sign is turned
};

// Codes may share an item: M1, M2 and M3 all add to item 6. Item numbers must keep the order of
// kItemNames in the report and of the totals in the employee record.
constexpr ItemCode kItems[] = {
    {"GP", 0, false}, {"FI", 1, true}, {"FW", 2, true}, {"SW", 3, true}, {"CW", 4, true},
    {"TP", 5, false}, {"M1", 6, true}, {"M2", 6, true}, {"M3", 6, true}, {"K4", 7, true},
    {"CA", 7, true},  {"CC", 7, true}, {"NT", 8, false}, {"AE", 8, false},
};

// The match is exact, case included. The pointer leads into the constant table, so nobody frees
// it; null means the code adds to no item.
const ItemCode* ItemOf(const std::string& code) {
  for (const ItemCode& i : kItems)
    if (code == i.code) return &i;
  return nullptr;
}

bool IsPayrollLine(const PostedLine& line) { return !line.Description().empty() && line.Description()[0] == '/'; }

// The period's totals of every employee code that payroll lines carry.
std::map<std::string, PayrollTotals> TotalsByEmployee(const std::vector<PostedLine>& lines) {
  std::map<std::string, PayrollTotals> totals;
  for (const PostedLine& line : lines) {
    if (!IsPayrollLine(line)) continue;
    const ItemCode* item = ItemOf(PayrollCodeOfDescription(line.Description()));
    std::string code = EmployeeCodeFromDescription(line.Description());
    // A payroll line with an unknown code or no employee code is dropped here, so it does not show
    // up among the unknown employees either.
    if (!item || code.empty()) continue;
    // The first line of an employee creates nine zero totals. An FI line of -7650 cents then adds
    // 7650 to item 1, while a GP line of 100000 is added as it stands.
    totals[code][static_cast<std::size_t>(item->item)] += item->withheld ? -line.Cents() : line.Cents();
  }
  return totals;
}

// Plans the update over the files as they are, and, with change, makes it
// as part of that change.
EmployeeUpdateResult RunUpdate(const std::string& client, FileTransaction* change) {
  const bool write = change != nullptr;
  EmployeeUpdateResult result;
  ClientBooks books;
  std::string error;
  if (!LoadClientBooks(client, books, error, kBookLines, change)) {
    // This is the one place where the routine sets the outcome itself. Otherwise it keeps its
    // default value, which UpdateEmployees hands to MakeChange and EmployeeUpdateCurrent tests.
    result.change = ChangeResult::Refuse("The journal cannot be read: " + error + ".");
    return result;
  }
  std::map<std::string, PayrollTotals> totals = TotalsByEmployee(books.lines);
  std::set<std::string> known;

  RecordFile index, master;
  index.Bind(change);
  master.Bind(change);
  index.Open(SuitePath(client, "EMPLOYEE.IDX"), IndexEntry::kSize, ShareMode::Exclusive);
  master.Open(SuitePath(client, "EMPLOYEE.FIL"), EmployeeRecord::kSize, ShareMode::Exclusive);
  RecordBlock entries(index);
  const std::int64_t count = master.RecordCount();
  for (std::int64_t k = 1; k <= entries.count(); ++k) {
    IndexEntry e = IndexEntry::Decode(entries.Record(k));
    // Record numbers start at 1. An entry pointing outside the master file gets no row and does
    // not count as known, so payroll lines for its code are listed as unknown.
    if (e.recordNumber < 1 || e.recordNumber > count) continue;
    EmployeeRecord r = EmployeeRecord::Decode(master.Read(e.recordNumber).data());
    EmployeeUpdateRow row;
    row.code = TrimBlanks(e.key);
    row.name = TrimRightBlanks(r.name);
    known.insert(row.code);
    // An employee without lines this period gets zeros, which takes any earlier period figure back
    // out of the year as well.
    PayrollTotals period = totals.count(row.code) ? totals[row.code] : PayrollTotals{};
    row.periodBefore = r.periodToDate;
    row.yearBefore = r.yearToDate;
    for (std::size_t i = 0; i < kPayrollItems; ++i) {
      row.periodAfter[i] = period[i];
      // With 500000 for the year, 100000 of it for the period, and lines of 120000, the year
      // becomes 520000. A second run computes 520000 - 120000 + 120000 and stays there.
      row.yearAfter[i] = r.yearToDate[i] - r.periodToDate[i] + period[i];
    }
    // The record is encoded from its decoded form with just the two sets of totals replaced;
    // unchanged employees are not rewritten.
    if (write && row.Changed()) {
      r.periodToDate = row.periodAfter;
      r.yearToDate = row.yearAfter;
      master.Write(e.recordNumber, r.Encode().data());
    }
    result.rows.push_back(std::move(row));
  }
  for (const auto& [code, t] : totals)
    if (!known.count(code)) result.unknownEmployees.push_back(code);
  return result;
}

}  // namespace

int PayrollItemOf(const std::string& payrollCode) {
  const ItemCode* item = ItemOf(payrollCode);
  return item ? item->item : -1;
}

// Totals all employees on each call and then picks one, so a caller needing many employees repeats
// the whole pass. A code without lines yields nine zeros.
PayrollTotals PeriodPayrollTotals(const std::vector<PostedLine>& lines, const std::string& employeeCode) {
  std::map<std::string, PayrollTotals> totals = TotalsByEmployee(lines);
  auto it = totals.find(employeeCode);
  return it == totals.end() ? PayrollTotals{} : it->second;
}

EmployeeUpdateResult UpdateEmployees(const ClientAccess& access) {
  EmployeeUpdateResult result;
  // The callback fills the rows, but the outcome is then overwritten with what MakeChange returns,
  // so callers see how the whole change ended.
  result.change = MakeChange(access, [&](FileTransaction& change) {
    result = RunUpdate(access.Directory(), &change);
    return result.change;
  });
  return result;
}

EmployeeUpdateResult PreviewEmployeeUpdate(const std::string& clientDirectory) {
  return RunUpdate(clientDirectory, nullptr);
}

bool EmployeeUpdateCurrent(const std::string& clientDirectory) {
  EmployeeUpdateResult preview = RunUpdate(clientDirectory, nullptr);
  // A refused preview has no rows, so without this test it would pass for an update with nothing
  // left to do. Unknown employee codes do not affect the answer.
  if (!preview.change.Made()) return false;
  for (const EmployeeUpdateRow& row : preview.rows)
    if (row.Changed()) return false;
  return true;
}

Report EmployeeUpdateReport(const EmployeeUpdateResult& result, const std::string& clientName,
                            const std::string& periodEnd) {
  Report r;
  r.title = "Employee Update";
  r.clientName = clientName;
  r.periodEnd = ShownDate(periodEnd);
  r.columns = {{"Emp", "employee", 6},           {"Name", "name", 22},
               {"Item", "item", 16},             {"Period Before", "period_before", 14, true},
               {"Period After", "period_after", 14, true}, {"Year Before", "year_before", 14, true},
               {"Year After", "year_after", 14, true}};
  static const char* kItemNames[kPayrollItems] = {"Gross pay", "FICA",    "Federal",    "State",    "Local",
                                                  "Tips",      "Misc ded", "Pre-tax ded", "Other pay"};
  for (const EmployeeUpdateRow& row : result.rows) {
    ReportRow& group = r.AddRow(RowStyle::Group);
    group.cells[0] = ReportCell::Text(row.code);
    group.cells[1] = ReportCell::Text(row.name + (row.Changed() ? "" : " (no change)"));
    for (std::size_t i = 0; i < kPayrollItems; ++i) {
      // Items that did not move are left out, except gross pay (item 0), so each employee has at
      // least one detail row.
      if (row.periodBefore[i] == row.periodAfter[i] && row.yearBefore[i] == row.yearAfter[i] && i != 0) continue;
      ReportRow& line = r.AddRow(RowStyle::Detail);
      line.cells[0] = ReportCell::Text(row.code);
      line.cells[2] = ReportCell::Text(kItemNames[i]);
      line.cells[3] = ReportCell::Money(row.periodBefore[i]);
      line.cells[4] = ReportCell::Money(row.periodAfter[i]);
      line.cells[5] = ReportCell::Money(row.yearBefore[i]);
      line.cells[6] = ReportCell::Money(row.yearAfter[i]);
    }
  }
  for (const std::string& code : result.unknownEmployees) {
    ReportRow& note = r.AddRow(RowStyle::Note);
    note.cells[1] = ReportCell::Text("Payroll lines of " + code + " name no employee of the file and were left out");
  }
  return r;
}
