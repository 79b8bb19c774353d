// Customer maintenance against raw writes of the same bytes, in the same
// run: the import of 5,000 customers with their opening balances against
// writing their ARCUST.Fil and ARCUST.IDX bytes and syncing them, and their
// opening invoices (arinvi.fil and one CODE.Rdx each) with one sync of the
// file system, as the change journal makes them durable; and adding one
// customer to a file of 5,000 against adding one to a file of 10.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/client_builder.h"
#include "modules/csv/csv.h"
#include "modules/parties/party_transfer.h"
#include "raw_files.h"
#include "support/book_files.h"
#include "support/temp_dir.h"

namespace {

constexpr int kManyCustomers = 5000;

std::string Code(int k) {
  std::string digits = std::to_string(k);
  return "C" + std::string(5 - digits.size(), '0') + digits;
}

// Customers C00002, C00004, ... with every field filled: every other code
// is free, so a customer can be added at any place of the index.
std::string CustomerCsv(int customers) {
  std::vector<std::string> header = PartyCsvColumns(kCustomerKind);
  std::string csv = CsvLine(header);
  for (int k = 1; k <= customers; ++k)
    csv += CsvLine({Code(2 * k), "Customer " + std::to_string(k), std::to_string(k) + " Main Street", "Suite 100",
                    "Springfield IL 62701", "(555) 010-0100", "Ann Lee", "Net 30", std::to_string(k) + ".25"});
  return csv;
}

// The customers' invoice indexes (CODE.Rdx) in a directory, removed.
void RemoveInvoiceIndexes(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == ".Rdx") std::filesystem::remove(entry.path());
}

void BM_ImportCustomers(benchmark::State& state) {
  TempDir temp;
  ClientBuilder("BIG").WriteClient({});
  const std::string csv = CustomerCsv(kManyCustomers);
  ClientAccess access = ClientAccess::LockHeldByCaller("BIG");
  for (auto _ : state) {
    state.PauseTiming();
    bench::Empty("BIG/ARCUST.Fil");
    bench::Empty("BIG/ARCUST.IDX");
    bench::Empty("BIG/arinvi.fil");
    RemoveInvoiceIndexes("BIG");
    state.ResumeTiming();
    ImportResult r = ImportPartyCsv(access, kCustomerKind, csv);
    if (!r.Made() || r.added != kManyCustomers) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportCustomers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same ARCUST.Fil and ARCUST.IDX bytes written and synced, file by
// file, into files emptied outside the timing as the import's are.
void BM_RawWriteOfCustomers(benchmark::State& state) {
  TempDir temp;
  ClientBuilder("BIG").WriteClient({});
  ClientAccess access = ClientAccess::LockHeldByCaller("BIG");
  if (!ImportPartyCsv(access, kCustomerKind, CustomerCsv(kManyCustomers)).Made()) state.SkipWithError("import failed");
  const books::Bytes master = books::Read("BIG/ARCUST.Fil"), index = books::Read("BIG/ARCUST.IDX");
  const books::Bytes invoices = books::Read("BIG/arinvi.fil");
  std::vector<std::pair<std::string, books::Bytes>> invoiceIndexes;
  for (int k = 1; k <= kManyCustomers; ++k)
    invoiceIndexes.emplace_back("RAW/" + Code(2 * k) + ".Rdx", books::Read("BIG/" + Code(2 * k) + ".Rdx"));
  std::filesystem::create_directory("RAW");
  for (auto _ : state) {
    state.PauseTiming();
    bench::Empty("RAW.Fil");
    bench::Empty("RAW.IDX");
    bench::Empty("RAW/arinvi.fil");
    RemoveInvoiceIndexes("RAW");
    state.ResumeTiming();
    if (!bench::WriteAndSync("RAW.Fil", master) || !bench::WriteAndSync("RAW.IDX", index)) state.SkipWithError("write failed");
    bool written = bench::Write("RAW/arinvi.fil", invoices);
    for (const auto& [path, bytes] : invoiceIndexes) written = bench::Write(path, bytes) && written;
    const int dir = ::open("RAW", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!written || dir < 0 || ::syncfs(dir) != 0) state.SkipWithError("write failed");
    if (dir >= 0) ::close(dir);
  }
}
BENCHMARK(BM_RawWriteOfCustomers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Adds one customer to a file of range(0) customers, then puts the files
// back outside the timing. range(1) says where the new code sorts: 1 in
// the middle of the index, 0 before every other customer (the whole index
// moves up one entry).
void BM_AddOneCustomer(benchmark::State& state) {
  TempDir temp;
  ClientBuilder("CL").WriteClient({});
  const int customers = static_cast<int>(state.range(0));
  ClientAccess access = ClientAccess::LockHeldByCaller("CL");
  if (!ImportPartyCsv(access, kCustomerKind, CustomerCsv(customers)).Made()) state.SkipWithError("import failed");
  const books::Bytes master = books::Read("CL/ARCUST.Fil"), index = books::Read("CL/ARCUST.IDX");
  PartyBooks books(access, kCustomerKind);
  PartyFields added{state.range(1) ? Code(customers + 1) : Code(1), "Added customer", 1000,
                    {{"address1", "1 Main Street"}, {"phone", "555 0100"}, {"terms", "Net 30"}}};
  for (auto _ : state) {
    ChangeResult r = books.Add(added);
    if (!r.Made()) state.SkipWithError(r.Message().c_str());
    state.PauseTiming();
    books::Write("CL/ARCUST.Fil", master);
    books::Write("CL/ARCUST.IDX", index);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddOneCustomer)
    ->ArgNames({"customers", "middle"})
    ->Args({10, 1})
    ->Args({kManyCustomers, 1})
    ->Args({kManyCustomers, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(100);

}  // namespace
