#pragma once
#include <string>

#include "suite/suite_modules.h"

// The suite's other modules must never find this program's undo file in the
// client directory: between changes it is kept (blank) for reuse, so it is
// removed before each call. Everything else is passed on unchanged.
class GuardedSuiteModules : public SuiteModules {
 public:
  GuardedSuiteModules(SuiteModules& modules, std::string clientDirectory)
      : modules_(modules), clientDirectory_(std::move(clientDirectory)) {}

  void PRNTJRNL(std::string& clientDirectory, std::string& callerCode) override;
  void PRINTLEDGER(std::string& clientDirectory, std::string& callerCode, std::int16_t& option) override;
  void PRINTREPORT(std::string& clientDirectory, std::string& callerCode, std::int16_t& report) override;
  void CLOSEPERIOD(std::string& clientDirectory) override;
  void PUPPROC(std::string& clientDirectory, std::string code) override;
  void PAYEEMAINT(std::string& clientDirectory, std::int16_t& launchCode) override;
  void EMPLOYEEMAINT(std::string& clientDirectory, std::int16_t& option) override;
  void CUSTOMERMAINT(std::string& clientDirectory, std::int16_t& option) override;
  void COAMAINTENANCE(std::string& clientDirectory, std::int16_t& option) override;
  std::string CALCIT(std::int32_t& option) override;

 private:
  void Prepare() const;

  SuiteModules& modules_;
  std::string clientDirectory_;
};
