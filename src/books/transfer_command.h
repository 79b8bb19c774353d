#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "modules/maintenance/csv_import.h"

// The shape every "NAME export DIR" / "NAME import DIR FILE" subcommand
// shares: the arguments read, the client held (for reading or for a
// change), one core call, its problems named by line on err and the exit
// code.
struct TransferCommand {
  const char* name;   // "customers"
  const char* usage;  // the --help text
  const char* what;   // "customer": in "1 customer added, 2 changed." (plural with an "s")
  std::string (*exportCsv)(const ClientAccess& access);
  ImportResult (*importCsv)(const ClientAccess& access, std::string_view csv);
};

int RunTransferCommand(const TransferCommand& command, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err);
