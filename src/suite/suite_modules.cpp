#include "suite/suite_modules.h"

// Stand-ins: the real modules are separate programs of the suite. Each of
// these returns at once, which is all the callers rely on.
void SuiteModules::PRNTJRNL(std::string&, std::string&) {}
void SuiteModules::PRINTLEDGER(std::string&, std::string&, std::int16_t&) {}
void SuiteModules::PRINTREPORT(std::string&, std::string&, std::int16_t&) {}
void SuiteModules::CLOSEPERIOD(std::string&) {}
void SuiteModules::PUPPROC(std::string&, std::string) {}
void SuiteModules::PAYEEMAINT(std::string&, std::int16_t&) {}
void SuiteModules::EMPLOYEEMAINT(std::string&, std::int16_t&) {}
void SuiteModules::CUSTOMERMAINT(std::string&, std::int16_t&) {}
void SuiteModules::COAMAINTENANCE(std::string&, std::int16_t&) {}
std::string SuiteModules::CALCIT(std::int32_t&) { return ""; }
