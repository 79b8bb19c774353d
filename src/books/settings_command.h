#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books settings DIR [--set NAME=VALUE ...]: shows every setting of
// the client's CLIENT, or changes the ones named with the rules of the
// Client Settings dialog, as one all-or-nothing change.
int RunSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
