/*
 * Posts the rows of a CSV file into a client's current period, guided by a column map or a rules
 * file. Control runs in one direction: options, then the map, then the CSV text, then the hold on
 * the client, then ImportLines, which does the checking and posting. The first three need no hold,
 * so a mistake in them is told without keeping anyone else waiting. The result comes back as one
 * ImportOutcome, and the rest of the run turns it into messages and an exit status.
 */
#include "books/import_command.h"

#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/import/line_import.h"
#include "modules/import/rules_file.h"
#include "records/format_number.h"
#include "records/single_byte_text.h"

namespace {

constexpr const char* kCommand = "import";

// Streamed in pieces, not kept as one constant, because the default journal code is put into the
// text from kDefaultImportJournal and so cannot differ from the one used.
void PrintUsage(std::ostream& out) {
  out << "Usage: journal-books import DIR FILE --map MAPFILE [--journal CODE] [--dry-run]\n"
         "                            [--include-duplicates] [--skip-outside-period]\n"
         "       journal-books import DIR FILE --rules RULESFILE [the same options]\n"

         "\n"
         "Posts the rows of FILE, a CSV file such as a bank statement or a spreadsheet\n"
         "(- for standard input), into the current period of client DIR as if each\n"
         "had been typed into the entry line: accounts checked and synonyms resolved,\n"
         "account totals and customer invoices updated, a description longer than 25\n"
         "characters split into memo lines. Every row is checked first; when any is\n"
         "wrong, nothing is written and each wrong row is named with its line number.\n"
         "The rows that pass are posted as one change: all of them, or none.\n"
         "FILE and MAPFILE must be plain files (FILE at most 64 MiB, MAPFILE at\n"
         "most 1 MiB); a directory, device or pipe is refused. Either may be - for\n"
         "standard input, not both.\n"
         "\n"
         "  --map MAPFILE          which columns hold what (below)\n"
         "  --journal CODE         the journal code of the lines (default "
      << kDefaultImportJournal
      << ")\n"
         "  --dry-run              show the lines that would be posted; write nothing\n"
         "  --include-duplicates   also post rows already posted: rows whose every\n"
         "                         line (date, reference, whole description,\n"
         "                         account, amount) the period holds, one posted\n"
         "                         line for one row (those are otherwise listed\n"
         "                         and skipped)\n"
         "  --skip-outside-period  list the rows dated outside the period and leave\n"
         "                         them out, instead of refusing the whole file\n"
         "\n"
         "FILE and the map are UTF-8 and may start with a byte-order mark; a\n"
         "character is stored as its Windows-1252 byte, one without is refused.\n"
         "A UTF-16 file, or one with NUL bytes, is refused whole.\n"
         "The listings and messages are UTF-8.\n"
         "\n"
         "The map file has one key = value a line; # starts a comment line.\n"
         "Columns are named by their header text or by number from 1.\n"
         "  delimiter = ,              , ; | or tab\n"
         "  header = yes               the first line read names the columns\n"
         "  skip = 0                   lines above the header to ignore\n"
         "  date = Date                with date-format = MM/DD/YYYY (tokens YYYY YY MM DD,\n"
         "                             e.g. YYYY-MM-DD, DD.MM.YYYY); inside the period\n"
         "  reference = Check          optional; at most 5 characters\n"
         "  description = Description\n"
         "  amount = Amount            signed; or debit = COLUMN and credit = COLUMN,\n"
         "                             posted as debit - credit\n"
         "  negate = no                read every amount with the other sign\n"
         "  decimal = .                or , for amounts written 1.234,56\n"
         "Then either every row names its account (a positive amount is a debit):\n"
         "  account = Account          an account number or a synonym\n"
         "or every row is a bank account's (a positive amount is money in):\n"
         "  bank-account = 1010\n"
         "  rule = PAYROLL -> 5100     a description holding the text (any case) posts\n"
         "  rule = RENT -> RENT        its other side to the account or synonym; the\n"
         "  default = 6999             first rule that matches wins, else the default\n"
         "  balance = yes              also post the bank account's line\n"
         "  match = ^AMZN -> 6100 out  a regular expression (any case) on the description,\n"
         "  match = Payee ~ Shell -> 6300 from 10 to 200\n"
         "                             or COLUMN ~ or row ~ before it; in or out, from\n"
         "                             and to (the amount's size) as conditions. rule and\n"
         "                             match lines are tried in file order; the first\n"
         "                             that matches wins, then:\n"
         "  default-in = 4000          the account of money in no rule matched,\n"
         "  default-out = 6999         of money out, before default\n"
         "  description-from = %Payee %Memo   the description built from columns\n"
         "  description-else = Memo    when the description is empty (may repeat)\n"
         "  bank-account-column = Acct each row's bank account; bank-account when empty\n"
         "  skip-if = Status ~ pending rows left out (row ~ PATTERN by default)\n"
         "  extra = Fee -> 6150        a second posting of a column's amount (may repeat)\n"
         "  currency = EUR \xE2\x82\xAC" "           codes or symbols written beside amounts\n"
         "  date-format = YYYY-MM-DD hh:mm:ss  a time of day (hh mm ss) is read, not kept\n"
         "A bank map's description starting with $ . or / is stored after a blank,\n"
         "as plain text.\n"         "\n"
         "--rules reads a CSV rules file of the plain-text accounting tools: skip,\n"
         "fields, separator, date-format, decimal-mark, if blocks with account2,\n"
         "account1, description, date, code, amount, amount-in, amount-out, currency.\n"
         "Accounts are ours by number, or by a comment \"; journal-books: ACCOUNT\"\n"
         "after the name or on the line above. Any other directive is refused with\n"
         "its line.\n"

         "\n"
         "Exit status: 0 imported (or checked), 1 nothing written, 2 a wrong command line.\n";
}

// Lists the rows that need a word of their own. They go to standard output with the result, since
// they do not make the run fail. The rows outside the period come first and the already posted
// ones after them, so the line numbers need not rise over the whole listing.
void ReportSkipped(const ImportOutcome& outcome, bool included, std::ostream& out) {
  for (const ImportProblem& row : outcome.outsidePeriod)
    out << "line " << row.line << ": left out; " << row.reason << '\n';
  // The same list serves both cases: with --include-duplicates its rows were posted too, and only
  // the wording changes. The shown text is in the stored single-byte form and has to be turned
  // into UTF-8 for printing.
  for (const SkippedRow& row : outcome.skipped)
    out << "line " << row.line << ": " << (included ? "posted again; " : "skipped; ") << "already posted as line "
        << row.postedLine << ": " << Utf8OfStored(row.shown) << '\n';
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line = ParseCommandLine(
      args, {{"--map"},
             {"--rules"},
             {"--journal"},
             {"--dry-run", false},
             {"--include-duplicates", false},
             {"--skip-outside-period", false}});
  if (line.help) {
    PrintUsage(out);
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 2) return UsageError(err, kCommand, "give a client directory and a CSV file.");
  // The two are equal when both are given or when neither is, and both cases are wrong. Asking for
  // --map again tells them apart: present means both were given, absent means neither.
  if (line.Has("--map") == line.Has("--rules"))
    return UsageError(err, kCommand,
                      line.Has("--map") ? "give --map MAPFILE or --rules RULESFILE, not both."
                                        : "give the map of the file's columns with --map MAPFILE.");
  const bool rules = line.Has("--rules");
  ImportOptions options;
  options.journal = line.Value("--journal", kDefaultImportJournal);
  // The default code goes through the same check as one that was typed. An empty reason means the
  // code is accepted.
  if (std::string reason = CheckImportJournal(options.journal); !reason.empty())
    return UsageError(err, kCommand, reason);
  options.dryRun = line.Has("--dry-run");
  options.includeDuplicates = line.Has("--include-duplicates");
  // Without this option a row dated outside the period counts as a problem and refuses the whole
  // file.
  options.leaveOutOutsidePeriod = line.Has("--skip-outside-period");

  const std::string& client = line.positionals[0];
  const std::string& file = line.positionals[1];
  const std::string mapFile = line.Value(rules ? "--rules" : "--map");
  // Standard input can be read to its end only once, so the second reader would find nothing.
  if (file == "-" && mapFile == "-")
    return UsageError(err, kCommand, "the CSV and the map cannot both come from standard input; give one as a file.");
  // The inputs are read, and their faults told, before the client is held.
  if (!StandardErrorOutsideClient(client, err)) return kBooksFailed;
  std::string csv, mapText;
  // The map is read before the CSV, so a fault in it is told without reading the larger file.
  if (!ReadCommandInput(kCommand, mapFile, kMaxMapInputBytes, mapText, err)) return kBooksFailed;
  ImportMap map;
  // Both parsers fill the same kind of map, so from here on the import does not care which option
  // was given.
  const std::vector<MapProblem> mapProblems = rules ? ParseRulesFile(mapText, map) : ParseImportMap(mapText, map);
  // Every problem is printed before the run stops, so that a map with three mistakes can be put
  // right in one go.
  for (const MapProblem& problem : mapProblems) {
    CommandMessage(err, kCommand) << ShownInputName(mapFile);
    if (problem.line > 0) err << " line " << problem.line;
    err << ": " << problem.reason << '\n';
  }
  if (!mapProblems.empty()) {
    CommandMessage(err, kCommand) << "nothing was written.\n";
    return kBooksFailed;
  }
  // Read whole, up to the size limit, before the client is held: input that arrives slowly on
  // standard input does not block others.
  if (!ReadCommandInput(kCommand, file, kMaxCsvInputBytes, csv, err)) return kBooksFailed;

  ClientLock lock;
  // A dry run takes the same hold for change as a real import.
  if (!HoldClient(lock, client, ClientUse::Change, kCommand, err)) return kBooksFailed;
  const ImportOutcome outcome = ImportLines(client, map, csv, options);
  // The outcome holds all that is printed below, so the client can be let go before the printing
  // starts.
  lock.Release();

  // There is no default, so a status without a case would run on into the success report. A new
  // failure status needs its own case that returns.
  switch (outcome.status) {
    // Refused means that rows or the file itself were found wrong: each problem is named, then
    // their number is told.
    case ImportOutcome::Status::Refused:
      for (const ImportProblem& problem : outcome.problems) {
        CommandMessage(err, kCommand) << ShownInputName(file);
        if (problem.line > 0) err << " line " << problem.line;
        err << ": " << problem.reason << '\n';
      }
      CommandMessage(err, kCommand) << CountText(static_cast<long long>(outcome.problems.size()), "problem")
                                    << "; nothing was written.\n";
      return kBooksFailed;
    // Failed carries one reason for the whole run in place of a list of problems.
    case ImportOutcome::Status::Failed:
      CommandMessage(err, kCommand) << outcome.failure << '\n';
      return kBooksFailed;
    case ImportOutcome::Status::Checked:
    case ImportOutcome::Status::Imported: break;
  }
  // Runs for a dry run as well, before the lines that would be posted.
  ReportSkipped(outcome, options.includeDuplicates, out);
  const bool dry = outcome.status == ImportOutcome::Status::Checked;
  if (dry)
    for (const std::string& shown : outcome.shownLines) out << Utf8OfStored(shown) << '\n';
  out << CountText(outcome.rows, "row") << (dry ? " would be posted" : " posted");
  // With no rows there is no first or last line to name.
  if (outcome.rows > 0) out << " as lines " << outcome.firstLine << " to " << outcome.lastLine;
  // With --include-duplicates these rows were not skipped, so they are left out of the count here.
  if (!options.includeDuplicates && !outcome.skipped.empty())
    out << "; " << outcome.skipped.size() << " already posted, skipped";
  if (!outcome.outsidePeriod.empty()) out << "; " << outcome.outsidePeriod.size() << " outside the period, left out";
  out << (dry ? ". Nothing was written (dry run).\n" : ".\n");
  // Lost output makes the run fail even when the lines are already posted; the status alone does
  // not prove that nothing was written.
  return out ? kBooksOk : kBooksFailed;
}
