#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books update-employees DIR, close DIR and reopen DIR.
int RunUpdateEmployeesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCloseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunReopenCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
