#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books export DIR --format ledger|csv [--period MMDDYY] [--output FILE]
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
