/*
 * Converts 8-byte index entries to and from their stored form, reads record files whole or in
 * chunks, and looks keys up in the entries. A lookup packs the six key bytes into one 64-bit word
 * and compares words instead of strings. The file lookup hands each chunk to FindKeyInIndex, which
 * goes through FindKeysInIndex to one FindOneKey pass per key, and KeySearch::Scan decides on the
 * entries. Record numbers start at 1, so 0 stands for not found all the way up.
 */
#include "records/index_entry.h"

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

std::vector<std::uint8_t> ReadAllRecords(RecordFile& file, std::int64_t limit) {
  std::int64_t count = file.UsableRecordCount(limit);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * file.RecordSize(), 0);
  if (count > 0) file.ReadRange(1, count, bytes.data());
  return bytes;
}

bool IsMasterRecord(std::int64_t n, const RecordFile& master) {
  return n >= 1 && n <= master.RecordCount();
}

RecordBlock::RecordBlock(RecordFile& file, std::int64_t limit)
    : recordSize_(file.RecordSize()), count_(file.UsableRecordCount(limit)) {
  if (count_ < 0) count_ = 0;
  size_ = static_cast<std::size_t>(count_) * recordSize_;
  // An empty file still gets one byte, so data() points at real storage.
  bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_ == 0 ? 1 : size_);
  if (count_ > 0) file.ReadRange(1, count_, bytes_.get());
}

namespace {

// An entry as one 8-byte word; assembled with memcpy, so any byte order works.
std::uint64_t Word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The key (blank-filled to 6) as a word with zero record-number bytes, and
// the mask that clears the record number of an entry word.
std::uint64_t KeyWord(std::string_view key6) {
  std::uint8_t bytes[8] = {' ', ' ', ' ', ' ', ' ', ' ', 0, 0};
  std::memcpy(bytes, key6.data(), key6.size() < 6 ? key6.size() : 6);
  return Word(bytes);
}
const std::uint8_t kKeyMaskBytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};

struct KeySearch {
  const std::uint8_t* entries;
  std::int64_t masterCount;
  bool first;
  std::uint64_t mask = Word(kKeyMaskBytes);

  // Entries [from, to) against one key; false once a first match is taken.
  bool Scan(std::size_t from, std::size_t to, std::uint64_t key, int* found) const {
    for (std::size_t i = from; i < to; ++i) {
      const std::uint8_t* e = entries + i * IndexEntry::kSize;
      // The mask clears only the entry's side, so key must already have zeros in its last two
      // bytes, as KeyWord builds it.
      if ((Word(e) & mask) != key) continue;
      int n = GetInt16(e + 6);
      // An entry pointing outside the master does not end the search: with 10 master records,
      // entries 0, 12 and 7 under one key give 7 in either mode.
      if (n < 1 || n > masterCount) continue;
      *found = n;
      if (first) return false;
    }
    return true;
  }
};

// Entries [0, count) against one key: eight entries at a time, the byte
// differences of each entry's key part are summed (psadbw), and only a block
// where some sum is zero is looked at entry by entry.
void FindOneKey(const KeySearch& search, std::size_t count, std::uint64_t key, int* found) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // The arguments run from the highest byte down: each 8-byte half keeps its six key bytes and
  // clears the two of the record number.
  const __m128i keyMask = _mm_set_epi8(0, 0, -1, -1, -1, -1, -1, -1, 0, 0, -1, -1, -1, -1, -1, -1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi64x(static_cast<long long>(key));
  auto sums = [&](const __m128i* q) {
    // A sum is at most 6 * 255 = 1530, so it fits the signed 16-bit minimum below, and it is zero
    // only when all six key bytes agree.
    return _mm_sad_epu8(_mm_and_si128(_mm_xor_si128(_mm_loadu_si128(q), k), keyMask), zero);
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i* q = reinterpret_cast<const __m128i*>(search.entries + i * IndexEntry::kSize);
    const __m128i least = _mm_min_epi16(_mm_min_epi16(sums(q), sums(q + 1)), _mm_min_epi16(sums(q + 2), sums(q + 3)));
    // Each sum lies in the low 16 bits of its half, and the lanes above it are zero and would
    // always compare equal. 0x0303 keeps just the bytes of the two lanes that hold sums.
    if ((_mm_movemask_epi8(_mm_cmpeq_epi16(least, zero)) & 0x0303) == 0) continue;
    if (!search.Scan(i, i + 8, key, found)) return;
  }
#endif
  // Takes what the blocks left over, or everything without SSE2: of 19 entries, 16 to 18.
  search.Scan(i, count, key, found);
}

}  // namespace

void FindKeysInIndex(const std::uint8_t* entries, std::size_t count, const std::vector<std::string>& keys6,
                     IndexMatch match, std::int64_t masterCount, std::vector<int>& found) {
  const KeySearch search{entries, masterCount, match == IndexMatch::First};
  // Values already in found survive the resize, so a nonzero one counts as found in First mode.
  found.resize(keys6.size(), 0);
  for (std::size_t j = 0; j < keys6.size(); ++j)
    if (!(search.first && found[j] != 0)) FindOneKey(search, count, KeyWord(keys6[j]), &found[j]);
}

int FindKeyInIndex(const std::uint8_t* entries, std::size_t count, std::string_view key6, IndexMatch match,
                   std::int64_t masterCount) {
  std::vector<int> found;
  FindKeysInIndex(entries, count, {std::string(key6)}, match, masterCount, found);
  return found[0];
}

ChunkReader::ChunkReader(RecordFile& file, std::int64_t recordsPerChunk, std::int64_t limit)
    : file_(file), total_(file.UsableRecordCount(limit)), perChunk_(recordsPerChunk < 1 ? 1 : recordsPerChunk) {
  std::int64_t n = total_ < perChunk_ ? total_ : perChunk_;
  if (n < 1) n = 1;
  buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(n) * file.RecordSize());
}

bool ChunkReader::Next() {
  // count_ is 0 before the first call, so that call starts at record 1. Ten records in chunks of 4
  // come as 1-4, 5-8 and 9-10, then false.
  first_ += count_;
  if (first_ > total_) {
    count_ = 0;
    return false;
  }
  count_ = total_ - first_ + 1 < perChunk_ ? total_ - first_ + 1 : perChunk_;
  file_.ReadRange(first_, count_, buffer_.get());
  return true;
}

int FindKeyInIndexFile(RecordFile& index, std::string_view key6, IndexMatch match, std::int64_t masterCount) {
  constexpr std::int64_t kEntriesPerChunk = 16384;
  ChunkReader chunks(index, kEntriesPerChunk);
  int found = 0;
  while (chunks.Next()) {
    int n = FindKeyInIndex(chunks.data(), static_cast<std::size_t>(chunks.count()), key6, match, masterCount);
    if (n == 0) continue;
    // In Last mode a later chunk's match replaces this one, while a chunk without a match has left
    // it alone.
    found = n;
    if (match == IndexMatch::First) break;
  }
  return found;
}
