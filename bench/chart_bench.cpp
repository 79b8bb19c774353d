// Chart maintenance against raw writes of the same bytes, in the same run:
// the import of a full chart (32,767 accounts) against writing its GLCOA
// and COA.NDX bytes and syncing them, and adding one account to a nearly
// full chart against adding one to a chart of 10.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/chart/chart_transfer.h"
#include "modules/csv/csv.h"
#include "raw_files.h"
#include "support/book_files.h"
#include "support/temp_dir.h"

namespace {

constexpr int kFullChart = 32767;

std::string Number(int k) {
  std::string digits = std::to_string(k);
  return std::string(6 - digits.size(), '0') + digits;
}

// Accounts numbered 000002, 000004, ...: every other number is free, so an
// account can be added at any place of the index.
std::string ChartCsv(int accounts) {
  std::string csv = CsvLine({"account", "description", "kind", "postable", "balance_forward"});
  for (int k = 1; k <= accounts; ++k)
    csv += CsvLine({Number(2 * k), "Account " + std::to_string(k), k % 50 == 1 ? "" : "expense",
                    k % 50 == 1 ? "no" : "yes", std::to_string(k) + ".25"});
  return csv;
}

void BM_ImportFullChart(benchmark::State& state) {
  TempDir temp;
  ClientBuilder("BIG").WriteClient({});
  const std::string csv = ChartCsv(kFullChart);
  ClientAccess access = ClientAccess::LockHeldByCaller("BIG");
  ChartBooks chart(access);
  for (auto _ : state) {
    state.PauseTiming();
    bench::Empty("BIG/GLCOA");
    bench::Empty("BIG/COA.NDX");
    state.ResumeTiming();
    ImportResult r = ImportChartCsv(chart, csv);
    if (!r.Made() || r.added != kFullChart) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportFullChart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same GLCOA and COA.NDX bytes written and synced, file by file, into
// files emptied outside the timing as the import's are.
void BM_RawWriteOfFullChart(benchmark::State& state) {
  TempDir temp;
  ClientBuilder("BIG").WriteClient({});
  ClientAccess access = ClientAccess::LockHeldByCaller("BIG");
  ChartBooks chart(access);
  if (!ImportChartCsv(chart, ChartCsv(kFullChart)).Made()) state.SkipWithError("import failed");
  const books::Bytes accounts = books::Read("BIG/GLCOA"), index = books::Read("BIG/COA.NDX");
  for (auto _ : state) {
    state.PauseTiming();
    bench::Empty("RAW.GLCOA");
    bench::Empty("RAW.NDX");
    state.ResumeTiming();
    if (!bench::WriteAndSync("RAW.GLCOA", accounts) || !bench::WriteAndSync("RAW.NDX", index))
      state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_RawWriteOfFullChart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Adds one account to a chart of range(0) accounts, then puts the files
// back outside the timing. range(1) says where the new number sorts: 1 in
// the middle of the index, 0 before every other account (the whole index
// moves up one entry).
void BM_AddOneAccount(benchmark::State& state) {
  TempDir temp;
  ClientBuilder("CL").WriteClient({});
  const int accounts = static_cast<int>(state.range(0));
  ClientAccess access = ClientAccess::LockHeldByCaller("CL");
  ChartBooks chart(access);
  if (!ImportChartCsv(chart, ChartCsv(accounts)).Made()) state.SkipWithError("import failed");
  const books::Bytes glcoa = books::Read("CL/GLCOA"), index = books::Read("CL/COA.NDX");
  const std::string number = state.range(1) ? Number(accounts + 1) : Number(1);
  for (auto _ : state) {
    ChangeResult r = chart.AddAccount({number, "Added", AccountKind::Expense, true, 0});
    if (!r.Made()) state.SkipWithError(r.Message().c_str());
    state.PauseTiming();
    books::Write("CL/GLCOA", glcoa);
    books::Write("CL/COA.NDX", index);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddOneAccount)
    ->ArgNames({"accounts", "middle"})
    ->Args({10, 1})
    ->Args({kFullChart - 1, 1})
    ->Args({kFullChart - 1, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(100);

}  // namespace
