/*
 * Turns employee records into CSV rows and rows back into records. EmployeeCsv supplies what is
 * particular to employees, and ExportMasterCsv and ImportMasterCsv do the shared work through it.
 * Cells are matched by position, so EmployeeCsvColumns, Row and Put must keep the same order of
 * columns. Begin has to succeed before Put is called, because Put checks accounts against the
 * chart that Begin opened.
 */
#include "modules/employees/employee_transfer.h"

#include "modules/chart/chart_books.h"
#include "modules/maintenance/field_checks.h"
#include "modules/maintenance/master_transfer.h"
#include "records/fixed_text.h"

#include <algorithm>
#include <memory>

namespace {

// One character of a row: the filing status or the pay frequency.
std::string OneCharacter(const char* field, std::string_view text, char& out) {
  // Empty text is refused as well, so a row must give both the status and the frequency.
  if (text.size() != 1) return "The " + std::string(field) + " " + std::string(text) + " is not one character.";
  out = text[0];
  return "";
}

std::string Amount(const char* field, std::string_view text, MoneyCents& out) {
  // An empty cell counts as zero; text that does not parse is refused and leaves out as it was.
  const auto cents = text.empty() ? std::optional<MoneyCents>(0) : ParseMoneyText(text);
  if (!cents) return "The " + std::string(field) + " " + std::string(text) + " is not an amount like 1234.56.";
  out = *cents;
  return "";
}

// A one-character field as a CSV cell: a blank or a NUL is empty.
std::string Cell(char c) { return c == ' ' || c == '\0' ? std::string() : std::string(1, c); }

class EmployeeCsv : public MasterCsv {
 public:
  const MasterLayout& Layout() const override { return kEmployeeLayout; }
  std::vector<std::string> Columns() const override { return EmployeeCsvColumns(); }
  std::string Noun() const override { return "employee"; }
  std::string KeyRefusal(std::string_view key) const override { return CheckCode("employee code", key, 6); }

  std::vector<std::string> Row(std::string_view key, const std::uint8_t* record) const override {
    const EmployeeFields e = EmployeeFieldsOf(key, EmployeeRecord::Decode(record));
    return {e.code,
            e.name,
            e.grossPayAccount,
            e.ficaAccount,
            e.federalAccount,
            e.stateAccount,
            Cell(e.filingStatus),
            std::to_string(e.allowances),
            Cell(e.payFrequency),
            e.stateCode,
            MoneyText(e.standardGrossPay),
            MoneyText(e.fixedFederal),
            MoneyText(e.fixedState)};
  }

  std::string Begin(FileTransaction& change, const std::string& clientDirectory) override {
    // Kept in a member so that the rows of one import share a single open chart.
    chart_ = std::make_unique<MasterFile>(clientDirectory, kChartLayout);
    return chart_->Open(change) ? "" : "The chart of accounts cannot be read.";
  }

  // Reads cells 0 to 12 without testing the count, so the caller must pass all 13. After the first
  // refusal the later checks are skipped, and record is written only when none is left.
  std::string Put(std::span<const std::string_view> f, bool adding, std::uint8_t* record) override {
    EmployeeFields e;
    e.code = f[0];
    e.name = f[1];
    e.grossPayAccount = TrimBlanks(f[2]);
    e.ficaAccount = TrimBlanks(f[3]);
    e.federalAccount = TrimBlanks(f[4]);
    e.stateAccount = TrimBlanks(f[5]);
    std::string reason = OneCharacter("filing status", f[6], e.filingStatus);
    // At most two digits reach stoi, so it cannot overflow. "07" gives 7; "12" gives 12, which
    // EmployeeRefusal turns down below; "123" is refused here, and an empty cell leaves the
    // default 0.
    if (reason.empty() && !f[7].empty() && f[7].find_first_not_of("0123456789") == std::string_view::npos &&
        f[7].size() <= 2)
      e.allowances = std::stoi(std::string(f[7]));
    else if (reason.empty() && !f[7].empty())
      reason = "The allowances " + std::string(f[7]) + " are not a count from 0 to 9.";
    if (reason.empty()) reason = OneCharacter("pay frequency", f[8], e.payFrequency);
    e.stateCode = f[9];
    if (reason.empty()) reason = Amount("standard gross pay", f[10], e.standardGrossPay);
    if (reason.empty()) reason = Amount("fixed federal withholding", f[11], e.fixedFederal);
    if (reason.empty()) reason = Amount("fixed state withholding", f[12], e.fixedState);
    if (reason.empty()) reason = EmployeeRefusal(*chart_, e);
    if (!reason.empty()) return reason;
    EmployeeRecord r = EmployeeRecord::Decode(record);
    // An employee already in the file keeps the code bytes as stored.
    if (adding) r.code = e.code;
    PutEmployeeFields(r, e);
    const auto bytes = r.Encode();
    std::copy(bytes.begin(), bytes.end(), record);
    // Gathered over the whole import, one line per employee with the code in front.
    if (std::string missing = MissingWithholdingTables(e); !missing.empty())
      warnings_ += (warnings_.empty() ? "" : "\n") + e.code + ": " + missing;
    return "";
  }

  const std::string& Warnings() const { return warnings_; }

 private:
  // Null until Begin has run.
  std::unique_ptr<MasterFile> chart_;
  std::string warnings_;
};

}  // namespace

std::vector<std::string> EmployeeCsvColumns() {
  return {"code",         "name",       "gross_pay_account", "fica_account",       "federal_account",
          "state_account", "filing_status", "allowances",     "pay_frequency",      "state_code",
          "standard_gross_pay", "fixed_federal", "fixed_state"};
}

std::string ExportEmployeeCsv(const ClientAccess& access) {
  EmployeeCsv type;
  return ExportMasterCsv(access, type);
}

ImportResult ImportEmployeeCsv(const ClientAccess& access, std::string_view csv) {
  EmployeeCsv type;
  ImportResult result = ImportMasterCsv(access, type, csv);
  // The warnings speak of saved employees, so they are passed on only when the import was made.
  if (result.Made()) result.change.warning = type.Warnings();
  return result;
}
