#pragma once
#include <map>
#include <string>

#include "records/money.h"

// Running ledger and hledger over an exported journal, for the tests that
// read the export back with the programs a user would use.

bool Installed(const std::string& tool);

// Runs a shell command in the working directory; its exit code, standard
// output and standard error.
struct ToolRun {
  int code = -1;
  std::string out, err;
};
ToolRun RunTool(const std::string& command);

MoneyCents CentsOf(const std::string& text);

// Balance per account name as each tool prints it; limits are the tool's
// own options ("-b 2026-11-01 -e 2026-12-01"). problem is set when the
// tool fails or says anything on standard error.
std::map<std::string, MoneyCents> LedgerBalances(const std::string& journal, const std::string& limits,
                                                 std::string& problem);
std::map<std::string, MoneyCents> HledgerBalances(const std::string& journal, const std::string& limits,
                                                  std::string& problem);

// What the strict checks of the installed tools say of a journal: "" when
// every one passes with no word on standard error.
std::string StrictProblems(const std::string& journal);

// "YYYY-MM-DD" one day later.
std::string DayAfter(const std::string& isoDate);
