#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books employees export DIR | employees import DIR FILE: the
// employees as CSV on standard output, or read from FILE ("-" for
// standard input) into EMPLOYEE.FIL as one change. args are the arguments
// after "employees".
int RunEmployeesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
