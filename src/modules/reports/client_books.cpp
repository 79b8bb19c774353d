/*
 * Reads one client's files into a ClientBooks in memory, so that reports work from plain vectors.
 * LoadClientBooks reads the settings first, then runs the loaders that the bits of parts ask for.
 * Master files are reached through their index: IndexedRecords picks and orders the entries,
 * ForEachIndexed hands each entry with its record bytes to a callback, and the loaders drop
 * deleted records there. Invoices have no index and are taken in file order. The balance methods
 * work afterwards from the settings copied into rules, with no file open.
 */
#include "modules/reports/client_books.h"

#include <algorithm>
#include <cstring>

#include "ledger/chart.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "records/packed_amount.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"

namespace {

constexpr const char* kDeletedName = "***DELETED***";

// An entry of an index file as read: its 6 key bytes inside the block of
// the index, and the record number it names.
struct IndexedRecord {
  // Points into the RecordBlock the entry was read from, so an IndexedRecord must not outlive that
  // block; the loaders copy the key out.
  const std::uint8_t* key;
  int recordNumber;
  std::string_view Key() const { return {reinterpret_cast<const char*>(key), IndexEntry::kKeyWidth}; }
};

// The entries of an index block with a record number inside the master
// file, in ascending key order (the maintenance modules keep them so; a
// damaged index is sorted here so the report still comes out in order).
// An entry naming a record past the master file's end is left out and
// counted in pastEnd when given.
std::vector<IndexedRecord> IndexedRecords(const RecordBlock& index, std::int64_t masterCount, int* pastEnd = nullptr) {
  std::vector<IndexedRecord> entries;
  entries.reserve(static_cast<std::size_t>(index.count()));
  for (std::int64_t k = 1; k <= index.count(); ++k) {
    const std::uint8_t* e = index.Record(k);
    const int n = GetInt16(e + IndexEntry::kKeyWidth);
    // With 10 master records, an entry naming record 4 is kept, one naming 12 is counted in
    // pastEnd, and one naming 0 or a negative number is dropped without being counted.
    if (n >= 1 && n <= masterCount) entries.push_back({e, n});
    else if (pastEnd && n > masterCount) ++*pastEnd;
  }
  auto byKey = [](const IndexedRecord& a, const IndexedRecord& b) {
    return KeyOrderWord(a.key) < KeyOrderWord(b.key);
  };
  // A stable sort keeps entries of one key in their index order, so the first of a duplicated key
  // stays first.
  if (!std::is_sorted(entries.begin(), entries.end(), byKey)) std::stable_sort(entries.begin(), entries.end(), byKey);
  return entries;
}

bool OpenMaster(RecordFile& file, const std::string& client, const char* name, std::size_t size,
                FileTransaction* change) {
  // Bound before the open, so that the file is opened as part of the change when one is given.
  file.Bind(change);
  return file.Open(SuitePath(client, name), size, ShareMode::Exclusive, true);
}

template <typename Record>
std::vector<Record> AllRecords(const std::string& client, const char* name, std::int64_t limit,
                               FileTransaction* change) {
  RecordFile file;
  std::vector<Record> records;
  // A file that does not open gives an empty list, and the caller gets no sign of the difference
  // from a file without records.
  if (!OpenMaster(file, client, name, Record::kSize, change)) return records;
  RecordBlock block(file, limit);
  records.reserve(static_cast<std::size_t>(block.count()));
  for (std::int64_t k = 1; k <= block.count(); ++k) records.push_back(Record::Decode(block.Record(k)));
  return records;
}

// Calls take(entry, record bytes) for each indexed record of a master file
// in key order; the master file is read in one block.
template <typename Take>
void ForEachIndexed(RecordFile& index, RecordFile& master, Take take, int* pastEnd = nullptr) {
  // Both blocks stay alive for the whole loop, because the entries' keys and the bytes given to
  // take point into them.
  RecordBlock records(master);
  RecordBlock entries(index);
  for (const IndexedRecord& e : IndexedRecords(entries, records.count(), pastEnd)) take(e, records.Record(e.recordNumber));
}

template <typename Record>
void LoadParties(const std::string& client, const char* indexName, const char* masterName,
                 std::vector<BookCustomer>& out, FileTransaction* change) {
  RecordFile index, master;
  // When either file does not open, the list is left empty and the load goes on without an error.
  if (!OpenMaster(index, client, indexName, IndexEntry::kSize, change)) return;
  if (!OpenMaster(master, client, masterName, Record::kSize, change)) return;
  ForEachIndexed(index, master, [&](const IndexedRecord& e, const std::uint8_t* bytes) {
    Record r = Record::Decode(bytes);
    std::string name = TrimRightBlanks(r.name);
    // The code keeps the blanks of its 6-character key, unlike an employee's code, which is
    // trimmed.
    if (name != kDeletedName) out.push_back({std::string(e.Key()), name, r.balance});
  });
}

// Calls take(entry, record bytes) for each account of the chart in account
// order, deleted ones left out; the files are closed again afterwards.
template <typename Take>
void ForEachAccount(PostingSession& session, ClientBooks& books, Take take) {
  // Reset on each pass, so a load that asks for both kBookChart and kBookChartFigures does not
  // count the same entries twice.
  books.chartEntriesPastEnd = 0;
  OpenChartFiles(session, false);
  ForEachIndexed(session.chart.index, session.chart.accounts, [&](const IndexedRecord& e, const std::uint8_t* bytes) {
    // The first byte and then the marker's length are compared in place, so hardly any account
    // needs a string built. The trimmed 30-character field must still equal the marker: a
    // description that merely starts with it is kept.
    if (bytes[6] == kDeletedName[0] && std::memcmp(bytes + 6, kDeletedName, std::strlen(kDeletedName)) == 0 &&
        TrimRightBlanks(std::string_view(reinterpret_cast<const char*>(bytes) + 6, 30)) == kDeletedName)
      return;
    take(e, bytes);
  }, &books.chartEntriesPastEnd);
  session.chart.accounts.Close();
  session.chart.index.Close();
}

// Needs the chart index open, which is why the loaders call it from inside their callback, at the
// first account. A negative count becomes 0, since the cast would otherwise turn it into a huge
// reservation.
std::size_t ChartSizeHint(PostingSession& session) {
  return static_cast<std::size_t>(std::max<std::int64_t>(0, session.chart.index.UsableRecordCount(kMaxRecordsInFile)));
}

void LoadChart(PostingSession& session, ClientBooks& books) {
  ForEachAccount(session, books, [&](const IndexedRecord& e, const std::uint8_t* bytes) {
    if (books.accounts.empty()) books.accounts.reserve(ChartSizeHint(session));
    BookAccount& account = books.accounts.emplace_back();
    account.number = e.Key();
    account.recordNumber = e.recordNumber;
    CoaRecord::DecodeInto(bytes, account.record);
  });
}

// The texts and figures of each account at the places CoaRecord reads them.
void LoadChartFigures(PostingSession& session, ClientBooks& books) {
  ForEachAccount(session, books, [&](const IndexedRecord& e, const std::uint8_t* bytes) {
    if (books.chartAccounts.empty()) books.chartAccounts.reserve(ChartSizeHint(session));
    ChartAccount& account = books.chartAccounts.emplace_back();
    // The copies take their length from the ChartAccount arrays, so those sizes must stay equal to
    // the widths of the key and of the CoaRecord fields.
    std::memcpy(account.number, e.key, sizeof account.number);
    std::memcpy(account.description, bytes + CoaRecord::kDescription.offset, sizeof account.description);
    std::memcpy(account.codes, bytes + CoaRecord::kAccountCodes.offset, sizeof account.codes);
    account.periodDebits = DecodePackedAmount(bytes + CoaRecord::kPeriodDebits.offset);
    account.periodCredits = DecodePackedAmount(bytes + CoaRecord::kPeriodCredits.offset);
    account.priorPeriodAdjustments = DecodePackedAmount(bytes + CoaRecord::kPriorPeriodAdjustments.offset);
    account.balanceForward = DecodePackedAmount(bytes + CoaRecord::kBalanceForward.offset);
  });
}

void LoadEmployees(const std::string& client, ClientBooks& books, FileTransaction* change) {
  RecordFile index, master;
  if (!OpenMaster(index, client, "EMPLOYEE.IDX", IndexEntry::kSize, change)) return;
  if (!OpenMaster(master, client, "EMPLOYEE.FIL", EmployeeRecord::kSize, change)) return;
  ForEachIndexed(index, master, [&](const IndexedRecord& e, const std::uint8_t* bytes) {
    std::string name = TrimRightBlanks(std::string_view(reinterpret_cast<const char*>(bytes) + 6, 30));
    if (name != kDeletedName) books.employees.push_back({TrimBlanks(e.Key()), name});
  });
}

}  // namespace

