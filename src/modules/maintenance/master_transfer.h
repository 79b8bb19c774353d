#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FileTransaction;

#include "modules/maintenance/csv_import.h"
#include "modules/maintenance/master_file.h"

// One master file (a record file with its index of 6-byte keys) as CSV:
// what a record type tells the shared export and import. A row's fields
// come in the order of Columns(), the key first.
class MasterCsv {
 public:
  virtual ~MasterCsv() = default;
  virtual const MasterLayout& Layout() const = 0;
  virtual std::vector<std::string> Columns() const = 0;
  virtual std::string Noun() const = 0;  // "customer": for the messages
  // "" when key may be a key of the file, else the reason.
  virtual std::string KeyRefusal(std::string_view key) const = 0;
  // The row of one record that is listed (its name is not the deletion
  // mark), key first.
  virtual std::vector<std::string> Row(std::string_view key, const std::uint8_t* record) const = 0;
  // Called once inside the import's change, before any row: reads what the
  // row checks need beside the master file (the chart, say). "" when the
  // import may go on, else why not.
  virtual std::string Begin(FileTransaction& change, const std::string& clientDirectory) {
    (void)change;
    (void)clientDirectory;
    return "";
  }
  // Checks one row (fields with trailing blanks removed, key first) and
  // puts it into record: the bytes as read, or zeros when adding. "" when
  // the row is good, else the reason (the record is then thrown away).
  virtual std::string Put(std::span<const std::string_view> fields, bool adding, std::uint8_t* record) = 0;
  // Called inside the import's change once every record is written: writes
  // what the rows added need beside the master file. False when a write
  // failed (the change is then not made).
  virtual bool Finish(FileTransaction& change, const std::string& clientDirectory) {
    (void)change;
    (void)clientDirectory;
    return true;
  }
};

// The records in key order, CR LF line ends, header first, in UTF-8 (an
// import takes UTF-8 and stores each character's byte). Index entries
// that point outside the file and deleted records are left out.
std::string ExportMasterCsv(const ClientAccess& access, MasterCsv& type);

// Updates the records that are there by key and appends the rest, as one
// all-or-nothing change; every byte a row does not set is kept. Every row
// is checked first, and with any problem nothing is written. A row that
// leaves its record's bytes as they are is not counted as changed, so a
// second run of the same file changes nothing.
ImportResult ImportMasterCsv(const ClientAccess& access, MasterCsv& type, std::string_view csv);

// Why the master file may not be changed: its index holds a key twice,
// which only a repair by hand can settle. "" when it may.
std::string MasterDamage(const MasterFile& file, std::string_view noun);
