#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books check DIR
int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
