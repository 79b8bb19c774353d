/*
 * Reads, checks and changes one client's employee records, for the dialog and for the CSV import.
 * A check returns its refusal as a sentence, with an empty string meaning it passed, and the first
 * refusal found is the one told. Add and Change test the fields before they open the employee
 * file, then decode a record, put the fields into it, encode it and write it together with the
 * index. Their files are opened on the FileTransaction that MakeChange hands them, so that chart,
 * employees and index belong to one change. Delete looks for pay in the record and in the period's
 * journal before it removes anything.
 */
#include "modules/employees/employee_books.h"

#include <filesystem>

#include "ledger/chart.h"
#include "modules/chart/chart_books.h"
#include "modules/maintenance/field_checks.h"
#include "modules/maintenance/master_transfer.h"
#include "modules/reports/client_books.h"
#include "payroll/payroll_files.h"
#include "payroll/payroll_lines.h"
#include "payroll/withholding.h"
#include "records/client_path.h"
#include "records/data_directory.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// The most a ShortAmount holds: whole units in 16 signed bits, then the
// hundredths. Negative figures make no sense for pay or a fixed amount
// withheld, and the payroll lines take the fixed withholdings as positive.
constexpr MoneyCents kShortAmountMost = 32767 * 100 + 99;

// NULs become blanks first, so one trim on the right removes padding of either kind. Blanks in
// front stay; callers that must lose those too add TrimBlanks.
std::string Shown(std::string_view padded) { return TrimRightBlanks(NulsToBlanks(padded)); }

// The four payroll accounts, as the record names them.
struct AccountField {
  const char* name;
  // A pointer to member, so one loop can read each of the four accounts from whatever employee it
  // is given, as employee.*account.field.
  std::string EmployeeFields::*field;
  bool optional;  // a state without income tax needs no state account
};
// The order here decides which account is complained of first when several are wrong.
constexpr AccountField kAccounts[] = {
    {"gross pay account", &EmployeeFields::grossPayAccount, false},
    {"FICA account", &EmployeeFields::ficaAccount, false},
    {"federal withholding account", &EmployeeFields::federalAccount, false},
    {"state withholding account", &EmployeeFields::stateAccount, true},
};

// Plain character ranges, so the answer does not hang on the locale; small letters fail.
bool IsCapitalOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Why an account cannot be one of the employee's payroll accounts, or "".
std::string AccountRefusal(MasterFile& chart, const AccountField& account, const std::string& number) {
  // An empty number passes here because EmployeeFieldsRefusal, which runs earlier, has refused it
  // for the accounts that are not optional.
  if (number.empty()) return "";
  // Record numbers count from 1. A result outside the file is told as not in the chart, and the
  // test has to stand before ReadRecord below.
  const int n = chart.Find(number);
  if (n < 1 || n > chart.RecordCount())
    return "The " + std::string(account.name) + " " + number + " is not in the chart of accounts.";
  if (!IsPostable(CoaRecord::Decode(chart.ReadRecord(n).data())))
    return "The " + std::string(account.name) + " " + number + " is a heading; it takes no postings.";
  return "";
}

std::string AccountsRefusal(MasterFile& chart, const EmployeeFields& employee) {
  for (const AccountField& account : kAccounts)
    if (std::string reason = AccountRefusal(chart, account, employee.*account.field); !reason.empty()) return reason;
  return "";
}

}  // namespace

// The allowances byte is rewritten only when its count changed, so a count
// stored as the bare byte value survives.
void PutEmployeeFields(EmployeeRecord& r, const EmployeeFields& e) {
  // The code is not set here: whoever adds a record sets r.code itself, and a changed record keeps
  // the one it has.
  r.name = e.name;
  r.grossPayAccount = e.grossPayAccount;
  r.ficaAccount = e.ficaAccount;
  r.federalAccount = e.federalAccount;
  r.stateAccount = e.stateAccount;
  r.filingStatus = std::string(1, e.filingStatus);
  // A byte of 2 stays as it is while the count is 2; a new count of 3 is written as '0' + 3, the
  // character '3'. The count must be checked as 0 to 9 beforehand, or the sum would run past '9'.
  if (AllowanceCount(r.allowancesByte) != e.allowances) r.allowancesByte = static_cast<std::uint8_t>('0' + e.allowances);
  r.standardGrossPay = e.standardGrossPay;
  r.fixedFederal = e.fixedFederal;
  r.fixedState = e.fixedState;
  r.payFrequency = std::string(1, e.payFrequency);
  r.stateCode = e.stateCode;
}

