// The entry line through the event handler and the fake window, at journals
// of 10 and of 32,766 / 32,767 lines, in one run:
//  - one keystroke in the description with AutoComplete on, against a
//    plain backward scan of the same descriptions;
//  - Enter in the amount field, from the key to the entry line ready for
//    the next line. The posted line is taken back with the timer paused.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "records/fixed_text.h"
#include "store/journal_store.h"
#include "store/start_up.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/lines/list_view.h"
#include "ui/commands/posting_controller.h"
#include "ui/startup.h"
#include "support/test_session.h"

namespace {


// Descriptions that share their first letters the way a real journal does:
// a few recurring words with numbers after them.
std::string BenchDescription(int k) {
  static const char* const words[] = {"Rent ", "Wages ", "Office ", "Bank fee ", "Supplies ", "Rental car "};
  return words[k % 6] + std::to_string(k);
}

struct EntryClient {
  PostingSession session;
  FakeWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui{session, window, dialogs, suite};
  std::unique_ptr<PostingController> controller;

  EntryClient(const std::string& dir, int lines) {
    ClientBuilder client(dir);
    ClientSetup setup;
    setup.periodEnd = "063024";
    setup.timeLogFlag = 'N';
    client.WriteClient(setup);
    AccountSetup cash{"1000", "Cash"}, rent{"5000", "Rent"};
    client.AddAccounts({cash, rent});
    std::vector<TransactionSetup> setups;
    for (int k = 1; k <= lines; ++k)
      setups.push_back({"GEN", "061524", std::to_string(k % 30000), BenchDescription(k), k % 2 ? "5000" : "1000",
                       k % 2 ? 1234 : -1234});
    client.AddTransactions(setups);
    StartTestSession(session, dir, ZeroTime);
    controller = std::make_unique<PostingController>(ui);
    window.Attach(controller.get());
    ShowStartUpContents(ui);
    SetInitialEntryState(ui);
  }
  ~EntryClient() { window.Attach(nullptr); }
};

// The sessions hold their files only while a benchmark runs (Done), so
// nothing is left open when the statics are torn down.
struct BenchClients {
  TempDir temp;
  std::map<int, std::unique_ptr<EntryClient>> byLines;
  EntryClient& Get(int lines) {
    auto& c = byLines[lines];
    if (!c) c = std::make_unique<EntryClient>("E" + std::to_string(lines), lines);
    if (!c->session.journal.transactions.IsOpen()) OpenJournalStore(c->session);
    return *c;
  }
};

void Done(EntryClient& c) { c.session.CloseAllFiles(); }

BenchClients& Clients() {
  static BenchClients clients;
  return clients;
}

// One keystroke: the description's change handling with its completion.
// Two texts alternate so that every keystroke really changes the field;
// both find a completion at either size.
void BM_DescriptionKeystroke(benchmark::State& state) {
  EntryClient& c = Clients().Get(static_cast<int>(state.range(0)));
  c.window.Click(kDescriptionField);
  const std::string texts[] = {"Rent ", "Rent 6"};
  c.window.SetText(kDescriptionField, texts[0]);  // builds the index outside the timing
  int i = 0;
  for (auto _ : state) {
    c.window.SetText(kDescriptionField, texts[++i & 1]);
    benchmark::DoNotOptimize(c.ui.state.entry[5]);
  }
  // A text typed on is offered its completion in the prompt, or, when it is
  // a whole posted description, stored as its 25 characters.
  c.window.SetText(kDescriptionField, texts[0]);
  c.window.SetText(kDescriptionField, texts[1]);
  if (c.ui.state.entry[5].size() != 25 && c.window.Text(kPromptLine).find("<Enter>=Rent 6") == std::string::npos)
    state.SkipWithError("no completion");
  Done(c);
}
BENCHMARK(BM_DescriptionKeystroke)->Arg(10)->Arg(32767);

// The same look-up as a scan from the last line back, for comparison.
void BM_DescriptionBackwardScan(benchmark::State& state) {
  EntryClient& c = Clients().Get(static_cast<int>(state.range(0)));
  const std::string texts[] = {"Rent ", "Rent 6"};
  int i = 0;
  for (auto _ : state) {
    const std::string& t = texts[++i & 1];
    int found = 0;
    for (int n = c.session.recordCount; n >= 1 && !found; --n)
      if (c.session.Line(n).Description().compare(0, t.size(), t) == 0) found = n;
    benchmark::DoNotOptimize(found);
  }
  Done(c);
}
BENCHMARK(BM_DescriptionBackwardScan)->Arg(10)->Arg(32767);

// Enter in the amount field of a typed new line, up to the entry line ready
// for the next one. The line is then taken out of the files, the session
// and the list again with the timer paused.
void BM_EnterInAmount(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  EntryClient& c = Clients().Get(lines);
  PostingSession& s = c.session;
  const GlTranControl control = ReadControl(s);
  const MoneyCents journalTotal = s.journalTotal, referenceTotal = s.referenceTotal;
  const LineDefaults defaults = c.ui.state.defaults;
  const PostedLine lastTaken = s.lastTaken;
  const bool lineTaken = s.lineTaken;
  const std::uint64_t linesTaken = s.linesTaken;
  // Completion plays no part in this step; without it the paused set-up
  // does not rebuild the description index after every take-back.
  c.ui.state.autoComplete = false;
  for (auto _ : state) {
    state.PauseTiming();
    c.window.Click(kDateField);
    c.window.SetText(kDateField, "061824");
    c.window.SetText(kReferenceField, "B1");
    c.window.SetText(kDescriptionField, "Posted by the benchmark");
    c.window.SetText(kAccountField, "5000");
    c.window.Click(kAmountField);
    c.window.SetText(kAmountField, "1234");
    state.ResumeTiming();

    c.window.Enter();

    state.PauseTiming();
    if (s.recordCount != lines + 1 || c.window.FocusedControl() != kDateField) {
      state.SkipWithError("the line was not posted");
      break;
    }
    WriteControl(s, control);
    s.recordCount = lines;
    s.lines.resize(static_cast<std::size_t>(lines));
    s.journalTotal = journalTotal;
    s.referenceTotal = referenceTotal;
    s.lastTaken = lastTaken;
    s.lineTaken = lineTaken;
    s.linesTaken = linesTaken;
    c.ui.state.defaults = defaults;
    c.window.ListRemoveAt(lines);
    c.window.SetText(kRecordNumberField, std::to_string(lines + 1));
    state.ResumeTiming();
  }
  c.ui.state.autoComplete = true;
  c.controller->Entry().LinesChanged();
  Done(c);
}
BENCHMARK(BM_EnterInAmount)->Arg(10)->Arg(32766);

}  // namespace
