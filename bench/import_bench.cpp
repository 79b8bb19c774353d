// The import of 10,000 CSV rows into a client with 2,000 lines and 60
// accounts, against the same lines posted through the engine one by one
// inside one change (no sync per line) and made durable by one commit, in
// the same run. The client's files are put back with the timer paused.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "ledger/post_transaction.h"
#include "modules/import/line_import.h"
#include "modules/maintenance/field_checks.h"
#include "records/file_transaction.h"
#include "records/format_number.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "import_client.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;
constexpr int kPosted = 2000;
constexpr int kAccounts = 60;

struct Row {
  std::string date, reference, description, account;
  MoneyCents cents;
};

class ImportClient {
 public:
  ImportClient() {
    WriteImportClient(client_, kAccounts, kPosted);

    std::string csv = "Date,Ref,Description,Account,Amount\n";
    for (int i = 1; i <= kRows; ++i) {
      Row r;
      const int day = 1 + i % 31;
      r.date = "01" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "26";
      r.reference = std::to_string(i % 100000);
      // One row in ten has a description that takes a memo line.
      r.description = i % 10 == 0 ? "Card purchase at the hardware store, receipt " + std::to_string(i)
                                  : "Statement row " + std::to_string(i);
      r.account = i % 7 == 0 ? "CASH" : i % 11 == 0 ? "RENT" : std::to_string(1000 + i % kAccounts * 10);
      r.cents = (i % 2 ? -1 : 1) * (i * 7919 % 500000 + 1);
      rows_.push_back(r);
      csv += "01/" + r.date.substr(2, 2) + "/2026," + r.reference + ",\"" + r.description + "\"," + r.account + "," +
             MoneyText(r.cents) + "\n";
    }
    csv_ = csv;
    ParseImportMap(
        "date = Date\ndate-format = MM/DD/YYYY\nreference = Ref\ndescription = Description\n"
        "account = Account\namount = Amount\n",
        map_);
    for (const auto& entry : fs::directory_iterator(client_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      pristine_[entry.path().string()] = bytes.str();
    }
  }

  // Every file as it was built; files made since are removed.
  void Restore() {
    for (const auto& entry : fs::directory_iterator(client_))
      if (!pristine_.count(entry.path().string())) fs::remove(entry.path());
    for (const auto& [path, bytes] : pristine_) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
  }

  const std::string& Directory() const { return client_; }
  const std::string& Csv() const { return csv_; }
  const ImportMap& Map() const { return map_; }
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  ScratchDirectory root_{"jp-import-bench"};
  std::string client_ = root_.path() + "/BANK", csv_;
  ImportMap map_;
  std::vector<Row> rows_;
  std::map<std::string, std::string> pristine_;
};

ImportClient& Client() {
  static ImportClient client;
  return client;
}

int JournalCount(const std::string& directory) {
  PostingSession s;
  s.clientDirectory = directory;
  OpenJournalStore(s);
  const int count = s.recordCount;
  s.CloseAllFiles();
  return count;
}

// The journal's count once every row is posted, memo lines included.
int LinesAfter(const std::vector<Row>& rows) {
  int lines = kPosted;
  for (const Row& r : rows) {
    std::string rest = r.description;
    lines += 1 + static_cast<int>(SplitOffMemoPieces(rest).size());
  }
  return lines;
}

// The baseline: the session opened, each line handed to the engine with its
// account as the check would resolve it, every write kept by one change,
// then that change made durable.
void BM_EngineOneByOneThenCommit(benchmark::State& state) {
  ImportClient& c = Client();
  for (auto _ : state) {
    PostingSession s;
    s.clientDirectory = c.Directory();
    ReadClientSettings(s);
    OpenJournalStore(s);
    LoadPostedLines(s);
    {
      FileTransaction change(s.clientDirectory);
      s.BindFiles(&change);
      for (const Row& r : c.Rows()) {
        LineToPost line;
        line.number = FormatNumber("####", s.recordCount + 1);
        line.journal = "BANK";
        line.date = r.date;
        line.reference = r.reference;
        line.description = r.description;
        line.account = r.account == "CASH" ? "1000  " : r.account == "RENT" ? "1100  " : r.account;
        line.amount = MoneyText(r.cents);
        PostTransaction(s, line);
      }
      s.CloseAllFiles();
      if (!change.Commit()) state.SkipWithError("not committed");
      s.BindFiles(nullptr);
    }
    state.PauseTiming();
    if (JournalCount(c.Directory()) != LinesAfter(c.Rows())) state.SkipWithError("not every line posted");
    c.Restore();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}

void BM_ImportRows(benchmark::State& state) {
  ImportClient& c = Client();
  for (auto _ : state) {
    const ImportOutcome outcome = ImportLines(c.Directory(), c.Map(), c.Csv(), ImportOptions{});
    benchmark::DoNotOptimize(outcome.rows);
    state.PauseTiming();
    if (outcome.status != ImportOutcome::Status::Imported || outcome.rows != kRows ||
        JournalCount(c.Directory()) != LinesAfter(c.Rows()))
      state.SkipWithError("not imported");
    c.Restore();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}

BENCHMARK(BM_EngineOneByOneThenCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRows)->Unit(benchmark::kMillisecond);

}  // namespace
