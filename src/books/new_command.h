#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books new DIR --name TEXT --period-end MMDDYY --fiscal-year-end MMDD
//   [--first-income ACCT] [--chart empty|standard] [--payables]
//   [--advanced-payroll] [--time-log]
int RunNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
