/*
 * Runs journal-books by looking up the first argument in the command table, handing the remaining
 * arguments to that command and returning its exit code. Help and version are answered here,
 * before the lookup. While a command that only reads is running, the creation of files is
 * suspended.
 */
#include <iostream>
#include <optional>
#include <ostream>

#include "books/books_command.h"
#include "records/record_file.h"

namespace {

// Ends with the Commands heading because PrintProgramUsage writes the table's rows straight after
// it.
constexpr const char* kProgramUsage =
    "Usage: journal-books COMMAND [ARGUMENTS]\n"
    "\n"
    "The work on a client's books done outside the posting window. DIR is a\n"
    "client directory, relative to the working directory, as journal-posting\n"
    "takes it. A command that changes a client is refused while a posting\n"
    "session has the client open, and on a closed period's archive\n"
    "(DIR/PERIOD-MMDDYY), which only the reading commands take.\n"
    "\n"
    "Files named for input (a CSV, a map) must be plain files, at most 64 MiB\n"
    "for a CSV and 1 MiB for a map; - is standard input (for one input only).\n"
    "An output file is written beside its name and renamed over it once\n"
    "whole, so it holds the old contents or all of the new; a link as its\n"
    "name is followed and stays. An output inside the client (or inside the\n"
    "client that holds the archive read), under any name or link, is\n"
    "refused; so is standard output or standard error open on a client file.\n"
    "A write that fails, to standard output too, makes the command exit 1\n"
    "with the reason.\n"
    "\n"
    "Commands:\n";

// Goes through the table twice: first for the longest name, then to pad each name to that width
// plus three blanks. With a longest name of 8 letters, chart gets 8 - 5 + 3 = 6 blanks. The width
// is never below a name's length, so the unsigned subtraction cannot wrap.
void PrintProgramUsage(std::ostream& out) {
  out << kProgramUsage;
  std::size_t width = 0;
  for (const BooksCommand& c : BooksCommands()) width = std::max(width, c.name.size());
  for (const BooksCommand& c : BooksCommands())
    out << "  " << c.name << std::string(width - c.name.size() + 3, ' ') << c.summary << '\n';
  out << "\n"
         "  --help      show this text and exit\n"
         "  --version   show the program's version and exit\n"
         "\n"
         "Exit status: 0 done, 1 not done (for check: findings), 2 a wrong command\n"
         "line, 4 an interrupted change waits in DIR and nothing was read (run\n"
         "journal-books recover DIR).\n"
         "\n"
         "journal-books COMMAND --help says more about one command.\n"
         "\n"
         "Everything journal-books writes (reports, CSV, listings, messages) is\n"
         "UTF-8. The CSV and map files it reads are UTF-8 and may start with a\n"
         "byte-order mark; the client's files hold each character as its\n"
         "Windows-1252 byte, and a character without one is refused.\n";
}

}  // namespace

int RunBooks(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The same text as --help, but on err and with exit code 2, since no command was given.
  if (args.empty()) {
    PrintProgramUsage(err);
    return kBooksUsage;
  }
  const std::string& first = args[0];
  // Only the first argument is looked at, so in chart --help the option reaches the chart command.
  if (first == "--help" || first == "-h" || first == "help") {
    PrintProgramUsage(out);
    return kBooksOk;
  }
  if (first == "--version") {
    out << "journal-books " << kBooksVersion << '\n';
    return kBooksOk;
  }
  for (const BooksCommand& c : BooksCommands()) {
    if (c.name != first) continue;
    // The commands that only read make no file in a client: one missing
    // there reads as empty.
    const bool listExport = (first == "chart" || first == "synonyms" || first == "customers" || first == "payees" ||
                             first == "employees") &&
                            args.size() > 1 && args[1] == "export";
    // A new command that only reads must be added to this list, or it runs without the suspension.
    // For the list commands the second word decides: chart export counts as reading, chart import
    // does not.
    const bool reading = first == "report" || first == "export" || first == "check" || first == "clients" ||
                         first == "backup" || listExport;
    // An optional, so that the object is made only for reading commands and yet outlives the if.
    // It is destroyed when the function returns, after the command has finished.
    std::optional<FileCreationSuspended> noCreation;
    if (reading) noCreation.emplace();
    // The command's own name is dropped: chart export ACME arrives as export, ACME.
    return c.run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  }
  err << "journal-books: unknown command '" << first << "'\n"
      << "Try 'journal-books --help' for the list of commands.\n";
  return kBooksUsage;
}
