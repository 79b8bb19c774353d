/*
 * Supplies the chart and synonyms commands as two descriptions for the shared RunTransferCommand,
 * which gets the arguments and streams. Each description joins a name and usage text to an export
 * and an import function. Those four functions open a ChartBooks on the client access they are
 * given and leave the CSV work to the chart transfer module.
 */
#include "books/chart_commands.h"

#include "books/transfer_command.h"
#include "modules/chart/chart_transfer.h"

namespace {

// Spells out the columns and limits of the CSV for the user. The rules themselves are applied in
// the import, so a change to either must be carried over to the other.
constexpr const char* kChartUsage =
    "Usage: journal-books chart export DIR\n"
    "       journal-books chart import DIR FILE\n"
    "\n"
    "export writes the chart of accounts of client DIR as CSV on standard\n"
    "output, in account number order. import reads FILE (- for standard input)\n"
    "and puts it into the chart: accounts already there are updated by number\n"
    "and keep their period totals, the others are added.\n"
    "\n"
    "The CSV has the header\n"
    "  account,description,kind,postable,balance_forward\n"
    "account 1 to 6 characters in capitals; description at most 30 characters;\n"
    "kind asset, liability, equity, income, expense or empty; postable yes or\n"
    "no (a heading is no); balance_forward a plain decimal such as -1234.56.\n"
    "Every row is checked first: when any row is wrong nothing is written and\n"
    "each wrong row is named with its line number. When the client's first\n"
    "income account is blank, the import sets it to the lowest account of kind\n"
    "income or expense and says so.\n"

    "The CSV is UTF-8 both ways (an import may start with a byte-order mark).\n";

constexpr const char* kSynonymsUsage =
    "Usage: journal-books synonyms export DIR\n"
    "       journal-books synonyms import DIR FILE\n"
    "\n"
    "export writes the account synonyms of client DIR as CSV on standard\n"
    "output, in the order of the synonym file. import reads FILE (- for\n"
    "standard input): codes already there are pointed at their new account\n"
    "and keep their place; the others are added in code order while the file\n"
    "is in code order, else at its end. A record whose code an earlier record\n"
    "holds too is hidden from the account lookup; export lists it as the file\n"
    "holds it, with its own account, and journal-books check reports it.\n"
    "\n"
    "The CSV has the header\n"
    "  code,account\n"
    "code 1 to 6 characters in capitals, never an account number; account the\n"
    "postable account (or another synonym) it stands for. Every row is checked\n"
    "first: when any row is wrong nothing is written and each wrong row is\n"
    "named with its line number.\n"
    "The CSV is UTF-8 both ways (an import may start with a byte-order mark).\n";

// Returns the whole CSV as text instead of writing it, so this function needs no stream. The
// ChartBooks lasts only for this call.
std::string ExportChart(const ClientAccess& access) {
  ChartBooks chart(access);
  return ExportChartCsv(chart);
}
// Synonyms are reached through ChartBooks as well, the same class that serves the accounts.
std::string ExportSynonyms(const ClientAccess& access) {
  ChartBooks chart(access);
  return ExportSynonymCsv(chart);
}
// The csv is a view, so the caller must keep its text alive until the call returns. Wrong rows are
// reported through the ImportResult; nothing is printed here.
ImportResult ImportChart(const ClientAccess& access, std::string_view csv) {
  ChartBooks chart(access);
  return ImportChartCsv(chart, csv);
}
ImportResult ImportSynonyms(const ClientAccess& access, std::string_view csv) {
  ChartBooks chart(access);
  return ImportSynonymCsv(chart, csv);
}

// The fields are filled by position. The chart and synonym functions have the same signatures, so
// a mixed-up pair would still compile and would work on the wrong list.
const TransferCommand kChart{"chart", kChartUsage, "account", ExportChart, ImportChart};
const TransferCommand kSynonyms{"synonyms", kSynonymsUsage, "synonym", ExportSynonyms, ImportSynonyms};

}  // namespace

// The arguments start after the word chart, so the first one is export or import.
int RunChartCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunTransferCommand(kChart, args, out, err);
}

int RunSynonymsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunTransferCommand(kSynonyms, args, out, err);
}
