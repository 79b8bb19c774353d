/*
 * Holds a file of fixed-size records as one run of bytes in memory, changes it there and writes
 * the changed tail back. Load reads the file and settles whether the keys are ascending; that flag
 * decides whether lookups halve over the records themselves or over a list of positions sorted by
 * key. Insert, InsertMany, Replace and Remove edit the bytes and lower firstChanged_, which
 * WriteBack uses as its starting point. KeyLines stands apart: it remembers on which line each key
 * was first given, first in an ascending list, then in a hash table.
 */
#include "modules/maintenance/sorted_records.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "records/fixed_text.h"

namespace {

// memcmp compares bytes as unsigned values, so a byte above 127 sorts after every ASCII letter
// whatever the sign of char.
int CompareKeys(const std::uint8_t* a, const std::uint8_t* b) {
  return std::memcmp(a, b, SortedRecords::kKeyWidth);
}

}  // namespace

std::string SortedRecords::PaddedKey(std::string_view key) { return FixedText(key, kKeyWidth); }

std::string SortedRecords::Key(std::int64_t i) const {
  return std::string(reinterpret_cast<const char*>(Record(i)), kKeyWidth);
}

bool SortedRecords::Load(RecordFile& file) {
  // No more than an index can hold: a huge file is damaged (UsableRecordCount).
  const std::int64_t count = file.UsableRecordCount();
  bytes_.assign(static_cast<std::size_t>(count) * recordSize_, 0);
  storedCount_ = count;
  firstChanged_ = -1;
  order_ = Order::Sorted;
  duplicate_.clear();
  if (count > 0 && !file.ReadRange(1, count, bytes_.data())) return false;

  byKeyMade_ = false;
  bool sorted = true;
  // The strict comparison also stops at two equal neighbours, so ascending_ means both in order
  // and free of duplicates.
  for (std::int64_t i = 1; i < count && sorted; ++i) sorted = CompareKeys(Record(i - 1), Record(i)) < 0;
  ascending_ = sorted;
  if (sorted) return true;

  // Another program left the file out of order (or with a key twice).
  // Sorting keeps equal keys in file order, so a duplicate is easy to name.
  std::vector<std::int64_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int64_t a, std::int64_t b) { return CompareKeys(Record(a), Record(b)) < 0; });
  for (std::size_t i = 1; i < order.size(); ++i)
    if (CompareKeys(Record(order[i - 1]), Record(order[i])) == 0) {
      order_ = Order::Duplicates;
      duplicate_ = Key(order[i]);
      break;
    }
  // The sorted positions are handed over as byKey_, which spares the first Find a second sort; the
  // bytes themselves stay as read.
  if (kept_ == Kept::InFileOrder) {
    if (order_ != Order::Duplicates) order_ = Order::Unordered;
    byKey_ = std::move(order);
    byKeyMade_ = true;
    return true;
  }
  // With a key held twice nothing is moved or marked as changed, so WriteBack after this Load
  // alone leaves the file as it is.
  if (order_ == Order::Duplicates) return true;
  std::vector<std::uint8_t> sortedBytes(bytes_.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    std::memcpy(sortedBytes.data() + i * recordSize_, Record(order[i]), recordSize_);
  bytes_.swap(sortedBytes);
  order_ = Order::Repaired;
  ascending_ = true;
  // Sorting may have moved any record, so the next WriteBack has to start from the first one.
  Changed(0);
  return true;
}

const std::vector<std::int64_t>& SortedRecords::ByKey() const {
  // Made when first needed. Insert, InsertMany and Remove clear the flag because they add or shift
  // positions; Replace does not, as it must keep the key.
  if (!byKeyMade_) {
    byKey_.resize(static_cast<std::size_t>(Count()));
    std::iota(byKey_.begin(), byKey_.end(), 0);
    std::stable_sort(byKey_.begin(), byKey_.end(),
                     [&](std::int64_t a, std::int64_t b) { return CompareKeys(Record(a), Record(b)) < 0; });
    byKeyMade_ = true;
  }
  return byKey_;
}

