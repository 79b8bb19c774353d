/*
 * Prints the clients found in one folder, as a table for reading or as CSV. The arguments are
 * parsed first, then ListClients fills one vector, and both forms are written from that vector.
 * Names and problems stay in their stored single-byte form until they are written, when they are
 * turned into UTF-8.
 */
#include "books/clients_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "books/books_command.h"
#include "books/command_line.h"
#include "modules/client/client_list.h"
#include "modules/csv/csv.h"
#include "records/file_system.h"
#include "records/single_byte_text.h"

namespace {

constexpr const char* kCommand = "clients";

constexpr const char* kUsage =
    "Usage: journal-books clients [FOLDER] [--csv]\n"
    "\n"
    "Lists the clients in FOLDER (the working directory when none is given):\n"
    "each directory directly inside it that holds a client's files, with the\n"
    "client's name, the period end, the number of lines, whether the journal is\n"
    "in balance, the last change to its books, and whether it is open in another\n"
    "session and by whom (user, machine and process). A client whose files\n"
    "cannot be read or disagree is listed with what is wrong. It changes\n"
    "nothing and follows no link.\n"
    "\n"
    "  --csv   CSV on standard output: directory, client, period_end, lines,\n"
    "          in_balance, last_change, open, open_by, problem\n"
    "\n"
    "Exit status: 0 listed, 1 the folder could not be read or the list not\n"
    "written, 2 a wrong command line.\n";

// Fills with spaces on the right, counting bytes: "abc" at width 5 gets two spaces. Longer text is
// returned uncut, so an overlong name pushes its row to the right instead of losing letters.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

int RunClientsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CommandLine line = ParseCommandLine(args, {{"--csv", false}});
  // Help is tested before the error, so --help beside a wrong option still prints the usage and
  // ends with kBooksOk.
  if (line.help) {
    out << kUsage;
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() > 1) return UsageError(err, kCommand, "give at most one folder.");
  const std::string folder = line.positionals.empty() ? "." : line.positionals.front();
  std::vector<ClientSummary> clients;
  if (!ListClients(folder, clients)) {
    CommandMessage(err, kCommand) << "the folder " << folder << " cannot be read (" << FileErrorText(errno) << ").\n";
    return kBooksFailed;
  }
  if (line.Has("--csv")) {
    out << CsvLine({"directory", "client", "period_end", "lines", "in_balance", "last_change", "open", "open_by",
                    "problem"});
    // The fields follow the order of the header names above; a new column has to be added at the
    // same place in both. With no clients the header still stands alone.
    for (const ClientSummary& c : clients)
      out << CsvLine({Utf8OfStored(c.directory), Utf8OfStored(c.name), ShownPeriodEnd(c.periodEnd),
                      std::to_string(c.lines), c.inBalance ? "yes" : "no", ShownChangeTime(c.lastChange),
                      c.openElsewhere ? "yes" : "no", Utf8OfStored(c.openBy), Utf8OfStored(c.problem)});
    return kBooksOk;
  }
  // Starts at the heading's own length and grows to the longest directory: names of 4 and 12 bytes
  // give 12, names of 4 and 6 leave 9.
  std::size_t width = 9;  // "Directory"
  for (const ClientSummary& c : clients) width = std::max(width, c.directory.size());
  out << Padded("Directory", width) << "  " << Padded("Client", 35) << "  Period end     Lines  Balanced  "
      << Padded("Last change", 16) << "  Open in another session\n";
  for (const ClientSummary& c : clients) {
    // Right-aligned in ten places, so that 1234 gets six spaces before it and ends under the
    // heading "Lines".
    char lines[16];
    std::snprintf(lines, sizeof lines, "%10ld", c.lines);
    // Padding comes before the conversion, because a letter that takes two bytes in UTF-8 would
    // count twice and shift the columns.
    out << Utf8OfStored(Padded(c.directory, width)) << "  " << Utf8OfStored(Padded(c.name, 35)) << "  "
        << Padded(ShownPeriodEnd(c.periodEnd), 10) << lines << "  " << Padded(c.inBalance ? "yes" : "no", 8) << "  "
        << Padded(ShownChangeTime(c.lastChange), 16) << "  "
        << (c.openElsewhere ? "yes" + (c.openBy.empty() ? "" : ", by " + Utf8OfStored(c.openBy)) : "no") << '\n';
    // A problem gets its own line under the row, which keeps the columns whole; it does not change
    // the exit code.
    if (!c.problem.empty()) out << "  " << Utf8OfStored(c.directory) << ": " << Utf8OfStored(c.problem) << '\n';
  }
  out << clients.size() << (clients.size() == 1 ? " client" : " clients") << " in " << (line.positionals.empty() ? std::string("the working directory") : folder) << '\n';
  return kBooksOk;
}
