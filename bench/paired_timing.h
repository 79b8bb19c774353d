#pragma once
// Two sides timed in turn in each iteration, so that their ratio comes from
// one run under one load.
#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

// Times the baseline and the measured side in turn in each iteration and
// reports both (milliseconds per iteration) and their ratio.
template <typename Base, typename Measured>
void Paired(benchmark::State& state, Base base, Measured measured, const char* baseName, const char* measuredName) {
  Clock::duration baseTime{}, measuredTime{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    if (!base()) break;
    Clock::time_point t1 = Clock::now();
    if (!measured()) break;
    Clock::time_point t2 = Clock::now();
    baseTime += t1 - t0;
    measuredTime += t2 - t1;
  }
  const double baseMs = std::chrono::duration<double, std::milli>(baseTime).count();
  const double measuredMs = std::chrono::duration<double, std::milli>(measuredTime).count();
  state.counters[baseName] = benchmark::Counter(baseMs, benchmark::Counter::kAvgIterations);
  state.counters[measuredName] = benchmark::Counter(measuredMs, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = baseMs > 0 ? measuredMs / baseMs : 0;
}

}  // namespace bench
