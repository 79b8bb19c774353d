/*
 * Turns the chart and its synonyms into CSV text and takes such text back in. Exports list through
 * ChartBooks and convert to UTF-8 once at the end. Both imports go through RunImport, which checks
 * the header, opens one change and hands the rows to a function that gathers problems row by row
 * instead of stopping at the first. Any problem refuses the whole import; otherwise the changes
 * are staged together and Finish writes the index and synonyms.
 */
#include "modules/chart/chart_transfer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "modules/chart/chart_store.h"
#include "modules/csv/csv.h"
#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"
#include "records/single_byte_text.h"
#include "session/client_file.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Shown(std::string_view padded) { return TrimRightBlanks(NulsToBlanks(padded)); }

// The column names of a header: "code,account" -> code, account.
std::vector<std::string> CsvColumns(std::string_view header) {
  std::vector<std::string> columns;
  // For "code,account" the first comma is at 4 and the next part starts at 5; no further comma
  // gives 12, the length, and from = 13 ends the loop. The <= lets a comma at the very end yield
  // an empty last column.
  for (std::size_t from = 0; from <= header.size();) {
    const std::size_t comma = std::min(header.find(',', from), header.size());
    columns.emplace_back(header.substr(from, comma - from));
    from = comma + 1;
  }
  return columns;
}

// One account row read and checked on its own; "" when good.
std::string ReadAccountRow(const CsvRow& row, AccountFields& a) {
  // The row must have five fields. The number is stored in a before any check, so the caller can
  // form the key even when the row is refused.
  a.number = TrimRightBlanks(row.fields[0]);
  a.description = TrimRightBlanks(row.fields[1]);
  std::string reason = AccountFieldsRefusal(a);
  if (!reason.empty()) return reason;
  const std::string kindText = Lower(TrimBlanks(row.fields[2]));
  const auto kind = IsPlainText(kindText) ? KindFromName(kindText) : std::nullopt;
  if (!kind)
    return "The kind " + std::string(row.fields[2]) + " is none of asset, liability, equity, income, expense or empty.";
  a.kind = *kind;
  const std::string postable = Lower(TrimBlanks(row.fields[3]));
  if (!(reason = CheckField({"postable", FieldRule::YesNo, 0}, postable)).empty()) return reason;
  a.postable = postable == "yes";
  const std::string balance = TrimBlanks(row.fields[4]);
  // An empty balance counts as 0, whereas text that does not parse is refused.
  const auto cents = balance.empty() ? std::optional<MoneyCents>(0) : ParseMoneyText(balance);
  if (!cents)
    return "The balance forward " + std::string(row.fields[4]) +
           " is not an amount like 1234.56 or -12.34 that the file can hold.";
  a.balanceForward = *cents;
  return "";
}

// The frame of both imports: the CSV read and its header checked, then one
// change in which apply checks every row against the chart as it stands
// and, when no row is wrong, stages the whole import.
using ApplyRows =
    std::function<ChangeResult(ChartStore&, const CsvViews&, std::vector<ImportProblem>&, ImportResult&)>;
ImportResult RunImport(ChartBooks& books, std::string_view csv, const char* header, const ApplyRows& apply) {
  std::vector<ImportProblem> problems;
  const CsvViews rows = CsvRowsAfterHeader(csv, header, problems);
  // A bad header or unreadable CSV ends here, before any change is begun.
  if (!problems.empty()) return RefusedImport(std::move(problems));
  ImportResult result;
  result.change = MakeChange(books.Access(), [&](FileTransaction& transaction) {
    ChartStore chart(books.Access().Directory());
    if (!chart.Open(transaction)) return ChangeResult::NotMade();
    if (std::string damage = chart.Damage(); !damage.empty()) return ChangeResult::Refuse(damage);
    ChangeResult change = apply(chart, rows, problems, result);
    // The problems are the answer, so the reason stays empty; RefusedImport below returns them in
    // place of the result, with any counts made so far.
    if (!problems.empty()) return ChangeResult::Refuse("");
    if (change.Made() && !chart.Finish()) return ChangeResult::NotMade();
    return change;
  });
  if (!problems.empty()) return RefusedImport(std::move(problems));
  return result;
}

