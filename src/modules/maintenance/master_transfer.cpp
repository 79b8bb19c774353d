/*
 * Turns a master file into CSV text and back, with a MasterCsv supplying the columns, the rows and
 * the field checks. Export walks the index, so records without an entry are left out. Import
 * checks the header, then works inside one MakeChange: it compares the rows with the records as
 * read at the start, gathers updates and new records in memory, and writes them only when no row
 * has a problem. The MasterCsv is called in a fixed order: Begin, then KeyRefusal and Put for the
 * rows, then Finish once the index is written.
 */
#include "modules/maintenance/master_transfer.h"

#include <algorithm>

#include "records/fixed_text.h"
#include "records/single_byte_text.h"

namespace {

std::string Shown(std::string_view padded) { return TrimRightBlanks(NulsToBlanks(padded)); }

}  // namespace

std::string MasterDamage(const MasterFile& file, std::string_view noun) {
  // With two entries for one key a lookup could reach either record, so a change might go to the
  // wrong one.
  if (file.Index().LoadedOrder() != SortedRecords::Order::Duplicates) return "";
  return std::string("The ") + file.Layout().indexName + " holds the code " + Shown(file.Index().DuplicateKey()) +
         " twice; repair it before changing the " + std::string(noun) + "s.";
}

std::string ExportMasterCsv(const ClientAccess& access, MasterCsv& type) {
  const MasterLayout& layout = type.Layout();
  MasterFile file(access.Directory(), layout);
  file.Open();
  const std::vector<std::uint8_t> records = file.ReadAllRecords();
  std::string out = CsvLine(type.Columns());
  for (std::int64_t i = 0; i < file.Index().Count(); ++i) {
    const int n = file.RecordNumberAt(i);
    // The offset below would fall outside the buffer for such an entry.
    if (n < 1 || n > file.RecordCount()) continue;
    const std::uint8_t* record = records.data() + static_cast<std::size_t>(n - 1) * layout.recordSize;
    if (IsDeletedName(GetText(record + layout.nameOffset, layout.nameWidth))) continue;
    out += CsvLine(type.Row(Shown(file.KeyAt(i)), record));
  }
  return Utf8OfStored(std::move(out));
}

ImportResult ImportMasterCsv(const ClientAccess& access, MasterCsv& type, std::string_view csv) {
  const std::vector<std::string> columns = type.Columns();
  std::vector<ImportProblem> problems;
  const CsvViews rows = CsvRowsAfterHeader(csv, CsvHeaderText(columns), problems);
  if (!problems.empty()) return RefusedImport(std::move(problems));
  const MasterLayout& layout = type.Layout();
  const std::size_t size = layout.recordSize;
  ImportResult result;
  result.change = MakeChange(access, [&](FileTransaction& change) {
    MasterFile file(access.Directory(), layout);
    if (!file.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, type.Noun()); !reason.empty()) return ChangeResult::Refuse(reason);
    if (std::string reason = type.Begin(change, access.Directory()); !reason.empty()) return ChangeResult::Refuse(reason);
    // The file is read once; each row is checked against it as read.
    const std::vector<std::uint8_t> stored = rows.empty() ? std::vector<std::uint8_t>() : file.ReadAllRecords();
    KeyLines seen(rows.size());
    std::vector<std::pair<int, std::vector<std::uint8_t>>> updates;
    std::vector<std::string> newKeys;
    // Records added are put together here, where they are built.
    std::vector<std::uint8_t> newRecords;
    std::vector<std::uint8_t> record(size);
    std::vector<std::string_view> fields(columns.size());
    // Both held and fields are reused for each row, so whatever must outlast the row, such as a
    // new key, is copied.
    std::vector<std::string> held;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const CsvRow row = rows[r];
      if (!CsvFieldCount(row, columns.size(), problems)) continue;
      if (!StoredFields(row, columns, held, fields, problems)) continue;
      // A key typed with trailing blanks is thus the same key as one without.
      for (std::string_view& field : fields)
        while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
      const std::string_view key = fields[0];
      std::string reason = type.KeyRefusal(key);
      const std::string padded = SortedRecords::PaddedKey(key);
      if (reason.empty()) {
        // Note gives the line that had this key before, or 0, so the later row is reported and
        // names the earlier one.
        if (const int line = seen.Note(padded, row.line); line != 0)
          reason = "The " + type.Noun() + " " + std::string(key) + " is on line " + std::to_string(line) + " already.";
      }
      const int n = reason.empty() ? file.Find(padded) : 0;
      // Find gives 0 both for a missing key and for an entry whose stored number is 0. The second
      // lookup tells them apart, so a damaged entry is not taken for a new key.
      const bool outside = n < 0 || n > file.RecordCount() || (n == 0 && file.Index().Find(padded) >= 0);
      if (reason.empty() && outside)
        reason = "The index entry of " + type.Noun() + " " + std::string(key) + " points outside " + layout.masterName +
                 ".";
      // New rows gathered so far count too: with 32766 records stored, the first new key is taken
      // and the second refused, since 32766 + 1 reaches 32767.
      if (reason.empty() && n == 0 &&
          file.RecordCount() + static_cast<std::int64_t>(newKeys.size()) >= kMaxMasterRecords)
        reason = std::string("The ") + layout.masterName + " would hold more than " +
                 std::to_string(kMaxMasterRecords) + " records, the most it can.";
      if (reason.empty() && n > 0) {
        const std::uint8_t* was = stored.data() + static_cast<std::size_t>(n - 1) * size;
        // Put works on a copy of the stored record, so bytes it leaves alone keep their values,
        // and a row that alters nothing is neither written nor counted.
        std::copy(was, was + size, record.begin());
        reason = type.Put(fields, false, record.data());
        if (reason.empty() && !std::equal(record.begin(), record.end(), was)) updates.emplace_back(n, record);
      } else if (reason.empty()) {
        if (newRecords.empty()) newRecords.reserve((rows.size() - r) * size);
        newRecords.resize(newRecords.size() + size, 0);
        // Put fills the zeroed tail in place. A refused record is cut off again, which keeps
        // newRecords at one record per entry of newKeys, as AddMany demands.
        reason = type.Put(fields, true, newRecords.data() + newRecords.size() - size);
        if (reason.empty())
          newKeys.emplace_back(key);
        else
          newRecords.resize(newRecords.size() - size);
      }
      if (!reason.empty()) problems.push_back({row.line, Utf8OfStored(reason)});
    }
    // The reason can stay empty because RefusedImport replaces this result after MakeChange
    // returns.
    if (!problems.empty()) return ChangeResult::Refuse("");
    for (const auto& [n, bytes] : updates)
      if (!file.Change(n, bytes)) return ChangeResult::NotMade();
    if (!newKeys.empty() && file.AddMany(newKeys, std::move(newRecords)) == 0) return ChangeResult::NotMade();
    if (!file.WriteIndex() || !type.Finish(change, access.Directory())) return ChangeResult::NotMade();
    result.added = static_cast<int>(newKeys.size());
    result.changed = static_cast<int>(updates.size());
    return ChangeResult{};
  });
  if (!problems.empty()) return RefusedImport(std::move(problems));
  return result;
}
