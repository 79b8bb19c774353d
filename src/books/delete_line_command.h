#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books delete-line DIR REC [--force]
int RunDeleteLineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
