#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books recover DIR: finishes a change to the client's files that
// an earlier run left half made, as the posting window does at its start.
int RunRecoverCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
