// Start-up to a built main window: the same steps as the program up to the
// point where it would show the window, for an empty client and for a
// journal at the store's limit of 32,767 lines.
#ifdef JP_BENCH_QT

// The logic's headers come before Qt's: Qt defines "slots" as a macro.
#include "support/fake_window.h"
#include "ui/posting_controller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "qt/main_window.h"
#include "session/start_up.h"
#include "suite/suite_modules.h"
#include "support/temp_dir.h"
#include "ui/startup.h"

namespace {

constexpr int kFullJournal = 32767;

void EnsureApplication() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "jp_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);  // lives for the whole run
  }();
  (void)app;
}

// Two clients in a directory of their own: EMPTY with no lines and FULL
// with 32,767.
struct BenchClients {
  TempDir dir;
  BenchClients() {
    ClientSpec spec;
    spec.timeLogFlag = 'N';
    ClientBuilder empty("EMPTY");
    empty.WriteClient(spec);
    ClientBuilder full("FULL");
    full.WriteClient(spec);
    std::vector<TransactionSpec> lines;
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

void StartUpToWindow(benchmark::State& state, const std::string& argumentText) {
  EnsureApplication();
  InClients here;
  for (auto _ : state) {
    PostingSession session;
    StartSessionCore(session, argumentText, 1024, 768, 24);
    auto window = std::make_unique<QtMainWindow>(session);
    FakeDialogs dialogs;
    SuiteModules suite;
    UiContext ui{session, *window, dialogs, suite};
    PostingController controller(ui);
    window->Attach(&controller);
    ShowStartUpContents(ui);
    SetInitialEntryState(ui);
    benchmark::DoNotOptimize(window->ListCount());
    window->Attach(nullptr);
    window.reset();
    EndSessionCore(session);
  }
}

void BM_StartUpWindowEmptyClient(benchmark::State& state) { StartUpToWindow(state, "01EMPTY"); }
void BM_StartUpWindow32767Lines(benchmark::State& state) { StartUpToWindow(state, "01FULL"); }

BENCHMARK(BM_StartUpWindowEmptyClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWindow32767Lines)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // JP_BENCH_QT
