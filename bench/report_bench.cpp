// Reports over a large client: 32,767 lines on 5,000 accounts. Each figure
// is a ratio to a raw read of the same client files in the same run (the
// trial balance and the detail ledger as text), or to the journal report as
// text (the journal as PDF).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"

#ifdef JP_BENCH_QT
#include <QApplication>

#include "qt/modules/report_document.h"
#endif

namespace {

constexpr int kLines = 32767;
constexpr int kAccounts = 5000;

class BigClient {
 public:
  BigClient() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jp-report-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    client_ = root_ + "/BIG";
    ClientBuilder c(client_);
    ClientSetup setup;
    setup.periodEnd = "013126";
    c.WriteClient(setup);
    std::vector<AccountSetup> accounts;
    for (int k = 0; k < kAccounts; ++k) {
      AccountSetup a{std::to_string(100000 + k), "Account " + std::to_string(k), true, k < 2500 ? "RA" : "RX"};
      a.balanceForward = (k % 7 - 3) * 10000;
      accounts.push_back(a);
    }
    c.AddAccounts(accounts);
    std::vector<TransactionSetup> lines;
    for (int n = 1; n <= kLines; ++n)
      lines.push_back({"GJ", "011526", std::to_string(n / 2 % 100000), "Posting number " + std::to_string(n),
                       std::to_string(100000 + n * 7919 % kAccounts), (n % 2 ? 1 : -1) * (n % 5000 + 1)});
    c.AddTransactions(lines);
  }
  ~BigClient() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& Client() const { return client_; }
  const std::string& Root() const { return root_; }

 private:
  std::string root_, client_;
};

BigClient& Big() {
  static BigClient client;
  return client;
}

// The baseline: every file of the client read whole.
void BM_RawReadClientFiles(benchmark::State& state) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(Big().Client())) files.push_back(e.path().string());
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    std::size_t total = 0;
    for (const std::string& f : files) {
      int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
}

void BM_TrialBalance(benchmark::State& state) {
  for (auto _ : state) {
    ClientBooks books;
    std::string error;
    LoadClientBooks(Big().Client(), books, error, PartsOfReport(ReportKind::TrialBalance));
    Report r = TrialBalanceReport(books);
    benchmark::DoNotOptimize(r.rows.data());
  }
}

void BM_DetailLedgerText(benchmark::State& state) {
  for (auto _ : state) {
    ClientBooks books;
    std::string error;
    LoadClientBooks(Big().Client(), books, error, PartsOfReport(ReportKind::DetailLedger));
    std::string text = RenderReportText(DetailLedgerReport(books), "01/31/2026");
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_JournalText(benchmark::State& state) {
  for (auto _ : state) {
    ClientBooks books;
    std::string error;
    LoadClientBooks(Big().Client(), books, error, PartsOfReport(ReportKind::Journal));
    std::string text = RenderReportText(JournalReport(books), "01/31/2026");
    benchmark::DoNotOptimize(text.data());
  }
}

BENCHMARK(BM_RawReadClientFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailLedgerText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalText)->Unit(benchmark::kMillisecond);

#ifdef JP_BENCH_QT
void BM_JournalPdf(benchmark::State& state) {
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "jp_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole run
  }
  const QString pdf = QString::fromStdString(Big().Root() + "/journal.pdf");
  for (auto _ : state) {
    ClientBooks books;
    std::string error;
    LoadClientBooks(Big().Client(), books, error, PartsOfReport(ReportKind::Journal));
    QString reason;
    if (!WriteReportPdf(JournalReport(books), pdf, "01/31/2026", &reason)) state.SkipWithError("PDF not written");
  }
}
BENCHMARK(BM_JournalPdf)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
