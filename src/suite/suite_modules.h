#pragma once
#include <cstdint>
#include <string>

// The suite's separately built modules: file maintenance, reports, the
// employee-file update and the pop-up calculator. Every call is modal and is
// made with the program's files closed as the callers document. Text
// arguments are the caller's own texts passed by reference.
class SuiteModules {
 public:
  virtual ~SuiteModules() = default;
  virtual void PRNTJRNL(std::string& clientDirectory, std::string& callerCode);
  virtual void PRINTLEDGER(std::string& clientDirectory, std::string& callerCode, std::int16_t& option);
  // The report module's further reports: 3 trial balance, 4 open invoices,
  // 5 payroll register, 6 year-to-date ledger, 7 the financial statements
  // (asked for in a dialog of their own); 1 and 2 are the journal and the
  // detail ledger.
  virtual void PRINTREPORT(std::string& clientDirectory, std::string& callerCode, std::int16_t& report);
  // The period close; returns when it is done or the user gave it up.
  virtual void CLOSEPERIOD(std::string& clientDirectory);
  virtual void PUPPROC(std::string& clientDirectory, std::string code);
  virtual void PAYEEMAINT(std::string& clientDirectory, std::int16_t& launchCode);
  virtual void EMPLOYEEMAINT(std::string& clientDirectory, std::int16_t& option);
  virtual void CUSTOMERMAINT(std::string& clientDirectory, std::int16_t& option);
  virtual void COAMAINTENANCE(std::string& clientDirectory, std::int16_t& option);
  // Returns the figure the user computed, as text ("" when nothing).
  virtual std::string CALCIT(std::int32_t& option);
};
