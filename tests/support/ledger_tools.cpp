/*
 * Runs ledger and hledger through the shell and turns what they print into balances in cents or a
 * text of complaints. The other tool runners go through RunTool, which leaves the output in
 * tool.out and tool.err in the working directory, so runs sharing that directory must not overlap.
 */
#include "support/ledger_tools.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "modules/csv/csv.h"
#include "support/file_contents.h"

bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

ToolRun RunTool(const std::string& command) {
  ToolRun run;
  // On POSIX this is the raw wait status, so an exit code of 1 arrives as 256; callers here only
  // compare it with 0.
  run.code = std::system((command + " >tool.out 2>tool.err").c_str());
  run.out = FileContents("tool.out");
  run.err = FileContents("tool.err");
  return run;
}

// Rounding matters because 19.99 * 100 can come out just below 1999, which a plain cast would cut
// to 1998. Text with no leading number gives 0.
MoneyCents CentsOf(const std::string& text) { return std::llround(std::strtod(text.c_str(), nullptr) * 100); }

std::map<std::string, MoneyCents> LedgerBalances(const std::string& journal, const std::string& limits,
                                                 std::string& problem) {
  ToolRun run = RunTool("ledger -f " + journal + " " + limits +
                        " --flat --empty --no-total bal -F '%(account)|%(display_total)\\n'");
  std::map<std::string, MoneyCents> balances;
  // problem is written only on trouble, so text from an earlier call stays; the balances that were
  // printed are still returned.
  if (run.code != 0 || !run.err.empty()) problem = "ledger: " + run.err;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // The last bar is the separator, so an account name that itself contains one stays whole.
    std::size_t bar = line.rfind('|');
    if (bar != std::string::npos) balances[line.substr(0, bar)] = CentsOf(line.substr(bar + 1));
  }
  return balances;
}

std::map<std::string, MoneyCents> HledgerBalances(const std::string& journal, const std::string& limits,
                                                  std::string& problem) {
  ToolRun run = RunTool("hledger -f " + journal + " " + limits + " bal --flat -E -N -O csv");
  std::map<std::string, MoneyCents> balances;
  if (run.code != 0 || !run.err.empty()) problem = "hledger: " + run.err;
  CsvText csv = ReadCsv(run.out);
  // Record 0 holds the column headings; rows without exactly two fields are passed over.
  for (std::size_t i = 1; i < csv.records.size(); ++i)
    if (csv.records[i].fields.size() == 2) balances[csv.records[i].fields[0]] = CentsOf(csv.records[i].fields[1]);
  return balances;
}

std::string StrictProblems(const std::string& journal) {
  std::string problems;
  auto check = [&](const char* tool, const std::string& command) {
    // A tool that is not installed adds no problem, so "" is also the answer when neither is
    // there.
    if (!Installed(tool)) return;
    ToolRun run = RunTool(command);
    if (run.code != 0 || !run.err.empty()) problems += command + ": " + run.err + "\n";
  };
  check("hledger", "hledger -f " + journal + " check -s");
  check("ledger", "ledger -f " + journal + " --strict bal");
  check("ledger", "ledger -f " + journal + " --pedantic bal");
  return problems;
}

std::string DayAfter(const std::string& isoDate) {
  using namespace std::chrono;
  const year_month_day day{year{std::stoi(isoDate.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(isoDate.substr(5, 2)))},
                           std::chrono::day{static_cast<unsigned>(std::stoi(isoDate.substr(8, 2)))}};
  // Going through sys_days carries over month and year ends: 2026-12-31 becomes 2027-01-01.
  const year_month_day next{sys_days{day} + days{1}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(next.year()), static_cast<unsigned>(next.month()),
                static_cast<unsigned>(next.day()));
  return text;
}