// A client whose first income account is blank counts every account as an
// income-statement account, so in the first period of a fiscal year no
// balance is carried. Once the chart has accounts of kind income or
// expense, the lowest of them is where the income statement begins: set
// inside the import's change, and said in the result. CLIENT is not
// created when the client has none.
bool SetBlankFirstIncomeAccount(ChartStore& chart, const std::string& directory, ImportResult& result) {
  MasterFile& accounts = chart.Accounts();
  FileTransaction* change = accounts.Master().Transaction();  // the import's
  ClientFields fields;
  if (!change) return false;
  // Nothing to do is a success: true means the import may go on, false that it must be given up.
  if (!ReadClientFields(directory, fields, change) || !fields.firstIncomeAccount.empty()) return true;
  const std::vector<std::uint8_t> records = accounts.ReadAllRecords();
  const std::size_t size = kChartLayout.recordSize;
  // The index runs in number order, so the first income or expense account met is the lowest. The
  // import's own accounts are in it, because this runs after they are added.
  for (std::int64_t i = 0; i < accounts.Index().Count(); ++i) {
    const int n = accounts.RecordNumberAt(i);
    // Besides the index entry, the bytes read are checked: record 3 needs 3 * 213 = 639 of them.
    if (n < 1 || n > accounts.RecordCount() || static_cast<std::size_t>(n) * size > records.size()) continue;
    const std::uint8_t* record = records.data() + static_cast<std::size_t>(n - 1) * size;
    const AccountKind kind = KindOfCodes(CoaRecord::Decode(record).accountCodes);
    if (kind != AccountKind::Income && kind != AccountKind::Expense) continue;
    fields.firstIncomeAccount = Shown(accounts.KeyAt(i));
    if (!PutClientFields(*change, directory, fields)) return false;
    result.notes.push_back("The first income account was blank; it is now " + fields.firstIncomeAccount +
                           ", the lowest income or expense account of the chart.");
    return true;
  }
  return true;
}

}  // namespace

std::string ExportChartCsv(ChartBooks& chart) {
  std::string out = CsvLine({"account", "description", "kind", "postable", "balance_forward"});
  for (const AccountRow& row : chart.Accounts()) {
    const AccountFields& a = row.fields;
    out += CsvLine({a.number, a.description, KindName(a.kind), a.postable ? "yes" : "no", MoneyText(a.balanceForward)});
  }
  return Utf8OfStored(std::move(out));
}

std::string ExportSynonymCsv(ChartBooks& chart) {
  std::string out = CsvLine({"code", "account"});
  // The direct target is written, not the account finally reached, so a chain of synonyms comes
  // back as it was.
  for (const SynonymRow& row : chart.Synonyms()) out += CsvLine({row.code, row.account});
  return Utf8OfStored(std::move(out));
}

ImportResult ImportChartCsv(ChartBooks& books, std::string_view csv) {
  return RunImport(books, csv, kChartCsvHeader, [&books](ChartStore& chart, const CsvViews& rows,
                                                  std::vector<ImportProblem>& problems, ImportResult& result) {
    MasterFile& accounts = chart.Accounts();
    KeyLines seen(rows.size());
    // The first loop only sorts the rows into updates and additions; nothing is written until the
    // whole file has passed.
    std::vector<std::pair<int, AccountFields>> updates;
    std::vector<std::string> newKeys;
    std::vector<std::uint8_t> newRecords;
    newRecords.reserve(rows.size() * kChartLayout.recordSize);
    std::vector<std::string> held;
    std::vector<std::string_view> fields;
    const std::vector<std::string> columns = CsvColumns(kChartCsvHeader);
    for (const CsvRow read : rows) {
      if (!CsvFieldCount(read, 5, problems)) continue;
      if (!StoredFields(read, columns, held, fields, problems)) continue;
      const CsvRow row{read.line, fields};
      AccountFields a;
      std::string reason = ReadAccountRow(row, a);
      const std::string key = SortedRecords::PaddedKey(a.number);
      if (reason.empty()) {
        // A row refused on its own fields is not noted, so it does not make a later row with the
        // same number a duplicate.
        if (const int line = seen.Note(key, row.line); line != 0)
          reason = "The account " + a.number + " is on line " + std::to_string(line) + " already.";
      }
      // n is 0 for a new account as well as for a refused row, which is why the tests below look
      // at reason first.
      const int n = reason.empty() ? chart.AccountRecord(key) : 0;
      if (reason.empty() && chart.Synonyms().Find(key) >= 0) reason = a.number + " is a synonym already.";
      // Found by key but without a usable record: adding it would give the index the same key
      // twice.
      if (reason.empty() && n == 0 && accounts.Index().Find(key) >= 0)
        reason = "The index entry of account " + a.number + " points outside GLCOA.";
      if (reason.empty() && n != 0 && !a.postable) reason = HeadingRefusal(chart, key);
      // Accounts planned earlier in this import count too: with room for two more, the third new
      // row is refused.
      if (reason.empty() && n == 0 &&
          accounts.RecordCount() + static_cast<std::int64_t>(newKeys.size()) >= kMaxMasterRecords)
        reason = "The chart would hold more than " + std::to_string(kMaxMasterRecords) + " accounts, the most it can.";
      if (!reason.empty()) {
        problems.push_back({row.line, Utf8OfStored(reason)});
        continue;
      }
      if (n != 0) {
        updates.emplace_back(n, a);
        continue;
      }
      // One zeroed record is added at the end and filled in place, its address worked out from the
      // new size. newKeys grows in step, so that key i belongs to record i.
      newRecords.resize(newRecords.size() + kChartLayout.recordSize, 0);
      PutAccountFields(newRecords.data() + newRecords.size() - kChartLayout.recordSize, a);
      newKeys.push_back(a.number);
    }
    if (!problems.empty()) return ChangeResult::Refuse("");
    for (auto& [n, a] : updates) {
      std::vector<std::uint8_t> record = accounts.ReadRecord(n);
      PutAccountFields(record, a);
      if (!accounts.Change(n, record)) return ChangeResult::NotMade();
    }
    // AddMany answers 0 on failure, so it is called only when there is something to add.
    if (!newKeys.empty() && accounts.AddMany(newKeys, std::move(newRecords)) == 0) return ChangeResult::NotMade();
    // Comes last, as it reads the kinds that the updates and additions have just set.
    if (!SetBlankFirstIncomeAccount(chart, books.Access().Directory(), result)) return ChangeResult::NotMade();
    result.added = static_cast<int>(newKeys.size());
    result.changed = static_cast<int>(updates.size());
    return ChangeResult{};
  });
}

