// Posting, deleting and inserting against journals of 10 and of nearly
// 32,767 lines, and a raw rewrite of the same GLTRAN bytes, in one run.
// Each operation's state is put back with the timer paused.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "ledger/delete_insert.h"
#include "ledger/post_transaction.h"
#include "records/client_path.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "support/temp_dir.h"

namespace {

// A client whose journal holds `lines` lines. Lines share their reference
// in groups of `group` (as the lines of one check or invoice do); a group of
// 0 gives every line the same reference, the slowest case for the reference
// total of the last group.
struct JournalClient {
  std::string directory;
  PostingSession session;
  std::vector<std::uint8_t> journalBytes;
  std::vector<std::uint8_t> controlBytes;

  JournalClient(const std::string& dir, int lines, int group) : directory(dir) {
    ClientBuilder client(dir);
    client.AddAccounts({{"1000", "Cash"}, {"5000", "Supplies"}, {"6000", "Rent"}});
    std::vector<TransactionSetup> setups;
    for (int k = 1; k <= lines; ++k)
      setups.push_back({"GEN", "112526", group ? std::to_string(1000 + k / group) : "100",
                       "Bench line " + std::to_string(k), k % 2 ? "5000" : "1000", k % 2 ? 1234 : -1234});
    client.AddTransactions(setups);
    journalBytes = ReadFileBytes(client.Path("GLTRAN."));
    controlBytes = ReadFileBytes(client.Path("GLTRAN.CTL"));
    session.clientDirectory = dir;
    OpenJournalStore(session);
    LoadPostedLines(session);
  }
  void Done() { session.CloseAllFiles(); }

  // Puts the journal back as it was built.
  void Restore() {
    session.journal.transactions.WriteRange(1, static_cast<std::int64_t>(journalBytes.size() / GlTranRecord::kSize),
                                            journalBytes.data());
    session.journal.control.Write(1, controlBytes.data());
    OpenJournalStore(session);
    LoadPostedLines(session);
  }
  void SetEntry(const std::string& number) {
    LineToPost& e = entry;
    e.number = number;
    e.journal = "GEN";
    e.date = "112526";
    e.reference = "100";
    e.description = "Posted by the benchmark";
    e.account = "6000";
    e.amount = "12.34";
  }
  LineToPost entry;
};

struct BenchClients {
  TempDir temp;
  std::map<std::pair<int, int>, std::unique_ptr<JournalClient>> clients;

  // The sessions hold their files only while a benchmark runs (Done), so
  // nothing is left open when the statics are torn down.
  JournalClient& Get(int lines, int group) {
    auto& c = clients[{lines, group}];
    if (!c) c = std::make_unique<JournalClient>("J" + std::to_string(lines) + "G" + std::to_string(group), lines, group);
    if (!c->session.journal.transactions.IsOpen()) {
      OpenJournalStore(c->session);
      LoadPostedLines(c->session);
    }
    return *c;
  }
};

BenchClients& Clients() {
  static BenchClients clients;
  return clients;
}

// Appending one line; the count and the lines in memory are put back after
// each posting so every iteration appends to the same journal.
void BM_PostTransactionAppend(benchmark::State& state) {
  JournalClient& c = Clients().Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int base = c.session.recordCount;
  const GlTranControl control = ReadControl(c.session);
  for (auto _ : state) {
    c.SetEntry(std::to_string(base + 1));
    PostResult r = PostTransaction(c.session, c.entry);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    if (r.status != PostStatus::Stored || c.session.recordCount != base + 1) state.SkipWithError("not stored");
    WriteControl(c.session, control);
    c.session.recordCount = base;
    c.session.lines.resize(static_cast<std::size_t>(base));
    state.ResumeTiming();
  }
  c.Done();
}
BENCHMARK(BM_PostTransactionAppend)
    ->ArgNames({"lines", "group"})
    ->Args({10, 4})
    ->Args({32766, 4})
    ->Args({32766, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_DeletePostedLine1(benchmark::State& state) {
  JournalClient& c = Clients().Get(32767, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LineChange r = DeletePostedLine(c.session, "   1");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    if (r.status != PostStatus::Stored) state.SkipWithError("not deleted");
    c.Restore();
    state.ResumeTiming();
  }
  c.Done();
}
BENCHMARK(BM_DeletePostedLine1)->ArgName("group")->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_InsertPostedLine1(benchmark::State& state) {
  JournalClient& c = Clients().Get(32766, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    c.SetEntry("1");
    LineChange r = InsertPostedLine(c.session, c.entry);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    if (r.status != PostStatus::Stored) state.SkipWithError("not inserted");
    c.Restore();
    state.ResumeTiming();
  }
  c.Done();
}
BENCHMARK(BM_InsertPostedLine1)->ArgName("group")->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

// The baseline: writing the journal's bytes back in one call, as a raw
// rewrite of GLTRAN would.
void BM_RawRewriteOfJournal(benchmark::State& state) {
  JournalClient& c = Clients().Get(32767, 4);
  const std::string path = ResolveSuitePath(JournalPath(c.directory));
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) {
    state.SkipWithError("cannot open the journal");
    return;
  }
  for (auto _ : state) {
    ssize_t written = ::pwrite(fd, c.journalBytes.data(), c.journalBytes.size(), 0);
    benchmark::DoNotOptimize(written);
  }
  ::close(fd);
  c.Done();
}
BENCHMARK(BM_RawRewriteOfJournal)->Unit(benchmark::kMicrosecond);

}  // namespace
