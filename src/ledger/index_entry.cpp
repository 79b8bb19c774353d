/*
 * Reads index files of 8-byte entries and finds the master record number stored for a 6-character
 * key. A lookup can run over a block already in memory or over the file itself, which ChunkReader
 * feeds piece by piece to the same in-memory search. An entry counts only when its record number
 * lies within the master file, so a matching key with a bad number is passed over and the search
 * goes on.
 */
#include "ledger/index_entry.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/byte_order.h"
#include "records/fixed_text.h"

IndexEntry IndexEntry::Decode(const std::uint8_t* bytes) {
  IndexEntry e;
  e.key = GetText(bytes, kKeyWidth);
  e.recordNumber = GetInt16(bytes + 6);
  return e;
}

std::array<std::uint8_t, IndexEntry::kSize> IndexEntry::Encode() const {
  std::array<std::uint8_t, kSize> out{};
  PutText(out.data(), kKeyWidth, key);
  PutInt16(out.data() + 6, recordNumber);
  return out;
}

std::vector<std::uint8_t> ReadAllRecords(RecordFile& file) {
  std::int64_t count = file.RecordCount();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * file.RecordSize(), 0);
  if (count > 0) file.ReadRange(1, count, bytes.data());
  return bytes;
}

bool IsMasterRecord(std::int64_t n, const RecordFile& master) {
  return n >= 1 && n <= master.RecordCount();
}

// A negative record count is taken as 0, and at least one byte is allocated so that an empty file
// still yields a non-null buffer. The bytes start uninitialised because ReadRange is to fill them.
RecordBlock::RecordBlock(RecordFile& file)
    : recordSize_(file.RecordSize()), count_(file.RecordCount()) {
  if (count_ < 0) count_ = 0;
  size_ = static_cast<std::size_t>(count_) * recordSize_;
  bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_ == 0 ? 1 : size_);
  if (count_ > 0) file.ReadRange(1, count_, bytes_.get());
}

namespace {

// Looks at entry i after the fast test found its key equal.
bool TakeEntry(const std::uint8_t* p, std::size_t i, std::int64_t masterCount, int* found) {
  // The number is a signed 16-bit value, so a stored 0 or negative number fails the range test and
  // leaves found as it was.
  int n = GetInt16(p + i * IndexEntry::kSize + 6);
  if (n < 1 || n > masterCount) return false;
  *found = n;
  return true;
}

}  // namespace

// With First the search returns at the first usable entry; otherwise each later one overwrites
// found, so the last wins. A key shorter than 6 bytes is filled with zero bytes, not blanks, so
// callers pass it already blank-padded.
int FindKeyInIndex(const std::uint8_t* entries, std::size_t count, std::string_view key6, IndexMatch match,
                   std::int64_t masterCount) {
  // Each entry is compared as one 8-byte word whose record-number bytes are
  // forced equal; the words are assembled with memcpy, so any byte order works.
  std::uint8_t keyBytes[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  std::memcpy(keyBytes, key6.data(), key6.size() < 6 ? key6.size() : 6);
  const std::uint8_t* p = entries;
  const bool first = match == IndexMatch::First;
  int found = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Two entries per 16-byte compare; a match shows as 8 set mask bits.
  const __m128i rn = _mm_set_epi8(-1, -1, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0);
  std::uint64_t k64;
  std::memcpy(&k64, keyBytes, 8);
  const __m128i keys = _mm_set1_epi64x(static_cast<long long>(k64));
  for (; i + 2 <= count; i += 2) {
    __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * IndexEntry::kSize)), rn);
    int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, keys));
    // The low 8 mask bits belong to entry i and the high 8 to entry i + 1; testing the low half
    // first keeps file order.
    if ((m & 0x00FF) == 0x00FF && TakeEntry(p, i, masterCount, &found) && first) return found;
    if ((m & 0xFF00) == 0xFF00 && TakeEntry(p, i + 1, masterCount, &found) && first) return found;
  }
#endif
  std::uint64_t key, mask;
  const std::uint8_t maskBytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  // Here the record-number bytes are masked to 0 instead of forced to 0xFF, so the key's last two
  // bytes must be 0 too. This loop takes the odd entry left by the paired compare, or all entries
  // without SSE2.
  keyBytes[6] = keyBytes[7] = 0;
  std::memcpy(&key, keyBytes, 8);
  std::memcpy(&mask, maskBytes, 8);
  for (; i < count; ++i) {
    std::uint64_t word;
    std::memcpy(&word, p + i * IndexEntry::kSize, 8);
    if ((word & mask) == key && TakeEntry(p, i, masterCount, &found) && first) return found;
  }
  return found;
}

ChunkReader::ChunkReader(RecordFile& file, std::int64_t recordsPerChunk)
    : file_(file), total_(file.RecordCount()), perChunk_(recordsPerChunk < 1 ? 1 : recordsPerChunk) {
  std::int64_t n = total_ < perChunk_ ? total_ : perChunk_;
  if (n < 1) n = 1;
  buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(n) * file.RecordSize());
}

bool ChunkReader::Next() {
  // Steps past the chunk handed out before, whose bytes the next read overwrites.
  first_ += count_;
  if (first_ > total_) {
    count_ = 0;
    return false;
  }
  // The last chunk may be short: with 10 records in chunks of 4, the one starting at 9 holds 10 -
  // 9 + 1 = 2.
  count_ = total_ - first_ + 1 < perChunk_ ? total_ - first_ + 1 : perChunk_;
  file_.ReadRange(first_, count_, buffer_.get());
  return true;
}

int FindKeyInIndexFile(RecordFile& index, std::string_view key6, IndexMatch match, std::int64_t masterCount) {
  constexpr std::int64_t kEntriesPerChunk = 4096;
  ChunkReader chunks(index, kEntriesPerChunk);
  int found = 0;
  while (chunks.Next()) {
    int n = FindKeyInIndex(chunks.data(), static_cast<std::size_t>(chunks.count()), key6, match, masterCount);
    // A chunk without a match must not wipe out a match from an earlier chunk.
    if (n == 0) continue;
    found = n;
    if (match == IndexMatch::First) break;
  }
  return found;
}
