#pragma once
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The arguments of one subcommand: options of the form --name VALUE (or
// --name=VALUE), switches of the form --name, and the rest in order. "--"
// ends the options; --help or -h anywhere asks for the subcommand's help.
struct OptionSpec {
  std::string_view name;  // with its dashes: "--period-end"
  bool takesValue = true;
};

struct CommandLine {
  std::vector<std::string> positionals;
  std::map<std::string, std::string, std::less<>> values;  // options given, by name with dashes
  bool help = false;
  std::string error;  // the first thing wrong, for the user; empty when none

  bool Has(std::string_view option) const { return values.find(option) != values.end(); }
  // The value of an option, or fallback when it was not given.
  std::string Value(std::string_view option, std::string fallback = "") const;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& options);

// Says what is wrong with the command line and where the help is; returns
// the usage exit code.
int UsageError(std::ostream& err, std::string_view command, std::string_view message);

// A message of a command that could not do its work: "journal-books new: ...".
std::ostream& CommandMessage(std::ostream& err, std::string_view command);

// The whole of a file named on the command line, or of standard input for
// "-". False when it cannot be read.
bool ReadCommandInput(const std::string& file, std::string& text);
