// Chart validation and the receivables update against raw reads of the
// index bytes they must look at, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "ledger/chart.h"
#include "ledger/subledger_records.h"
#include "ledger/subledgers.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "support/temp_dir.h"

namespace {

constexpr int kAccounts = 32767;
constexpr int kInvoices = 10000;
constexpr int kCustomers = 5000;

std::string Number(int k, int width) {
  std::string digits = std::to_string(k);
  return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

// One client directory for the whole run, built on first use.
struct BenchClient {
  TempDir temp;
  std::string lastAccount;
  std::string lastCustomer;
  std::string lastReference;

  BenchClient() {
    ClientBuilder chart("BIG");
    std::vector<AccountSetup> accounts;
    for (int k = 1; k <= kAccounts; ++k) {
      AccountSetup a;
      a.number = Number(k, 6);
      a.description = "Account " + a.number;
      a.balanceForward = k * 100;
      accounts.push_back(a);
    }
    chart.AddAccounts(accounts);
    lastAccount = accounts.back().number;
    for (int k = 1; k <= 50; ++k) chart.AddSynonym("S" + Number(k, 3), Number(k, 6));
    chart.AddSynonym("LAST", lastAccount);

    // Customers C00001.. in key order; the last one has 10,000 invoices.
    std::vector<std::uint8_t> index, customers;
    for (int k = 1; k <= kCustomers; ++k) {
      auto e = IndexEntry{"C" + Number(k, 5), static_cast<std::int16_t>(k)}.Encode();
      index.insert(index.end(), e.begin(), e.end());
      CustomerRecord c;
      c.code = "C" + Number(k, 5);
      c.name = FixedText("Customer " + c.code, 30);
      auto r = c.Encode();
      customers.insert(customers.end(), r.begin(), r.end());
    }
    chart.WriteRecord("ARCUST.IDX", index.size(), 1, index);
    chart.WriteRecord("ARCUST.Fil", customers.size(), 1, customers);
    lastCustomer = "C" + Number(kCustomers, 5);

    std::vector<std::uint8_t> rdx, invoices;
    for (int k = 1; k <= kInvoices; ++k) {
      std::string key = InvoiceIndexEntry::KeyOf(std::to_string(k));
      auto e = InvoiceIndexEntry{key, k}.Encode();
      rdx.insert(rdx.end(), e.begin(), e.end());
      InvoiceRecord inv;
      inv.key = lastCustomer + key + "  ";
      inv.description = FixedText("Invoice", 30);
      auto r = inv.Encode();
      invoices.insert(invoices.end(), r.begin(), r.end());
    }
    chart.WriteRecord(lastCustomer + ".Rdx", rdx.size(), 1, rdx);
    chart.WriteRecord("arinvi.fil", invoices.size(), 1, invoices);
    lastReference = std::to_string(kInvoices);
  }
};

BenchClient& Client() {
  static std::unique_ptr<BenchClient> client = std::make_unique<BenchClient>();
  return *client;
}

// Opening, reading whole and closing the files with no record layer at all.
std::size_t RawRead(const std::vector<std::string>& paths) {
  static std::vector<char> buffer(1 << 20);
  std::size_t total = 0;
  for (const std::string& path : paths) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<std::size_t>(n);
    ::close(fd);
  }
  return total;
}

void BM_RawChartIndexRead(benchmark::State& state) {
  Client();
  for (auto _ : state) benchmark::DoNotOptimize(RawRead({"BIG/COA.NDX", "BIG/SYNONYM.NDX"}));
}
BENCHMARK(BM_RawChartIndexRead);

void BM_ValidateLastAccount(benchmark::State& state) {
  BenchClient& client = Client();
  PostingSession session;
  session.clientDirectory = "BIG";
  for (auto _ : state) {
    AccountCheck check = ValidateAccount(session, client.lastAccount);
    if (check.status != 0) state.SkipWithError("last account rejected");
    benchmark::DoNotOptimize(check);
  }
  session.CloseAllFiles();
}
BENCHMARK(BM_ValidateLastAccount);

void BM_ValidateSynonym(benchmark::State& state) {
  Client();
  PostingSession session;
  session.clientDirectory = "BIG";
  for (auto _ : state) {
    AccountCheck check = ValidateAccount(session, "LAST");
    if (check.status != 0) state.SkipWithError("synonym rejected");
    benchmark::DoNotOptimize(check);
  }
  session.CloseAllFiles();
}
BENCHMARK(BM_ValidateSynonym);

void BM_RawReceivablesIndexRead(benchmark::State& state) {
  BenchClient& client = Client();
  const std::vector<std::string> paths = {"BIG/" + client.lastCustomer + ".Rdx", "BIG/ARCUST.IDX"};
  for (auto _ : state) benchmark::DoNotOptimize(RawRead(paths));
}
BENCHMARK(BM_RawReceivablesIndexRead);

// The same bytes through the record layer (open-or-create, case-blind name
// lookup, sharing locks), the part of the update that is not its own work.
void BM_RecordFileReceivablesIndexRead(benchmark::State& state) {
  BenchClient& client = Client();
  const std::vector<std::string> paths = {"BIG\\" + client.lastCustomer + ".Rdx", "BIG\\ARCUST.IDX"};
  std::vector<std::uint8_t> buffer(1 << 20);
  for (auto _ : state) {
    for (const std::string& path : paths) {
      RecordFile file;
      file.Open(path, 1, ShareMode::Exclusive, true);
      file.ReadRange(1, file.RecordCount(), buffer.data());
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_RecordFileReceivablesIndexRead);

// A payment on the last invoice of the last customer: a full scan of the
// customer's invoice index and a halving search of ARCUST.IDX.
void BM_UpdateReceivablesLastInvoice(benchmark::State& state) {
  BenchClient& client = Client();
  PostingSession session;
  session.clientDirectory = "BIG";
  const std::string text = FixedText(client.lastCustomer, 6) + " Customer payment    P";
  MoneyCents amount = 100;
  for (auto _ : state) {
    UpdateReceivables(session, client.lastReference, text, "P", amount, "111226");
    amount = -amount;  // keeps the files' figures from drifting
  }
}
BENCHMARK(BM_UpdateReceivablesLastInvoice);

}  // namespace

BENCHMARK_MAIN();
