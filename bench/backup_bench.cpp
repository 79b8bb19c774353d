// A backup of a large client (32,767 lines, 5,000 accounts, twelve closed
// periods' archives) against tar with zstd at the same level over the same
// files, as a user would make one by hand, in one run.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/backup/client_backup.h"
#include "support/scratch_directory.h"

extern char** environ;

namespace {

constexpr int kLines = 32767;
constexpr int kAccounts = 5000;
constexpr int kArchives = 12;

class BackedUpClient {
 public:
  BackedUpClient() {
    ClientBuilder c(client_);
    ClientSetup setup;
    setup.periodEnd = "123126";
    setup.timeLogFlag = 'N';
    c.WriteClient(setup);
    std::vector<AccountSetup> accounts;
    for (int k = 0; k < kAccounts; ++k)
      accounts.push_back(AccountSetup{std::to_string(100000 + k), "Account " + std::to_string(k), true, "RA", 0, 0, 0, 0});
    c.AddAccounts(accounts);
    std::vector<TransactionSetup> lines;
    for (int n = 1; n <= kLines; ++n)
      lines.push_back({"GJ", "121526", std::to_string(n % 100000), "Posting " + std::to_string(n),
                       std::to_string(100000 + n * 7919 % kAccounts), (n % 2 ? 1 : -1) * (n % 5000 + 1)});
    c.AddTransactions(lines);
    // Each month's archive holds the client's files as that close found
    // them: here the same full-size journal and chart each time.
    namespace fs = std::filesystem;
    for (int m = 1; m <= kArchives; ++m) {
      char name[32];
      std::snprintf(name, sizeof name, "PERIOD-%02d3026", m);
      const fs::path archive = fs::path(client_) / name;
      fs::create_directory(archive);
      for (const char* f : {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA", "COA.NDX"})
        fs::copy_file(fs::path(client_) / f, archive / f);
    }
  }
  const std::string& Root() const { return root_.path(); }
  const std::string& Client() const { return client_; }

 private:
  ScratchDirectory root_{"jp-backup-bench"};
  std::string client_ = root_.path() + "/BIG";
};

BackedUpClient& Big() {
  static BackedUpClient client;
  return client;
}

void BM_BackupClient(benchmark::State& state) {
  const std::string output = Big().Root() + "/big-backup.tar.zst";
  for (auto _ : state) {
    const BackupWritten written = WriteClientBackup(Big().Client(), output);
    if (!written.ok) {
      state.SkipWithError(written.reason.c_str());
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(output));
}

// tar --zstd, the zstd program at its default level 3 (the backup's own),
// whole processes.
void BM_TarZstdSameFiles(benchmark::State& state) {
  const std::string output = Big().Root() + "/big-tar.tar.zst";
  std::vector<std::string> args = {"tar", "--use-compress-program=zstd -3 -q", "-cf", output, "-C", Big().Root(), "BIG"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("tar could not be started");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("tar failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(output));
}

BENCHMARK(BM_TarZstdSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BackupClient)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
