#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books repair DIR [--dry-run] [--yes]: puts right what the lines
// decide, after a question.
int RunRepairCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
