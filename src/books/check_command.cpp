/*
 * Runs the consistency check on one client and prints what it finds. The command line yields the
 * directory, the client is held for checking, and CheckClient returns its findings as a list. The
 * findings go to out and their count to err, and the exit code tells a clean result, findings and
 * a client that could not be checked apart.
 */
#include "books/check_command.h"

#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/check/client_check.h"
#include "records/format_number.h"
#include "records/single_byte_text.h"

namespace {

constexpr const char* kCommand = "check";

// The client could not be checked at all (missing, a change not
// finished): apart from the findings' 1.
constexpr int kCheckNotDone = 3;

constexpr const char* kUsage =
    "Usage: journal-books check DIR\n"
    "\n"
    "Reads the whole client DIR and reports, one line per finding, where its\n"
    "files disagree with each other: the control record and the journal file, the\n"
    "journal total and its lines, each account's period totals and the period's\n"
    "lines, journal lines whose date is no day of the calendar (the close refuses\n"
    "them, --accept-dates or not), invoices and customer balances and the lines,\n"
    "index entries that point past their master file, master records that no\n"
    "index entry points at, index keys out of order or given twice, synonyms that lead to no account or that an earlier record of\n"
    "the same code hides, accounts whose kind contradicts the first income\n"
    "account of the settings, and a directory, link or other thing that is not a\n"
    "regular file under the undo file's name POSTING.JNL. It changes nothing.\n"
    "The findings are written in UTF-8.\n"
    "\n"
    "Exit status: 0 no finding, 1 findings or output that could not be written\n"
    "(a full disk, or standard output open on one of the client's files),\n"
    "2 a wrong command line,\n"
    "3 the client could not be read (missing),\n"
    "4 an interrupted change waits to be finished (journal-books recover DIR).\n";

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string directory;
  // A false result means the command ends here, after help or a wrong command line, with the code
  // left in exitCode. The directory is used only after a true result.
  if (int exitCode = kBooksOk; !OneClientDirectory(args, kUsage, kCommand, out, err, directory, exitCode))
    return exitCode;
  // Lives to the end of the function, so it spans the reading and the printing.
  ClientLock lock;
  // An interrupted change is tested first and gives 4, then refused output gives 1; otherwise the
  // client counts as not checked, 3.
  if (ClientHold hold = HoldClient(lock, directory, ClientUse::Check, kCommand, err); !hold)
    return hold.interrupted ? kBooksInterrupted : hold.outputRefused ? kBooksFailed : kCheckNotDone;
  const std::vector<CheckFinding> findings = CheckClient(directory);
  // Findings carry text as the client's files store it, so each line is converted to UTF-8 on its
  // way out.
  for (const CheckFinding& f : findings) out << Utf8OfStored(f.Line()) << '\n';
  // Without findings nothing is printed at all; the exit code 0 is the whole answer.
  if (findings.empty()) return kBooksOk;
  // The count goes to err, so a redirected out holds the findings alone, one per line.
  err << CountText(static_cast<long long>(findings.size()), "finding") << " in client " << directory << ".\n";
  return kBooksFailed;
}
