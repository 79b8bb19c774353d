#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books import DIR FILE --map MAPFILE [--journal CODE] [--dry-run] [--include-duplicates]
int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