std::string EmployeeRefusal(MasterFile& chart, const EmployeeFields& employee) {
  std::string reason = EmployeeFieldsRefusal(employee);
  // The chart is asked only once the fields pass, so the account numbers looked up are well-formed
  // codes.
  return reason.empty() ? AccountsRefusal(chart, employee) : reason;
}

EmployeeFields EmployeeFieldsOf(std::string_view key, const EmployeeRecord& r) {
  EmployeeFields f;
  f.code = Shown(key);
  f.name = Shown(r.name);
  // Account numbers lose blanks at both ends, since they are compared and looked up as bare codes;
  // the name above keeps its leading blanks.
  f.grossPayAccount = TrimBlanks(Shown(r.grossPayAccount));
  f.ficaAccount = TrimBlanks(Shown(r.ficaAccount));
  f.federalAccount = TrimBlanks(Shown(r.federalAccount));
  f.stateAccount = TrimBlanks(Shown(r.stateAccount));
  // An empty text has no first character to take, so a blank stands for it.
  f.filingStatus = r.filingStatus.empty() ? ' ' : r.filingStatus[0];
  f.allowances = AllowanceCount(r.allowancesByte);
  f.standardGrossPay = r.standardGrossPay;
  f.fixedFederal = r.fixedFederal;
  f.fixedState = r.fixedState;
  f.payFrequency = r.payFrequency.empty() ? ' ' : r.payFrequency[0];
  f.stateCode = Shown(r.stateCode);
  return f;
}

namespace {

// Every check of the fields, the accounts against the chart among them. The
// withholding tables only warn.
ChangeResult Checked(FileTransaction& change, const std::string& directory, const EmployeeFields& employee) {
  MasterFile chart(directory, kChartLayout);
  if (!chart.Open(change)) return ChangeResult::Refuse("The chart of accounts cannot be read.");
  if (std::string reason = EmployeeRefusal(chart, employee); !reason.empty()) return ChangeResult::Refuse(reason);
  ChangeResult ok;
  // The warning travels in the successful result, which Add and Change go on to fill and return,
  // so missing tables do not stop a save.
  ok.warning = MissingWithholdingTables(employee);
  return ok;
}

// Payroll lines of the current period that carry the code: the employee
// update has yet to add them to the file's totals.
bool HasPeriodPayroll(FileTransaction& change, const std::string& directory, const std::string& code,
                      std::string& error) {
  // False has two meanings: no such line, or books that could not be loaded. Callers must look at
  // error before they take it as none.
  ClientBooks books;
  if (!LoadClientBooks(directory, books, error, kBookLines, &change)) return false;
  // A leading '/' marks the descriptions an employee code is read from; the empty test must come
  // first, as it guards the [0].
  for (const PostedLine& line : books.lines)
    if (!line.Description().empty() && line.Description()[0] == '/' && EmployeeCodeFromDescription(line.Description()) == code)
      return true;
  return false;
}

}  // namespace

const std::vector<PayFrequency>& PayFrequencies() {
  // Built on the first call and kept for the life of the program, so the reference returned stays
  // valid.
  static const std::vector<PayFrequency> list = {
      {'W', "W=Weekly"}, {'B', "B=Biweekly"}, {'S', "S=Semimonthly"}, {'M', "M=Monthly"}, {'N', "N=Other"}};
  return list;
}

const std::vector<FilingStatus>& FilingStatuses() {
  static const std::vector<FilingStatus> list = {{'S', "S=Single"}, {'M', "M=Married"}, {'H', "H=Head of household"}};
  return list;
}

// The limit is 3276799 cents: 32767.99 passes and 32768.00 is refused. Zero passes.
std::string ShortAmountRefusal(std::string_view field, MoneyCents cents) {
  if (cents < 0) return "The " + std::string(field) + " " + MoneyText(cents) + " is negative; give it as a positive amount.";
  if (cents > kShortAmountMost)
    return "The " + std::string(field) + " " + MoneyText(cents) + " is more than " + MoneyText(kShortAmountMost) +
           ", the most the employee file holds.";
  return "";
}

