/*
 * Builds one report on a client and sends it to standard output or a file as text, CSV or PDF. The
 * options are checked before the client is touched; then the report is built under a read lock,
 * the lock is released, and the finished report is rendered to bytes and written. Reconciliation
 * reports branch off at the start to their own command. PDF output goes through a writer that the
 * program has to install with SetReportPdfWriter, and both report commands share it.
 */
#include "books/report_command.h"

#include <ctime>
#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/reports/period_history.h"
#include "books/reconcile_command.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"
#include "modules/reports/statement_books.h"

namespace {

constexpr const char* kCommand = "report";

// The writer lives in a function-local static, so it exists at first use whatever the order in
// which files initialise their globals. It is empty until one is set, and the code tests that
// before a call.
ReportPdfWriter& PdfWriter() {
  static ReportPdfWriter writer;
  return writer;
}

constexpr const char* kReconciliationKind = "reconciliation";

// The names come from ReportKinds, so the usage and error texts follow that table. Reconciliation
// is appended by hand because it is dispatched before FindReportKind is asked. Two kinds named
// journal and ledger would give "journal|ledger|reconciliation".
std::string KindList() {
  std::string list;
  for (const ReportInfo& info : ReportKinds()) list += (list.empty() ? "" : "|") + std::string(info.commandName);
  return list + "|" + kReconciliationKind;
}

void PrintUsage(std::ostream& out) {
  out << "Usage: journal-books report " << KindList() << " DIR [--period MMDDYY]\n"
      << "       [--columns LIST] [--pdf FILE | --csv FILE | --text]\n"
         "\n"
         "Prints one report over a period of client DIR:\n"
         "  journal         every line in record order, totals per journal code\n"
         "  ledger          each account's lines with a running balance\n"
         "  trial-balance   every account with a balance, debit and credit\n"
         "  open-invoices   open receivables and payables, aged from the period end\n"
         "  payroll         the period's payroll lines by employee\n"
         "  ytd-ledger      each account over the fiscal year so far: its opening\n"
         "                  balance, every period's lines with a running balance\n"
         "                  across the months, and each period's ending balance\n"
         "  balance-sheet   assets, liabilities and equity at the period end\n"
         "  income-statement  income and expenses, net income\n"
         "  reconciliation  a bank account against its statement (DIR ACCOUNT [--period MMDDYY]\n"
         "                  [--cleared]; journal-books report reconciliation --help)\n"
         "\n"
         "  --period MMDDYY  the closed period ending MMDDYY (its archive PERIOD-MMDDYY\n"
         "                   in DIR, never a link) instead of the current one; the\n"
         "                   heading names that period end, and ytd-ledger runs over\n"
         "                   its fiscal year up to it. A period not kept is refused\n"
         "                   with the periods there are\n"
         "  --columns LIST   the statements' columns, separated by commas (default\n"
         "                   period,ytd): period, ytd, last-year (the same period a\n"
         "                   year earlier), last-ytd, difference and change (of each\n"
         "                   comparison with last year, in money and per cent),\n"
         "                   percent (income statement: of total income)\n"
         "  --text       plain text on standard output (the default)\n"
         "  --csv FILE   CSV, one header line and one row per report line (- for standard output)\n"
         "  --pdf FILE   PDF, as the print preview prints it\n"
         "\n"
         "DIR may be a closed period's archive (DIR/PERIOD-MMDDYY); no output then\n"
         "goes into the client that holds it either.\n"
         "FILE is written whole or not at all, and never inside the client. Text\n"
         "and CSV are UTF-8. The client is only read. The report is refused while\n"
         "another session has the client open or a change to its files is half\n"
         "done. A failed write, to standard output too, exits 1 with the reason.\n";
}

}  // namespace

void SetReportPdfWriter(ReportPdfWriter writer) { PdfWriter() = std::move(writer); }

bool WriteReportPdf(const Report& report, std::string& bytes, std::string& error) {
  if (!PdfWriter()) {
    error = "this build cannot write PDF.";
    return false;
  }
  return PdfWriter()(report, PrintedToday(), bytes, error);
}

