/*
 * Stands in front of another SuiteModules and forwards every call to it. Each call that names a
 * client directory runs Prepare first, then hands on the caller's own references, so whatever the
 * module changes in them reaches the caller. A module added to SuiteModules needs an override here
 * too, or the base class's empty version would run instead.
 */
#include "ui/commands/guarded_suite_modules.h"

#include <utility>

#include "records/change_recovery.h"

// Works on the directory given at construction, not on the one passed to the call, so a guard
// belongs to one client.
void GuardedSuiteModules::Prepare() const { RemoveIdleUndoFile(clientDirectory_); }

void GuardedSuiteModules::PRNTJRNL(std::string& clientDirectory, std::string& callerCode) {
  Prepare();
  modules_.PRNTJRNL(clientDirectory, callerCode);
}

void GuardedSuiteModules::PRINTLEDGER(std::string& clientDirectory, std::string& callerCode,
                                      std::int16_t& option) {
  Prepare();
  modules_.PRINTLEDGER(clientDirectory, callerCode, option);
}

void GuardedSuiteModules::PRINTREPORT(std::string& clientDirectory, std::string& callerCode,
                                      std::int16_t& report) {
  Prepare();
  modules_.PRINTREPORT(clientDirectory, callerCode, report);
}

void GuardedSuiteModules::CLOSEPERIOD(std::string& clientDirectory) {
  Prepare();
  modules_.CLOSEPERIOD(clientDirectory);
}

// The code arrives by value, so it can be moved on.
void GuardedSuiteModules::PUPPROC(std::string& clientDirectory, std::string code) {
  Prepare();
  modules_.PUPPROC(clientDirectory, std::move(code));
}

void GuardedSuiteModules::PAYEEMAINT(std::string& clientDirectory, std::int16_t& launchCode) {
  Prepare();
  modules_.PAYEEMAINT(clientDirectory, launchCode);
}

void GuardedSuiteModules::EMPLOYEEMAINT(std::string& clientDirectory, std::int16_t& option) {
  Prepare();
  modules_.EMPLOYEEMAINT(clientDirectory, option);
}

void GuardedSuiteModules::CUSTOMERMAINT(std::string& clientDirectory, std::int16_t& option) {
  Prepare();
  modules_.CUSTOMERMAINT(clientDirectory, option);
}

void GuardedSuiteModules::COAMAINTENANCE(std::string& clientDirectory, std::int16_t& option) {
  Prepare();
  modules_.COAMAINTENANCE(clientDirectory, option);
}

// No Prepare here: the calculator is given no client directory.
std::string GuardedSuiteModules::CALCIT(std::int32_t& option) { return modules_.CALCIT(option); }
