#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"

// The 8-byte entry of COA.NDX, EMPLOYEE.IDX, PAYEE.IDX and ARCUST.IDX:
//   0 6 key (account number or code, blank-padded)
//   6 2 record number in the master file, int16 little-endian (0 = none)
// Maintenance keeps the entries in ascending key order; this program never
// writes them.
struct IndexEntry {
  static constexpr std::size_t kSize = 8;
  static constexpr std::size_t kKeyWidth = 6;
  std::string key;            // 6 bytes as stored
  std::int16_t recordNumber = 0;

  static IndexEntry Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};

// The 6 key bytes as one number, the first byte highest: two keys compare
// as their bytes do (memcmp), without a call per pair.
inline std::uint64_t KeyOrderWord(const std::uint8_t* key) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < IndexEntry::kKeyWidth; ++i) w = w << 8 | key[i];
  return w;
}

// All records of a file in one read (count * record size bytes); the
// lookups scan this block instead of reading entry by entry. Like every
// scan below it reads no more than limit records (RecordFile::
// UsableRecordCount says how a larger file is reported).
std::vector<std::uint8_t> ReadAllRecords(RecordFile& file, std::int64_t limit = kMaxRecordsInFile);

// The same block without a second pass to clear it first (the read itself
// zero-fills what lies past the end of the file).
class RecordBlock {
 public:
  explicit RecordBlock(RecordFile& file, std::int64_t limit = kMaxRecordsInFile);
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  std::int64_t count() const { return count_; }
  // Record k, 1-based, within 1..count().
  const std::uint8_t* Record(std::int64_t k) const { return bytes_.get() + (k - 1) * recordSize_; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t recordSize_ = 1;
  std::int64_t count_ = 0;
};

// Reads a file's records a chunk at a time into one buffer, so a scan runs
// over bytes still in the cache and a first-match lookup can stop early.
class ChunkReader {
 public:
  ChunkReader(RecordFile& file, std::int64_t recordsPerChunk, std::int64_t limit = kMaxRecordsInFile);
  // Reads the next chunk; false when every record has been read.
  bool Next();
  const std::uint8_t* data() const { return buffer_.get(); }
  std::int64_t count() const { return count_; }  // records in this chunk
  std::int64_t first() const { return first_; }  // number of its first record

 private:
  RecordFile& file_;
  std::int64_t total_;
  std::int64_t perChunk_;
  std::int64_t first_ = 1;
  std::int64_t count_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

// Which of several entries with the same key counts.
enum class IndexMatch { First, Last };

// The record number of the first (or last) of count 8-byte index entries at
// entries whose 6 key bytes equal key6 and whose record number lies within 1
// to masterCount; 0 when there is none.
int FindKeyInIndex(const std::uint8_t* entries, std::size_t count, std::string_view key6, IndexMatch match,
                   std::int64_t masterCount);

// Several keys in one pass over the entries: found[i] (resized to the number
// of keys) receives the record number for keys6[i]; in First mode a key
// already found is not looked for again.
void FindKeysInIndex(const std::uint8_t* entries, std::size_t count, const std::vector<std::string>& keys6,
                     IndexMatch match, std::int64_t masterCount, std::vector<int>& found);

// The same over a whole index file, read in chunks.
int FindKeyInIndexFile(RecordFile& index, std::string_view key6, IndexMatch match, std::int64_t masterCount);

// True when n names a record of the master file: 1 to its record count.
// An index entry pointing anywhere else is an error of the data and is
// ignored by every lookup.
bool IsMasterRecord(std::int64_t n, const RecordFile& master);