// Gives the local date as ten characters, such as 03/31/2024, which fit the buffer with their
// ending null. localtime_r fills a struct of this call, unlike localtime with its shared one.
std::string PrintedToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%Y", &local);
  return text;
}

int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The reconciliation takes an account besides the client.
  if (!args.empty() && args[0] == kReconciliationKind) return RunReconciliationReport(args, out, err);
  CommandLine line =
      ParseCommandLine(args, {{"--pdf"}, {"--csv"}, {"--text", false}, {"--period"}, {"--columns"}});
  if (line.help) {
    PrintUsage(out);
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 2) return UsageError(err, kCommand, "give a report (" + KindList() + ") and a client directory.");
  const ReportInfo* info = FindReportKind(line.positionals[0]);
  if (!info) return UsageError(err, kCommand, "unknown report '" + line.positionals[0] + "'; choose one of " + KindList() + ".");
  // The switches add up as 0 or 1 each, so --csv together with --text gives 2 and is refused; none
  // at all means text.
  int formats = line.Has("--pdf") + line.Has("--csv") + line.Has("--text");
  if (formats > 1) return UsageError(err, kCommand, "give only one of --pdf, --csv and --text.");
  // An empty period end names no period; the current one is had by leaving
  // --period out.
  if (line.Has("--period") && line.Value("--period").empty())
    return UsageError(err, kCommand, "give --period as MMDDYY, the end of a kept period (033124).");
  const bool statement = IsStatementKind(info->kind);
  StatementColumns columns;
  if (line.Has("--columns")) {
    if (!statement) return UsageError(err, kCommand, "--columns is taken by balance-sheet and income-statement.");
    std::string why;
    if (!ParseStatementColumns(line.Value("--columns"), columns, why)) return UsageError(err, kCommand, why + ".");
  }
  // Tested here, before the lock and the build, so that a missing writer costs no work on the
  // client.
  if (line.Has("--pdf") && !PdfWriter()) {
    CommandMessage(err, kCommand) << "this build cannot write PDF.\n";
    return kBooksFailed;
  }

  const std::string& client = line.positionals[1];
  const std::string output = line.Has("--pdf") ? line.Value("--pdf") : line.Value("--csv", "-");
  ClientLock lock;
  if (ClientHold hold = HoldClient(lock, client, ClientUse::Read, kCommand, err); !hold)
    return hold.interrupted ? kBooksInterrupted : kBooksFailed;
  // A target inside the client is refused before the report is built, because the command must
  // leave the client's files as they are.
  if (!OutputOutsideClient(kCommand, output, client, err)) return kBooksFailed;
  // An archive is a directory of the client, read under the client's lock.
  Report report;
  std::string error;
  // An empty period was refused above, so an empty value here can only mean that --period was left
  // out and the current period is wanted. A statement kind other than BalanceSheet is built as an
  // income statement, so a third statement kind would need its own branch.
  const bool built =
      statement ? BuildStatement(client,
                                 info->kind == ReportKind::BalanceSheet ? StatementKind::BalanceSheet
                                                                        : StatementKind::IncomeStatement,
                                 line.Value("--period"), columns, report, error)
                : BuildPeriodReport(client, info->kind, line.Value("--period"), report, error);
  if (!built) {
    CommandMessage(err, kCommand) << error << ".\n";
    return kBooksFailed;
  }
  // The report now holds what rendering needs, so a slow reader of the output does not keep the
  // client locked.
  lock.Release();

  std::string bytes;
  if (line.Has("--pdf")) {
    if (!PdfWriter()(report, PrintedToday(), bytes, error)) {
      CommandMessage(err, kCommand) << error << "\n";
      return kBooksFailed;
    }
  } else {
    // PrintedToday goes into text and PDF but is not given to the CSV renderer, so the CSV call
    // depends on the report alone.
    bytes = line.Has("--csv") ? RenderReportCsv(report) : RenderReportText(report, PrintedToday());
  }
  return WriteCommandOutput(kCommand, output, bytes, out, err) ? kBooksOk : kBooksFailed;
}
