#pragma once
#include <array>
#include <cstdint>
#include <string>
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

// All records of a file in one read (count * record size bytes); the
// lookups scan this block instead of reading entry by entry.
std::vector<std::uint8_t> ReadAllRecords(RecordFile& file);

// True when n names a record of the master file: 1 to its record count.
// An index entry pointing anywhere else is an error of the data and is
// ignored by every lookup.
bool IsMasterRecord(std::int64_t n, const RecordFile& master);
