// journal-books check over a large client that is in order: 32,767 lines
// on 5,000 accounts, 200 customers with 400 invoices of the period and 100
// synonyms. The figure is the check against a raw read of every file of the
// same client in the same run; BM_CheckAgainstRawRead times both in turn in
// each iteration and reports their ratio.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "books/books_command.h"
#include "demo/client_builder.h"
#include "records/fixed_text.h"
#include "support/scratch_directory.h"

namespace {

// Times the books check of a generated client against plain reads of the same files. The fixture
// posts its lines first and adds up account totals, customer balances and invoices from them, so
// the records agree with one another. It is built once, by whichever benchmark asks first, and
// shared by the rest. Each benchmark asks for it before its timed loop, which keeps the building
// out of the figures.
constexpr int kLines = 32767;
constexpr int kAccounts = 5000;
constexpr int kCustomers = 200;
// A bound on the line number, not a count of invoices: only the negative, even-numbered lines up
// to it become sales, so 200 invoices arise, two for each even-numbered customer.
constexpr int kReceivableLines = 400;
constexpr int kSynonyms = 100;

std::string Account(int k) { return std::to_string(100000 + k); }
std::string Customer(int k) {
  char code[16];
  std::snprintf(code, sizeof code, "C%04d", k);
  return code;
}

class BigClient {
 public:
  BigClient() {
    ClientBuilder c(client_);
    ClientSetup setup;
    setup.periodEnd = "013126";
    c.WriteClient(setup);

    std::vector<TransactionSetup> lines;
    std::vector<AccountSetup> accounts(kAccounts);
    std::map<int, MoneyCents> balances;
    std::vector<std::pair<int, InvoiceRecord>> invoices;
    for (int n = 1; n <= kLines; ++n) {
      const int a = n * 7919 % kAccounts;
      const MoneyCents amount = (n % 2 ? 1 : -1) * (n % 5000 + 1);
      TransactionSetup line{"GJ", "011526", std::to_string(n), "Posting number " + std::to_string(n), Account(a),
                            amount};
      if (n <= kReceivableLines && amount < 0) {
        // A sale on account: the invoice of the line's reference.
        const int customer = n % kCustomers;
        // The leading "$" is also what the invoice loop below recognises these lines by; the other
        // descriptions begin with "Posting".
        line.description = FixedText("$" + Customer(customer) + " Customer", 24) + "I";
        InvoiceRecord invoice;
        invoice.description = FixedText("Invoice ", 30);
        invoice.date = "011526";
        invoice.field74 = invoice.field77 = "  1";
        invoice.invoiced = -amount;
        invoices.push_back({customer, invoice});
        balances[customer] -= amount;
      }
      (amount >= 0 ? accounts[a].periodDebits : accounts[a].periodCredits) += amount;
      lines.push_back(line);
    }
    for (int k = 0; k < kAccounts; ++k) {
      accounts[k].number = Account(k);
      accounts[k].description = "Account " + std::to_string(k);
      accounts[k].balanceForward = (k % 7 - 3) * 10000;
    }
    c.AddAccounts(accounts);
    for (int k = 0; k < kSynonyms; ++k) c.AddSynonym("S" + std::to_string(1000 + k), Account(k * 37));
    for (int k = 0; k < kCustomers; ++k) c.AddCustomer({Customer(k), "Customer " + std::to_string(k), balances[k]});
    // Invoices in the order of their lines, each under its line's reference.
    std::size_t next = 0;
    // Invoices were collected in line order, so one index keeps step with the "$" lines and cannot
    // pass the end.
    for (const TransactionSetup& line : lines) {
      if (line.description[0] != '$') continue;
      c.AddInvoice(true, Customer(invoices[next].first), line.reference, invoices[next].second);
      ++next;
    }
    c.AddTransactions(lines);
  }

  const std::string& Client() const { return client_; }

 private:
  // Must stay declared before client_, whose initialiser uses its path.
  ScratchDirectory root_{"jp-check-bench"};
  std::string client_ = root_.path() + "/BIG";
};

BigClient& Big() {
  static BigClient client;
  return client;
}

// Every file of the client read whole.
std::size_t RawRead(const std::vector<std::string>& files, std::vector<char>& buffer) {
  std::size_t total = 0;
  for (const std::string& f : files) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    // Stops at end of file and on a read error alike; a file that did not open adds nothing to the
    // total.
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
  }
  return total;
}

std::vector<std::string> ClientFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(Big().Client())) files.push_back(e.path().string());
  return files;
}

bool Check(benchmark::State& state) {
  std::ostringstream out, err;
  if (RunBooks({"check", Big().Client()}, out, err) != kBooksOk) {
    // Marking the run as skipped is what lets callers break out of the benchmark loop early.
    state.SkipWithError(("the big client has findings: " + out.str().substr(0, 200)).c_str());
    return false;
  }
  return true;
}

void BM_CheckRawReadClientFiles(benchmark::State& state) {
  Big();
  const std::vector<std::string> files = ClientFiles();
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(RawRead(files, buffer));
}

void BM_CheckClient(benchmark::State& state) {
  Big();
  for (auto _ : state)
    if (!Check(state)) break;
}

void BM_CheckAgainstRawRead(benchmark::State& state) {
  Big();
  const std::vector<std::string> files = ClientFiles();
  std::vector<char> buffer(1 << 20);
  using Clock = std::chrono::steady_clock;
  Clock::duration raw{}, check{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(RawRead(files, buffer));
    Clock::time_point t1 = Clock::now();
    // Leaving here drops this iteration's raw time too, so both sums cover the same iterations.
    if (!Check(state)) break;
    Clock::time_point t2 = Clock::now();
    raw += t1 - t0;
    check += t2 - t1;
  }
  const double rawMs = std::chrono::duration<double, std::milli>(raw).count();
  const double checkMs = std::chrono::duration<double, std::milli>(check).count();
  state.counters["raw_ms"] = benchmark::Counter(rawMs, benchmark::Counter::kAvgIterations);
  state.counters["check_ms"] = benchmark::Counter(checkMs, benchmark::Counter::kAvgIterations);
  // Taken from the totals, so the iteration count does not matter: 20 ms raw and 60 ms checking
  // give 3. It is 0 when no iteration was completed.
  state.counters["ratio"] = rawMs > 0 ? checkMs / rawMs : 0;
}

}  // namespace

BENCHMARK(BM_CheckRawReadClientFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAgainstRawRead)->Unit(benchmark::kMillisecond);
