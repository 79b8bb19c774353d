/*
 * Shows or changes the settings of one client from the command line. A table pairs each setting
 * name with the ClientFields member that holds it, and showing, assigning and the error for an
 * unknown name all walk that table. A change assigns to a copy of the stored fields, normalises
 * it, checks it, compares it with what was stored and writes it once at the end, so a wrong value
 * stops the command before anything reaches the disk.
 */
#include "books/settings_command.h"

#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/client/client_accounts.h"

namespace {

constexpr const char* kCommand = "settings";

// The setting names are typed out here apart from kSettings; a row added to the table needs its
// line here as well.
constexpr const char* kUsage =
    "Usage: journal-books settings DIR\n"
    "       journal-books settings DIR --set NAME=VALUE [NAME=VALUE ...]\n"
    "\n"
    "Without --set, shows every setting of client DIR, one NAME=VALUE a line.\n"
    "With --set, changes the settings named, checked as the Client Settings\n"
    "dialog checks them, as one all-or-nothing change; when any value is wrong\n"
    "nothing is written.\n"
    "\n"
    "  name=TEXT                the client's name, up to 35 characters\n"
    "  period-end=MMDDYY        the last day of the current period\n"
    "  fiscal-year-end=MMDD     the last day of the fiscal year\n"
    "  first-income=ACCT        the first income-statement account (accounts at\n"
    "                           or above it start each fiscal year at zero)\n"
    "  retained-earnings=ACCT   where a fiscal year's close puts its net income:\n"
    "                           a postable equity account of the chart\n"
    "  payables=yes|no          the payables handling of payee lines\n"
    "  advanced-payroll=yes|no  payroll lines through the pay check dialog\n"
    "  time-log=yes|no          the time log of posting sessions\n"
    "\n"
    "An account setting given empty (first-income=) is set to none.\n"
    "\n"
    "Example: journal-books settings ACME --set retained-earnings=3900\n";

// The assignments are not the option's value: they arrive as positionals, after the directory.
const std::vector<OptionSpec> kOptions = {{"--set", false}};

// One setting as the command names it, read from and written to the fields.
struct Setting {
  const char* name;
  std::string ClientFields::*text;  // null for a flag
  // Null for a text setting. Each row sets exactly one of the two pointers, and the code tells the
  // kinds apart by testing text alone.
  bool ClientFields::*flag;
};
// The order of the rows is the order in which settings are shown and in which the error for an
// unknown name lists them.
const Setting kSettings[] = {
    {"name", &ClientFields::name, nullptr},
    {"period-end", &ClientFields::periodEnd, nullptr},
    {"fiscal-year-end", &ClientFields::fiscalYearEnd, nullptr},
    {"first-income", &ClientFields::firstIncomeAccount, nullptr},
    {"retained-earnings", &ClientFields::retainedEarningsAccount, nullptr},
    {"payables", nullptr, &ClientFields::payables},
    {"advanced-payroll", nullptr, &ClientFields::advancedPayroll},
    {"time-log", nullptr, &ClientFields::timeLog},
};

const Setting* FindSetting(const std::string& name) {
  for (const Setting& s : kSettings)
    if (name == s.name) return &s;
  return nullptr;
}

void ShowSettings(std::ostream& out, const ClientFields& fields) {
  for (const Setting& s : kSettings)
    out << s.name << '=' << (s.text ? fields.*s.text : std::string(fields.*s.flag ? "yes" : "no")) << '\n';
}

// Puts "NAME=VALUE" into the fields; "" when it could, else the reason.
std::string Assign(const std::string& assignment, ClientFields& fields) {
  // Splits at the first '=', so a value may hold more of them: "name=A=B" sets name to "A=B".
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos) return "'" + assignment + "' is no NAME=VALUE";
  const std::string name = assignment.substr(0, equals), value = assignment.substr(equals + 1);
  const Setting* s = FindSetting(name);
  if (!s) {
    std::string names;
    for (const Setting& known : kSettings) names += std::string(names.empty() ? "" : ", ") + known.name;
    return "there is no setting '" + name + "'; the settings are " + names;
  }
  // Text is taken as it stands, empty included; it is judged later, once all assignments are in.
  if (s->text) {
    fields.*s->text = value;
    return "";
  }
  // Only these two lowercase words pass; "Yes" or "1" is refused.
  if (value != "yes" && value != "no") return std::string(s->name) + " takes yes or no, not '" + value + "'";
  fields.*s->flag = value == "yes";
  return "";
}

}  // namespace

int RunSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  // A code of zero or more ends the command here; a negative one means go on with line filled in.
  if (int code = StartClientCommand(args, kOptions, kUsage, kCommand, out, err, line); code >= 0) return code;
  const bool setting = line.Has("--set");
  // Without this, "settings ACME payables=no" would show the settings and silently drop the
  // change.
  if (!setting && line.positionals.size() > 1)
    return UsageError(err, kCommand, "say --set before the settings to change");
  if (setting && line.positionals.size() < 2) return UsageError(err, kCommand, "--set needs NAME=VALUE");
  const std::string& directory = line.positionals[0];

  // Taken before the read, so the values compared and written back are those read under the same
  // hold.
  ClientLock lock;
  if (!HoldClient(lock, directory, setting ? ClientUse::Change : ClientUse::Read, kCommand, err)) return kBooksFailed;
  ClientFields stored;
  if (!ReadClientFields(directory, stored)) {
    CommandMessage(err, kCommand) << "the client " << directory
                                  << " has no settings file CLIENT that can be read; nothing was changed.\n";
    return kBooksFailed;
  }
  if (!setting) {
    ShowSettings(out, stored);
    // Output that could not be written turns into a failing exit code.
    return out ? kBooksOk : kBooksFailed;
  }

  ClientFields fields = stored;
  // Positional 0 is the directory. Assignments apply from left to right, so of a name given twice
  // the last value stands.
  for (std::size_t i = 1; i < line.positionals.size(); ++i)
    if (std::string reason = Assign(line.positionals[i], fields); !reason.empty())
      return UsageError(err, kCommand, reason);
  // Normalised before the check and the comparison, so both see the very values that would be
  // written.
  fields = NormaliseClientFields(fields);
  // The fields are checked together after the last assignment, so settings that depend on each
  // other can be given in any order.
  const std::vector<FieldProblem> problems = CheckClientSettings(fields, ClientChartAccounts(directory));
  if (!problems.empty()) {
    for (const FieldProblem& p : problems) CommandMessage(err, kCommand) << p.message << '\n';
    CommandMessage(err, kCommand) << "nothing was changed.\n";
    return kBooksFailed;
  }
  if (fields == stored) {
    out << "The settings already hold these values; nothing was changed.\n";
    return kBooksOk;
  }
  if (FileFailure failure = WriteClientFields(directory, fields)) {
    CommandMessage(err, kCommand) << "the settings were not changed. " << failure.Describe() << '\n';
    return kBooksFailed;
  }
  ShowSettings(out, fields);
  return kBooksOk;
}
