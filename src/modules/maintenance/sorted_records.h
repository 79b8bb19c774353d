#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"

// A file of fixed records kept in ascending byte order of the blank-padded
// 6-byte key each record starts with, every key once: the 8-byte index
// entries of COA.NDX, ARCUST.IDX, PAYEE.IDX and EMPLOYEE.IDX, and the
// 12-byte records of SYNONYM.NDX. The receivables and payables updates
// search these files by halving, so the order is part of the format.
//
// SYNONYM.NDX is read in file order by the account lookup, and nothing
// in its format asks for key order, so its records are kept in the order
// they were found (Kept::InFileOrder): a file in key order stays in it, a
// file in any other order keeps that order and gets new records at its
// end. Find then gives the first record of a key, the one the lookup
// reaches.
//
// The records are read once and changed in memory; WriteBack then writes
// only from the first record that changed to the end (an insertion near
// the end rewrites a few records, not the file) and cuts the file when it
// got shorter.
class SortedRecords {
 public:
  static constexpr std::size_t kKeyWidth = 6;

  enum class Kept {
    InKeyOrder,   // an index: sorted when found out of order
    InFileOrder,  // records in the order found
  };
  explicit SortedRecords(std::size_t recordSize, Kept kept = Kept::InKeyOrder)
      : recordSize_(recordSize), kept_(kept) {}

  enum class Order {
    Sorted,      // ascending and unique, as kept
    Repaired,    // unique but out of order: sorted here, rewritten whole by the next WriteBack
    Unordered,   // unique but out of key order, kept as found (Kept::InFileOrder)
    Duplicates,  // a key appears twice (DuplicateKey names it): not to be changed
  };
  // Reads every record of the file. False when it could not be read.
  bool Load(RecordFile& file);
  Order LoadedOrder() const { return order_; }
  const std::string& DuplicateKey() const { return duplicate_; }

  std::int64_t Count() const { return static_cast<std::int64_t>(bytes_.size() / recordSize_); }
  std::size_t RecordSize() const { return recordSize_; }
  // Record i, 0-based, within 0..Count()-1.
  const std::uint8_t* Record(std::int64_t i) const { return bytes_.data() + i * static_cast<std::int64_t>(recordSize_); }
  std::string Key(std::int64_t i) const;

  // The position of the record with this key (blank-filled or cut to 6
  // characters), or -1; of a key held twice, the first.
  std::int64_t Find(std::string_view key) const;

  // Puts a record in its place by key (at the end of records kept in file
  // order that are not in key order). False (and nothing changes) when its
  // key is there already.
  bool Insert(const std::uint8_t* record);
  // Puts many records in place at once: sorted, then merged, so a large
  // import costs one pass (at the end in the order given, where Insert
  // appends). Keys must be new and unique among themselves; false (nothing
  // changes) otherwise.
  bool InsertMany(const std::vector<std::uint8_t>& records);
  // Rewrites record i with bytes that keep its key.
  void Replace(std::int64_t i, const std::uint8_t* record);
  void Remove(std::int64_t i);

  // Writes what changed since Load (or the last WriteBack) to the file.
  bool WriteBack(RecordFile& file);

  // The key as stored in the file: blank-filled or cut to 6 characters.
  static std::string PaddedKey(std::string_view key);

 private:
  void Changed(std::int64_t from);
  // Records kept in file order that are not in key order: the positions
  // by key, equal keys in file order; made again after a change that
  // moves records.
  const std::vector<std::int64_t>& ByKey() const;

  std::size_t recordSize_;
  Kept kept_;
  bool ascending_ = true;  // the records are in key order, each key once
  mutable std::vector<std::int64_t> byKey_;
  mutable bool byKeyMade_ = false;
  std::vector<std::uint8_t> bytes_;
  std::int64_t storedCount_ = 0;   // records in the file as last written
  std::int64_t firstChanged_ = -1;  // -1: nothing to write
  Order order_ = Order::Sorted;
  std::string duplicate_;
};

// The line on which an import first gave each key, to name a key given
// twice. The blank-padded 6-byte keys are held as numbers, so a large
// import makes no allocation per row: in a list while they come in
// ascending order, as an export writes them (a key above the last is new),
// and in a table of their own from the first one out of order.
class KeyLines {
 public:
  explicit KeyLines(std::size_t expected);
  // The line key (blank-filled or cut to 6 characters) was given on
  // before, or 0 when it is new; a new key is noted with this line.
  int Note(std::string_view key, int line);

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0: empty; the key's bytes, first highest, under a high bit
    int line = 0;
  };
  int NoteInTable(Slot slot);
  void Grow();
  std::size_t expected_;
  std::vector<Slot> ascending_;  // while the keys come in order
  std::vector<Slot> slots_;      // from the first key out of order
  std::size_t used_ = 0;
};
