/*
 * Times reading a posted journal at four levels: raw bytes in one call, line by line through the
 * store, loading into formatted lines, and recomputing the totals. The benchmarks share one
 * generated journal per size, so their times for a size compare the same data. Each opens the
 * journal before its timed loop, which leaves generating and opening out of the result.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "support/journal_files.h"
#include "support/scratch_directory.h"

namespace {

// A client directory holding a journal of `lines` lines, made once per size
// and removed when the program ends.
class BenchJournal {
 public:
  explicit BenchJournal(int lines) {
    std::vector<GlTranRecord> records;
    records.reserve(static_cast<std::size_t>(lines));
    const char* accounts[] = {"1000", "2000", "5000", "6100", "*"};
    // Content depends on n alone, so runs are repeatable. Three neighbouring lines share a
    // reference (3, 4 and 5 give "1"), and amounts stay within -10000.00 to 10000.00: n = 1 gives
    // (7919 - 1000000) / 100 = -9920.81 on account "2000".
    for (int n = 1; n <= lines; ++n)
      records.push_back(Line("GJ", "013126", std::to_string(n / 3 % 100000), "Posting number " + std::to_string(n),
                             accounts[n % 5], static_cast<double>((n * 7919) % 2000001 - 1000000) / 100));
    WriteJournalFiles(client_, records);
  }
  const std::string& Client() const { return client_; }

 private:
  // Must stay declared before client_, whose initializer calls root_.path().
  ScratchDirectory root_{"jp-bench"};
  std::string client_ = root_.path() + "/DEMO";
};

BenchJournal& Journal(int lines) {
  static std::map<int, std::unique_ptr<BenchJournal>> journals;
  // A size asked for the first time inserts a null pointer, which the next line fills; later
  // calls, including repeated runs of one benchmark, get the same journal.
  auto& j = journals[lines];
  if (!j) j = std::make_unique<BenchJournal>(lines);
  return *j;
}

// The baseline: the same GLTRAN bytes read in one call from the open file.
void BM_RawReadGlTran(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  RecordFile file;
  // An error set before the loop makes the loop run no iterations.
  if (!file.Open(JournalPath(Journal(lines).Client()), GlTranRecord::kSize, ShareMode::AllowRead))
    state.SkipWithError("journal not opened");
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(lines) * GlTranRecord::kSize);
  for (auto _ : state) {
    bool read = file.ReadRange(1, lines, buffer.data());
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(buffer.data());
  }
  // Counts lines rather than passes, so the rates for both sizes can be compared.
  state.SetItemsProcessed(state.iterations() * lines);
}

// The same bytes read one line at a time through the store.
void BM_ReadTransactionEach(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  PostingSession session;
  session.clientDirectory = Journal(lines).Client();
  if (!OpenJournalStore(session)) state.SkipWithError("journal not opened");
  for (auto _ : state) {
    for (int n = 1; n <= lines; ++n) {
      GlTranRecord r = ReadTransaction(session, n);
      benchmark::DoNotOptimize(r.amount);
    }
  }
  state.SetItemsProcessed(state.iterations() * lines);
}

// Loading and formatting every posted line into an empty session, as at
// start-up and after a delete.
void BM_LoadPostedLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  PostingSession session;
  session.clientDirectory = Journal(lines).Client();
  // The count must match too, or the rate below would be worked out from lines never loaded.
  if (!OpenJournalStore(session) || session.recordCount != lines) state.SkipWithError("journal not opened");
  for (auto _ : state) {
    state.PauseTiming();
    // Swapping with an empty vector gives up the capacity as well, which clear() would keep, so
    // each timed load pays for its own allocation.
    std::vector<PostedLine>().swap(session.lines);
    state.ResumeTiming();
    LoadPostedLines(session);
    benchmark::DoNotOptimize(session.lines.data());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}

void BM_RecomputeTotals(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  PostingSession session;
  session.clientDirectory = Journal(lines).Client();
  OpenJournalStore(session);
  for (auto _ : state) {
    RecomputeTotals(session);
    benchmark::DoNotOptimize(session.referenceTotal);
  }
}

// The sizes are about ten to one, which shows whether time grows in step with the line count.
BENCHMARK(BM_RawReadGlTran)->Arg(3276)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTransactionEach)->Arg(3276)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPostedLines)->Arg(3276)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecomputeTotals)->Arg(3276)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace
