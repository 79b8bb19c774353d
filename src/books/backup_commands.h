#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books backup DIR [--output FILE]: the whole client as one file.
int RunBackupCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// journal-books restore FILE DIR [--replace]: a backup put back as a client.
int RunRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
