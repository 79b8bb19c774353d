#include "modules/maintenance/master_transfer.h"

#include <algorithm>
#include <unordered_map>

#include "records/fixed_text.h"

namespace {

std::string Shown(std::string_view padded) { return TrimRightBlanks(NulsToBlanks(padded)); }

}  // namespace

std::string MasterDamage(const MasterFile& file, std::string_view noun) {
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
    if (n < 1 || n > file.RecordCount()) continue;
    const std::uint8_t* record = records.data() + static_cast<std::size_t>(n - 1) * layout.recordSize;
    if (IsDeletedName(GetText(record + layout.nameOffset, layout.nameWidth))) continue;
    out += CsvLine(type.Row(Shown(file.KeyAt(i)), record));
  }
  return out;
}

ImportResult ImportMasterCsv(const ClientAccess& access, MasterCsv& type, std::string_view csv) {
  const std::vector<std::string> columns = type.Columns();
  std::vector<ImportProblem> problems;
  std::vector<CsvRecord> rows = CsvRowsAfterHeader(csv, CsvHeaderText(columns), problems);
  if (!problems.empty()) return RefusedImport(std::move(problems));
  const MasterLayout& layout = type.Layout();
  const std::size_t size = layout.recordSize;
  ImportResult result;
  result.change = MakeChange(access, [&] {
    MasterFile file(access.Directory(), layout);
    if (!file.Open()) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, type.Noun()); !reason.empty()) return ChangeResult::Refuse(reason);
    if (std::string reason = type.Begin(access.Directory()); !reason.empty()) return ChangeResult::Refuse(reason);
    // The file is read once; each row is checked against it as read.
    const std::vector<std::uint8_t> stored = rows.empty() ? std::vector<std::uint8_t>() : file.ReadAllRecords();
    std::unordered_map<std::string, int> seen;  // padded key -> line
    seen.reserve(rows.size());
    std::vector<std::pair<int, std::vector<std::uint8_t>>> updates;
    std::vector<std::string> newKeys;
    std::vector<std::uint8_t> newRecords;
    newRecords.reserve(rows.size() * size);
    std::vector<std::uint8_t> record(size);
    for (CsvRecord& row : rows) {
      if (!CsvFieldCount(row, columns.size(), problems)) continue;
      std::vector<std::string>& fields = row.fields;
      for (std::string& field : fields) field.erase(field.find_last_not_of(' ') + 1);
      const std::string& key = fields[0];
      std::string reason = type.KeyRefusal(key);
      const std::string padded = SortedRecords::PaddedKey(key);
      if (reason.empty()) {
        if (auto [it, fresh] = seen.emplace(padded, row.line); !fresh)
          reason = "The " + type.Noun() + " " + key + " is on line " + std::to_string(it->second) + " already.";
      }
      const int n = reason.empty() ? file.Find(padded) : 0;
      const bool outside = n < 0 || n > file.RecordCount() || (n == 0 && file.Index().Find(padded) >= 0);
      if (reason.empty() && outside)
        reason = "The index entry of " + type.Noun() + " " + key + " points outside " + layout.masterName + ".";
      if (reason.empty() && n == 0 &&
          file.RecordCount() + static_cast<std::int64_t>(newKeys.size()) >= kMaxMasterRecords)
        reason = std::string("The ") + layout.masterName + " would hold more than " +
                 std::to_string(kMaxMasterRecords) + " records, the most it can.";
      if (reason.empty()) {
        const std::uint8_t* was = n > 0 ? stored.data() + static_cast<std::size_t>(n - 1) * size : nullptr;
        if (was)
          std::copy(was, was + size, record.begin());
        else
          std::fill(record.begin(), record.end(), 0);
        reason = type.Put(fields, n == 0, record.data());
        if (reason.empty() && was && !std::equal(record.begin(), record.end(), was)) updates.emplace_back(n, record);
        if (reason.empty() && !was) {
          newKeys.push_back(key);
          newRecords.insert(newRecords.end(), record.begin(), record.end());
        }
      }
      if (!reason.empty()) problems.push_back({row.line, reason});
    }
    if (!problems.empty()) return ChangeResult::Refuse("");
    for (const auto& [n, bytes] : updates)
      if (!file.Change(n, bytes)) return ChangeResult::NotMade();
    if (!newKeys.empty() && file.AddMany(newKeys, std::move(newRecords)) == 0) return ChangeResult::NotMade();
    if (!file.WriteIndex()) return ChangeResult::NotMade();
    result.added = static_cast<int>(newKeys.size());
    result.changed = static_cast<int>(updates.size());
    return ChangeResult{};
  });
  if (!problems.empty()) return RefusedImport(std::move(problems));
  return result;
}
