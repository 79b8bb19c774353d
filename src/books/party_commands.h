#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books customers export DIR | customers import DIR FILE, and the
// same for payees: the records as CSV on standard output, or read from
// FILE ("-" for standard input) into the file as one change. args are the
// arguments after "customers" (or "payees").
int RunCustomersCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunPayeesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