const BookAccount* ClientBooks::FindAccount(const std::string& number6) const {
  // The binary search relies on accounts being in ascending number order, as LoadChart leaves
  // them. The number must carry its blanks to the full 6 characters; a trimmed one finds nothing.
  // So does any number when only kBookChartFigures was loaded, as accounts is then empty.
  auto it = std::lower_bound(accounts.begin(), accounts.end(), number6,
                             [](const BookAccount& a, const std::string& n) { return a.number < n; });
  return it != accounts.end() && it->number == number6 ? &*it : nullptr;
}

MoneyCents ClientBooks::CountedBalanceForward(const BookAccount& account) const {
  // Passing zero for the three period figures leaves only what the balance rule counts of the
  // balance forward, so this agrees with Balance. Like Balance, it needs rules, which
  // LoadClientBooks sets.
  return AccountBalance(*rules, 0, 0, 0, account.record.balanceForward, account.number);
}

MoneyCents ClientBooks::Balance(const BookAccount& account) const { return AccountBalance(*rules, account.record, account.number); }

MoneyCents ClientBooks::Balance(const ChartAccount& account) const {
  return AccountBalance(*rules, account.periodDebits, account.periodCredits, account.priorPeriodAdjustments,
                        account.balanceForward, account.Number());
}

bool LoadClientBooks(const std::string& clientDirectory, ClientBooks& books, std::string& error, unsigned parts,
                     FileTransaction* change) {
  // Clears whatever an earlier load left, so parts not asked for now come back empty.
  books = ClientBooks{};
  books.clientDirectory = clientDirectory;
  PostingSession session;
  session.clientDirectory = clientDirectory;
  // Comes before the settings are read, so that they too are read as part of the change.
  session.BindFiles(change);
  ReadClientSettings(session);
  books.settings = session.client;
  // A session of its own holding just the settings, because the one used for reading ends with
  // this function while the balance methods need the rule later. Copies of the books share it.
  auto rules = std::make_shared<PostingSession>();
  rules->client = session.client;
  books.rules = std::move(rules);
  if (session.client.record1.size() >= 35)
    books.clientName = TrimBlanks(std::string(session.client.record1.begin(), session.client.record1.begin() + 35));

  if (parts & kBookLines) {
    if (!OpenJournalStore(session)) {
      // The journal is the one part whose failed open makes the load return false; the settings
      // and client name are already filled in by then.
      error = "the journal files GLTRAN and GLTRAN.CTL of " + clientDirectory + " cannot be opened";
      return false;
    }
    LoadPostedLines(session);
    books.controlTotal = session.journalTotal;
    books.referenceTotal = session.referenceTotal;
    // The lines are moved rather than copied, so the session's own list must not be used after
    // this.
    books.lines = std::move(session.lines);
    CloseJournalStore(session);
  }
  if (parts & kBookChart) LoadChart(session, books);
  if (parts & kBookChartFigures) LoadChartFigures(session, books);
  if (parts & kBookParties) {
    LoadParties<CustomerRecord>(clientDirectory, "ARCUST.IDX", "ARCUST.Fil", books.customers, change);
    LoadParties<PayeeRecord>(clientDirectory, "PAYEE.IDX", "PAYEE.Fil", books.payees, change);
    books.receivables =
        AllRecords<InvoiceRecord>(clientDirectory, "arinvi.fil", InvoiceRecord::kMaxRecordsRead, change);
    books.payables = AllRecords<InvoiceRecord>(clientDirectory, "apinvi.fil", InvoiceRecord::kMaxRecordsRead, change);
  }
  if (parts & kBookEmployees) LoadEmployees(clientDirectory, books, change);
  session.CloseAllFiles();
  return true;
}

std::string ShownDate(const std::string& mmddyy) {
  // "063024" becomes "06/30/24". Shorter text is returned unchanged, and characters after the
  // sixth are dropped.
  if (mmddyy.size() < 6) return mmddyy;
  const char shown[8] = {mmddyy[0], mmddyy[1], '/', mmddyy[2], mmddyy[3], '/', mmddyy[4], mmddyy[5]};
  // The array has no terminating zero, so its length has to be passed.
  return std::string(shown, sizeof shown);
}
