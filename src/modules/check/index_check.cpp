#include <algorithm>
#include <cstring>

#include "ledger/coa_record.h"
#include "modules/check/checker.h"
#include "records/fixed_text.h"
#include "records/format_number.h"

namespace client_check {

// COA.NDX against GLCOA; the table of accounts the lines post to.
void Checker::ReadChartIndex() {
  chartEntries_ = CheckMasterIndex("COA.NDX", "GLCOA", CoaRecord::kSize);
  chartRecords_ = masterRecords_["GLCOA"];
  // Posting, deleting and inserting reach an account through the first
  // entry of its key; the lines are summed the same way.
  accountRecord_.Reserve(chartEntries_.size());
  for (const IndexEntry& e : chartEntries_)
    if (e.recordNumber >= 1 && e.recordNumber <= chartRecords_)
      accountRecord_.Insert(PackKey(reinterpret_cast<const std::uint8_t*>(e.key.data())), e.recordNumber);
}

namespace {

// The code a master record holds in its first 6 bytes, as shown; "" for an
// empty record and one marked deleted, which no entry is checked against.
std::string RecordCode(const StoredFile& master, std::int64_t r, std::size_t masterSize) {
  const StoredFile::View record = master.At(r, masterSize);
  const std::string code = Shown(std::string(reinterpret_cast<const char*>(record.data()), IndexEntry::kKeyWidth));
  const std::string name = Shown(std::string(reinterpret_cast<const char*>(record.data()) + 6, 30));
  return TrimBlanks(code).empty() || name == "***DELETED***" ? "" : code;
}

}  // namespace

// An index of 8-byte entries: each entry names a record of its master
// file, keys ascend and none repeats. Returns the entries.
std::vector<IndexEntry> Checker::CheckMasterIndex(const std::string& indexName, const std::string& masterName,
                                         std::size_t masterSize) {
  const StoredFile& index = File(indexName);
  const StoredFile& master = File(masterName);
  const std::int64_t records = master.Records(masterSize);
  std::vector<IndexEntry> entries;
  const std::int64_t count = index.Records(IndexEntry::kSize);
  entries.reserve(static_cast<std::size_t>(count));
  bool ascending = true;
  for (std::int64_t k = 1; k <= count; ++k) {
    IndexEntry e = IndexEntry::Decode(index.At(k, IndexEntry::kSize).data());
    auto where = [&] { return "entry " + std::to_string(k) + " (key " + Shown(e.key) + ")"; };
    if (e.recordNumber < 1)
      Find(indexName, where() + " points at no record (" + std::to_string(e.recordNumber) + ").");
    else if (e.recordNumber > records)
      Find(indexName, where() + " points at record " + std::to_string(e.recordNumber) + ", past the " +
                          CountText(records, "record") + " of " + masterName + ".");
    else if (const std::string code = RecordCode(master, e.recordNumber, masterSize);
             !code.empty() && code != Shown(e.key))
      Find(indexName, where() + " points at record " + std::to_string(e.recordNumber) + " of " + masterName +
                          ", whose code is " + code + ".");
    if (!entries.empty() && !CheckOrder(indexName, entries.back().key, e.key, k, "key")) ascending = false;
    entries.push_back(std::move(e));
  }
  if (!ascending) CheckDistantRepeats(indexName, entries);
  // A record that no entry points at is never found by a lookup; an empty
  // record (no code) and one marked deleted are not looked for.
  std::vector<bool> pointed(static_cast<std::size_t>(records) + 1, false);
  for (const IndexEntry& e : entries)
    if (e.recordNumber >= 1 && e.recordNumber <= records) pointed[static_cast<std::size_t>(e.recordNumber)] = true;
  for (std::int64_t r = 1; r <= records; ++r) {
    if (pointed[static_cast<std::size_t>(r)]) continue;
    const std::string code = RecordCode(master, r, masterSize);
    if (code.empty()) continue;
    Find(masterName, "record " + std::to_string(r) + " (code " + code + ") has no entry in " + indexName +
                         ", so no lookup finds it.");
  }
  masterRecords_[masterName] = records;
  return entries;
}

// False when key does not come after before (a repeat or out of order).
bool Checker::CheckOrder(const std::string& file, const std::string& before, const std::string& key, std::int64_t k,
                const char* what) {
  const int order = std::memcmp(before.data(), key.data(), IndexEntry::kKeyWidth);
  if (order == 0)
    Find(file, "entry " + std::to_string(k) + " repeats the " + what + " " + Shown(key) + " of the entry before it.");
  else if (order > 0)
    Find(file, "entry " + std::to_string(k) + " (" + what + " " + Shown(key) + ") is out of order after " +
                   Shown(before) + ".");
  return order < 0;
}

// Keys that ascend repeat only next to each other, which CheckOrder
// reports; in an index out of order a key can come again further on, and
// every lookup then stops at its first entry.
void Checker::CheckDistantRepeats(const std::string& file, const std::vector<IndexEntry>& entries) {
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return entries[a].key < entries[b].key; });
  std::vector<std::pair<std::size_t, std::size_t>> repeats;  // entry, its key's first entry (0-based)
  for (std::size_t i = 1, first = 0; i < order.size(); ++i) {
    if (entries[order[i]].key != entries[order[first]].key) {
      first = i;
      continue;
    }
    const std::size_t k = order[i];
    if (entries[k - 1].key != entries[k].key) repeats.emplace_back(k, order[first]);
  }
  std::sort(repeats.begin(), repeats.end());
  for (const auto& [k, first] : repeats)
    Find(file, "entry " + std::to_string(k + 1) + " repeats the key " + Shown(entries[k].key) + " of entry " +
                   std::to_string(first + 1) + ".");
}

}  // namespace client_check
