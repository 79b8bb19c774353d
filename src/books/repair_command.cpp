/*
 * Repairs a client's derived figures and indexes from its journal lines, in the order plan, show,
 * ask, write, check. PlanRepair decides the changes and lists what it leaves alone, and the user
 * sees both before anything is written. A dry run stops there; otherwise, without --yes, a
 * question must be answered before MakeRepair writes the plan. One lock covers the whole run, so
 * the plan shown is the plan that is made.
 */
#include "books/repair_command.h"

#include <iostream>
#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/check/client_check.h"
#include "modules/repair/client_repair.h"
#include "records/format_number.h"
#include "records/single_byte_text.h"

namespace {

constexpr const char* kCommand = "repair";
// A separate status lets a script tell a client that could not be used from a repair that failed.
constexpr int kClientNotRead = 3;

constexpr const char* kUsage =
    "Usage: journal-books repair DIR [--dry-run] [--yes]\n"
    "\n"
    "Puts right, in client DIR, what the journal's lines decide of the findings\n"
    "of journal-books check: each account's period debits, period credits and\n"
    "prior-period adjustments (from the period's lines), the control record's\n"
    "line count and journal total, each customer's balance (what its invoices\n"
    "leave open), and the master indexes (COA.NDX, ARCUST.IDX, PAYEE.IDX,\n"
    "EMPLOYEE.IDX): entries put in key order, an entry added for a record that\n"
    "has none. Every change is shown, figure by figure, and then made as one\n"
    "all-or-nothing change once the question is answered yes (the default is\n"
    "no). What the lines cannot decide -- a damaged amount, a line posted to an\n"
    "account that is not in the chart, an index entry that points at no record\n"
    "or at a record of another code, a key given twice, a synonym that leads\n"
    "to no account -- is listed and left alone. Afterwards the client is\n"
    "checked again.\n"
    "\n"
    "Options:\n"
    "  --dry-run  show the changes and write nothing\n"
    "  --yes      make the changes without asking (for scripts)\n"
    "\n"
    "Exit status: 0 repaired, or nothing to repair; 1 not repaired (the answer\n"
    "was no, a file failed, or findings remain afterwards); 2 a wrong command\n"
    "line; 3 the client could not be used (missing, or open in a session);\n"
    "4 an interrupted change waits to be finished (journal-books recover DIR).\n";

}  // namespace

int RunRepairCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CommandLine line = ParseCommandLine(args, {{"--dry-run", false}, {"--yes", false}});
  // Help is given only for a line that parsed without error, so a mistyped option beside --help is
  // still reported.
  if (line.help && line.error.empty()) {
    out << kUsage;
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 1) return UsageError(err, kCommand, "give one client directory");
  const std::string directory = line.positionals[0];
  const bool dryRun = line.Has("--dry-run");
  ClientLock lock;
  // A dry run only reads, and so shares the client with other readers.
  if (ClientHold hold = HoldClient(lock, directory, dryRun ? ClientUse::Read : ClientUse::Change, kCommand, err); !hold)
    return hold.interrupted ? kBooksInterrupted : hold.outputRefused ? kBooksFailed : kClientNotRead;
  // The plan depends on the files staying as they were read. The lock is therefore not released
  // early but kept through the question and the check at the end.
  const RepairPlan plan = PlanRepair(directory);
  if (!plan.refusal.empty()) {
    CommandMessage(err, kCommand) << plan.refusal << ".\n";
    return kBooksFailed;
  }
  for (const RepairChange& c : plan.changes) out << Utf8OfStored(c.Line()) << '\n';
  if (!plan.leftAlone.empty()) {
    out << (plan.changes.empty() ? "" : "\n") << "Left alone (the lines do not decide them):\n";
    for (const CheckFinding& f : plan.leftAlone) out << Utf8OfStored(f.Line()) << '\n';
  }
  // With no changes the status still depends on the findings left alone: none gives success, while
  // two of them give failure although there was nothing to write.
  if (plan.Empty()) {
    out << "Nothing to repair in client " << directory << ".\n";
    return plan.leftAlone.empty() ? kBooksOk : kBooksFailed;
  }
  const std::string changes = CountText(static_cast<long long>(plan.changes.size()), "change");
  if (dryRun) {
    out << changes << " would be made; nothing was changed (--dry-run).\n";
    return kBooksOk;
  }
  if (!line.Has("--yes")) {
    // The prompt ends without a newline, so it is flushed to be visible before getline waits.
    out << "Make " << changes << " to client " << directory << "? [y/N] " << std::flush;
    std::string answer;
    // End of input and any answer beyond these four spellings count as no; "Yes" with one capital
    // is a no too.
    if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes" && answer != "YES")) {
      out << "Nothing was changed.\n";
      return kBooksFailed;
    }
  }
  const ChangeResult made = MakeRepair(ClientAccess::LockHeldByCaller(directory), plan);
  if (!made.Made()) {
    CommandMessage(err, kCommand) << made.Message() << '\n';
    return kBooksFailed;
  }
  out << changes << " made to client " << directory << ".\n";
  // A full check runs on the repaired files, so a repair that was written in full still exits as a
  // failure when findings remain, such as those left alone.
  const std::vector<CheckFinding> findings = CheckClient(directory);
  if (findings.empty()) {
    out << "journal-books check finds nothing wrong in it.\n";
    return kBooksOk;
  }
  out << "journal-books check still finds " << CountText(static_cast<long long>(findings.size()), "finding") << ":\n";
  for (const CheckFinding& f : findings) out << Utf8OfStored(f.Line()) << '\n';
  return kBooksFailed;
}