ImportResult ImportSynonymCsv(ChartBooks& books, std::string_view csv) {
  return RunImport(books, csv, kSynonymCsvHeader, [](ChartStore& chart, const CsvViews& rows,
                                                    std::vector<ImportProblem>& problems, ImportResult& result) {
    SortedRecords& synonyms = chart.Synonyms();
    std::map<std::string, int> lines;  // padded code -> line
    std::vector<std::uint8_t> added;
    std::vector<std::string> held;
    std::vector<std::string_view> fields;
    const std::vector<std::string> columns = CsvColumns(kSynonymCsvHeader);
    for (const CsvRow read : rows) {
      if (!CsvFieldCount(read, 2, problems)) continue;
      if (!StoredFields(read, columns, held, fields, problems)) continue;
      const CsvRow row{read.line, fields};
      const std::string code = TrimRightBlanks(row.fields[0]), account = TrimRightBlanks(row.fields[1]);
      std::string reason = CheckField({"synonym code", FieldRule::Code, 6}, code);
      if (reason.empty()) reason = CheckField({"account", FieldRule::Code, 6}, account);
      const std::string key = SortedRecords::PaddedKey(code);
      if (reason.empty()) {
        if (auto [it, fresh] = lines.emplace(key, row.line); !fresh)
          reason = "The synonym " + code + " is on line " + std::to_string(it->second) + " already.";
      }
      if (reason.empty() && chart.Accounts().Index().Find(key) >= 0)
        reason = code + " is an account number; a synonym must differ from every account.";
      if (!reason.empty()) {
        problems.push_back({row.line, Utf8OfStored(reason)});
        lines.erase(key);
        continue;
      }
      SynonymRecord s{code, account};
      const auto bytes = s.Encode();
      // New codes wait in added, so Find sees only the synonyms that were there before the import,
      // and each row is counted as changed or added accordingly.
      if (std::int64_t i = synonyms.Find(key); i >= 0) {
        synonyms.Replace(i, bytes.data());
        ++result.changed;
      } else {
        added.insert(added.end(), bytes.begin(), bytes.end());
        ++result.added;
      }
    }
    // Stopping here leaves the replacements in memory only, since RunImport calls Finish just for
    // a change that was made.
    if (!problems.empty()) return ChangeResult::Refuse("");
    synonyms.InsertMany(added);
    // Where each synonym leads is judged on the file as the import leaves
    // it, since rows may lead through each other.
    for (std::int64_t i = 0; i < synonyms.Count(); ++i) {
      const std::string code = synonyms.Key(i);
      std::string reason;
      if (!chart.LeadsTo(code, chart.SynonymTarget(code), &reason).empty()) continue;
      auto line = lines.find(code);
      problems.push_back({line == lines.end() ? 0 : line->second,
                          Utf8OfStored(line == lines.end() ? "The synonym " + Shown(code) + " already there: " + reason
                                                           : reason)});
    }
    // RunImport still refuses when the loop above left problems, and otherwise calls Finish to
    // write the synonyms.
    return ChangeResult{};
  });
}
