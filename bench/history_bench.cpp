// The year-to-date detail ledger over a client with twelve closed periods
// of 8,000 lines each (January to December on 500 accounts), against
// `ledger reg` over the same entries exported with --all-periods, timed in
// turn in each iteration of one run. Our side builds the report and its
// text; ledger's side is the whole program run, its output to /dev/null.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/export/books_export.h"
#include "modules/reports/period_history.h"
#include "modules/reports/report_render.h"
#include "paired_timing.h"
#include "support/scratch_directory.h"

namespace {

constexpr int kMonths = 12;
constexpr int kLinesPerMonth = 8000;
constexpr int kAccounts = 500;

std::string AccountNumber(int k) { return std::to_string(1000 + k); }

class HistoryClient {
 public:
  HistoryClient() {
    std::filesystem::create_directories(client_);
    std::map<int, MoneyCents> balance;  // by account index
    for (int k = 0; k < kAccounts / 2; ++k) balance[k] = (k % 7 - 3) * 10000;
    for (int month = 1; month <= kMonths; ++month) {
      char end[8];
      std::snprintf(end, sizeof end, "%02d%02d26", month, LastDay(month));
      WritePeriod(client_ + "/PERIOD-" + end, end, month, balance);
    }
    // The open period, January of the next year: no lines yet.
    WritePeriod(client_, "013127", 0, balance);
    std::vector<BookPeriod> periods;
    std::string error;
    ListBookPeriods(client_, periods, error);
    std::vector<ClientBooks> books(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i) LoadPeriodBooks(periods[i], books[i], error, kBookLines | kBookChart);
    std::ofstream(journal_) << AllPeriodsLedgerJournalText(books);
  }
  const std::string& Client() const { return client_; }
  const std::string& Journal() const { return journal_; }

 private:
  static int LastDay(int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1];
  }

  // A period's client files: its balance forwards (income statement
  // accounts from zero in January), its lines and its totals; balance
  // moves on to the period's end.
  void WritePeriod(const std::string& directory, const std::string& periodEnd, int month,
                   std::map<int, MoneyCents>& balance) {
    ClientBuilder c(directory);
    ClientSetup setup;
    setup.periodEnd = periodEnd;
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = AccountNumber(kAccounts / 2);
    c.WriteClient(setup);
    if (month == 1 || month == 0)
      for (int k = kAccounts / 2; k < kAccounts; ++k) balance[k] = 0;
    std::vector<TransactionSetup> lines;
    std::map<int, std::pair<MoneyCents, MoneyCents>> totals;
    if (month > 0) {
      char date[8];
      std::snprintf(date, sizeof date, "%02d1526", month);
      for (int n = 1; n <= kLinesPerMonth; ++n) {
        const int k = n * 7919 % kAccounts;
        const MoneyCents amount = (n % 2 ? 1 : -1) * (n / 2 % 5000 + 1);
        lines.push_back({"GJ", date, std::to_string(n / 2), "Posting number " + std::to_string(n), AccountNumber(k), amount});
        (amount > 0 ? totals[k].first : totals[k].second) += amount;
      }
    }
    std::vector<AccountSetup> accounts;
    for (int k = 0; k < kAccounts; ++k) {
      AccountSetup a{AccountNumber(k), "Account " + std::to_string(k), true};
      a.kind = k < kAccounts / 2 ? AccountKind::Asset : AccountKind::Expense;
      a.balanceForward = balance[k];
      a.periodDebits = totals[k].first;
      a.periodCredits = totals[k].second;
      balance[k] += a.periodDebits + a.periodCredits;
      accounts.push_back(a);
    }
    c.AddAccounts(accounts);
    c.AddTransactions(lines);
  }

  ScratchDirectory root_{"jp-history-bench"};
  std::string client_ = root_.path() + "/HIST";
  std::string journal_ = root_.path() + "/all.ledger";
};

HistoryClient& History() {
  static HistoryClient client;
  return client;
}

std::size_t YearToDateLedgerText() {
  Report report;
  std::string error;
  if (!BuildPeriodReport(History().Client(), ReportKind::YearToDateLedger, "123126", report, error)) return 0;
  std::string text = RenderReportText(report, "01/31/2027");
  benchmark::DoNotOptimize(text.data());
  return text.size();
}

bool LedgerRegister() {
  return std::system(("ledger -f " + History().Journal() + " reg >/dev/null 2>&1").c_str()) == 0;
}

void BM_YearToDateLedgerText(benchmark::State& state) {
  if (YearToDateLedgerText() == 0) {
    state.SkipWithError("the report could not be made");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) bytes = YearToDateLedgerText();
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_YearToDateLedgerAgainstLedgerReg(benchmark::State& state) {
  if (YearToDateLedgerText() == 0 || !LedgerRegister()) {
    state.SkipWithError("the report could not be made, or ledger could not read the export");
    return;
  }
  bench::Paired(
      state, [] { return LedgerRegister(); }, [] { return YearToDateLedgerText() > 0; }, "ledger_reg_ms", "ytd_ledger_ms");
}

BENCHMARK(BM_YearToDateLedgerText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearToDateLedgerAgainstLedgerReg)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
