/*
 * Turns a subcommand's arguments into a CommandLine and gives the commands a common way to read
 * input, write output and word their errors. A command on a client directory goes through
 * StartClientCommand, which parses and answers help or mistakes; OneClientDirectory adds the check
 * that a single directory was given. In the input and output helpers the name "-" stands for the
 * standard stream. An exit code of -1 means that the command goes on.
 */
#include "books/command_line.h"

#include <unistd.h>

#include <ostream>

#include "books/books_command.h"
#include "records/client_path.h"
#include "records/command_file.h"
#include "records/single_byte_text.h"

// An option given with an empty value returns that empty value; the fallback is for an option that
// is absent.
std::string CommandLine::Value(std::string_view option, std::string fallback) const {
  auto it = values.find(option);
  return it == values.end() ? fallback : it->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& options) {
  CommandLine line;
  // Keeps the first message only. Parsing goes on after a mistake, so a later --help is still
  // noticed.
  auto fail = [&line](std::string message) {
    if (line.error.empty()) line.error = std::move(message);
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters and so counts as a positional, which lets it name
    // a standard stream. After "--", even "--csv" is a plain argument.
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
    // Splits at the first "=", so --map=a=b has the value "a=b". A single-dash argument is not
    // split. The flag tells "--map=", an empty value, from "--map", whose value is the next
    // argument.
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
    if (line.Has(name)) fail("option '" + name + "' given twice");
    if (!spec->takesValue) {
      if (inlineValue) fail("option '" + name + "' takes no value");
      // A switch is stored with an empty value, because Has looks only for the name.
      line.values[name] = "";
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        fail("option '" + name + "' needs a value");
        continue;
      }
      // Takes the next argument as it stands, "-" included, and steps past it so that it is not
      // read again as a positional.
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

// Writes only the start of the line and returns the stream; the caller adds the rest and the
// newline.
std::ostream& CommandMessage(std::ostream& err, std::string_view command) {
  return err << "journal-books " << command << ": ";
}

bool ReadCommandInput(std::string_view command, const std::string& file, std::size_t maxBytes, std::string& text,
                      std::ostream& err) {
  std::string reason;
  if (ReadCommandFile(file, maxBytes, text, reason)) {
    // Every input read this way is a text: a UTF-16 or binary file is
    // refused whole, by name, before a column or key of it is looked for.
    const std::string notText = NotTextReason(text);
    if (notText.empty()) return true;
    // The reason has no subject of its own, so the input's name is put before it.
    reason = (file == "-" ? std::string("standard input") : file) + " " + notText;
    // Emptied so that the caller is not left holding refused content.
    text.clear();
  }
  CommandMessage(err, command) << reason << "; nothing was written.\n";
  return false;
}

bool OutputOutsideClient(std::string_view command, const std::string& file, const std::string& client,
                         std::ostream& err) {
  // Standard output that the shell sent into a file is known by the file
  // it is open on ("journal-books report ... >>DIR/GLTRAN").
  auto inside = [&file](const std::string& directory) {
    // Standard output has no path here, so it is checked by its open descriptor; a named file is
    // checked by its path.
    return file == "-" ? OpenOutputInsideDirectory(STDOUT_FILENO, "standard output", directory)
                       : OutputInsideDirectory(file, directory);
  };
  // An archive of a closed period brings its client into the check: see
  // OutputInsideDirectory.
  const std::string refusal = inside(ResolveClientDirectory(client));
  if (refusal.empty()) return true;
  CommandMessage(err, command) << (file == "-" ? "" : "the output ") << refusal
                               << ", and no output goes into a client; nothing was written.\n";
  return false;
}

std::string ShownInputName(const std::string& file) { return file == "-" ? "standard input" : file; }

bool WriteCommandOutput(std::string_view command, const std::string& file, std::string_view bytes, std::ostream& out,
                        std::ostream& err) {
  if (file == "-") {
    out << bytes;
    return static_cast<bool>(out);
  }
  OutputFile output(file);
  if (output.Write(bytes)) return true;
  CommandMessage(err, command) << output.Reason() << ".\n";
  return false;
}

int StartClientCommand(const std::vector<std::string>& args, const std::vector<OptionSpec>& options,
                       std::string_view usage, std::string_view command, std::ostream& out, std::ostream& err,
                       CommandLine& line) {
  line = ParseCommandLine(args, options);
  // A mistake outranks help: "--bad --help" ends as a usage error.
  if (line.help && line.error.empty()) {
    out << usage;
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, command, line.error);
  if (line.positionals.empty()) return UsageError(err, command, "the client directory DIR is missing");
  return -1;
}

bool OneClientDirectory(const std::vector<std::string>& args, std::string_view usage, std::string_view command,
                        std::ostream& out, std::ostream& err, std::string& directory, int& exitCode,
                        const std::vector<OptionSpec>& options, CommandLine* parsed) {
  CommandLine line;
  exitCode = StartClientCommand(args, options, usage, command, out, err, line);
  // Copied before the exit test, so the caller has the parsed line even when the command ends
  // here.
  if (parsed) *parsed = line;
  if (exitCode >= 0) return false;
  // An empty list was already answered by StartClientCommand, so this catches two or more.
  if (line.positionals.size() != 1) {
    exitCode = UsageError(err, command, "one client directory only");
    return false;
  }
  directory = line.positionals[0];
  return true;
}