std::string EmployeeFieldsRefusal(const EmployeeFields& e) {
  std::string reason = CheckCode("employee code", e.code, 6);
  if (reason.empty()) reason = NameRefusal(e.name, kEmployeeLayout.nameWidth);
  for (const AccountField& account : kAccounts) {
    // Without this stop, a later account that is in order would set reason back to empty and hide
    // the earlier refusal.
    if (!reason.empty()) break;
    const std::string& number = e.*account.field;
    if (number.empty() && !account.optional) reason = "The " + std::string(account.name) + " is empty.";
    if (!number.empty()) reason = CheckCode(account.name, number, 6);
  }
  if (!reason.empty()) return reason;
  if (!IsCapitalOrDigit(e.filingStatus))
    return "The filing status must be one capital letter or digit (it names the withholding tables).";
  if (e.allowances < 0 || e.allowances > 9)
    return "The allowances " + std::to_string(e.allowances) + " are not a count from 0 to 9.";
  const std::pair<const char*, MoneyCents> amounts[] = {{"standard gross pay", e.standardGrossPay},
                                                        {"fixed federal withholding", e.fixedFederal},
                                                        {"fixed state withholding", e.fixedState}};
  for (const auto& [field, cents] : amounts)
    if (std::string why = ShortAmountRefusal(field, cents); !why.empty()) return why;
  bool known = false;
  for (const PayFrequency& f : PayFrequencies()) known = known || f.code == e.payFrequency;
  // The text is made a std::string first; a char added to a bare literal would move the pointer
  // instead of appending the letter.
  if (!known) return std::string("The pay frequency ") + e.payFrequency + " is not one of W, B, S, M and N.";
  // The length is tested first, so both characters exist when they are compared.
  if (e.stateCode.size() != 2 || e.stateCode[0] < 'A' || e.stateCode[0] > 'Z' || e.stateCode[1] < 'A' || e.stateCode[1] > 'Z')
    return "The state code " + e.stateCode + " is not two capital letters.";
  return "";
}

std::string MissingWithholdingTables(const EmployeeFields& e) {
  std::string sentences;
  // The last argument tells whether there is standard pay, in which case the computed withholding,
  // and so its tables, are not needed.
  for (const PayrollFileProblem& p : WithholdingTableProblems(std::string(1, e.payFrequency), std::string(1, e.filingStatus),
                                                              e.stateCode, e.standardGrossPay != 0))
    sentences += (sentences.empty() ? "" : " ") + p.sentence;
  return sentences;
}

std::vector<EmployeeRow> EmployeeBooks::Employees() {
  MasterFile file(access_.Directory(), kEmployeeLayout);
  file.Open();
  // The records are read in one go in file order, while the loop walks the index, which gives the
  // rows their code order.
  const std::vector<std::uint8_t> records = file.ReadAllRecords();
  std::vector<EmployeeRow> rows;
  for (std::int64_t i = 0; i < file.Index().Count(); ++i) {
    const int n = file.RecordNumberAt(i);
    // Guards the pointer arithmetic below: a number outside the file would point outside the
    // buffer.
    if (n < 1 || n > file.RecordCount()) continue;
    // Record 3 starts at 2 * 332 = 664 bytes into the buffer.
    const EmployeeRecord r = EmployeeRecord::Decode(records.data() + static_cast<std::size_t>(n - 1) * EmployeeRecord::kSize);
    if (IsDeletedName(r.name)) continue;
    EmployeeRow row;
    row.fields = EmployeeFieldsOf(file.KeyAt(i), r);
    row.yearToDateGross = r.yearToDate[0];
    row.recordNumber = n;
    rows.push_back(std::move(row));
  }
  return rows;
}

