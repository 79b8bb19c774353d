// Reports over a large client: 32,767 lines on 5,000 accounts. Each figure
// is a ratio to a raw read of the same client files in the same run (the
// trial balance and the detail ledger as text), or to the journal report as
// text (the journal as PDF). The ...Against... benchmarks time both in turn
// in each iteration and report the ratio themselves.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"
#include "paired_timing.h"
#include "support/scratch_directory.h"

#ifdef JP_BENCH_QT
#include <QApplication>

#include "qt_application.h"
#include "render/report_document.h"
#endif

namespace {

// The journal is filled to the 32,767 lines the store can hold, so the reports are timed at their
// largest input.
constexpr int kLines = 32767;
constexpr int kAccounts = 5000;

class BigClient {
 public:
  BigClient() {
    ClientBuilder c(client_);
    ClientSetup setup;
    // The period ends on 01/31/26, so the lines dated 011526 below fall inside it, and the reports
    // are headed with the same day.
    setup.periodEnd = "013126";
    c.WriteClient(setup);
    std::vector<AccountSetup> accounts;
    for (int k = 0; k < kAccounts; ++k) {
      // Codes run from 100000 to 104999, all six digits; the first 2,500 are of type RA and the
      // rest RX.
      AccountSetup a{std::to_string(100000 + k), "Account " + std::to_string(k), true, k < 2500 ? "RA" : "RX"};
      // Opening balances cycle through -30000 to 30000 in steps of 10000: k = 0 gives -30000, k =
      // 3 gives 0.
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
  const std::string& Client() const { return client_; }
  const std::string& Root() const { return root_.path(); }

 private:
  // Must stay declared before client_, whose initializer reads its path.
  ScratchDirectory root_{"jp-report-bench"};
  std::string client_ = root_.path() + "/BIG";
};

// Built on the first call and then shared by all the benchmarks here, so each one calls this
// before its loop to keep the building out of the timing.
BigClient& Big() {
  static BigClient client;
  return client;
}

std::vector<std::string> ClientFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(Big().Client())) files.push_back(e.path().string());
  return files;
}

// The baseline: every file of the client read whole.
std::size_t RawRead(const std::vector<std::string>& files, std::vector<char>& buffer) {
  std::size_t total = 0;
  for (const std::string& f : files) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    // A file larger than the buffer takes several reads; the loop ends on 0 (end of file) or a
    // negative result.
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
  }
  return total;
}

// Loads the books from disk on every call, so reading the files is part of the figure; only the
// rows are built, no text is rendered.
void TrialBalance(const std::string& client) {
  ClientBooks books;
  std::string error;
  LoadClientBooks(client, books, error, PartsOfReport(ReportKind::TrialBalance));
  Report r = TrialBalanceReport(books);
  benchmark::DoNotOptimize(r.rows.data());
}

void DetailLedgerText(const std::string& client) {
  ClientBooks books;
  std::string error;
  LoadClientBooks(client, books, error, PartsOfReport(ReportKind::DetailLedger));
  std::string text = RenderReportText(DetailLedgerReport(books), "01/31/2026");
  benchmark::DoNotOptimize(text.data());
}

void JournalText(const std::string& client) {
  ClientBooks books;
  std::string error;
  LoadClientBooks(client, books, error, PartsOfReport(ReportKind::Journal));
  std::string text = RenderReportText(JournalReport(books), "01/31/2026");
  benchmark::DoNotOptimize(text.data());
}

using bench::Paired;

void BM_RawReadClientFiles(benchmark::State& state) {
  const std::vector<std::string> files = ClientFiles();
  // One 1 MiB buffer serves every iteration, so its allocation is not timed.
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(RawRead(files, buffer));
}

void BM_TrialBalance(benchmark::State& state) {
  const std::string& client = Big().Client();  // built before the timing starts
  for (auto _ : state) TrialBalance(client);
}

void BM_DetailLedgerText(benchmark::State& state) {
  const std::string& client = Big().Client();
  for (auto _ : state) DetailLedgerText(client);
}

void BM_JournalText(benchmark::State& state) {
  const std::string& client = Big().Client();
  for (auto _ : state) JournalText(client);
}

void BM_TrialBalanceAgainstRawRead(benchmark::State& state) {
  const std::string& client = Big().Client();
  const std::vector<std::string> files = ClientFiles();
  std::vector<char> buffer(1 << 20);
  // The raw side stops the run if it read no bytes. The report function returns nothing, so the
  // comma expression supplies the true that Paired expects. A raw read of 2 ms and a report of 6
  // ms give a ratio of 3.
  Paired(
      state, [&] { return RawRead(files, buffer) > 0; }, [&] { return TrialBalance(client), true; }, "raw_ms",
      "report_ms");
}

void BM_DetailLedgerTextAgainstRawRead(benchmark::State& state) {
  const std::string& client = Big().Client();
  const std::vector<std::string> files = ClientFiles();
  std::vector<char> buffer(1 << 20);
  Paired(
      state, [&] { return RawRead(files, buffer) > 0; }, [&] { return DetailLedgerText(client), true; }, "raw_ms",
      "report_ms");
}

BENCHMARK(BM_RawReadClientFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailLedgerText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalText)->Unit(benchmark::kMillisecond);
// The unit applies to the time of the whole iteration, both sides together; the sides' own
// counters are in milliseconds whatever is set here.
BENCHMARK(BM_TrialBalanceAgainstRawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailLedgerTextAgainstRawRead)->Unit(benchmark::kMillisecond);

#ifdef JP_BENCH_QT

bool JournalPdf(const std::string& client, const QString& pdf) {
  ClientBooks books;
  std::string error;
  LoadClientBooks(client, books, error, PartsOfReport(ReportKind::Journal));
  QString reason;
  return WriteReportPdf(JournalReport(books), pdf, "01/31/2026", &reason);
}

void BM_JournalPdf(benchmark::State& state) {
  // Qt needs its application object before it can lay out text, and making it here keeps that cost
  // out of the loop.
  EnsureApplication();
  const std::string& client = Big().Client();  // built before the timing starts
  // Written beside the client's directory, not in it, so ClientFiles never lists the PDF and the
  // raw read stays the same size.
  const QString pdf = QString::fromStdString(Big().Root() + "/journal.pdf");
  for (auto _ : state)
    if (!JournalPdf(client, pdf)) state.SkipWithError("PDF not written");
}

void BM_JournalPdfAgainstText(benchmark::State& state) {
  EnsureApplication();
  const std::string& client = Big().Client();
  const QString pdf = QString::fromStdString(Big().Root() + "/journal.pdf");
  // Both sides load the journal and build the same report, so the ratio compares load, build and
  // output together, not the PDF writing alone.
  Paired(
      state, [&] { return JournalText(client), true; }, [&] { return JournalPdf(client, pdf); }, "text_ms", "pdf_ms");
}

BENCHMARK(BM_JournalPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalPdfAgainstText)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