std::int64_t SortedRecords::Find(std::string_view key) const {
  // Padded on the stack: imports look up every row's key several times.
  std::uint8_t k[kKeyWidth];
  std::memset(k, ' ', kKeyWidth);
  std::memcpy(k, key.data(), std::min(key.size(), kKeyWidth));
  if (kept_ == Kept::InFileOrder && !ascending_) {
    const std::vector<std::int64_t>& byKey = ByKey();
    // lower_bound stops at the first position whose key is not below k, and equal keys stand in
    // file order there, so the earliest record in the file is the one returned.
    auto at = std::lower_bound(byKey.begin(), byKey.end(), k,
                               [&](std::int64_t i, const std::uint8_t* wanted) { return CompareKeys(Record(i), wanted) < 0; });
    return at != byKey.end() && CompareKeys(Record(*at), k) == 0 ? *at : -1;
  }
  std::int64_t lo = 0, hi = Count();
  while (lo < hi) {
    std::int64_t mid = lo + (hi - lo) / 2;
    int c = CompareKeys(Record(mid), k);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// Keeps the lowest position touched: changes at 40 and then at 12 leave 12, and everything from 12
// to the end is written.
void SortedRecords::Changed(std::int64_t from) {
  if (firstChanged_ < 0 || from < firstChanged_) firstChanged_ = from;
}

bool SortedRecords::Insert(const std::uint8_t* record) {
  if (kept_ == Kept::InFileOrder && !ascending_) {
    if (Find(std::string_view(reinterpret_cast<const char*>(record), kKeyWidth)) >= 0) return false;
    const std::int64_t at = Count();
    bytes_.insert(bytes_.end(), record, record + recordSize_);
    byKeyMade_ = false;
    Changed(at);
    return true;
  }
  // Finds the first record whose key is not below the new one. With keys A and C, a new B gives 1:
  // C is not below B, so hi becomes 1; A is, so lo becomes 1.
  auto first = [&](std::int64_t lo, std::int64_t hi) {
    while (lo < hi) {
      std::int64_t mid = lo + (hi - lo) / 2;
      if (CompareKeys(Record(mid), record) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };
  const std::int64_t at = first(0, Count());
  if (at < Count() && CompareKeys(Record(at), record) == 0) return false;
  // record must not point into bytes_, since the insertion can move that memory.
  bytes_.insert(bytes_.begin() + at * static_cast<std::int64_t>(recordSize_), record, record + recordSize_);
  Changed(at);
  return true;
}

bool SortedRecords::InsertMany(const std::vector<std::uint8_t>& records) {
  // records must hold whole records end to end: the count rounds down, while the merged buffer
  // below is sized from the full byte length.
  const std::size_t n = records.size() / recordSize_;
  if (n == 0) return true;
  auto at = [&](std::size_t i) { return records.data() + i * recordSize_; };
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // An import of an exported file comes in key order already.
  const auto before = [&](std::size_t a, std::size_t b) { return CompareKeys(at(a), at(b)) < 0; };
  if (!std::is_sorted(order.begin(), order.end(), before)) std::sort(order.begin(), order.end(), before);
  // Sorting has put equal keys side by side, so comparing neighbours finds every repeat.
  for (std::size_t i = 1; i < n; ++i)
    if (CompareKeys(at(order[i - 1]), at(order[i])) == 0) return false;
  if (kept_ == Kept::InFileOrder && !ascending_) {
    // All keys are looked up before the first byte is appended, so a refusal leaves the records
    // untouched.
    for (std::size_t i = 0; i < n; ++i)
      if (Find(std::string_view(reinterpret_cast<const char*>(at(i)), kKeyWidth)) >= 0) return false;
    const std::int64_t end = Count();
    bytes_.insert(bytes_.end(), records.begin(), records.end());
    byKeyMade_ = false;
    Changed(end);
    return true;
  }

  // Runs of the records there go across in one copy each.
  std::vector<std::uint8_t> merged(bytes_.size() + records.size());
  std::uint8_t* out = merged.data();
  auto copy = [&](const std::uint8_t* from, std::size_t length) {
    if (length > 0) std::memcpy(out, from, length);
    out += length;
  };
  std::int64_t old = 0, firstNew = -1;
  // Before each new record, the old ones with lower keys go across. Old A, C, E and new B, D come
  // out as A, B, C, D, E, with firstNew 1.
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* r = at(order[i]);
    const std::int64_t run = old;
    while (old < Count() && CompareKeys(Record(old), r) < 0) ++old;
    if (old > run) copy(Record(run), static_cast<std::size_t>(old - run) * recordSize_);
    // Returning here is harmless to the records, because only the local merged buffer has been
    // filled so far.
    if (old < Count() && CompareKeys(Record(old), r) == 0) return false;
    if (firstNew < 0) firstNew = static_cast<std::int64_t>(static_cast<std::size_t>(out - merged.data()) / recordSize_);
    copy(r, recordSize_);
  }
  if (old < Count()) copy(Record(old), static_cast<std::size_t>(Count() - old) * recordSize_);
  bytes_.swap(merged);
  Changed(firstNew);
  return true;
}

// The key must stay the same: neither ascending_ nor byKey_ is looked at again here, and Find
// relies on both.
void SortedRecords::Replace(std::int64_t i, const std::uint8_t* record) {
  std::memcpy(bytes_.data() + i * static_cast<std::int64_t>(recordSize_), record, recordSize_);
  Changed(i);
}

void SortedRecords::Remove(std::int64_t i) {
  auto from = bytes_.begin() + i * static_cast<std::int64_t>(recordSize_);
  bytes_.erase(from, from + static_cast<std::int64_t>(recordSize_));
  byKeyMade_ = false;
  Changed(i);
}

// On failure firstChanged_ and storedCount_ stay as they were, so another call tries the same
// range again.
bool SortedRecords::WriteBack(RecordFile& file) {
  if (firstChanged_ < 0) return true;
  bool ok = true;
  // Positions here count from 0 and file records from 1. After removing the last of 10 records,
  // firstChanged_ and Count() are both 9: nothing is written and the file is only cut.
  if (firstChanged_ < Count())
    ok = file.WriteRange(firstChanged_ + 1, Count() - firstChanged_, Record(firstChanged_));
  if (ok && Count() < storedCount_) ok = file.CutToRecords(Count());
  if (!ok) return false;
  storedCount_ = Count();
  firstChanged_ = -1;
  return true;
}

KeyLines::KeyLines(std::size_t expected) : expected_(expected) { ascending_.reserve(expected); }

namespace {

// size must be a power of two, because the mask size - 1 stands in for a remainder.
std::size_t SlotOf(std::uint64_t key, std::size_t size) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

}  // namespace

// Packing starts from 1, which the six bytes push up to bit 48, so no key packs to 0, the mark of
// an empty slot.
int KeyLines::Note(std::string_view key, int line) {
  // The first byte highest: numbers compare as the index compares keys.
  std::uint64_t packed = 1;
  for (std::size_t i = 0; i < SortedRecords::kKeyWidth; ++i)
    packed = packed << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : ' ');
  const Slot slot{packed, line};
  if (slots_.empty()) {
    if (ascending_.empty() || packed > ascending_.back().key) {
      ascending_.push_back(slot);
      return 0;
    }
    auto before = [](const Slot& a, const Slot& b) { return a.key < b.key; };
    // The search cannot run off the end: packed is not above the last key in the list, or the
    // branch before would have taken it.
    auto at = std::lower_bound(ascending_.begin(), ascending_.end(), slot, before);
    if (at->key == packed) return at->line;
    // Out of order: every key from here on goes into the table.
    std::size_t size = 16;
    while (size < 2 * std::max(expected_, ascending_.size() + 1)) size *= 2;
    slots_.resize(size);
    for (const Slot& noted : ascending_) NoteInTable(noted);
    ascending_ = {};
  }
  return NoteInTable(slot);
}

// Probes slot after slot, wrapping at the end. The loop ends because the table is kept at most
// half full, so an empty slot is always reached.
int KeyLines::NoteInTable(Slot noted) {
  for (std::size_t i = SlotOf(noted.key, slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
    Slot& slot = slots_[i];
    if (slot.key == noted.key) return slot.line;
    if (slot.key == 0) {
      slot = noted;
      // With 16 slots the ninth key makes the table grow. Grow replaces the storage, so slot must
      // not be used after it.
      if (2 * ++used_ > slots_.size()) Grow();
      return 0;
    }
  }
}

void KeyLines::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.key == 0) continue;
    // The mask has changed with the size, so each key needs a new place; the keys are distinct, so
    // finding an empty slot is enough.
    std::size_t i = SlotOf(slot.key, slots_.size());
    while (slots_[i].key != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
  }
}
