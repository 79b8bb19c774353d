#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/account_kind.h"
#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "payroll/employee_record.h"
#include "payroll/withholding.h"
#include "records/money.h"
#include "store/gltran_record.h"

// Writes the files of a client directory record by record through the
// program's own codecs. Used by the demo client and by tests that need a
// handful of exact records. Index entries are appended in call order; add
// them in ascending key order where the reader relies on it.

// Record 1 and 2 of CLIENT (151 bytes each).
struct ClientSetup {
  std::string periodEnd = "113026";     // mmddyy
  std::int16_t fiscalYearEnd = 1231;    // month and day as decimal digits
  std::string firstIncomeAccount = "4000";
  char payablesFlag = 'Y';
  char advancedPayrollFlag = 'N';
  char timeLogFlag = 'Y';
  std::string name = "DEMONSTRATION COMPANY";  // record 1, offset 0 (35)
};

// One account: the GLCOA record and its COA.NDX entry.
struct AccountSetup {
  std::string number{};
  std::string description{};
  bool postable = true;        // "R" in character 1 of the codes
  std::string codes{};           // 27 characters; overrides postable when set
  MoneyCents periodDebits = 0;
  MoneyCents periodCredits = 0;
  MoneyCents priorPeriodAdjustments = 0;
  MoneyCents balanceForward = 0;
  AccountKind kind = AccountKind::Unknown;  // into character 2 of the codes, unless Unknown
};

struct CustomerSetup {
  std::string code{};
  std::string name{};
  MoneyCents balance = 0;
  std::string lastInvoiceDate{};
  std::string lastPaymentDate{};
};

struct PayeeSetup {
  std::string code{};
  std::string name{};
  std::string account{};
  char defaultCode = '7';
  MoneyCents balance = 0;
};

struct EmployeeSetup {
  std::string code{};
  std::string name{};
  std::string grossPayAccount{}, ficaAccount{}, federalAccount{}, stateAccount{};
  char filingStatus = 'S';
  std::uint8_t allowancesByte = '0';
  char payFrequency = 'W';
  std::string stateCode = "KS";
  MoneyCents standardGrossPay = 0;
  MoneyCents fixedFederal = 0;
  MoneyCents fixedState = 0;
  MoneyCents periodToDateGross = 0;
  MoneyCents yearToDateGross = 0;
};

// One GLTRAN line; amount in cents.
struct TransactionSetup {
  std::string journal{}, date{}, reference{}, description{}, account{};
  MoneyCents amount = 0;
};

class ClientBuilder {
 public:
  // The client directory, relative to the working directory; created when
  // missing (one level).
  explicit ClientBuilder(std::string directory = "DEMO");

  const std::string& Directory() const { return directory_; }
  // The suite path of a client file ("DEMO\GLCOA").
  std::string Path(const std::string& fileName) const;

  void WriteClient(const ClientSetup& setup);

  // GLCOA record + COA.NDX entry; returns the record number.
  int AddAccount(const AccountSetup& setup);
  // Many accounts at once (one write per file).
  void AddAccounts(const std::vector<AccountSetup>& setups);
  void AddSynonym(const std::string& code, const std::string& account);

  // ARCUST.Fil record + ARCUST.IDX entry; returns the record number.
  int AddCustomer(const CustomerSetup& setup);
  // PAYEE.Fil record + PAYEE.IDX entry.
  int AddPayee(const PayeeSetup& setup);
  // EMPLOYEE.FIL record + EMPLOYEE.IDX entry.
  int AddEmployee(const EmployeeSetup& setup);

  // An invoice in arinvi.fil (receivables) or apinvi.fil and its entry in
  // CODE.Rdx / CODE.pdx; returns the invoice's record number.
  int AddInvoice(bool receivables, const std::string& code, const std::string& reference,
                 const InvoiceRecord& invoice);

  // Appends an entry to any 8-byte index (e.g. "ARCUST.IDX"), raw.
  void AddIndexEntry(const std::string& indexFile, const std::string& key, std::int16_t recordNumber);
  // Writes any record of any client file, raw.
  void WriteRecord(const std::string& fileName, std::size_t recordSize, std::int64_t n,
                   const std::vector<std::uint8_t>& bytes);

  // Appends GLTRAN lines and rewrites GLTRAN.CTL with the new count and the
  // total of the lines whose account is not "*".
  void AddTransactions(const std::vector<TransactionSetup>& lines);

  // Files of the working directory.
  static void WriteFicaRates(const std::string& socialSecurityRate, const std::string& wageBase,
                             const std::string& medicareRate);
  // A new table file in the working directory (an empty list makes an
  // empty file).
  static void WriteWithholdingTable(const std::string& fileName,
                                    const std::vector<WithholdingRecord>& records);

  // Accounts written so far (their GLCOA record numbers are 1 to this).
  int AccountCount() const { return accounts_; }

 private:
  std::string directory_;
  int accounts_ = 0;
};

// Reads a whole file named by a suite path (empty, and not created, when
// missing).
std::vector<std::uint8_t> ReadFileBytes(const std::string& suitePath);
