// What all-or-nothing, durable postings cost: one posting of a line on the
// demo client, with its undo file and its two syncs (the undo file's, then
// the client's file system's), against the raw baseline of one 4 KiB write
// and fdatasync on the same disk in the same run. The ratio of the two is
// the figure to watch.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "demo/demo_client.h"
#include "ledger/all_or_nothing.h"
#include "records/file_system.h"
#include "store/start_up.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {


// The store holds at most 32,767 lines; every run starts from the demo
// client again well before that.
constexpr int kPostingsPerClient = 2000;

// Skips every sync, and so every guarantee: for telling the syncs' cost
// from the rest of a posting only.
class NoSyncFileSystem : public FileSystem {
 public:
  int FDataSync(int) override { return 0; }
  int FSync(int) override { return 0; }
  int SyncFileSystem(const std::string&) override { return 0; }
};

// Postings of one line each on a fresh demo client.
void Posting(benchmark::State& state, bool sync) {
  TempDir dir;
  FaultyFileSystem counting;  // fails nothing, counts the syncs
  NoSyncFileSystem noSync;
  FileSystem* previous = sync ? nullptr : InstallFileSystem(&noSync);
  PostingSession session;
  int posted = kPostingsPerClient;
  int syncs = 0, postings = 0;
  for (auto _ : state) {
    if (posted == kPostingsPerClient) {
      state.PauseTiming();
      EndSessionCore(session, ZeroTime);
      std::string client = "C" + std::to_string(postings);
      WriteDemoClient(client);
      session = PostingSession{};
      StartTestSession(session, client, ZeroTime);
      // The new client's files are put on disk here, not by the first
      // posting's sync.
      CurrentFileSystem().SyncFileSystem(client);
      posted = 0;
      state.ResumeTiming();
    }
    const LineToPost line{std::to_string(session.recordCount + 1), "GJ", "113026", "R1", "Rent for the month",
                          "6010", "1100.00"};
    counting.Reset();
    FileFailure failure;
    PostResult r = PostTransactionAllOrNothing(session, line, failure);
    if (failure || r.status != PostStatus::Stored) state.SkipWithError("posting failed");
    syncs += counting.Count(FsCall::Sync);
    ++postings;
    ++posted;
  }
  EndSessionCore(session, ZeroTime);
  if (!sync) InstallFileSystem(previous);
  state.counters["syncs_per_posting"] = postings ? static_cast<double>(syncs) / postings : 0;
}
void BM_DurablePosting(benchmark::State& state) { Posting(state, true); }
// The same postings with every sync skipped: what the program itself costs,
// so that the syncs' share of BM_DurablePosting can be told.
void BM_PostingWithoutSyncs(benchmark::State& state) { Posting(state, false); }
BENCHMARK(BM_DurablePosting)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_PostingWithoutSyncs)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);

// The baseline: one 4 KiB write and its fdatasync, in the same kind of
// temporary directory on the same disk.
void BM_Baseline4KiBWriteAndFdatasync(benchmark::State& state) {
  TempDir dir;
  int fd = ::open("BASELINE", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  std::vector<char> block(4096, 'x');
  std::int64_t n = 0;
  for (auto _ : state) {
    block[0] = static_cast<char>(n++);
    if (::pwrite(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()) || ::fdatasync(fd) != 0)
      state.SkipWithError("write failed");
  }
  ::close(fd);
}
BENCHMARK(BM_Baseline4KiBWriteAndFdatasync)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The one sync of the commit that does not depend on how much this program
// wrote: syncfs waits for whatever else the machine has left unwritten on
// that file system. Shown so a slow run can be told apart from a slow
// posting.
void BM_SyncfsOfTheSameFileSystem(benchmark::State& state) {
  TempDir dir;
  for (auto _ : state)
    if (CurrentFileSystem().SyncFileSystem(".") != 0) state.SkipWithError("syncfs failed");
}
BENCHMARK(BM_SyncfsOfTheSameFileSystem)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
