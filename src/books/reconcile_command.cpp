/*
 * Runs the bank reconciliation from the command line, both the working command and its report. The
 * working command turns arguments into a statement start, loads a Reconciliation under a change
 * lock, sets marks in memory from the bank's CSV and then from --clear, and writes them with one
 * save at the end, so an error on the way leaves the marks on file as they were. Discarding takes
 * a separate short path. The report command takes a read lock, loads the books and the bank state,
 * releases the lock and renders the statement as text, CSV or PDF.
 */
#include "books/reconcile_command.h"

#include <cctype>
#include <ostream>
#include <sstream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "books/report_command.h"
#include "modules/reconcile/reconciliation.h"
#include "modules/reconcile/statement_match.h"
#include "modules/reports/report_render.h"
#include "records/fixed_text.h"
#include "records/single_byte_text.h"

namespace {

constexpr const char* kCommand = "reconcile";

void PrintUsage(std::ostream& out) {
  out << "Usage: journal-books reconcile DIR ACCOUNT [--statement-date MMDDYY] [--balance AMOUNT]\n"
         "                              [--match FILE --map MAP] [--clear REC...] [--finish]\n"
         "       journal-books reconcile DIR ACCOUNT --discard\n"
         "\n"
         "Reconciles bank account ACCOUNT of client DIR against the bank's statement\n"
         "and lists every line not cleared yet, up to the statement date, with its\n"
         "mark, then the cleared balance, the statement balance and the difference.\n"
         "\n"
         "  --statement-date MMDDYY  the statement's date (default: the statement begun)\n"
         "  --balance AMOUNT         the statement's ending balance (default: as begun)\n"
         "  --match FILE --map MAP   marks the lines the bank's CSV shows (the map as\n"
         "                           for import: date, reference, amount)\n"
         "  --clear REC...           marks these lines: record numbers of the period,\n"
         "                           C1, C2, ... for the lines carried from earlier periods;\n"
         "                           -REC takes a mark off\n"
         "  --finish                 finishes the statement (only at a difference of 0.00)\n"
         "  --discard                drops the statement begun and its marks; the\n"
         "                           finished statements stay (a period is reopened\n"
         "                           only while nothing of the new one is begun)\n"
         "\n"
         "The marks are kept for the next time. The first statement of an account\n"
         "starts from its balance forward at the start of the period, taken as\n"
         "cleared; each later one from the last finished statement's balance.\n";
}

// Lists one side of the statement: the flag selects lines whose Deposit() equals it, so two calls
// with true and false cover r.lines without overlap. A side with no lines prints (none) instead of
// a bare heading.
void PrintLines(std::ostream& out, const Reconciliation& r, bool deposits) {
  out << (deposits ? "Deposits\n" : "Payments\n");
  bool any = false;
  for (const ReconLine& l : r.lines) {
    if (l.Deposit() != deposits) continue;
    any = true;
    // Reference and description are brought to their column width while still in the stored
    // one-byte text and converted to UTF-8 afterwards. In the other order a letter that takes two
    // bytes in UTF-8 would count twice and shift the amount column.
    out << "  [" << (l.marked ? 'x' : ' ') << "] " << FixedText(l.Name(), 6) << FixedText(ShownDate(l.Date()), 10)
        << Utf8OfStored(FixedText(l.Reference(), 7)) << Utf8OfStored(FixedText(l.Description(), 26))
        << PadLeft(ShownMoney(l.cents), 16) << '\n';
  }
  if (!any) out << "  (none)\n";
}

}  // namespace

void PrintReconciliation(std::ostream& out, const Reconciliation& r) {
  // An empty startStatement means that no finished statement supplies the start, so it is labelled
  // as the period's balance forward.
  out << "Account " << TrimBlanks(r.account) << ' ' << Utf8OfStored(r.accountName) << ", statement of "
      << ShownDate(r.statementDate) << '\n'
      << "Starts from " << ShownMoney(r.startBalance)
      << (r.startStatement.empty() ? " (the balance forward at the start of the period)"
                                   : " (the statement of " + ShownDate(r.startStatement) + ")")
      << '\n';
  PrintLines(out, r, true);
  PrintLines(out, r, false);
  out << "Cleared balance    " << PadLeft(ShownMoney(r.ClearedBalance()), 16) << '\n'
      << "Statement balance  " << PadLeft(ShownMoney(r.statementBalance), 16) << '\n'
      << "Difference         " << PadLeft(ShownMoney(r.Difference()), 16) << '\n';
}

