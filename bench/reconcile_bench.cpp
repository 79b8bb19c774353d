// The bank reconciliation against what it rides on, in one run:
// - opening the reconciliation of an account with 10,000 lines in the
//   period and 1,000 carried from earlier periods, against loading the
//   same journal as the window does at start-up;
// - deleting line 1 of 32,767 while the state names 5,000 cleared lines
//   (each of which moves up), against the same delete on a client without
//   a state.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "ledger/bank_state.h"
#include "ledger/delete_insert.h"
#include "modules/reconcile/reconciliation.h"
#include "paired.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "support/temp_dir.h"

namespace {

// lines lines, every second one on the cash account 1010 (the other on
// 5000); the state, when cleared > 0, names the first `cleared` cash lines
// as cleared on the statement of 10/31/26 and carries `carried` lines in.
struct BankClient {
  std::string directory;
  std::vector<std::uint8_t> journal, control, state;

  BankClient(const std::string& dir, int lines, int cleared, int carried) : directory(dir) {
    ClientBuilder client(dir);
    client.AddAccounts({AccountSetup{"1010", "Checking", true, "RA", 0, 0, 0, 100000},
                        AccountSetup{"5010", "Supplies", true, "RX", 0, 0, 0, 0}});
    std::vector<TransactionSetup> setups;
    for (int k = 1; k <= lines; ++k)
      setups.push_back({"GEN", "111526", std::to_string(k % 100000), "Bench line " + std::to_string(k),
                        k % 2 ? "1010" : "5010", k % 2 ? 1234 : -1234});
    client.AddTransactions(setups);
    journal = ReadFileBytes(client.Path("GLTRAN."));
    control = ReadFileBytes(client.Path("GLTRAN.CTL"));
    if (cleared == 0 && carried == 0) return;
    bankrec::BankState s;
    bankrec::AccountState& a = s.Get("1010");
    a.statements = {{"103126", 100000}};
    for (int n = 1; n <= lines && static_cast<int>(a.lines.size()) < cleared; n += 2)
      a.lines.push_back({n, bankrec::LineCheck(journal.data() + static_cast<std::size_t>(n - 1) * GlTranRecord::kSize),
                         "103126"});
    for (int k = 0; k < carried; ++k)
      a.carried.push_back(
          {"102026", std::string_view("C" + std::to_string(k % 10000)), "Check not cashed yet", -500, "103126", "", false});
    bankrec::WriteBankState(nullptr, dir, s);
    state = ReadFileBytes(client.Path("BANKREC"));
  }
  void Restore() {
    ClientBuilder client(directory);
    client.WriteRecord("GLTRAN.", journal.size(), 1, journal);
    client.WriteRecord("GLTRAN.CTL", control.size(), 1, control);
    if (!state.empty()) client.WriteRecord("BANKREC", state.size(), 1, state);
  }
};

struct Clients {
  TempDir temp;
  std::unique_ptr<BankClient> reconciled, deleteWith, deleteWithout;
};

Clients& Get() {
  static Clients c;
  if (!c.reconciled) {
    c.reconciled = std::make_unique<BankClient>("RECON", 20000, 0, 0);
    // The carried lines alone, for the opening.
    bankrec::BankState s;
    bankrec::AccountState& a = s.Get("1010");
    a.statements = {{"103126", 100000}};
    for (int k = 0; k < 1000; ++k)
      a.carried.push_back({"102026", std::string_view("C" + std::to_string(k)), "Check not cashed yet", -500, "103126", "", false});
    bankrec::WriteBankState(nullptr, "RECON", s);
    c.deleteWith = std::make_unique<BankClient>("WITH", 32767, 5000, 0);
    c.deleteWithout = std::make_unique<BankClient>("WITHOUT", 32767, 0, 0);
  }
  return c;
}

void BM_OpenReconciliation(benchmark::State& state) {
  Get();
  for (auto _ : state) {
    Reconciliation r;
    std::string refusal;
    if (!OpenReconciliation("RECON", {"1010", "113026", 0}, r, refusal)) state.SkipWithError(refusal.c_str());
    if (r.lines.size() != 11000) state.SkipWithError("not every line");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_OpenReconciliation)->Unit(benchmark::kMillisecond);

// The part of the opening after the files are read.
void BM_OpenReconciliationOfBooksRead(benchmark::State& state) {
  Get();
  ClientBooks books;
  std::string error;
  LoadClientBooks("RECON", books, error, kBookLines | kBookChart);
  bankrec::BankState bank;
  bankrec::ReadBankState("RECON", bank, error);
  for (auto _ : state) {
    Reconciliation r;
    std::string refusal;
    if (!OpenReconciliation(books, bank, {"1010", "113026", 0}, r, refusal)) state.SkipWithError(refusal.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_OpenReconciliationOfBooksRead)->Unit(benchmark::kMillisecond);

// The baseline: the window's load of the same journal.
void BM_LoadJournalOfTheReconciledClient(benchmark::State& state) {
  Get();
  for (auto _ : state) {
    PostingSession s;
    s.clientDirectory = "RECON";
    OpenJournalStore(s);
    LoadPostedLines(s);
    benchmark::DoNotOptimize(s.lines.data());
    s.CloseAllFiles();
  }
}
BENCHMARK(BM_LoadJournalOfTheReconciledClient)->Unit(benchmark::kMillisecond);

void DeleteLine1(benchmark::State& state, BankClient& client) {
  PostingSession s;
  s.clientDirectory = client.directory;
  OpenJournalStore(s);
  LoadPostedLines(s);
  for (auto _ : state) {
    LineChange r = DeletePostedLine(s, "   1");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    if (r.status != PostStatus::Stored) state.SkipWithError("not deleted");
    s.CloseAllFiles();
    client.Restore();
    OpenJournalStore(s);
    LoadPostedLines(s);
    state.ResumeTiming();
  }
  s.CloseAllFiles();
}

void BM_DeleteLine1With5000Cleared(benchmark::State& state) { DeleteLine1(state, *Get().deleteWith); }
BENCHMARK(BM_DeleteLine1With5000Cleared)->Unit(benchmark::kMicrosecond);

void BM_DeleteLine1WithoutState(benchmark::State& state) { DeleteLine1(state, *Get().deleteWithout); }
BENCHMARK(BM_DeleteLine1WithoutState)->Unit(benchmark::kMicrosecond);

// Both deletes in turn in each iteration, so that their ratio comes from
// one load; the files are put back and the sessions opened untimed.
void BM_DeleteLine1WithAgainstWithoutState(benchmark::State& state) {
  Clients& c = Get();
  PostingSession with, without;
  auto reopen = [](PostingSession& s, BankClient& client) {
    s.CloseAllFiles();
    client.Restore();
    s.clientDirectory = client.directory;
    OpenJournalStore(s);
    LoadPostedLines(s);
    return s.lines.size() == 32767;
  };
  auto deleted = [](PostingSession& s) { return DeletePostedLine(s, "   1").status == PostStatus::Stored; };
  PairedAfter(
      state, [&] { return reopen(without, *c.deleteWithout) && reopen(with, *c.deleteWith); },
      [&] { return deleted(without); }, [&] { return deleted(with); }, "without_ms", "with_ms");
  with.CloseAllFiles();
  without.CloseAllFiles();
}
BENCHMARK(BM_DeleteLine1WithAgainstWithoutState)->Unit(benchmark::kMicrosecond);

}  // namespace
