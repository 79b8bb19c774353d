// The ledger export of a large client: 32,767 lines on 500 accounts,
// against a raw read of GLTRAN plus writing as many bytes as the export
// writes, in the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/export/books_export.h"
#include "support/scratch_directory.h"

namespace {

// Times the way from a client's files to journal text on disk. Both benchmarks share one generated
// client, built on first use: ExportText loads its books and renders them, and WriteWhole puts the
// result in the scratch directory. The baseline exports once before its loop to learn how many
// bytes to write.
constexpr int kLines = 32767;
constexpr int kAccounts = 500;

class ExportClient {
 public:
  ExportClient() {
    ClientBuilder c(client_);
    ClientSetup setup;
    setup.periodEnd = "013126";
    c.WriteClient(setup);
    std::vector<AccountSetup> accounts;
    for (int k = 0; k < kAccounts; ++k) {
      AccountSetup a{std::to_string(1000 + k), "Account " + std::to_string(k), true};
      a.kind = k < 250 ? AccountKind::Asset : AccountKind::Expense;
      a.balanceForward = (k % 7 - 3) * 10000;
      accounts.push_back(a);
    }
    c.AddAccounts(accounts);
    std::vector<TransactionSetup> lines;
    for (int n = 1; n <= kLines; ++n)
      lines.push_back({"GJ", "011526", std::to_string(n / 2 % 100000), "Posting number " + std::to_string(n),
                       std::to_string(1000 + n * 7919 % kAccounts), (n % 2 ? 1 : -1) * (n / 2 % 5000 + 1)});
    c.AddTransactions(lines);
  }
  const std::string& Client() const { return client_; }
  std::string Output() const { return root_.path() + "/export.ledger"; }

 private:
  // Must stay above client_, whose initializer calls root_.path().
  ScratchDirectory root_{"jp-export-bench"};
  std::string client_ = root_.path() + "/BIG";
};

ExportClient& Client() {
  static ExportClient client;
  return client;
}

std::string ExportText() {
  ClientBooks books;
  std::string error;
  LoadClientBooks(Client().Client(), books, error, kBookLines | kBookChart);
  return LedgerJournalText(books);
}

// A write may take fewer bytes than asked, so the loop resumes at done; an error or a zero count
// ends it without a report.
void WriteWhole(const std::string& path, const char* data, std::size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// The baseline: GLTRAN read whole, then as many bytes written as the
// ledger export writes.
void BM_RawReadGltranAndWrite(benchmark::State& state) {
  // Outside the loop, so neither this export nor a first build of the client is timed.
  const std::size_t bytes = ExportText().size();
  const std::string gltran = Client().Client() + "/GLTRAN";
  std::vector<char> buffer(1 << 20);
  std::string out(bytes, 'x');
  for (auto _ : state) {
    std::size_t total = 0;
    int fd = ::open(gltran.c_str(), O_RDONLY | O_CLOEXEC);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(total);
    WriteWhole(Client().Output(), out.data(), out.size());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ExportLedgerText(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = ExportText();
    WriteWhole(Client().Output(), text.data(), text.size());
  }
}

BENCHMARK(BM_RawReadGltranAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportLedgerText)->Unit(benchmark::kMillisecond);

}  // namespace
