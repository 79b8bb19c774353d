// A bank statement of 10,000 rows imported by the whole journal-books
// process (start-up, checks, postings, the commit), against the whole
// ledger process converting the same CSV with the same five rules given
// as its accounts' payee patterns, in the same run. The client's files are
// put back with the timer paused. Without ledger on the PATH its side is
// skipped.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "paired.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;

// The rules' texts and the accounts they post to, in both programs' terms.
struct Rule {
  const char* text;
  const char* account;        // of the standard starter chart
  const char* ledgerAccount;  // the ledger journal's
};
constexpr Rule kRules[] = {{"RENT", "6010", "Expenses:Rent"},
                           {"ELECTRIC", "6020", "Expenses:Utilities"},
                           {"DEPOSIT", "4010", "Income:Service"},
                           {"PAYROLL", "5010", "Expenses:Salaries"},
                           {"PHONE", "6030", "Expenses:Telephone"}};
constexpr const char* kTexts[] = {"RENT PAYMENT", "ELECTRIC CO", "DEPOSIT",  "PAYROLL RUN",
                                  "PHONE BILL",   "CARD PURCHASE", "BANK FEE"};

// Runs the program with its output thrown away, in directory; its exit status.
int Run(const std::string& directory, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::chdir(directory.c_str()) != 0) _exit(126);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class Statement {
 public:
  Statement() {
    std::string csv = "Date,Check,Description,Amount\n";
    for (int i = 1; i <= kRows; ++i) {
      const int day = 1 + i % 31;
      const long long cents = (i % 3 == 0 ? 1 : -1) * (i * 7919LL % 500000 + 1);
      char row[128];
      std::snprintf(row, sizeof row, "01/%02d/2026,%d,%s %d,%s%lld.%02lld\n", day, i, kTexts[i % 7], i,
                    cents < 0 ? "-" : "", std::llabs(cents) / 100, std::llabs(cents) % 100);
      csv += row;
    }
    WriteText(dir_.path() + "/bank.csv", csv);

    std::string map =
        "date = Date\ndate-format = MM/DD/YYYY\nreference = Check\ndescription = Description\n"
        "amount = Amount\nbank-account = 1010\n";
    std::string journal = "account Assets:Checking\n";
    for (const Rule& r : kRules) {
      map += std::string("rule = ") + r.text + " -> " + r.account + "\n";
      journal += std::string("account ") + r.ledgerAccount + "\n    payee " + r.text + "\n";
    }
    map += "default = 6100\n";
    journal += "account Expenses:Bank Charges\n";
    WriteText(dir_.path() + "/bank.map", map);
    WriteText(dir_.path() + "/accounts.ledger", journal);

    ready_ = Run(dir_.path(), {JP_BOOKS_PROGRAM, "new", "BANK", "--name", "Bench Bank", "--period-end", "013126",
                               "--fiscal-year-end", "1231"}) == 0;
    for (const auto& entry : fs::directory_iterator(Client())) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      pristine_[entry.path().string()] = bytes.str();
    }
  }

  // The client as made; files made since are removed.
  void Restore() {
    for (const auto& entry : fs::directory_iterator(Client()))
      if (!pristine_.count(entry.path().string())) fs::remove_all(entry.path());
    for (const auto& [path, bytes] : pristine_) WriteText(path, bytes);
  }

  bool Ready() const { return ready_; }
  const std::string& Directory() const { return dir_.path(); }
  std::string Client() const { return dir_.path() + "/BANK"; }

 private:
  ScratchDirectory dir_{"jp-import-process"};
  bool ready_ = false;
  std::map<std::string, std::string> pristine_;
};

Statement& TheStatement() {
  static Statement statement;
  return statement;
}

void BM_ImportProcess(benchmark::State& state) {
  Statement& s = TheStatement();
  if (!s.Ready()) state.SkipWithError("the client could not be made");
  for (auto _ : state) {
    if (Run(s.Directory(), {JP_BOOKS_PROGRAM, "import", "BANK", "bank.csv", "--map", "bank.map"}) != 0)
      state.SkipWithError("not imported");
    state.PauseTiming();
    s.Restore();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}

void BM_LedgerConvertProcess(benchmark::State& state) {
  Statement& s = TheStatement();
  if (Run(s.Directory(), {"ledger", "--version"}) != 0) state.SkipWithError("ledger is not installed");
  for (auto _ : state) {
    if (Run(s.Directory(), {"ledger", "-f", "accounts.ledger", "convert", "bank.csv", "--account",
                            "Assets:Checking", "--input-date-format", "%m/%d/%Y"}) != 0)
      state.SkipWithError("ledger convert failed");
  }
  state.counters["rows"] = kRows;
}

// Both processes in turn in each iteration, so that their ratio comes from
// one load; the client is put back untimed.
void BM_ImportAgainstLedgerConvert(benchmark::State& state) {
  Statement& s = TheStatement();
  if (!s.Ready()) state.SkipWithError("the client could not be made");
  if (Run(s.Directory(), {"ledger", "--version"}) != 0) state.SkipWithError("ledger is not installed");
  PairedAfter(
      state,
      [&] {
        s.Restore();
        return true;
      },
      [&] {
        return Run(s.Directory(), {"ledger", "-f", "accounts.ledger", "convert", "bank.csv", "--account",
                                   "Assets:Checking", "--input-date-format", "%m/%d/%Y"}) == 0;
      },
      [&] { return Run(s.Directory(), {JP_BOOKS_PROGRAM, "import", "BANK", "bank.csv", "--map", "bank.map"}) == 0; },
      "ledger_ms", "import_ms");
  state.counters["rows"] = kRows;
}

}  // namespace

BENCHMARK(BM_ImportProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LedgerConvertProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportAgainstLedgerConvert)->Unit(benchmark::kMillisecond)->UseRealTime();