ChangeResult EmployeeBooks::Add(const EmployeeFields& employee) {
  return MakeChange(access_, [&](FileTransaction& change) {
    // This result is kept to the end, as it may carry the warning about withholding tables.
    ChangeResult result = Checked(change, access_.Directory(), employee);
    if (!result.Made()) return result;
    MasterFile file(access_.Directory(), kEmployeeLayout);
    if (!file.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, "employee"); !reason.empty()) return ChangeResult::Refuse(reason);
    // Index().Find gives a position counted from 0, so 0 is a hit here, unlike file.Find, where 0
    // means the code is not there.
    if (file.Index().Find(employee.code) >= 0)
      return ChangeResult::Refuse("The employee " + employee.code + " is there already.");
    if (file.RecordCount() >= kMaxMasterRecords) return ChangeResult::Refuse("The EMPLOYEE.FIL is full.");
    // Decoding zero bytes gives a blank start, so the totals and the bytes no field names are zero
    // in a new record.
    EmployeeRecord r = EmployeeRecord::Decode(std::vector<std::uint8_t>(EmployeeRecord::kSize, 0).data());
    r.code = employee.code;
    PutEmployeeFields(r, employee);
    const auto bytes = r.Encode();
    result.recordNumber = file.Add(employee.code, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // A record number of 0 means the add failed. The index has to be written as well, or the new
    // record could not be found by its code.
    if (result.recordNumber == 0 || !file.WriteIndex()) return ChangeResult::NotMade();
    return result;
  });
}

ChangeResult EmployeeBooks::Change(const EmployeeFields& employee) {
  return MakeChange(access_, [&](FileTransaction& change) {
    ChangeResult result = Checked(change, access_.Directory(), employee);
    if (!result.Made()) return result;
    MasterFile file(access_.Directory(), kEmployeeLayout);
    if (!file.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, "employee"); !reason.empty()) return ChangeResult::Refuse(reason);
    const int n = file.Find(employee.code);
    if (n < 1 || n > file.RecordCount()) return ChangeResult::Refuse("The employee " + employee.code + " is not there.");
    // Starts from the stored record, so the pay totals and unnamed bytes go back as they were
    // read.
    EmployeeRecord r = EmployeeRecord::Decode(file.ReadRecord(n).data());
    PutEmployeeFields(r, employee);
    const auto bytes = r.Encode();
    if (!file.Change(n, std::vector<std::uint8_t>(bytes.begin(), bytes.end())) || !file.WriteIndex())
      return ChangeResult::NotMade();
    result.recordNumber = n;
    return result;
  });
}

ChangeResult EmployeeBooks::Delete(std::string_view code) {
  return MakeChange(access_, [&](FileTransaction& change) {
    MasterFile file(access_.Directory(), kEmployeeLayout);
    if (!file.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, "employee"); !reason.empty()) return ChangeResult::Refuse(reason);
    // The trimmed code serves the messages and the comparison with the codes in payroll lines,
    // which carry no padding.
    const std::string shown = TrimBlanks(code);
    const int n = file.Find(code);
    if (n == 0) return ChangeResult::Refuse("The employee " + shown + " is not there.");
    // An index entry pointing outside the file has no record to read, so it skips the pay test and
    // goes on to the journal test.
    if (n >= 1 && n <= file.RecordCount()) {
      const EmployeeRecord r = EmployeeRecord::Decode(file.ReadRecord(n).data());
      // Tests for anything but zero, so a negative total blocks the delete too.
      if (r.yearToDate[0] != 0)
        return ChangeResult::Refuse("Employee " + shown + " has year-to-date gross pay of " + MoneyText(r.yearToDate[0]) +
                                    "; it cannot be deleted.");
    }
    std::string error;
    if (HasPeriodPayroll(change, access_.Directory(), shown, error))
      return ChangeResult::Refuse("Employee " + shown + " has payroll lines in this period; it cannot be deleted.");
    // Must stand before the delete: an unreadable journal also made HasPeriodPayroll answer false,
    // and lines in it would go unnoticed.
    if (!error.empty()) return ChangeResult::Refuse("The journal cannot be read: " + error + ".");
    if (!file.Delete(code) || !file.WriteIndex()) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}

// An empty number, a chart that cannot be opened and an unknown account give the same untouched
// note, with found false. Nothing is refused, as the number may still be half typed.
EmployeeBooks::AccountNote EmployeeBooks::Account(std::string_view number) {
  AccountNote note;
  const std::string key = TrimBlanks(number);
  if (key.empty()) return note;
  MasterFile chart(access_.Directory(), kChartLayout);
  if (!chart.Open()) return note;
  const int n = chart.Find(key);
  if (n < 1 || n > chart.RecordCount()) return note;
  const CoaRecord account = CoaRecord::Decode(chart.ReadRecord(n).data());
  note.found = true;
  note.postable = IsPostable(account);
  note.description = Shown(account.description);
  return note;
}
