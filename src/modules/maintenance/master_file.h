#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modules/maintenance/sorted_records.h"
#include "records/record_file.h"

// Where a master file and its index live, and which field of the record
// takes the deletion mark.
struct MasterLayout {
  const char* masterName;  // "GLCOA"
  std::size_t recordSize;  // 213
  ShareMode masterShare;   // GLCOA lets others read; the others are exclusive
  const char* indexName;   // "COA.NDX"
  std::size_t keyOffset;   // where the record repeats its key (6 characters)
  std::size_t nameOffset;  // the name or description field
  std::size_t nameWidth;
};

// The text a deleted record's name field holds, and how it is recognised.
inline constexpr const char* kDeletedMark = "***DELETED***";
bool IsDeletedName(std::string_view name);

// "" when value may be saved as a record's name: text of the field's width,
// not empty and not the deletion mark (a record bearing it would vanish
// from the lists).
std::string NameRefusal(std::string_view value, std::size_t width);

// The most records a master file can hold: index entries carry the record
// number as a signed 16-bit integer.
inline constexpr std::int64_t kMaxMasterRecords = 32767;

// A master file of fixed records and its index of 8-byte entries (6-byte
// key, 16-bit record number), ascending by key, every key once. Records
// are never moved: a new one is appended and its entry inserted in order;
// a deleted one keeps its place with the deletion mark in its name field,
// and its entry leaves the index. Every byte of a record that the caller
// does not change is written back as read.
//
// Changes go to the files at once, so make them inside a change, opening
// the files with it (Open(change), see maintenance_change.h); WriteIndex
// finishes each change.
class MasterFile {
 public:
  MasterFile(std::string clientDirectory, const MasterLayout& layout);

  // Opens both files (created empty when missing) and reads the index.
  bool Open();
  // The same, both files part of change.
  bool Open(FileTransaction& change);
  void Close();
  RecordFile& Master() { return master_; }
  RecordFile& IndexFile() { return indexFile_; }
  const MasterLayout& Layout() const { return layout_; }
  const SortedRecords& Index() const { return index_; }

  // Counted when opened and kept up to date by the adds, so a long run of
  // lookups does not ask the file for its size each time.
  std::int64_t RecordCount() const { return recordCount_; }
  // The record number the index gives the key, or 0.
  int Find(std::string_view key) const;
  // The key and record number of index entry i (0-based).
  std::string KeyAt(std::int64_t i) const { return index_.Key(i); }
  int RecordNumberAt(std::int64_t i) const;

  std::vector<std::uint8_t> ReadRecord(int recordNumber);
  // Every record of the master file in one read (count * size bytes).
  std::vector<std::uint8_t> ReadAllRecords();

  // Appends a record with its key put at the key offset and inserts its
  // index entry; returns the new record number, or 0 when the key is there
  // already or the file is full.
  int Add(std::string_view key, std::vector<std::uint8_t> record);
  // Appends several at once (keys new and unique); the first new record
  // number, or 0 when nothing was added.
  int AddMany(const std::vector<std::string>& keys, std::vector<std::uint8_t> records);
  // Rewrites record n (whose bytes the caller took from ReadRecord).
  bool Change(int recordNumber, const std::vector<std::uint8_t>& record);
  // Puts the deletion mark into the record's name field and removes the
  // key from the index. False when the key is not in the index.
  bool Delete(std::string_view key);
  // Writes the index entries that changed.
  bool WriteIndex() { return index_.WriteBack(indexFile_); }

 private:
  std::string directory_;
  MasterLayout layout_;
  RecordFile master_;
  RecordFile indexFile_;
  SortedRecords index_{8};
  std::int64_t recordCount_ = 0;
};
