/*
 * Deletes one posted line of a client's current period. The arguments are checked before the
 * client is touched; then the client is held for change, its settings are read, its journal is
 * opened and its lines are loaded into one session. The record number can be compared with the
 * journal only after that. The delete is a single call that stores the whole change or reports
 * that it was not made.
 */
#include "books/delete_line_command.h"

#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "ledger/all_or_nothing.h"
#include "ledger/bank_state.h"
#include "records/single_byte_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"

namespace {

constexpr const char* kCommand = "delete-line";

void PrintUsage(std::ostream& out) {
  out << "Usage: journal-books delete-line DIR REC [--force]\n"
         "\n"
         "Deletes line REC of client DIR's current period, as the window's delete\n"
         "does: its account totals and receivables or payables are taken back and\n"
         "the lines below it move up. A line that a finished bank statement cleared\n"
         "is deleted only with --force, which takes it off that statement and says so.\n";
}

}  // namespace

int RunDeleteLineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line = ParseCommandLine(args, {{"--force", false}});
  if (line.help) {
    PrintUsage(out);
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 2) return UsageError(err, kCommand, "give a client directory and a record number.");
  const std::string& client = line.positionals[0];
  // Lines count from 1, so a result below that, 0 included, is refused as not being a number.
  const int n = LineNumberFromText(line.positionals[1]);
  if (n < 1) return UsageError(err, kCommand, "the record number '" + line.positionals[1] + "' is not a number.");

  // Declared before the session, so it is destroyed after it on every way out.
  ClientLock lock;
  if (!HoldClient(lock, client, ClientUse::Change, kCommand, err)) return kBooksFailed;
  PostingSession s;
  s.clientDirectory = client;
  ReadClientSettings(s);
  if (!OpenJournalStore(s)) {
    CommandMessage(err, kCommand) << "the journal files GLTRAN and GLTRAN.CTL of " << client
                                  << " cannot be opened for writing.\n";
    return kBooksFailed;
  }
  LoadPostedLines(s);
  // Every return below goes through end, which closes the session's files and passes the exit code
  // on unchanged.
  auto end = [&](int code) {
    s.CloseAllFiles();
    return code;
  };
  // With 12 lines, 12 passes and 13 is refused; an empty journal refuses every number.
  if (n > s.recordCount) {
    CommandMessage(err, kCommand) << "the journal has " << s.recordCount << " lines; nothing was deleted.\n";
    return end(kBooksFailed);
  }
  // An empty statement date means that no finished statement cleared the line, and then --force
  // makes no difference.
  if (const std::string statement = bankrec::StatementClearing(client, n); !statement.empty() && !line.Has("--force")) {
    CommandMessage(err, kCommand) << "line " << n << " was cleared on the bank statement of "
                                  << bankrec::SlashedDate(statement)
                                  << "; it is deleted only with --force, which takes it off that statement. Nothing "
                                     "was deleted.\n";
    return end(kBooksFailed);
  }
  FileFailure failure;
  // Gets the record number as typed; n serves the checks and the messages.
  const LineChange c = DeletePostedLineAllOrNothing(s, line.positionals[1], failure);
  if (failure || c.status != PostStatus::Stored) {
    CommandMessage(err, kCommand) << Utf8OfStored(ChangeNotMadeMessage("The line was not deleted.", failure, false))
                                  << '\n';
    return end(kBooksFailed);
  }
  out << "Line " << n << " deleted; the journal has " << s.recordCount << " lines.\n";
  if (!c.takenOff.empty()) out << bankrec::TakenOffSentence(c.takenOff) << '\n';
  // Output that failed makes the exit status a failure, although the line is already gone.
  return end(out ? kBooksOk : kBooksFailed);
}
