// Start-up to a built main window: the same steps as the program up to the
// point where it would show the window, for an empty client and for a
// journal at the store's limit of 32,767 lines.
#ifdef JP_BENCH_QT

// The logic's headers come before Qt's: Qt defines "slots" as a macro.
#include "support/fake_window.h"
#include "ui/commands/posting_controller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qt_application.h"
#include "demo/client_builder.h"
#include "qt/main_window.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "suite/suite_modules.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"
#include "ui/lines/list_view.h"
#include "ui/startup.h"

namespace {

constexpr int kFullJournal = 32767;

// Two clients in a directory of their own: EMPTY with no lines and FULL
// with 32,767.
struct BenchClients {
  TempDir dir;
  BenchClients() {
    ClientSetup setup;
    setup.timeLogFlag = 'N';
    ClientBuilder empty("EMPTY");
    empty.WriteClient(setup);
    ClientBuilder full("FULL");
    full.WriteClient(setup);
    std::vector<TransactionSetup> lines;
    lines.reserve(kFullJournal);
    for (int n = 1; n <= kFullJournal; ++n)
      lines.push_back({"GJ", "113026", std::to_string(n % 1000), "Posting " + std::to_string(n),
                       n % 2 ? "1010" : "4010", (n % 2 ? 1 : -1) * 100 * (n % 997)});
    full.AddTransactions(lines);
  }
};

// Runs with the clients' directory as the working directory.
class InClients {
 public:
  InClients() : previous_(std::filesystem::current_path()) {
    static BenchClients clients;
    std::filesystem::current_path(clients.dir.path());
  }
  ~InClients() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// What the program does between the end of the core start-up and showing
// the window: build it, attach the handler, fill it, set the entry state.
std::unique_ptr<QtMainWindow> BuildWindow(UiContext*& ui, PostingSession& session, FakeDialogs& dialogs,
                                          SuiteModules& suite, std::unique_ptr<PostingController>& controller) {
  auto window = std::make_unique<QtMainWindow>(session);
  ui = new UiContext{session, *window, dialogs, suite};
  controller = std::make_unique<PostingController>(*ui);
  window->Attach(controller.get());
  ShowStartUpContents(*ui);
  SetInitialEntryState(*ui);
  return window;
}

// The whole start-up: core steps and the window. Tearing down is not timed.
void StartUpToWindow(benchmark::State& state, const std::string& argumentText) {
  EnsureApplication();
  InClients here;
  for (auto _ : state) {
    auto session = std::make_unique<PostingSession>();
    StartSessionCore(*session, argumentText);
    FakeDialogs dialogs;
    SuiteModules suite;
    UiContext* ui = nullptr;
    std::unique_ptr<PostingController> controller;
    auto window = BuildWindow(ui, *session, dialogs, suite, controller);
    benchmark::DoNotOptimize(window->ListCount());
    state.PauseTiming();
    window->Attach(nullptr);
    window.reset();
    controller.reset();
    delete ui;
    EndSessionCore(*session);
    session.reset();
    state.ResumeTiming();
  }
}

// The window's share alone, over a session loaded once.
void WindowOnly(benchmark::State& state, const std::string& argumentText) {
  EnsureApplication();
  InClients here;
  PostingSession session;
  StartSessionCore(session, argumentText);
  for (auto _ : state) {
    FakeDialogs dialogs;
    SuiteModules suite;
    UiContext* ui = nullptr;
    std::unique_ptr<PostingController> controller;
    auto window = BuildWindow(ui, session, dialogs, suite, controller);
    benchmark::DoNotOptimize(window->ListCount());
    state.PauseTiming();
    window->Attach(nullptr);
    window.reset();
    controller.reset();
    delete ui;
    state.ResumeTiming();
  }
  EndSessionCore(session);
}

// The core steps alone, for the share of the window in the whole.
void CoreOnly(benchmark::State& state, const std::string& argumentText) {
  InClients here;
  for (auto _ : state) {
    auto session = std::make_unique<PostingSession>();
    StartSessionCore(*session, argumentText);
    benchmark::DoNotOptimize(session->lines.size());
    state.PauseTiming();
    EndSessionCore(*session);
    session.reset();
    state.ResumeTiming();
  }
}

// Baseline for the core's part: the same journal's bytes read raw.
void RawJournalRead(benchmark::State& state, const std::string& directory) {
  InClients here;
  for (auto _ : state) {
    std::FILE* f = std::fopen((directory + "/GLTRAN").c_str(), "rb");
    std::vector<char> bytes(static_cast<std::size_t>(kFullJournal) * 54 + 1);
    std::size_t got = f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(got);
  }
}

// The list after a delete of line 1 in 9,999 lines, with the window built
// once: every entry taken out and put back one by one, which keeps the
// scroll position, against the whole list filled again.
void ListAfterDeleteOfLine1(benchmark::State& state, bool refill) {
  EnsureApplication();
  constexpr int kCount = 9999;
  static PostingSession* session = [] {
    auto* s = new PostingSession;  // lives for the whole run
    for (int n = 1; n <= kCount; ++n)
      FormatPostedLine(*s, n, Line("GJ", "113026", std::to_string(n % 1000), "Posting " + std::to_string(n), "1010", n));
    s->recordCount = kCount;
    return s;
  }();
  QtMainWindow window(*session);
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui{*session, window, dialogs, suite};
  for (auto _ : state) {
    state.PauseTiming();
    ListFill(ui);
    state.ResumeTiming();
    if (refill)
      ListRebuild(ui);
    else
      ListRefreshFrom(ui, 1, kCount);
    benchmark::DoNotOptimize(window.ListCount());
  }
}

void BM_StartUpToWindowEmptyClient(benchmark::State& state) { StartUpToWindow(state, "01EMPTY"); }
void BM_StartUpToWindow32767Lines(benchmark::State& state) { StartUpToWindow(state, "01FULL"); }
void BM_WindowOnlyEmptyClient(benchmark::State& state) { WindowOnly(state, "01EMPTY"); }
void BM_WindowOnly32767Lines(benchmark::State& state) { WindowOnly(state, "01FULL"); }
void BM_CoreStartUp32767Lines(benchmark::State& state) { CoreOnly(state, "01FULL"); }
void BM_RawJournalRead32767Lines(benchmark::State& state) { RawJournalRead(state, "FULL"); }
void BM_ListRefreshFromLine1Of9999Lines(benchmark::State& state) { ListAfterDeleteOfLine1(state, false); }
void BM_ListRefillAfterLine1Of9999Lines(benchmark::State& state) { ListAfterDeleteOfLine1(state, true); }

BENCHMARK(BM_StartUpToWindowEmptyClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToWindow32767Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOnlyEmptyClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOnly32767Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreStartUp32767Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawJournalRead32767Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRefreshFromLine1Of9999Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRefillAfterLine1Of9999Lines)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // JP_BENCH_QT
