/*
 * Runs the commands that move a client through its period: adding payroll into the employee
 * totals, closing, and reopening. Each one reads its arguments, takes the client exclusively
 * through HoldClient, hands the work to its module, and then prints either the refusal or what was
 * done. The hold has to come first, because the module is told through LockHeldByCaller that its
 * caller already has the lock. HoldClient also settles an interrupted change before the new one
 * starts. Results go to standard output only once the change is made.
 */
#include "books/close_commands.h"

#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "books/report_command.h"
#include "modules/close/employee_update.h"
#include "modules/close/period_close.h"
#include "modules/maintenance/maintenance_change.h"
#include "modules/reports/client_books.h"
#include "modules/reports/report_render.h"
#include "records/single_byte_text.h"
#include "session/client_file.h"

namespace {

constexpr const char* kUpdateUsage =
    "Usage: journal-books update-employees DIR\n"
    "\n"
    "Adds the period's payroll lines of client DIR into each employee's\n"
    "period-to-date and year-to-date totals of the employee file, and prints\n"
    "what changed per employee. Running it again in the same period changes\n"
    "nothing more.\n";

constexpr const char* kCloseUsage =
    "Usage: journal-books close DIR [--accept-dates]\n"
    "\n"
    "Closes the current period of client DIR: every account's balance is\n"
    "carried forward and its period totals start at zero (at the end of the\n"
    "fiscal year the year's net income goes to the retained earnings account\n"
    "of the client settings), the period's journal is kept in the archive\n"
    "DIR/PERIOD-mmddyy and a new journal starts, and the period end moves to\n"
    "the end of the next month. The close is one all-or-nothing change, the\n"
    "archive included: interrupted, it leaves either the open period and no\n"
    "archive or the closed period with its whole archive.\n"
    "The archive holds the files as they were and a MANIFEST with each\n"
    "file's size and check. 'journal-books report KIND DIR/PERIOD-mmddyy'\n"
    "prints a report of a closed period.\n"
    "\n"
    "Refused, with the reasons and nothing changed, while the journal total\n"
    "is not zero, journal-books check has findings, the employee update has\n"
    "not been run, anything is already in DIR under the archive's name (a\n"
    "link, a file, a directory: it is never removed or written), or a line\n"
    "is dated after the period end or before the period's first day outside\n"
    "the PADJ journal (each such line is named with its record and date).\n"
    "\n"
    "Options:\n"
    "  --accept-dates  close even though lines are dated outside the period;\n"
    "                  they are kept in the archive as they are\n";

constexpr const char* kReopenUsage =
    "Usage: journal-books reopen DIR\n"
    "\n"
    "Undoes the last close of client DIR, putting back every file it\n"
    "changed byte for byte and taking the archive away, as one all-or-nothing\n"
    "change, as long as nothing has been posted in the new period.\n"
    "\n"
    "Every file of the archive is checked against its MANIFEST before anything\n"
    "is written. Refused, naming the cause and with nothing changed, when the\n"
    "archive is a link or not a directory, its manifest is missing or damaged,\n"
    "one of its files (CLIENT included) is missing, cut short, emptied or\n"
    "overwritten, it holds a file the close did not keep, or the client's\n"
    "settings, chart, synonyms, employees or journal have changed since the\n"
    "close (reopening would lose that change).\n";

// The common start of the three: help, one client directory, the lock.
// Returns -1 when the command goes on.
int Begin(const char* command, const char* usage, const std::vector<std::string>& args, std::ostream& out,
          std::ostream& err, std::string& directory, const std::vector<OptionSpec>& options = {},
          CommandLine* parsed = nullptr) {
  // Help ends with kBooksOk and a wrong line with the usage code, so callers test for a code of
  // zero or more, not for a nonzero one.
  int exitCode = -1;
  if (!OneClientDirectory(args, usage, command, out, err, directory, exitCode, options, parsed)) return exitCode;
  return -1;
}

// Ends a command whose change was not made. The message may carry stored client text, so it is
// converted to UTF-8 before it is shown.
int Fail(const char* command, const ChangeResult& result, std::ostream& err) {
  CommandMessage(err, command) << Utf8OfStored(result.Message()) << '\n';
  return kBooksFailed;
}

}  // namespace

int RunUpdateEmployeesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const char* command = "update-employees";
  std::string directory;
  if (int code = Begin(command, kUpdateUsage, args, out, err, directory); code >= 0) return code;
  // Declared in the function's own scope, so the lock object outlives both the change and the
  // reading of the fields for the report.
  ClientLock lock;
  // One exit code is enough for a refusal here: with ClientUse::Change a waiting change is
  // recovered, and HoldClient never reports it as interrupted.
  if (!HoldClient(lock, directory, ClientUse::Change, command, err)) return kBooksFailed;
  EmployeeUpdateResult result = UpdateEmployees(ClientAccess::LockHeldByCaller(directory));
  if (!result.change.Made()) return Fail(command, result.change, err);
  // Read after the update and while the lock object still lives, for the client name and period
  // end in the report's heading.
  ClientFields fields;
  ReadClientFields(directory, fields);
  out << RenderReportText(EmployeeUpdateReport(result, fields.name, fields.periodEnd), PrintedToday());
  return kBooksOk;
}

int RunCloseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const char* command = "close";
  std::string directory;
  CommandLine line;
  // The parsed line is asked for as well, since the switch is needed later. Its name stands here,
  // in the usage text and in the Has call below; if the spellings differed, Has would quietly
  // answer false and the dates would not be accepted.
  if (int code = Begin(command, kCloseUsage, args, out, err, directory, {{"--accept-dates", false}}, &line);
      code >= 0)
    return code;
  ClientLock lock;
  if (!HoldClient(lock, directory, ClientUse::Change, command, err)) return kBooksFailed;
  // Progress is written to err as lines like "[2/5] ...", which leaves standard output with
  // nothing but the outcome, even when it is sent to a file.
  CloseResult result = ClosePeriod(ClientAccess::LockHeldByCaller(directory), [&](int step, int steps, const std::string& doing) {
    err << "[" << step << "/" << steps << "] " << doing << '\n';
  }, line.Has("--accept-dates"));
  if (!result.change.Made()) return Fail(command, result.change, err);
  // The closed period's end gives both the date shown and the archive's name: by the pattern in
  // the usage text, a period ending March 31, 2024 is kept in PERIOD-033124.
  out << "The period ending " << ShownDate(result.closedPeriodEnd) << " is closed and kept in "
      << ArchiveName(result.closedPeriodEnd) << "; the new period ends " << ShownDate(result.newPeriodEnd) << ".\n";
  // Income is held with the sign of a credit, negative for a profit, so it is turned for the
  // reader: -125000 cents is shown as a profit of 125000 cents, and 5000 as a loss of 5000.
  if (result.yearEnd)
    out << "The fiscal year's net income, " << ShownMoney(-result.netIncomeCents)
        << ", went to the retained earnings account.\n";
  return kBooksOk;
}

int RunReopenCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const char* command = "reopen";
  std::string directory;
  if (int code = Begin(command, kReopenUsage, args, out, err, directory); code >= 0) return code;
  ClientLock lock;
  if (!HoldClient(lock, directory, ClientUse::Change, command, err)) return kBooksFailed;
  // Takes no option to force it: when the module refuses, its message is passed on and the command
  // ends as failed.
  ChangeResult result = ReopenPeriod(ClientAccess::LockHeldByCaller(directory));
  if (!result.Made()) return Fail(command, result, err);
  // The fields must be read after the reopening, which puts the old settings back. If the close
  // had moved the end from January 31 to the end of February, reading earlier would name February
  // as the period that is open again.
  ClientFields fields;
  ReadClientFields(directory, fields);
  out << "The period ending " << ShownDate(fields.periodEnd) << " is open again.\n";
  return kBooksOk;
}
