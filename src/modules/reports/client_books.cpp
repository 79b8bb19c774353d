#include "modules/reports/client_books.h"

#include <algorithm>
#include <cstring>

#include "ledger/chart.h"
#include "ledger/index_entry.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "session/start_up.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"

namespace {

constexpr const char* kDeletedName = "***DELETED***";

// The entries of an index file with a record number inside the master file,
// in ascending key order (the maintenance modules keep them so; a damaged
// index is sorted here so the report still comes out in order).
std::vector<IndexEntry> IndexedRecords(RecordFile& index, std::int64_t masterCount) {
  RecordBlock block(index);
  std::vector<IndexEntry> entries;
  entries.reserve(static_cast<std::size_t>(block.count()));
  for (std::int64_t k = 1; k <= block.count(); ++k) {
    IndexEntry e = IndexEntry::Decode(block.Record(k));
    if (e.recordNumber >= 1 && e.recordNumber <= masterCount) entries.push_back(e);
  }
  auto byKey = [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; };
  if (!std::is_sorted(entries.begin(), entries.end(), byKey)) std::stable_sort(entries.begin(), entries.end(), byKey);
  return entries;
}

bool OpenMaster(RecordFile& file, const std::string& client, const char* name, std::size_t size) {
  return file.Open(SuitePath(client, name), size, ShareMode::Exclusive, true);
}

template <typename Record>
std::vector<Record> AllRecords(const std::string& client, const char* name, std::int64_t limit) {
  RecordFile file;
  std::vector<Record> records;
  if (!OpenMaster(file, client, name, Record::kSize)) return records;
  RecordBlock block(file, limit);
  records.reserve(static_cast<std::size_t>(block.count()));
  for (std::int64_t k = 1; k <= block.count(); ++k) records.push_back(Record::Decode(block.Record(k)));
  return records;
}

// Calls take(entry, record bytes) for each indexed record of a master file
// in key order; the master file is read in one block.
template <typename Take>
void ForEachIndexed(RecordFile& index, RecordFile& master, Take take) {
  RecordBlock records(master);
  for (const IndexEntry& e : IndexedRecords(index, records.count())) take(e, records.Record(e.recordNumber));
}

template <typename Record>
void LoadParties(const std::string& client, const char* indexName, const char* masterName,
                 std::vector<BookCustomer>& out) {
  RecordFile index, master;
  if (!OpenMaster(index, client, indexName, IndexEntry::kSize)) return;
  if (!OpenMaster(master, client, masterName, Record::kSize)) return;
  ForEachIndexed(index, master, [&](const IndexEntry& e, const std::uint8_t* bytes) {
    Record r = Record::Decode(bytes);
    std::string name = TrimRightBlanks(r.name);
    if (name != kDeletedName) out.push_back({e.key, name, r.balance});
  });
}

void LoadChart(PostingSession& session, ClientBooks& books) {
  OpenChartFiles(session, false);
  books.accounts.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, session.chart.index.UsableRecordCount(kMaxRecordsInFile))));
  ForEachIndexed(session.chart.index, session.chart.accounts, [&](const IndexEntry& e, const std::uint8_t* bytes) {
    if (std::memcmp(bytes + 6, kDeletedName, std::strlen(kDeletedName)) == 0 &&
        TrimRightBlanks(std::string_view(reinterpret_cast<const char*>(bytes) + 6, 30)) == kDeletedName)
      return;
    BookAccount& account = books.accounts.emplace_back();
    account.number = e.key;
    account.recordNumber = e.recordNumber;
    CoaRecord::DecodeInto(bytes, account.record);
  });
  session.chart.accounts.Close();
  session.chart.index.Close();
}

void LoadEmployees(const std::string& client, ClientBooks& books) {
  RecordFile index, master;
  if (!OpenMaster(index, client, "EMPLOYEE.IDX", IndexEntry::kSize)) return;
  if (!OpenMaster(master, client, "EMPLOYEE.FIL", EmployeeRecord::kSize)) return;
  ForEachIndexed(index, master, [&](const IndexEntry& e, const std::uint8_t* bytes) {
    std::string name = TrimRightBlanks(std::string_view(reinterpret_cast<const char*>(bytes) + 6, 30));
    if (name != kDeletedName) books.employees.push_back({TrimBlanks(e.key), name});
  });
}

}  // namespace

const BookAccount* ClientBooks::FindAccount(const std::string& number6) const {
  auto it = std::lower_bound(accounts.begin(), accounts.end(), number6,
                             [](const BookAccount& a, const std::string& n) { return a.number < n; });
  return it != accounts.end() && it->number == number6 ? &*it : nullptr;
}

MoneyCents ClientBooks::CountedBalanceForward(const BookAccount& account) const {
  return AccountBalance(*rules, 0, 0, 0, account.record.balanceForward, account.number);
}

MoneyCents ClientBooks::Balance(const BookAccount& account) const { return AccountBalance(*rules, account.record, account.number); }

bool LoadClientBooks(const std::string& clientDirectory, ClientBooks& books, std::string& error, unsigned parts) {
  books = ClientBooks{};
  books.clientDirectory = clientDirectory;
  PostingSession session;
  session.clientDirectory = clientDirectory;
  ReadClientSettings(session);
  books.settings = session.client;
  auto rules = std::make_shared<PostingSession>();
  rules->client = session.client;
  books.rules = std::move(rules);
  if (session.client.record1.size() >= 35)
    books.clientName = TrimBlanks(std::string(session.client.record1.begin(), session.client.record1.begin() + 35));

  if (parts & kBookLines) {
    if (!OpenJournalStore(session)) {
      error = "the journal files GLTRAN and GLTRAN.CTL of " + clientDirectory + " cannot be opened";
      return false;
    }
    LoadPostedLines(session);
    books.controlTotal = session.journalTotal;
    books.referenceTotal = session.referenceTotal;
    books.lines = std::move(session.lines);
    CloseJournalStore(session);
  }
  if (parts & kBookChart) LoadChart(session, books);
  if (parts & kBookParties) {
    LoadParties<CustomerRecord>(clientDirectory, "ARCUST.IDX", "ARCUST.Fil", books.customers);
    LoadParties<PayeeRecord>(clientDirectory, "PAYEE.IDX", "PAYEE.Fil", books.payees);
    books.receivables = AllRecords<InvoiceRecord>(clientDirectory, "arinvi.fil", InvoiceRecord::kMaxRecordsRead);
    books.payables = AllRecords<InvoiceRecord>(clientDirectory, "apinvi.fil", InvoiceRecord::kMaxRecordsRead);
  }
  if (parts & kBookEmployees) LoadEmployees(clientDirectory, books);
  session.CloseAllFiles();
  return true;
}

std::string ShownDate(const std::string& mmddyy) {
  if (mmddyy.size() < 6) return mmddyy;
  const char shown[8] = {mmddyy[0], mmddyy[1], '/', mmddyy[2], mmddyy[3], '/', mmddyy[4], mmddyy[5]};
  return std::string(shown, sizeof shown);
}
