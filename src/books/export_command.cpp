/*
 * Writes a client's posted lines as a plain-text accounting journal or as CSV, for one period or
 * for all of them. The command line is checked first, then the client is held for reading and the
 * books are loaded into memory. The hold is given up before the text is made, since nothing after
 * that reads the client. Both ways, one period and all periods, end in the same output call, which
 * decides the exit status.
 */
#include "books/export_command.h"

#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/close/period_close.h"
#include "modules/export/books_export.h"
#include "modules/reports/period_history.h"

namespace {

constexpr const char* kCommand = "export";

void PrintUsage(std::ostream& out) {
  out << "Usage: journal-books export DIR --format ledger|csv [--period MMDDYY | --all-periods]\n"
         "       [--output FILE]\n"
         "\n"
         "Writes the period's lines of client DIR for other programs:\n"
         "  ledger   a plain-text accounting journal that ledger and hledger read\n"
         "           alike: the accounts declared, the opening balances, then one\n"
         "           transaction per run of lines with the same journal code, date\n"
         "           and reference, ended where its postings sum to zero. The\n"
         "           characters either program would take for a date, tag, code or\n"
         "           comment mark are written as their fullwidth forms (U+FF1A for \":\")\n"
         "  csv      one row per line: record,journal,date,reference,description,account,amount\n"
         "\n"
         "  --period MMDDYY   the closed period ending MMDDYY (its archive PERIOD-MMDDYY,\n"
         "                    a directory of DIR, never a link) instead of the current one\n"
         "  --all-periods     every closed period kept in DIR and the current one as one\n"
         "                    journal: one opening-balances transaction, then before each\n"
         "                    later period a \"Balance forward\" transaction (\"Year-end\n"
         "                    close and balance forward\" when it starts a fiscal year)\n"
         "                    that takes every account from the end of the period before\n"
         "                    to the balance forward this one counts; a prior-period\n"
         "                    adjustment is dated on its period's first day. Every\n"
         "                    account's balance at each period end is the trial balance\n"
         "                    of that period. The CSV gains a first column, period\n"
         "  --output FILE     write to FILE instead of standard output; FILE is written\n"
         "                    whole or not at all, and never inside the client\n"
         "\n"
         "The client is only read. A failed write exits 1 with the reason.\n";
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // An option marked false stands alone; the others take a value.
  CommandLine line = ParseCommandLine(args, {{"--format"}, {"--period"}, {"--output"}, {"--all-periods", false}});
  if (line.help) {
    PrintUsage(out);
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 1) return UsageError(err, kCommand, "give one client directory.");
  const std::string format = line.Value("--format");
  if (format != "ledger" && format != "csv") return UsageError(err, kCommand, "give --format ledger or --format csv.");

  const std::string& client = line.positionals[0];
  const std::string output = line.Value("--output", "-");
  const std::string period = line.Value("--period");
  // Only the form of the date is judged here, by whether an archive directory can be named from
  // it. Whether that archive exists is asked later, under the lock.
  if (line.Has("--period") && ArchiveClientDirectory(client, period).empty())
    return UsageError(err, kCommand, "give --period as MMDDYY, the end of a closed period (033124).");
  if (line.Has("--period") && line.Has("--all-periods"))
    return UsageError(err, kCommand, "give --period or --all-periods, not both.");
  ClientLock lock;
  // An interrupted wait for the client has its own exit status, so that a caller can tell it from
  // a client that could not be held.
  if (ClientHold hold = HoldClient(lock, client, ClientUse::Read, kCommand, err); !hold)
    return hold.interrupted ? kBooksInterrupted : kBooksFailed;
  // Comes before any loading, so a forbidden output place is refused without reading the books.
  if (!OutputOutsideClient(kCommand, output, client, err)) return kBooksFailed;
  // The archive is a directory of the client, read under the client's lock.
  std::string books_dir = client;
  if (line.Has("--period")) {
    // An empty answer means the archive was found, and books_dir then names it in place of the
    // client directory. Otherwise the answer is the reason to print.
    if (std::string missing = FindArchive(client, period, books_dir); !missing.empty()) {
      CommandMessage(err, kCommand) << missing << ".\n";
      return kBooksFailed;
    }
  }
  std::string error;
  if (line.Has("--all-periods")) {
    std::vector<BookPeriod> periods;
    std::vector<ClientBooks> books;
    bool loaded = ListBookPeriods(client, periods, error);
    // Sized before the loop so that books[i] belongs to periods[i]. When the listing failed,
    // loaded is already false and the loop does not run. When the second of three periods fails to
    // load, the third is not tried and error still tells of the second.
    books.resize(periods.size());
    for (std::size_t i = 0; loaded && i < periods.size(); ++i)
      loaded = LoadPeriodBooks(periods[i], books[i], error, kBookLines | kBookChart);
    if (!loaded) {
      CommandMessage(err, kCommand) << error << ".\n";
      return kBooksFailed;
    }
    // Everything needed is in books by now, so a slow reader of the output does not keep the
    // client held.
    lock.Release();
    const std::string text = format == "ledger" ? AllPeriodsLedgerJournalText(books) : AllPeriodsCsvText(books);
    return WriteCommandOutput(kCommand, output, text, out, err) ? kBooksOk : kBooksFailed;
  }
  ClientBooks books;
  // Asks for the lines and the chart only, the two parts the export is made from.
  if (!LoadClientBooks(books_dir, books, error, kBookLines | kBookChart)) {
    CommandMessage(err, kCommand) << error << ".\n";
    return kBooksFailed;
  }
  lock.Release();
  // The format was checked to be one of two, so whatever is not ledger is csv here.
  const std::string text = format == "ledger" ? LedgerJournalText(books) : LinesCsvText(books);
  return WriteCommandOutput(kCommand, output, text, out, err) ? kBooksOk : kBooksFailed;
}
