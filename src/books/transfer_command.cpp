/*
 * Runs the export or import of whatever kind of record the TransferCommand describes through its
 * two function pointers. Both actions settle the arguments first, then hold the client and make
 * one call. An export prints the text it gets back; an import reports problems, then the counts,
 * notes and warnings of a change that was made.
 */
#include "books/transfer_command.h"

#include <algorithm>
#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "records/format_number.h"
#include "records/single_byte_text.h"

int RunTransferCommand(const TransferCommand& t, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err) {
  CommandLine line = ParseCommandLine(args, {});
  if (!line.error.empty()) return UsageError(err, t.name, line.error);
  if (line.help) {
    out << t.usage
        << "\nFILE must be a plain file of at most 64 MiB (a directory, device or pipe is\n"
           "refused), UTF-8 text: a UTF-16 file or one with NUL bytes is refused whole.\n"
           "A failed write of the export exits 1 with the reason.\n";
    return kBooksOk;
  }
  const std::vector<std::string>& p = line.positionals;
  if (p.empty()) return UsageError(err, t.name, "say export or import");
  const std::string command = std::string(t.name) + " " + p[0];
  if (p[0] == "export") {
    if (p.size() != 2) return UsageError(err, command, "needs exactly one client directory");
  } else if (p[0] == "import") {
    if (p.size() != 3) return UsageError(err, command, "needs a client directory and a file");
  } else {
    return UsageError(err, t.name, "unknown action '" + p[0] + "'; say export or import");
  }
  const std::string& directory = p[1];
  const bool importing = p[0] == "import";
  std::string csv;
  // The input is read in full before the client is held, so a refused file ends the command
  // without taking the lock.
  if (importing && (!StandardErrorOutsideClient(directory, err) ||
                    !ReadCommandInput(command, p[2], kMaxCsvInputBytes, csv, err)))
    return kBooksFailed;
  ClientLock lock;
  // An interrupted wait has its own exit code, apart from a client that could not be held.
  if (ClientHold hold = HoldClient(lock, directory, importing ? ClientUse::Change : ClientUse::Read, command, err);
      !hold)
    return hold.interrupted ? kBooksInterrupted : kBooksFailed;
  ClientAccess access = ClientAccess::LockHeldByCaller(directory);
  if (!importing) {
    out << t.exportCsv(access);
    return out ? kBooksOk : kBooksFailed;
  }
  // Problems are printed whether or not the import was made; Made() alone decides between success
  // and failure.
  ImportResult result = t.importCsv(access, csv);
  const std::string shownFile = ShownInputName(p[2]);
  for (const ImportProblem& problem : result.problems) {
    CommandMessage(err, command) << shownFile;
    // A problem with no line number above zero concerns the file as a whole and shows just its
    // name.
    if (problem.line > 0) err << " line " << problem.line;
    err << ": " << problem.reason << '\n';
  }
  if (!result.Made()) {
    CommandMessage(err, command) << Utf8OfStored(result.change.Message()) << '\n';
    return kBooksFailed;
  }
  out << CountText(result.added, t.what) << " added, " << result.changed << " changed.\n";
  for (const std::string& note : result.notes) out << note << '\n';
  // What the user should know of what was saved, one message a line.
  for (std::size_t at = 0; at < result.change.warning.size();) {
    // find gives npos after the last newline, and min turns that into the text's length; otherwise
    // end + 1 would wrap to 0 and the loop would start over. For "a\nb" (length 3) end is 1, then
    // 3, and at moves from 0 to 2 to 4.
    const std::size_t end = std::min(result.change.warning.find('\n', at), result.change.warning.size());
    CommandMessage(err, command) << result.change.warning.substr(at, end - at) << '\n';
    at = end + 1;
  }
  return kBooksOk;
}
