/*
 * Turns a subcommand's arguments into a CommandLine in one pass, and holds the message and input
 * helpers the subcommands share. Parsing does not stop at a mistake but notes the first one and
 * goes on, so callers must look at error before they trust positionals or values.
 */
#include "books/command_line.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>

#include "books/books_command.h"

std::string CommandLine::Value(std::string_view option, std::string fallback) const {
  auto it = values.find(option);
  return it == values.end() ? fallback : it->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& options) {
  CommandLine line;
  auto fail = [&line](std::string message) {
    if (line.error.empty()) line.error = std::move(message);
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and stays a positional, which is how standard input
    // is named; an empty argument is kept as well.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    // Only the first "=" divides, and only after two dashes: "--name=a=b" gives the name "--name"
    // and the value "a=b".
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& o : options)
      if (o.name == name) spec = &o;
    if (!spec) {
      fail("unknown option '" + name + "'");
      continue;
    }
    // Asked before the value is stored, or the option would find itself. The later value still
    // overwrites the earlier one, but error is set by then.
    if (line.Has(name)) fail("option '" + name + "' given twice");
    if (!spec->takesValue) {
      if (inlineValue) fail("option '" + name + "' takes no value");
      // A switch is stored with an empty value so that Has() finds it.
      line.values[name] = "";
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        fail("option '" + name + "' needs a value");
        continue;
      }
      // The next argument is taken whatever it looks like, so "--period-end --help" makes "--help"
      // the value and does not ask for help.
      value = args[++i];
    }
    line.values[name] = value;
  }
  return line;
}

int UsageError(std::ostream& err, std::string_view command, std::string_view message) {
  err << "journal-books " << command << ": " << message << '\n'
      << "Try 'journal-books " << command << " --help' for more.\n";
  return kBooksUsage;
}

std::ostream& CommandMessage(std::ostream& err, std::string_view command) {
  return err << "journal-books " << command << ": ";
}

bool ReadCommandInput(const std::string& file, std::string& text) {
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return !std::cin.bad();
  }
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened is told apart from an empty one, which gives true and an empty
  // text.
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}
