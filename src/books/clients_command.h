#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books clients [FOLDER] [--csv]
int RunClientsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