int RunReconcileCommand(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
  // "-12" and "-C3" take a mark off; no option reads like them. The value
  // of --balance is an amount, and its minus sign the amount's.
  std::vector<std::string> args = given;
  // Mark removals must be disguised before parsing, or they would look like options. With "--clear
  // 12 -7 -C3" the records become "12", "~7" and "~C3"; "--clear" itself stays, since its second
  // character is a dash, and so does a bare "-C", which has no digit after it.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string& a = args[i];
    // In "--balance -50.00" the value would otherwise become "~50.00" and lose its minus sign.
    if (i > 0 && args[i - 1] == "--balance") continue;
    if (a.size() > 1 && a[0] == '-' &&
        (std::isdigit(static_cast<unsigned char>(a[1])) ||
         (a[1] == 'C' && a.size() > 2 && std::isdigit(static_cast<unsigned char>(a[2])))))
      a[0] = '~';
  }
  CommandLine line = ParseCommandLine(args, {{"--statement-date"},
                                             {"--balance"},
                                             {"--match"},
                                             {"--map"},
                                             {"--clear"},
                                             {"--finish", false},
                                             {"--discard", false}});
  if (line.help) {
    PrintUsage(out);
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() < 2) return UsageError(err, kCommand, "give a client directory and an account.");
  if (line.Has("--discard")) {
    if (line.positionals.size() > 2 || line.values.size() > 1)
      return UsageError(err, kCommand, "--discard takes only a client directory and an account.");
    const std::string& client = line.positionals[0];
    ClientLock lock;
    if (!HoldClient(lock, client, ClientUse::Change, kCommand, err)) return kBooksFailed;
    const ChangeResult result = DiscardReconciliation(ClientAccess::LockHeldByCaller(client), line.positionals[1]);
    lock.Release();
    if (!result.Made()) {
      CommandMessage(err, kCommand) << Utf8OfStored(result.Message()) << '\n';
      return kBooksFailed;
    }
    out << "The statement begun for account " << line.positionals[1] << " and its marks are discarded.\n";
    return out ? kBooksOk : kBooksFailed;
  }
  // Gathers the records to mark. --clear takes one value, so further records arrive as positionals
  // after the account: "DIR 1010 --clear 12 C3" gives the value 12 and the positionals DIR, 1010
  // and C3, and the list becomes 12, C3. Without --clear a third positional has no meaning and is
  // refused.
  std::vector<std::string> clear;
  if (line.Has("--clear")) {
    clear.push_back(line.Value("--clear"));
    clear.insert(clear.end(), line.positionals.begin() + 2, line.positionals.end());
  } else if (line.positionals.size() > 2) {
    return UsageError(err, kCommand, "unexpected '" + line.positionals[2] + "'.");
  }
  if (line.Has("--match") != line.Has("--map")) return UsageError(err, kCommand, "give --match and --map together.");
  // The balance starts as nullopt so that a balance not given stays distinct from one given as
  // 0.00.
  ReconciliationStart start{line.positionals[1], line.Value("--statement-date"), std::nullopt};
  if (line.Has("--balance")) {
    start.balance = ParseAmount(line.Value("--balance"));
    if (!start.balance) return UsageError(err, kCommand, "the balance '" + line.Value("--balance") + "' is not an amount.");
  }
  std::string mapText, csvText;
  if (line.Has("--match")) {
    // Both inputs are read before the client is locked, so a slow or unreadable file does not keep
    // other sessions out.
    if (!ReadCommandInput(kCommand, line.Value("--map"), kMaxMapInputBytes, mapText, err) ||
        !ReadCommandInput(kCommand, line.Value("--match"), kMaxCsvInputBytes, csvText, err))
      return kBooksFailed;
  }

  const std::string& client = line.positionals[0];
  ClientLock lock;
  // The lock spans opening, marking and saving, so the lines that are marked are still the
  // client's lines when they are saved.
  if (!HoldClient(lock, client, ClientUse::Change, kCommand, err)) return kBooksFailed;
  Reconciliation r;
  std::string refusal;
  if (!OpenReconciliation(client, start, r, refusal)) {
    CommandMessage(err, kCommand) << Utf8OfStored(refusal) << " Nothing was changed.\n";
    return kBooksFailed;
  }
  if (line.Has("--match")) {
    // Marks go into r alone. When the match reports problems the function returns before the save,
    // and any marks already set vanish with r.
    const StatementMatch match = MatchStatement(r, mapText, csvText);
    if (!match.problems.empty()) {
      for (const std::string& p : match.problems)
        CommandMessage(err, kCommand) << ShownInputName(line.Value("--match")) << ": " << p << '\n';
      CommandMessage(err, kCommand) << "nothing was changed.\n";
      return kBooksFailed;
    }
    out << match.marked << (match.marked == 1 ? " line" : " lines") << " marked from the statement file.\n";
    for (const std::string& row : match.unmatched) out << "No line for: " << row << '\n';
  }
  // This comes after the match so that the user has the last word: if the CSV marked record 12,
  // "--clear -12" arrives as "~12", Find is asked for "12" and the mark comes off. Names are taken
  // in order, so of "12 -12" the later one wins.
  for (const std::string& name : clear) {
    const bool off = !name.empty() && name[0] == '~';
    ReconLine* l = r.Find(off ? name.substr(1) : name);
    if (!l) {
      CommandMessage(err, kCommand) << "there is no uncleared line " << (off ? name.substr(1) : name)
                                    << " of account " << TrimBlanks(r.account) << " up to "
                                    << ShownDate(r.statementDate) << ". Nothing was changed.\n";
      return kBooksFailed;
    }
    l->marked = !off;
  }
  const bool finish = line.Has("--finish");
  const ChangeResult result = SaveReconciliation(ClientAccess::LockHeldByCaller(client), r, finish);
  lock.Release();
  // The figures are printed before the result is examined, so a save that is refused still shows
  // the balances and the difference. Only r is read, which needs no lock.
  PrintReconciliation(out, r);
  if (!result.Made()) {
    CommandMessage(err, kCommand) << Utf8OfStored(result.Message()) << '\n';
    return kBooksFailed;
  }
  out << (finish ? "The statement of " + ShownDate(r.statementDate) + " is finished.\n"
                 : "The marks are kept; the statement is finished with --finish at a difference of 0.00.\n");
  // A failed standard output gives a failure status even though the marks are already saved.
  return out ? kBooksOk : kBooksFailed;
}

int RunReconciliationReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  constexpr const char* kReport = "report";
  CommandLine line = ParseCommandLine(
      args, {{"--period"}, {"--pdf"}, {"--csv"}, {"--text", false}, {"--cleared", false}});
  if (line.help) {
    out << "Usage: journal-books report reconciliation DIR ACCOUNT [--period MMDDYY] [--cleared]\n"
           "                                          [--pdf FILE | --csv FILE | --text]\n"
           "\n"
           "The reconciliation of bank account ACCOUNT: the statement balance, the\n"
           "deposits in transit, the outstanding payments, the adjusted balance, the\n"
           "book balance and the difference, and each outstanding line.\n"
           "  --period MMDDYY  the statement of that date (default: the one begun, else\n"
           "                   the last finished); a closed period's statements are\n"
           "                   reported from its archive, DIR/PERIOD-MMDDYY\n"
           "  --cleared        lists the lines the statement cleared too\n";
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kReport, line.error);
  // args still begin with the word reconciliation, so the client is positional 1 and the account
  // positional 2.
  if (line.positionals.size() != 3) return UsageError(err, kReport, "give reconciliation, a client directory and an account.");
  if (line.Has("--pdf") + line.Has("--csv") + line.Has("--text") > 1)
    return UsageError(err, kReport, "give only one of --pdf, --csv and --text.");
  const std::string& client = line.positionals[1];
  // Without --pdf or --csv the name falls back to "-", standard output, which serves text as well.
  const std::string output = line.Has("--pdf") ? line.Value("--pdf") : line.Value("--csv", "-");
  ClientLock lock;
  if (ClientHold hold = HoldClient(lock, client, ClientUse::Read, kReport, err); !hold)
    return hold.interrupted ? kBooksInterrupted : kBooksFailed;
  if (!OutputOutsideClient(kReport, output, client, err)) return kBooksFailed;
  ClientBooks books;
  std::string error;
  if (!LoadClientBooks(client, books, error, kBookLines | kBookChart)) {
    CommandMessage(err, kReport) << error << ".\n";
    return kBooksFailed;
  }
  bankrec::BankState state;
  // The comparison relies on the order of StateRead: results after Missing are errors, while a
  // client that has no state yet goes on.
  if (bankrec::ReadBankState(client, state, error) > bankrec::StateRead::Missing) {
    CommandMessage(err, kReport) << "the reconciliation state BANKREC cannot be read: " << error << ".\n";
    return kBooksFailed;
  }
  // From here the report is built from books and state in memory, so other sessions need not wait
  // for the rendering or the output.
  lock.Release();
  Reconciliation r;
  std::vector<ReconLine> cleared;
  if (!OpenReportedStatement(books, state, line.positionals[2], line.Value("--period"), r, cleared, error)) {
    CommandMessage(err, kReport) << Utf8OfStored(error) << '\n';
    return kBooksFailed;
  }
  const Report report = ReconciliationReport(books, r, line.Has("--cleared"));
  std::string bytes;
  if (line.Has("--pdf")) {
    // The document is completed in bytes before WriteCommandOutput is called, so a PDF failure
    // writes nothing.
    if (!WriteReportPdf(report, bytes, error)) {
      CommandMessage(err, kReport) << error << '\n';
      return kBooksFailed;
    }
  } else {
    bytes = line.Has("--csv") ? RenderReportCsv(report) : RenderReportText(report, PrintedToday());
  }
  return WriteCommandOutput(kReport, output, bytes, out, err) ? kBooksOk : kBooksFailed;
}
