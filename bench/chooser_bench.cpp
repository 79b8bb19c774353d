// The client chooser over a folder of 200 clients against what it stands
// beside: the start-up of the window on one of them. Both are built and
// shown, with the events that brings processed; tearing down is not timed.
#ifdef JP_BENCH_QT

// The logic's headers come before Qt's: Qt defines "slots" as a macro.
#include "support/fake_window.h"
#include "ui/commands/posting_controller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "qt/dialogs/client_chooser_dialog.h"
#include "qt/main_window.h"
#include "qt_application.h"
#include "session/client_lock.h"
#include "store/start_up.h"
#include "suite/suite_modules.h"
#include "support/temp_dir.h"
#include "ui/startup.h"

namespace {

constexpr int kClients = 200;
constexpr int kLinesEach = 1000;

// 200 clients of 1,000 lines each, C000 to C199.
struct Folder {
  TempDir dir;
  Folder() {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::vector<TransactionSetup> lines;
    for (int n = 1; n <= kLinesEach; ++n)
      lines.push_back({"GJ", "113026", std::to_string(n % 1000), "Posting " + std::to_string(n),
                       n % 2 ? "1010" : "4010", (n % 2 ? 1 : -1) * 100 * (n % 997)});
    for (int i = 0; i < kClients; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "C%03d", i);
      ClientSetup setup;
      setup.timeLogFlag = 'N';
      ClientBuilder client(name);
      client.WriteClient(setup);
      client.AddTransactions(lines);
    }
    std::filesystem::current_path(previous);
  }
};

class InFolder {
 public:
  InFolder() : previous_(std::filesystem::current_path()) {
    static Folder folder;
    std::filesystem::current_path(folder.dir.path());
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

void BM_ChooserOver200Clients(benchmark::State& state) {
  EnsureApplication();
  InFolder here;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto dialog = std::make_unique<ClientChooserDialog>(".", "");
    dialog->show();
    QCoreApplication::processEvents();
    rows = dialog->ShownDirectories().size();
    state.PauseTiming();
    dialog.reset();
    state.ResumeTiming();
  }
  if (rows != kClients) state.SkipWithError("not every client listed");
}

// The listing alone, for its share of the chooser.
void BM_ClientListOf200Clients(benchmark::State& state) {
  InFolder here;
  std::vector<ClientSummary> clients;
  for (auto _ : state) {
    ListClients(".", clients);
    benchmark::DoNotOptimize(clients.size());
  }
}

// As the program starts one client: its lock, the core start-up, the
// window built, filled and shown.
void BM_WindowStartUpOnOneClient(benchmark::State& state) {
  EnsureApplication();
  InFolder here;
  for (auto _ : state) {
    ClientLock lock;
    lock.Acquire("C100");
    auto session = std::make_unique<PostingSession>();
    StartSessionCore(*session, "01C100");
    const DisplayMode display{1024, 768, 24};
    auto window = std::make_unique<QtMainWindow>(*session, display);
    FakeDialogs dialogs;
    SuiteModules suite;
    UiContext ui{*session, *window, dialogs, suite};
    ui.state.display = display;
    PostingController controller(ui);
    window->Attach(&controller);
    ShowStartUpContents(ui);
    SetInitialEntryState(ui);
    window->show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->ListCount());
    state.PauseTiming();
    window->Attach(nullptr);
    window.reset();
    EndSessionCore(*session);
    session.reset();
    lock.Release();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ChooserOver200Clients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientListOf200Clients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStartUpOnOneClient)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // JP_BENCH_QT
