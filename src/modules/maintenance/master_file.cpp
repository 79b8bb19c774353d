/*
 * Pairs a master file of fixed-size records with a sorted index of 8-byte entries, the key in
 * bytes 0-5 and the record number in bytes 6-7. Open loads the index into memory and counts the
 * records; lookups then use that index, while record bytes come from the master file. Adds and
 * deletes hand the record to the master file straight away but alter the index only in memory, so
 * WriteIndex must follow them. Record numbers start at 1, which leaves 0 free to mean not found or
 * not added.
 */
#include "modules/maintenance/master_file.h"

#include <array>
#include <utility>

#include "modules/maintenance/field_checks.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"

bool IsDeletedName(std::string_view name) {
  // NULs read as blanks, trailing blanks dropped; the mark holds no blank.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return name == kDeletedMark;
}

std::string NameRefusal(std::string_view value, std::size_t width) {
  std::string reason = CheckText("name", value, width);
  // CheckText lets an empty value pass; the search gives npos both for that and for blanks alone.
  if (reason.empty() && value.find_first_not_of(' ') == std::string_view::npos) reason = "The name is empty.";
  if (reason.empty() && IsDeletedName(value)) reason = std::string("The name ") + kDeletedMark + " marks a deleted record.";
  return reason;
}

MasterFile::MasterFile(std::string clientDirectory, const MasterLayout& layout)
    : directory_(std::move(clientDirectory)), layout_(layout) {}

bool MasterFile::Open() {
  bool ok = master_.Open(SuitePath(directory_, layout_.masterName), layout_.recordSize, layout_.masterShare) &&
            indexFile_.Open(SuitePath(directory_, layout_.indexName), 8, ShareMode::Exclusive);
  // No more than record numbers can reach: a huge file is damaged.
  recordCount_ = ok ? master_.UsableRecordCount(kMaxMasterRecords) : 0;
  return ok && index_.Load(indexFile_);
}

bool MasterFile::Open(FileTransaction& change) {
  // Binding comes before opening, so later writes to both files belong to the transaction and are
  // dropped together if it is abandoned.
  master_.Bind(change);
  indexFile_.Bind(change);
  return Open();
}

void MasterFile::Close() {
  master_.Close();
  indexFile_.Close();
  recordCount_ = 0;
}

// The number is returned as stored, so a damaged index can give one outside the file; check the
// range before using it to reach a record.
int MasterFile::RecordNumberAt(std::int64_t i) const { return GetInt16(index_.Record(i) + 6); }

int MasterFile::Find(std::string_view key) const {
  std::int64_t i = index_.Find(key);
  return i < 0 ? 0 : RecordNumberAt(i);
}

std::vector<std::uint8_t> MasterFile::ReadRecord(int recordNumber) { return master_.Read(recordNumber); }

std::vector<std::uint8_t> MasterFile::ReadAllRecords() {
  const std::int64_t count = recordCount_;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * layout_.recordSize, 0);
  // Record n starts at byte (n - 1) * recordSize of the result: with 213-byte records, record 3
  // starts at 426.
  if (count > 0) master_.ReadRange(1, count, bytes.data());
  return bytes;
}

namespace {

std::array<std::uint8_t, 8> Entry(std::string_view key, std::int64_t recordNumber) {
  std::array<std::uint8_t, 8> entry{};
  PutText(entry.data(), 6, key);
  // The cast loses nothing, as Add and AddMany check the number against kMaxMasterRecords first.
  PutInt16(entry.data() + 6, static_cast<std::int16_t>(recordNumber));
  return entry;
}

}  // namespace

int MasterFile::Add(std::string_view key, std::vector<std::uint8_t> record) {
  const std::int64_t n = recordCount_ + 1;
  if (n > kMaxMasterRecords || index_.Find(key) >= 0) return 0;
  record.resize(layout_.recordSize, 0);
  PutText(record.data() + layout_.keyOffset, 6, key);
  const auto entry = Entry(key, n);
  if (!master_.Write(n, record.data()) || !index_.Insert(entry.data())) return 0;
  recordCount_ = n;
  return static_cast<int>(n);
}

int MasterFile::AddMany(const std::vector<std::string>& keys, std::vector<std::uint8_t> records) {
  if (keys.empty()) return 0;
  const std::int64_t first = recordCount_ + 1;
  const std::int64_t count = static_cast<std::int64_t>(keys.size());
  // With 32760 records stored, 7 keys fit exactly, while 8 would end at 32768 and nothing is
  // added. The block must also hold one full record per key, because the loop below computes its
  // offsets from that.
  if (first + count - 1 > kMaxMasterRecords || records.size() != keys.size() * layout_.recordSize) return 0;
  std::vector<std::uint8_t> block(std::move(records));
  std::vector<std::uint8_t> entries(keys.size() * 8);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    PutText(block.data() + i * layout_.recordSize + layout_.keyOffset, 6, keys[i]);
    const auto entry = Entry(keys[i], first + static_cast<std::int64_t>(i));
    std::copy(entry.begin(), entry.end(), entries.begin() + static_cast<std::ptrdiff_t>(i * 8));
  }
  // The index goes first, so keys it refuses leave the master file without the new records.
  if (!index_.InsertMany(entries)) return 0;
  if (!master_.WriteRange(first, count, block.data())) return 0;
  recordCount_ = first + count - 1;
  return static_cast<int>(first);
}

bool MasterFile::Change(int recordNumber, const std::vector<std::uint8_t>& record) {
  if (recordNumber < 1 || recordNumber > recordCount_ || record.size() != layout_.recordSize) return false;
  return master_.Write(recordNumber, record.data());
}

bool MasterFile::Delete(std::string_view key) {
  const std::int64_t i = index_.Find(key);
  if (i < 0) return false;
  const int n = RecordNumberAt(i);
  // An entry that points outside the master file is dropped without
  // touching any record.
  if (n >= 1 && n <= recordCount_) {
    std::vector<std::uint8_t> record = master_.Read(n);
    PutText(record.data() + layout_.nameOffset, layout_.nameWidth, kDeletedMark);
    if (!master_.Write(n, record.data())) return false;
  }
  // The entry goes last: if marking the record fails, the key can still be found.
  index_.Remove(i);
  return true;
}
