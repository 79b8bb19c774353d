/*
 * Supplies the built-in chart of accounts and appends accounts to a client's GLCOA and COA.NDX.
 * AppendStarterChart turns the StandardChart rows into records through NewAccountRecord and hands
 * them to AppendAccounts, which also takes lists from other callers. AppendAccounts encodes the
 * records and their index entries side by side in memory, then writes each file once. Nothing here
 * sorts or looks for duplicates, so the order of the list is the order in both files.
 */
#include "modules/chart/starter_chart.h"

#include "modules/chart/chart_books.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "records/record_file.h"

namespace {
using K = AccountKind;
}  // namespace

const std::vector<StarterAccount>& StandardChart() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. Rows must stay in ascending number order, because AppendAccounts writes the index in
  // the order given. The kStandard constants in the header repeat some of these numbers (4000,
  // 5010, 2110) and must change together with them.
  static const std::vector<StarterAccount> chart = {
      {"1000", "ASSETS", K::Asset, false},
      {"1010", "Cash - Checking", K::Asset, true},
      {"1020", "Cash - Payroll", K::Asset, true},
      {"1030", "Petty Cash", K::Asset, true},
      {"1200", "Accounts Receivable", K::Asset, true},
      {"1300", "Prepaid Expenses", K::Asset, true},
      {"1500", "Office Equipment", K::Asset, true},
      {"1510", "Accumulated Depreciation", K::Asset, true},
      {"2000", "LIABILITIES", K::Liability, false},
      {"2010", "Accounts Payable", K::Liability, true},
      {"2050", "Credit Card Payable", K::Liability, true},
      {"2110", "FICA Withheld", K::Liability, true},
      {"2120", "Federal Income Tax Withheld", K::Liability, true},
      {"2130", "State Income Tax Withheld", K::Liability, true},
      {"2140", "Payroll Taxes Payable", K::Liability, true},
      {"2500", "Notes Payable", K::Liability, true},
      {"3000", "EQUITY", K::Equity, false},
      {"3010", "Owner's Capital", K::Equity, true},
      {"3020", "Owner's Draw", K::Equity, true},
      {"3900", "Retained Earnings", K::Equity, true},
      {"4000", "INCOME", K::Income, false},
      {"4010", "Service Revenue", K::Income, true},
      {"4020", "Reimbursed Expenses", K::Income, true},
      {"4500", "Interest Income", K::Income, true},
      {"5000", "PAYROLL EXPENSES", K::Expense, false},
      {"5010", "Salaries and Wages", K::Expense, true},
      {"5020", "Payroll Tax Expense", K::Expense, true},
      {"6000", "OPERATING EXPENSES", K::Expense, false},
      {"6010", "Rent", K::Expense, true},
      {"6020", "Utilities", K::Expense, true},
      {"6030", "Telephone and Internet", K::Expense, true},
      {"6040", "Office Supplies", K::Expense, true},
      {"6050", "Insurance", K::Expense, true},
      {"6060", "Professional Fees", K::Expense, true},
      {"6070", "Advertising", K::Expense, true},
      {"6080", "Travel and Meals", K::Expense, true},
      {"6090", "Depreciation Expense", K::Expense, true},
      {"6100", "Bank Charges", K::Expense, true},
  };
  return chart;
}

// The codes are stored just as given, without the FixedText that fits the number to 6 and the
// description to 30 characters.
CoaRecord NewAccountRecord(const std::string& number, const std::string& description, const std::string& codes) {
  CoaRecord r;
  r.accountNumber = FixedText(number, 6);
  r.description = FixedText(description, 30);
  r.accountCodes = codes;
  return r;
}

bool AppendAccounts(FileTransaction* change, const std::string& clientDirectory, const std::vector<CoaRecord>& accounts,
                    std::int64_t* firstRecord) {
  // An empty list succeeds without opening either file, and firstRecord is then left unset.
  if (accounts.empty()) return true;
  RecordFile chart, index;
  chart.Bind(change);
  index.Bind(change);
  if (!chart.Open(SuitePath(clientDirectory, "GLCOA"), CoaRecord::kSize, ShareMode::AllowRead)) return false;
  if (!index.Open(SuitePath(clientDirectory, "COA.NDX"), IndexEntry::kSize, ShareMode::Exclusive)) return false;
  // Record numbers count from 1: with 40 records in GLCOA the first new account becomes 41.
  const std::int64_t first = chart.RecordCount() + 1;
  if (firstRecord) *firstRecord = first;
  std::vector<std::uint8_t> records, entries;
  records.reserve(accounts.size() * CoaRecord::kSize);
  entries.reserve(accounts.size() * IndexEntry::kSize);
  std::int64_t n = first;
  for (const CoaRecord& account : accounts) {
    auto r = account.Encode();
    records.insert(records.end(), r.begin(), r.end());
    // The entry carries the number its record will have in GLCOA, so both buffers must be filled
    // in the same pass: three accounts starting at 41 get entries 41, 42 and 43.
    auto e = IndexEntry{FixedText(account.accountNumber, IndexEntry::kKeyWidth), static_cast<std::int16_t>(n++)}.Encode();
    entries.insert(entries.end(), e.begin(), e.end());
  }
  const auto count = static_cast<std::int64_t>(accounts.size());
  bool written = chart.WriteRange(first, count, records.data());
  // The entries go after the index's own last entry, whatever GLCOA's count is. The index write is
  // the left operand, so it is tried even when the chart write failed; the result is true only if
  // both succeeded.
  return index.WriteRange(index.RecordCount() + 1, count, entries.data()) && written;
}

bool AppendStarterChart(FileTransaction& change, const std::string& clientDirectory, StarterChart chart) {
  if (chart != StarterChart::Standard) return true;
  std::vector<CoaRecord> accounts;
  for (const StarterAccount& a : StandardChart())
    accounts.push_back(NewAccountRecord(a.number, a.description, CodesWith("", a.postable, a.kind)));
  return AppendAccounts(&change, clientDirectory, accounts);
}
