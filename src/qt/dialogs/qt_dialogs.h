#pragma once
#include <string>

#include "suite/suite_modules.h"
#include "ui/dialogs/dialog_ports.h"

// The nested dialogs of the Qt program. Each runs modally and returns when
// the user has closed it.
class QtDialogs : public DialogPorts {
 public:
  std::optional<std::string> AskText(const AskTextRequest& request) override;
  int ShowSelectionList(const SelectionListRequest& request) override;
  void EditNotes(const std::string& path) override;
  void ShowHelp(const std::string& topic) override;
  bool EditClientSettings(const std::string& clientDirectory) override;
  bool ReconcileBankAccount(const std::string& clientDirectory) override;
  bool CheckAndRepair(const CheckRepairRequest& request) override;
  std::optional<std::string> ChooseClient(const std::string& currentDirectory) override;
  void ImportBankStatement(BankImport& import) override;
};

// The suite's modules that are dialogs of the program: the popup
// calculator, the chart of accounts maintenance and the reports' print
// preview; the others stay the suite's stand-ins.
class QtSuiteModules : public SuiteModules {
 public:
  std::string CALCIT(std::int32_t& option) override;
  // The chart dialog, under the running session's client lock.
  void COAMAINTENANCE(std::string& clientDirectory, std::int16_t& option) override;
  // The customer, payee and employee dialogs, under the same lock.
  void CUSTOMERMAINT(std::string& clientDirectory, std::int16_t& option) override;
  void PAYEEMAINT(std::string& clientDirectory, std::int16_t& launchCode) override;
  void EMPLOYEEMAINT(std::string& clientDirectory, std::int16_t& option) override;
  void PRNTJRNL(std::string& clientDirectory, std::string& callerCode) override;
  void PRINTLEDGER(std::string& clientDirectory, std::string& callerCode, std::int16_t& option) override;
  void PRINTREPORT(std::string& clientDirectory, std::string& callerCode, std::int16_t& report) override;
  void PUPPROC(std::string& clientDirectory, std::string code) override;
  void CLOSEPERIOD(std::string& clientDirectory) override;
};
