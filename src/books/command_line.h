#pragma once
#include <cstddef>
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

// The start every command on a client directory shares: args parsed with
// options into line; --help on a line without errors answered with usage
// on out, a wrong option or a missing client directory on err. Returns the
// exit code when that ends the command, -1 when it goes on.
int StartClientCommand(const std::vector<std::string>& args, const std::vector<OptionSpec>& options,
                       std::string_view usage, std::string_view command, std::ostream& out, std::ostream& err,
                       CommandLine& line);

// The arguments of a command that takes one client directory and nothing
// else (check, recover). Answers --help with usage on out and a wrong
// command line on err itself: then returns false with the exit code in
// exitCode. With options (and parsed to receive the line), the same for a
// command that takes those too.
bool OneClientDirectory(const std::vector<std::string>& args, std::string_view usage, std::string_view command,
                        std::ostream& out, std::ostream& err, std::string& directory, int& exitCode,
                        const std::vector<OptionSpec>& options = {}, CommandLine* parsed = nullptr);

// Says what is wrong with the command line and where the help is; returns
// the usage exit code.
int UsageError(std::ostream& err, std::string_view command, std::string_view message);

// A message of a command that could not do its work: "journal-books new: ...".
std::ostream& CommandMessage(std::ostream& err, std::string_view command);

// The largest inputs the commands read. A CSV brings at most one row per
// record of a master file or line of the journal, and neither holds more
// than 32,767; 32,768 lines (the header included) of 2,048 bytes each is
// far beyond any file that could be taken whole. A map is a page of
// settings and rules.
inline constexpr std::size_t kMaxCsvInputBytes = std::size_t{32768} * 2048;  // 64 MiB
inline constexpr std::size_t kMaxMapInputBytes = std::size_t{1} << 20;      // 1 MiB

// The whole of a file named on the command line, or of standard input for
// "-": a regular file of at most maxBytes (see ReadCommandFile) that is
// text (not UTF-16, not binary: NotTextReason). On a refusal says why on err ("journal-books COMMAND: ...; nothing was
// written.") and returns false.
bool ReadCommandInput(std::string_view command, const std::string& file, std::size_t maxBytes, std::string& text,
                      std::ostream& err);

// The input named file on the command line as messages name it: "-" is
// "standard input".
std::string ShownInputName(const std::string& file);

// True when output to file ("-": standard output, as it is open) may be
// written by a command that only reads client: not inside it nor one of
// its files, and for a closed period's archive (however spelled) not
// inside the client it belongs to (by identity, see OutputInsideDirectory). Otherwise says why
// on err and returns false.
bool OutputOutsideClient(std::string_view command, const std::string& file, const std::string& client,
                         std::ostream& err);

// Writes bytes as the whole output named file on the command line ("-" is
// standard output, out). A file goes through OutputFile: written beside and
// renamed over, every call checked. On a failure says why on err and
// returns false.
bool WriteCommandOutput(std::string_view command, const std::string& file, std::string_view bytes, std::ostream& out,
                        std::ostream& err);
