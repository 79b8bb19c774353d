// The balance sheet and the income statement with four columns (the
// period, the year to date, and both a year earlier) over a client with
// twelve closed periods of 8,000 lines each and a current one of as many,
// against hledger bs / hledger is over the same entries (the client's
// --all-periods ledger export), timed in turn in each iteration of one run.
// The client is made by real closes; hledger runs as a user runs it, a
// process per statement. Without hledger on PATH the paired benchmarks
// are skipped.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "books/books_command.h"
#include "demo/client_builder.h"
#include "ledger/account_totals.h"
#include "modules/close/period_close.h"
#include "modules/reports/report_render.h"
#include "modules/reports/statement_books.h"
#include "session/posting_session.h"
#include "support/scratch_directory.h"

namespace {

constexpr int kAccounts = 500;
constexpr int kLinesPerPeriod = 8000;
constexpr int kClosedPeriods = 12;

std::string Number(int k) { return std::to_string(1000 + k * 10); }

// Accounts 1000 to 5990: the first fifth assets, then liabilities, equity
// (3900 the retained earnings), income from 4000, expenses.
AccountKind KindOf(int k) {
  const int n = 1000 + k * 10;
  return n < 2000 ? AccountKind::Asset : n < 3000 ? AccountKind::Liability : n < 4000 ? AccountKind::Equity
         : n < 5000 ? AccountKind::Income : AccountKind::Expense;
}

class HistoryClient {
 public:
  HistoryClient() {
    ClientBuilder c(client_);
    ClientSetup setup;
    setup.periodEnd = "013126";
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    c.WriteClient(setup);
    std::vector<AccountSetup> accounts;
    for (int k = 0; k < kAccounts; ++k) {
      AccountSetup a{Number(k), "Account " + std::to_string(k), true};
      a.kind = KindOf(k);
      accounts.push_back(a);
    }
    c.AddAccounts(accounts);
    Books({"settings", client_, "--set", "retained-earnings=3900"});
    static constexpr const char* kEnds[] = {"013126", "022826", "033126", "043026", "053126", "063026", "073126",
                                            "083126", "093026", "103126", "113026", "123126", "013127"};
    for (int p = 0; p <= kClosedPeriods; ++p) {
      Post(c, kEnds[p], p);
      if (p < kClosedPeriods) ClosePeriod(ClientAccess::TakeLock(client_));
    }
    Books({"export", client_, "--format", "ledger", "--all-periods", "--output", Journal()});
  }
  const std::string& Client() const { return client_; }
  std::string Journal() const { return root_.path() + "/all-periods.ledger"; }

 private:
  static void Books(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    RunBooks(args, out, err);
  }

  // 8,000 lines of the period in pairs that balance, each pair an account
  // against cash, and the chart's period totals as the posting leaves them.
  void Post(ClientBuilder& c, const std::string& end, int period) {
    const std::string date = end.substr(0, 2) + "15" + end.substr(4, 2);
    std::vector<TransactionSetup> lines;
    std::vector<MoneyCents> debits(kAccounts), credits(kAccounts);
    for (int n = 0; n < kLinesPerPeriod / 2; ++n) {
      const int k = 1 + (n * 7919 + period * 31) % (kAccounts - 1);
      const MoneyCents amount = (n % 5000 + 1) * (KindOf(k) == AccountKind::Expense ? 1 : -1);
      const std::string ref = std::to_string(n % 100000);
      lines.push_back({"GJ", date, ref, "Posting " + std::to_string(n), Number(k), amount});
      lines.push_back({"GJ", date, ref, "Posting " + std::to_string(n), Number(0), -amount});
      (amount >= 0 ? debits[k] : credits[k]) += amount;
      (amount >= 0 ? credits[0] : debits[0]) -= amount;
    }
    c.AddTransactions(lines);
    PostingSession session;
    session.clientDirectory = client_;
    for (int k = 0; k < kAccounts; ++k) {
      if (debits[k]) UpdateAccountTotals(session, "GJ", Number(k), debits[k], false);
      if (credits[k]) UpdateAccountTotals(session, "GJ", Number(k), credits[k], false);
    }
    session.CloseAllFiles();
  }

  ScratchDirectory root_{"jp-statement-bench"};
  std::string client_ = root_.path() + "/HIST";
};

HistoryClient& History() {
  static HistoryClient client;
  return client;
}

StatementColumns FourColumns() {
  StatementColumns c;
  c.period = c.yearToDate = c.lastYear = c.lastYearToDate = true;
  return c;
}

// The statement of the period ("" the current one) as text, as
// journal-books report prints it; its number of rows, 0 when it failed.
std::size_t Statement(StatementKind kind, const std::string& period) {
  Report report;
  std::string error;
  if (!BuildStatement(History().Client(), kind, period, FourColumns(), report, error)) return 0;
  std::string text = RenderReportText(report, "01/31/2027");
  benchmark::DoNotOptimize(text.data());
  return report.rows.size();
}

bool Hledger(const char* command) {
  const std::string line = std::string("hledger ") + command + " -f '" + History().Journal() + "' >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

bool HaveHledger() { return std::system("hledger --version >/dev/null 2>&1") == 0; }

using Clock = std::chrono::steady_clock;

// hledger and the statement in turn in each iteration; their times and the
// ratio of ours to hledger's.
void Paired(benchmark::State& state, const char* hledgerCommand, StatementKind kind, const std::string& period) {
  if (!HaveHledger()) {
    state.SkipWithError("hledger is not on PATH");
    return;
  }
  History();  // made before the timing starts
  Clock::duration theirs{}, ours{};
  std::size_t rows = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    if (!Hledger(hledgerCommand)) {
      state.SkipWithError("hledger failed on the export");
      return;
    }
    const Clock::time_point t1 = Clock::now();
    if ((rows = Statement(kind, period)) == 0) {
      state.SkipWithError("the statement could not be made");
      return;
    }
    const Clock::time_point t2 = Clock::now();
    theirs += t1 - t0;
    ours += t2 - t1;
  }
  const double theirMs = std::chrono::duration<double, std::milli>(theirs).count();
  const double ourMs = std::chrono::duration<double, std::milli>(ours).count();
  state.counters["hledger_ms"] = benchmark::Counter(theirMs, benchmark::Counter::kAvgIterations);
  state.counters["statement_ms"] = benchmark::Counter(ourMs, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = theirMs > 0 ? ourMs / theirMs : 0;
  state.counters["rows"] = static_cast<double>(rows);
}

// The current period (January, compared with last January's archive).
void BM_BalanceSheetFourColumnsAgainstHledgerBs(benchmark::State& state) {
  Paired(state, "bs", StatementKind::BalanceSheet, "");
}

void BM_IncomeStatementFourColumnsAgainstHledgerIs(benchmark::State& state) {
  Paired(state, "is", StatementKind::IncomeStatement, "");
}

// December, a closed period: its chart reads all twelve archives.
void BM_IncomeStatementOfDecemberAgainstHledgerIs(benchmark::State& state) {
  Paired(state, "is", StatementKind::IncomeStatement, "123126");
}

BENCHMARK(BM_BalanceSheetFourColumnsAgainstHledgerBs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IncomeStatementFourColumnsAgainstHledgerIs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IncomeStatementOfDecemberAgainstHledgerIs)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
