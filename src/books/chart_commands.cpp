#include "books/chart_commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/chart/chart_transfer.h"

namespace {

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
    "each wrong row is named with its line number.\n";

constexpr const char* kSynonymsUsage =
    "Usage: journal-books synonyms export DIR\n"
    "       journal-books synonyms import DIR FILE\n"
    "\n"
    "export writes the account synonyms of client DIR as CSV on standard\n"
    "output, in code order. import reads FILE (- for standard input): codes\n"
    "already there are pointed at their new account, the others are added.\n"
    "\n"
    "The CSV has the header\n"
    "  code,account\n"
    "code 1 to 6 characters in capitals, never an account number; account the\n"
    "postable account (or another synonym) it stands for. Every row is checked\n"
    "first: when any row is wrong nothing is written and each wrong row is\n"
    "named with its line number.\n";

struct Transfer {
  const char* name;  // "chart", "synonyms"
  const char* usage;
  std::string (*exportCsv)(ChartBooks&);
  ImportResult (*importCsv)(ChartBooks&, std::string_view);
  const char* what;  // "accounts", "synonyms"
};

bool ReadInput(const std::string& file, std::string& text) {
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return !std::cin.bad();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

int Run(const Transfer& t, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line = ParseCommandLine(args, {});
  if (!line.error.empty()) return UsageError(err, t.name, line.error);
  if (line.help) {
    out << t.usage;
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
  if (importing && !ReadInput(p[2], csv)) {
    CommandMessage(err, command) << "the file " << p[2] << " cannot be read; nothing was written.\n";
    return kBooksFailed;
  }
  ClientLock lock;
  if (!HoldClient(lock, directory, importing ? ClientUse::Change : ClientUse::Read, command, err)) return kBooksFailed;
  ClientAccess access = ClientAccess::LockHeldByCaller(directory);
  ChartBooks chart(access);
  if (!importing) {
    out << t.exportCsv(chart);
    return out ? kBooksOk : kBooksFailed;
  }
  ImportResult result = t.importCsv(chart, csv);
  for (const ImportProblem& problem : result.problems) {
    CommandMessage(err, command);
    if (problem.line > 0) err << "line " << problem.line << ": ";
    err << problem.reason << '\n';
  }
  if (!result.Made()) {
    CommandMessage(err, command) << result.change.Message() << '\n';
    return kBooksFailed;
  }
  out << result.added << ' ' << t.what << " added, " << result.changed << " changed.\n";
  return kBooksOk;
}

const Transfer kChart{"chart", kChartUsage, ExportChartCsv, ImportChartCsv, "accounts"};
const Transfer kSynonyms{"synonyms", kSynonymsUsage, ExportSynonymCsv, ImportSynonymCsv, "synonyms"};

}  // namespace

int RunChartCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(kChart, args, out, err);
}

int RunSynonymsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(kSynonyms, args, out, err);
}
