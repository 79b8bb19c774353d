#pragma once
// A benchmark that times a baseline and the thing measured in turn in each
// iteration and reports both and their ratio, so the ratio comes from one
// run under one load.
#include <benchmark/benchmark.h>

#include <chrono>

using Clock = std::chrono::steady_clock;

// Each side returns false to stop the run. reset runs before each pair,
// outside both timings (files put back as they were).
template <typename Reset, typename Base, typename Measured>
void PairedAfter(benchmark::State& state, Reset reset, Base base, Measured measured, const char* baseName,
                 const char* measuredName) {
  Clock::duration baseTime{}, measuredTime{};
  for (auto _ : state) {
    if (!reset()) {
      state.SkipWithError("the files could not be put back");
      break;
    }
    Clock::time_point t0 = Clock::now();
    if (!base()) {
      state.SkipWithError(baseName);
      break;
    }
    Clock::time_point t1 = Clock::now();
    if (!measured()) {
      state.SkipWithError(measuredName);
      break;
    }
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

template <typename Base, typename Measured>
void Paired(benchmark::State& state, Base base, Measured measured, const char* baseName, const char* measuredName) {
  PairedAfter(state, [] { return true; }, base, measured, baseName, measuredName);
}
