#include "modules/client/client_creation.h"

#include <sys/stat.h>

#include "demo/client_builder.h"
#include "records/client_path.h"
#include "records/file_transaction.h"
#include "records/fixed_text.h"
#include "records/record_file.h"

namespace {

using K = AccountKind;

// Appends the accounts to GLCOA and their entries to COA.NDX. The accounts
// come in ascending number order, so the index stays sorted.
void WriteAccounts(const std::string& clientDirectory, const std::vector<StarterAccount>& accounts) {
  std::vector<AccountSetup> setups;
  for (const StarterAccount& a : accounts) {
    AccountSetup setup;
    setup.number = a.number;
    setup.description = a.description;
    setup.postable = a.postable;
    setup.kind = a.kind;
    setups.push_back(std::move(setup));
  }
  // The builder makes its directory when missing: give it the one on disk.
  ClientBuilder(ResolveClientDirectory(clientDirectory)).AddAccounts(setups);
}

}  // namespace

const std::vector<StarterAccount>& StandardChart() {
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

const std::vector<std::string>& ClientFileNames() {
  static const std::vector<std::string> names = {
      "CLIENT",     "GLTRAN.",    "GLTRAN.CTL", "GLCOA",      "COA.NDX",      "SYNONYM.NDX", "ARCUST.Fil",
      "ARCUST.IDX", "arinvi.fil", "PAYEE.Fil",  "PAYEE.IDX",  "apinvi.fil",   "EMPLOYEE.FIL", "EMPLOYEE.IDX",
      "TIMESLIP",
  };
  return names;
}

bool ClientDirectoryPresent(const std::string& clientDirectory) {
  struct stat st;
  return ::stat(ResolveClientDirectory(clientDirectory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileFailure CreateClient(const std::string& clientDirectory, const ClientFields& fields, StarterChart chart) {
  FileTransaction change(clientDirectory);
  {
    // Every file is opened once, which creates it empty; the ones with
    // content are then written.
    for (const std::string& name : ClientFileNames()) {
      RecordFile file;
      file.Open(SuitePath(clientDirectory, name), 1, ShareMode::Exclusive);
    }
    RecordFile client;
    client.Open(SuitePath(clientDirectory, "CLIENT"), kClientFileSize, ShareMode::Exclusive);
    client.Write(1, NewClientBlock(fields).data());
    client.Close();
    if (chart == StarterChart::Standard) WriteAccounts(clientDirectory, StandardChart());
  }
  change.Commit();
  return change.Failure();
}

FileFailure WriteStarterChart(const std::string& clientDirectory, StarterChart chart) {
  FileTransaction change(clientDirectory);
  if (chart == StarterChart::Standard) WriteAccounts(clientDirectory, StandardChart());
  change.Commit();
  return change.Failure();
}
