// Closing a large client (32,767 lines, 5,000 accounts, 500 employees),
// the archive and its manifest made inside the close's own change, against
// a raw copy of the same client files with a sync per file, in one run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/close/employee_update.h"
#include "modules/close/period_close.h"
#include "support/scratch_directory.h"

namespace {

// Made up of 16,383 balanced pairs and one note line at the end, so this count has to be odd.
constexpr int kLines = 32767;
constexpr int kAccounts = 5000;
constexpr int kEmployees = 500;

// A client whose books agree, so the close is not refused: the chart's
// totals are its lines', the journal adds up to zero and the employee
// file holds the (absent) payroll of the period.
class ClosingClient {
 public:
  ClosingClient() {
    ClientBuilder c(client_);
    ClientSetup setup;
    setup.periodEnd = "113026";
    setup.timeLogFlag = 'N';
    setup.firstIncomeAccount = "102500";  // the first of the expense accounts below
    c.WriteClient(setup);
    std::vector<TransactionSetup> lines;
    std::map<int, MoneyCents> debits, credits;
    for (int n = 1; n <= kLines - 1; n += 2) {
      int a = n * 7919 % kAccounts, b = (a + 1) % kAccounts;
      MoneyCents amount = n % 5000 + 1;
      lines.push_back({"GJ", "111526", std::to_string(n % 100000), "Posting " + std::to_string(n),
                       std::to_string(100000 + a), amount});
      lines.push_back({"GJ", "111526", std::to_string(n % 100000), "Posting " + std::to_string(n),
                       std::to_string(100000 + b), -amount});
      debits[a] += amount;
      credits[b] -= amount;
    }
    lines.push_back({"GJ", "113026", "END", "Note", "*", 0});
    std::vector<AccountSetup> accounts;
    for (int k = 0; k < kAccounts; ++k)
      accounts.push_back(AccountSetup{std::to_string(100000 + k), "Account " + std::to_string(k), true,
                                      k < 2500 ? "RA" : "RX", debits[k], credits[k], 0, (k % 2 ? 1 : -1) * 10000});
    c.AddAccounts(accounts);
    c.AddTransactions(lines);
    for (int e = 0; e < kEmployees; ++e) {
      EmployeeSetup s;
      s.code = "E" + std::to_string(1000 + e);
      s.name = "EMPLOYEE " + std::to_string(e);
      c.AddEmployee(s);
    }
  }
  const std::string& Client() const { return client_; }
  const std::string& Root() const { return root_.path(); }

 private:
  ScratchDirectory root_{"jp-close-bench"};
  std::string client_ = root_.path() + "/BIG";
};

ClosingClient& Closing() {
  static ClosingClient client;
  return client;
}

// The baseline: every file of the client read and written to a copy.
void BM_RawCopyClientFiles(benchmark::State& state) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(Closing().Client()))
    if (e.is_regular_file()) files.push_back(e.path().filename().string());
  // Lies beside the client directory, not in it, so the copies do not join the client's files; the
  // destructor removes them with the root.
  const std::string copy = Closing().Root() + "/COPY";
  std::filesystem::create_directory(copy);
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    for (const std::string& f : files) {
      int in = ::open((Closing().Client() + "/" + f).c_str(), O_RDONLY | O_CLOEXEC);
      // Truncated on every pass, so each iteration writes the files whole again. The fsync below
      // is timed too, which makes the baseline pay for durable writes.
      int out = ::open((copy + "/" + f).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) state.SkipWithError("copy failed");
      ::fsync(out);
      ::close(in);
      ::close(out);
    }
  }
}

void BM_ClosePeriod(benchmark::State& state) {
  for (auto _ : state) {
    CloseResult r = ClosePeriod(ClientAccess::LockHeldByCaller(Closing().Client()));
    if (!r.change.Made()) {
      state.SkipWithError(r.change.Message().c_str());
      break;
    }
    state.PauseTiming();
    const ChangeResult reopened = ReopenPeriod(ClientAccess::LockHeldByCaller(Closing().Client()));
    state.ResumeTiming();
    if (!reopened.Made()) {
      state.SkipWithError(reopened.Message().c_str());
      break;
    }
  }
}

// Benchmarks run in registration order by default, so the copy lists the client's files before a
// close has changed them.
BENCHMARK(BM_RawCopyClientFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosePeriod)->Unit(benchmark::kMillisecond);

}  // namespace
