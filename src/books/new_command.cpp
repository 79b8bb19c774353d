/*
 * Creates a new client directory from the settings on the command line. The options are collected
 * into one ClientFields, brought into a uniform form, completed from the chosen starter chart and
 * checked as a whole. Only fields without a problem reach MakeNewClient, which does the creating.
 * Wrong settings end with the usage status, a creation that did not succeed with the failure
 * status.
 */
#include "books/new_command.h"

#include <ostream>

#include "books/books_command.h"
#include "books/command_line.h"
#include "modules/client/client_accounts.h"
#include "modules/client/client_creation.h"
#include "records/client_path.h"

namespace {

constexpr const char* kCommand = "new";

// The 4000 and 3900 told here are text only. The values used come from ApplyStarterChartDefaults,
// so a change there has to be repeated here.
constexpr const char* kUsage =
    "Usage: journal-books new DIR --name TEXT --period-end MMDDYY --fiscal-year-end MMDD\n"
    "                         [--first-income ACCT] [--retained-earnings ACCT]\n"
    "                         [--chart empty|standard]\n"
    "                         [--payables] [--advanced-payroll] [--time-log]\n"
    "\n"
    "Creates the client directory DIR (relative to the working directory) with\n"
    "the client's settings, its empty files and a starter chart of accounts.\n"
    "A directory that exists already must be empty. The client is built in a\n"
    "directory beside DIR and renamed into place whole: an interrupted run\n"
    "leaves no client, and the next run clears what it left. DIR may not be\n"
    "inside a client directory or a closed period's archive.\n"
    "\n"
    "  --name TEXT              the client's name, up to 35 characters\n"
    "  --period-end MMDDYY      the last day of the current period, e.g. 013127\n"
    "  --fiscal-year-end MMDD   the last day of the fiscal year, e.g. 1231 or 0630\n"
    "  --retained-earnings ACCT the account a year's net income goes to at the\n"
    "                           fiscal year's close: a postable equity account\n"
    "                           (3900 with the standard chart when not given)\n"
    "  --first-income ACCT      the first income-statement account (accounts at\n"
    "                           or above it start each fiscal year at zero);\n"
    "                           4000 with the standard chart when not given\n"
    "  --chart empty|standard   the starter chart: none, or the standard chart\n"
    "                           of a small service business (the default)\n"
    "  --payables               turn on the payables handling of payee lines\n"
    "  --advanced-payroll       enter payroll lines through the pay check dialog\n"
    "  --time-log               keep the time log of posting sessions\n"
    "\n"
    "Example: journal-books new ACME --name \"Acme Consulting\" --period-end 013127 \\\n"
    "             --fiscal-year-end 1231\n";

// The last three are switches without a value. Which options must be given is not marked here;
// RunNewCommand tests that itself.
const std::vector<OptionSpec> kOptions = {
    {"--name"},          {"--period-end"},        {"--fiscal-year-end"}, {"--first-income"}, {"--retained-earnings"}, {"--chart"},
    {"--payables", false}, {"--advanced-payroll", false}, {"--time-log", false},
};

}  // namespace

int RunNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  // A code of 0 or more is a finished run, such as printed help or a wrong command line; a
  // negative one means go on. The code below reads positionals[0] without a test and so counts on
  // this call to have stopped a run without a directory.
  if (int code = StartClientCommand(args, kOptions, kUsage, kCommand, out, err, line); code >= 0) return code;
  if (line.positionals.size() > 1)
    return UsageError(err, kCommand, "one client directory only; '" + line.positionals[1] + "' is one too many");
  // "ACME/" names ACME.
  std::string directory = line.positionals[0];
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  // Slashes at the end are gone by now, except that "/" alone keeps its one. An empty name, or one
  // that resolves to the working directory itself, names no new directory.
  if (directory.empty() || ResolveClientDirectory(directory) == ".")
    return UsageError(err, kCommand, "the client directory must be named");
  // Stops at the first one missing: with only --name given, --period-end is named and
  // --fiscal-year-end is not.
  for (const char* required : {"--name", "--period-end", "--fiscal-year-end"})
    if (!line.Has(required)) return UsageError(err, kCommand, std::string("the option ") + required + " is missing");

  StarterChart chart = StarterChart::Standard;
  const std::string chartName = line.Value("--chart", "standard");
  // The chart must be known before the fields are completed, since both the defaults and the
  // account checks depend on it.
  if (chartName == "empty")
    chart = StarterChart::Empty;
  else if (chartName != "standard")
    return UsageError(err, kCommand, "--chart takes empty or standard, not '" + chartName + "'");

  ClientFields fields;
  fields.name = line.Value("--name");
  fields.periodEnd = line.Value("--period-end");
  fields.fiscalYearEnd = line.Value("--fiscal-year-end");
  fields.firstIncomeAccount = line.Value("--first-income");
  fields.retainedEarningsAccount = line.Value("--retained-earnings");
  fields.payables = line.Has("--payables");
  fields.advancedPayroll = line.Has("--advanced-payroll");
  fields.timeLog = line.Has("--time-log");
  // The order of these steps matters. The fields are made uniform first, then the chart's defaults
  // are applied, and the check comes last so that it sees the filled-in accounts as well as the
  // typed ones. It compares them with the accounts of the chart about to be created, as the client
  // has no chart yet.
  fields = NormaliseClientFields(fields);
  ApplyStarterChartDefaults(fields, chart);
  std::vector<FieldProblem> problems = CheckClientSettings(fields, StarterChartAccounts(chart));
  if (!problems.empty()) {
    // All problems are told at once, one message each.
    for (const FieldProblem& p : problems) CommandMessage(err, kCommand) << p.message << '\n';
    err << "Try 'journal-books new --help' for more.\n";
    return kBooksUsage;
  }

  const NewClientResult made = MakeNewClient(directory, fields, chart);
  if (made.status != NewClientStatus::Created) {
    std::string message = made.message;
    // Only a failed creation gets this opening; with the other statuses the message stands by
    // itself.
    if (made.status == NewClientStatus::Failed) message = "the client was not created. " + message;
    // The message follows the command's prefix, so a leading capital is made small: 'T' is 84, and
    // 84 - 65 + 97 gives 116, 't'. The failed case already starts with "the", so the sentence
    // inside it keeps its capital.
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
    CommandMessage(err, kCommand) << message << '\n';
    return kBooksFailed;
  }
  // The period end has passed the check, so it can be cut into pairs: 013127 is shown as 01/31/27.
  // The number of accounts is taken from the standard chart itself, so it follows when the chart
  // changes.
  out << "Client " << fields.name << " created in " << directory << " ("
      << (chart == StarterChart::Standard ? std::to_string(StandardChart().size()) + " accounts of the standard chart"
                                          : std::string("empty chart"))
      << ", period ending " << fields.periodEnd.substr(0, 2) << '/' << fields.periodEnd.substr(2, 2) << '/'
      << fields.periodEnd.substr(4, 2) << ").\n"
      << "Start posting with: journal-posting 01" << directory << '\n';
  return kBooksOk;
}
