// A bank statement of 10,000 rows into a client with 2,000 lines and 60
// accounts, by a bank map with rules. Two figures, each a ratio of one run:
//
// - the window's preview of the file (the import dialog's Preview button:
//   every row checked and planned, the lines shown as the list shows
//   them, with the dialog's table filled when the build has Qt) against
//   journal-books import --dry-run of the same file and map;
// - journal-books import --rules, reading a CSV rules file and posting the
//   rows, against hledger import of the same file with the same rules
//   file, both as whole processes (the client's files, and hledger's
//   journal, put back outside the timing).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "books/books_command.h"
#include "demo/client_builder.h"
#include "modules/maintenance/field_checks.h"
#include "import_client.h"
#include "paired.h"
#include "session/posting_session.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "support/book_files.h"
#include "support/scratch_directory.h"
#include "ui/dialogs/bank_import.h"

#ifdef JP_BENCH_QT
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "qt_application.h"
#include "qt/modules/bank_import_dialog.h"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;
constexpr int kPosted = 2000;
constexpr int kAccounts = 60;

constexpr const char* kMap =
    "date = Date\n"
    "date-format = YYYY-MM-DD\n"
    "reference = Ref\n"
    "description = Description\n"
    "amount = Amount\n"
    "bank-account = 1000\n"
    "match = ^card .*hardware -> 1100 out\n"
    "match = salary|payroll -> 1200 in\n"
    "match = row ~ ,fee, -> 1300\n"
    "default = 1400\n";

// The same as a rules file: the later block first in the map.
constexpr const char* kRules =
    "skip 1\n"
    "fields date, code, description, amount\n"
    "date-format %Y-%m-%d\n"
    "account1 1000\n"
    "account2 1400\n"
    "\n"
    "if ,fee,\n"
    " account2 1300\n"
    "\n"
    "if %description salary|payroll\n"
    " account2 1200\n"
    "\n"
    "if %description ^card .*hardware\n"
    " account2 1100\n";

class Statement {
 public:
  Statement() {
    WriteImportClient(client_, kAccounts, kPosted);

    std::string csv = "Date,Ref,Description,Amount\n";
    for (int i = 1; i <= kRows; ++i) {
      const int day = 1 + i % 31;
      const std::string description = i % 10 == 0  ? "Card purchase at the hardware store, receipt " + std::to_string(i)
                                      : i % 13 == 0 ? "Salary run " + std::to_string(i)
                                      : i % 17 == 0 ? "fee"
                                                    : "Statement row " + std::to_string(i);
      const MoneyCents cents = (i % 13 == 0 ? 1 : -1) * (i * 7919 % 500000 + 1);
      csv += "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "," + std::to_string(i % 100000) +
             ",\"" + description + "\"," + MoneyText(cents) + "\n";
    }
    csv_ = csv;
    Write(CsvPath(), csv);
    Write(MapPath(), kMap);
    Write(RulesPath(), kRules);
    pristine_ = books::Take(client_);
  }

  // Every file of the client as it was built.
  void Restore() {
    for (const auto& entry : fs::directory_iterator(client_)) {
      const std::string name = entry.path().filename().string();
      if (!pristine_.count(name)) books::Write(entry.path().string(), {});
    }
    books::Restore(client_, pristine_);
  }

  const std::string& Client() const { return client_; }
  const std::string& Csv() const { return csv_; }
  std::string CsvPath() const { return root_.path() + "/statement.csv"; }
  std::string MapPath() const { return root_.path() + "/statement.map"; }
  std::string RulesPath() const { return root_.path() + "/statement.rules"; }
  std::string HledgerJournal() const { return root_.path() + "/books.journal"; }
  std::string Root() const { return root_.path(); }

 private:
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  ScratchDirectory root_{"jp-bank-import-bench"};
  std::string client_ = root_.path() + "/BANK", csv_;
  books::Snapshot pristine_;
};

Statement& TheStatement() {
  static Statement statement;
  return statement;
}

bool DryRun(const Statement& s) {
  std::ostringstream out, err;
  const int code =
      RunBooks({"import", s.Client(), s.CsvPath(), "--map", s.MapPath(), "--dry-run"}, out, err);
  benchmark::DoNotOptimize(out.str().size());
  if (code != 0) fprintf(stderr, "%s", err.str().substr(0, 2000).c_str());
  return code == 0;
}

// The window's session on the client, as the window holds it.
struct WindowSession {
  PostingSession session;
  explicit WindowSession(const std::string& client) {
    session.clientDirectory = client;
    ReadClientSettings(session);
    OpenJournalStore(session);
    LoadPostedLines(session);
  }
  ~WindowSession() { session.CloseAllFiles(); }
};


void BM_WindowPreviewAgainstDryRun(benchmark::State& state) {
  Statement& s = TheStatement();
  WindowSession window(s.Client());
  BankImport import(window.session, {});
  std::string reason;
  if (!import.LoadCsv(s.Csv(), reason) || !import.SetMapText(kMap).empty()) {
    state.SkipWithError("the statement or the map is not read");
    return;
  }
#ifdef JP_BENCH_QT
  EnsureApplication();
  BankImportDialog dialog(import);
  dialog.OpenFile(QString::fromStdString(s.CsvPath()));
  import.SetMapText(kMap);
  dialog.ShowSettings();
  auto preview = [&] {
    dialog.Preview();
    if (!dialog.PostButton()->isEnabled()) fprintf(stderr, "%s\n", dialog.SummaryLabel()->text().toStdString().c_str());
    return dialog.PostButton()->isEnabled();
  };
#else
  auto preview = [&] {
    const ImportOutcome out = import.Preview(false);
    return out.status == ImportOutcome::Status::Checked && out.preview.size() == static_cast<std::size_t>(kRows);
  };
#endif
  Paired(state, [&] { return DryRun(s); }, preview, "dry_run_ms", "window_preview_ms");
}

int Run(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

void BM_RulesImportAgainstHledger(benchmark::State& state) {
  Statement& s = TheStatement();
  if (Run("hledger --version") != 0) {
    state.SkipWithError("hledger is not installed");
    return;
  }
  const std::string hledger = "hledger -f " + Quoted(s.HledgerJournal()) + " import " + Quoted(s.CsvPath()) +
                              " --rules-file " + Quoted(s.RulesPath());
  const std::string ours = std::string(JP_BOOKS_PROGRAM) + " import " + Quoted(s.Client()) + " " +
                           Quoted(s.CsvPath()) + " --rules " + Quoted(s.RulesPath());
  PairedAfter(
      state,
      [&] {
        s.Restore();
        std::ofstream(s.HledgerJournal(), std::ios::trunc).flush();
        fs::remove(s.Root() + "/.latest.statement.csv");
        return true;
      },
      [&] { return Run(hledger) == 0; }, [&] { return Run(ours) == 0; }, "hledger_import_ms",
      "journal_books_import_ms");
}

BENCHMARK(BM_WindowPreviewAgainstDryRun)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RulesImportAgainstHledger)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
