/*
 * Turns a bank's CSV text into journal lines, with the way to read it kept as settings that can be
 * guessed, edited, or saved and loaded as map text. Loading a file parses it and guesses the
 * settings from its first rows; the caller may then adjust them or replace them from a map.
 * Preview and posting both write the settings out as a map, parse it again and pass it with the
 * raw text to the import, so the dialog and a saved map take the same path. A file must be loaded
 * before columns can be named or lines posted.
 */
#include "ui/dialogs/bank_import.h"

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <cctype>
#include <map>

#include "ledger/post_transaction.h"
#include "modules/close/period_archive.h"
#include "records/client_path.h"
#include "records/file_transaction.h"
#include "records/fixed_text.h"
#include "records/record_file.h"
#include "records/single_byte_text.h"
#include "modules/maintenance/field_checks.h"
#include "session/posting_session.h"
#include "store/journal_store.h"
#include "store/start_up.h"

using namespace close_files;

namespace {

constexpr std::int64_t kMaxSavedMapBytes = 1 << 20;
constexpr std::size_t kMaxCsvBytes = 64u << 20;

std::string Lower(std::string_view text) { return MapKeyLower(text); }

// The map writes a column by its header when the file has one (so the map
// goes on working when a bank adds a column), else by its number.
std::string ColumnText(const std::vector<std::string>& names, bool header, int column) {
  if (header && column >= 0 && static_cast<std::size_t>(column) < names.size()) {
    const std::string name = TrimBlanks(names[static_cast<std::size_t>(column)]);
    // A heading of digits alone could not be told from a column number, so it is not used as a
    // name, nor is one holding ~, # or a quote. Column index 2 headed "Amount" is written as
    // Amount, but headed "2024" it is written as 3.
    if (!name.empty() && name.find_first_of("~#\"") == std::string::npos &&
        std::any_of(name.begin(), name.end(), [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); }))
      return name;
  }
  return std::to_string(column + 1);
}

// The separator seen most often in the first lines (a title line above
// the header may have none).
char GuessDelimiter(std::string_view text) {
  // Each pass moves end to the next line feed, so the sample is about ten lines. In a shorter text
  // end becomes npos and substr takes everything.
  std::size_t end = 0;
  for (int line = 0; line < 10 && end != std::string_view::npos; ++line) end = text.find('\n', end + 1);
  const std::string_view first = text.substr(0, end);
  char best = ',';
  std::size_t most = 0;
  for (char c : {',', ';', '\t', '|'}) {
    const auto n = static_cast<std::size_t>(std::count(first.begin(), first.end(), c));
    // Only a larger count replaces the best so far: on a tie the separator listed earlier wins,
    // and a text with none of them is read with the comma.
    if (n > most) {
      most = n;
      best = c;
    }
  }
  return best;
}

// The order matters: GuessDateFormat takes the first format that reads every sampled cell, so a
// column whose dates fit both MM/DD/YYYY and DD/MM/YYYY is taken as month first.
const char* const kDateFormats[] = {
    "MM/DD/YYYY", "DD/MM/YYYY", "YYYY-MM-DD", "DD.MM.YYYY", "MM-DD-YYYY", "DD-MM-YYYY", "YYYY/MM/DD", "MM/DD/YY",
    "DD/MM/YY",   "DD.MM.YY",   "YYYYMMDD"};
const char* const kTimes[] = {"", " hh:mm", " hh:mm:ss", "Thh:mm:ss", "Thh:mm"};

// Accepts either decimal mark, because LoadCsv settles the mark only after it has picked the
// amount column. A blank cell is no amount.
bool ReadsAsAmount(const std::string& cell) {
  if (TrimBlanks(cell).empty()) return false;
  MoneyCents cents = 0;
  std::string reason;
  return ReadImportAmount(TrimBlanks(cell), '.', cents, reason) || ReadImportAmount(TrimBlanks(cell), ',', cents, reason);
}

// The words must be given in lower case, since only the name is lowered. They match anywhere in
// it, so "ref" finds "Bank Reference".
bool NameHas(const std::string& name, std::initializer_list<const char*> words) {
  const std::string lower = Lower(TrimBlanks(name));
  for (const char* w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

std::string SignText(int sign) { return sign > 0 ? " in" : sign < 0 ? " out" : ""; }

}  // namespace

// Gives an empty string for a name that is refused, which callers must test for. Slashes, dots and
// blanks are refused, so a map's name cannot lead to another directory.
std::string SavedMapFileName(const std::string& name) {
  if (name.empty() || name.size() > 32) return "";
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return "";
  return name + ".map";
}

BankImport::BankImport(PostingSession& session, std::function<void()> refresh)
    : session_(session), refresh_(std::move(refresh)) {}

bool BankImport::LoadCsv(std::string text, std::string& reason) {
  if (text.find('\0') != std::string::npos) {
    reason = "The file holds NUL bytes; it is no CSV text (a UTF-16 file?).";
    return false;
  }
  csvText_ = std::move(text);
  BankImportSettings s;
  s.delimiter = GuessDelimiter(csvText_);
  csv_ = ReadCsv(csvText_, s.delimiter);
  if (csv_.records.empty()) {
    reason = "The file has no rows.";
    return false;
  }
  // A first line with no date and no amount in it names the columns.
  const std::vector<std::string>& first = csv_.records[0].fields;
  bool figures = false;
  for (const std::string& cell : first) {
    ImportDate date;
    for (const char* f : kDateFormats) figures = figures || ReadImportDate(TrimBlanks(cell), f, date);
    figures = figures || ReadsAsAmount(cell);
  }
  s.header = !figures;
  // ColumnNames, FirstRows and GuessDateFormat read settings_, so the header guess has to be
  // stored before they are called.
  settings_ = s;
  const std::vector<std::string> names = ColumnNames();
  const std::vector<std::vector<std::string>> rows = FirstRows(20);
  // True when each filled cell of the sampled rows passes the test and there is at least one such
  // cell. Blank or missing cells are passed over, so an entirely empty column never counts as
  // amounts.
  auto all = [&](int column, auto test) {
    bool any = false;
    for (const auto& row : rows) {
      if (static_cast<std::size_t>(column) >= row.size() || TrimBlanks(row[static_cast<std::size_t>(column)]).empty())
        continue;
      if (!test(row[static_cast<std::size_t>(column)])) return false;
      any = true;
    }
    return any;
  };
  // A column gets at most one role, from the first branch that takes it. The reference test stands
  // before the amount tests because check numbers such as 1001 could pass as amounts.
  for (int c = 0; c < static_cast<int>(names.size()); ++c) {
    const std::string& n = names[static_cast<std::size_t>(c)];
    if (settings_.date < 0 && !GuessDateFormat(c).empty()) {
      settings_.date = c;
      settings_.dateFormat = GuessDateFormat(c);
    } else if (settings_.reference < 0 && NameHas(n, {"ref", "check", "cheque", "number", "no."})) {
      settings_.reference = c;
    } else if (settings_.description < 0 && NameHas(n, {"desc", "payee", "memo", "text", "detail", "narrative", "name"})) {
      settings_.description = c;
    } else if (NameHas(n, {"debit", "withdraw", "money out", "paid out"}) && all(c, ReadsAsAmount)) {
      // The sides cross over: the bank's debit is money leaving the account, which the client's
      // own books credit.
      settings_.credit = c;  // the bank's money out
    } else if (NameHas(n, {"credit", "deposit", "money in", "paid in", "received"}) && all(c, ReadsAsAmount) &&
               !NameHas(n, {"balance"})) {
      settings_.debit = c;  // the bank's money in
    } else if (settings_.amount < 0 && !NameHas(n, {"balance"}) && all(c, ReadsAsAmount)) {
      settings_.amount = c;
    }
  }
  // A full pair of columns wins over a single amount column. One half without the other is
  // dropped, and the single amount column, if one was found, stays.
  if (settings_.debit >= 0 && settings_.credit >= 0)
    settings_.amount = -1;
  else
    settings_.debit = settings_.credit = -1;
  if (settings_.description < 0)
    for (int c = 0; c < static_cast<int>(names.size()) && settings_.description < 0; ++c)
      if (c != settings_.date && c != settings_.amount && c != settings_.reference &&
          !all(c, ReadsAsAmount))
        settings_.description = c;
  // Amounts written 1.234,56 read with the decimal comma.
  if (settings_.amount >= 0 &&
      !all(settings_.amount, [](const std::string& cell) {
        // One filled cell that fails with the point switches the whole column to the comma. That
        // cell is known to read with the comma, since the column was chosen only because each cell
        // reads with one mark or the other.
        MoneyCents cents;
        std::string why;
        return ReadImportAmount(TrimBlanks(cell), '.', cents, why);
      }))
    settings_.decimalMark = ',';
  return true;
}

bool BankImport::LoadCsvFile(const std::string& path, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "The file " + path + " cannot be read.";
    return false;
  }
  std::string text;
  char buffer[65536];
  // The last, short read fails but still delivers bytes, hence the gcount test. A file of 100,000
  // bytes comes as 65,536, then 34,464, then nothing, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxCsvBytes) {
      reason = "The file " + path + " is larger than 64 MiB.";
      return false;
    }
  }
  // The loop ends alike at the end of the file and on a read error; only bad() tells them apart,
  // so half a file is not taken for a whole one.
  if (in.bad()) {
    reason = "The file " + path + " cannot be read.";
    return false;
  }
  return LoadCsv(std::move(text), reason);
}

void BankImport::SetLayout(char delimiter, bool header, int skip) {
  // The text is parsed again only for a new separator, so the comparison must come before the
  // assignment below. Header and skip need no new parse, as FirstRow and ColumnNames apply them at
  // each call.
  if (delimiter != settings_.delimiter) csv_ = ReadCsv(csvText_, delimiter);
  settings_.delimiter = delimiter;
  settings_.header = header;
  settings_.skip = skip < 0 ? 0 : skip;
}

std::size_t BankImport::FirstRow() const {
  std::size_t first = 0;
  while (first < csv_.records.size() && csv_.records[first].line <= settings_.skip) ++first;
  return first + (settings_.header ? 1 : 0);
}

std::vector<std::string> BankImport::ColumnNames() const {
  std::size_t first = 0;
  while (first < csv_.records.size() && csv_.records[first].line <= settings_.skip) ++first;
  // The width comes from the widest of the first 50 records, as rows may hold more cells than the
  // header. Cells beyond the header are named by number, such as "Column 5".
  std::size_t width = 0;
  for (std::size_t i = first; i < csv_.records.size() && i < first + 50; ++i)
    width = std::max(width, csv_.records[i].fields.size());
  std::vector<std::string> names;
  for (std::size_t c = 0; c < width; ++c) {
    if (settings_.header && first < csv_.records.size() && c < csv_.records[first].fields.size())
      names.push_back(TrimBlanks(csv_.records[first].fields[c]));
    else
      names.push_back("Column " + std::to_string(c + 1));
  }
  return names;
}

std::vector<std::vector<std::string>> BankImport::FirstRows(std::size_t count) const {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = FirstRow(); i < csv_.records.size() && rows.size() < count; ++i)
    rows.push_back(csv_.records[i].fields);
  return rows;
}

// Formats without a time are all tried before those with one. Blank cells are ignored, but one
// cell that does not fit rules a format out, and a column with no filled cell gives an empty
// string.
std::string BankImport::GuessDateFormat(int column) const {
  const std::vector<std::vector<std::string>> rows = FirstRows(20);
  for (const char* time : kTimes)
    for (const char* date : kDateFormats) {
      const std::string format = std::string(date) + time;
      bool any = false, all = true;
      for (const auto& row : rows) {
        if (column < 0 || static_cast<std::size_t>(column) >= row.size()) continue;
        const std::string cell = TrimBlanks(row[static_cast<std::size_t>(column)]);
        if (cell.empty()) continue;
        ImportDate d;
        any = true;
        if (!ReadImportDate(cell, format, d)) {
          all = false;
          break;
        }
      }
      if (any && all) return format;
    }
  return "";
}

// Writes the settings in the form SetMapText reads back. A new key written here must also go into
// kDialogKeys there, or its line would be kept among otherLines too and written twice after a map
// is loaded.
std::string BankImport::MapText() const {
  const BankImportSettings& s = settings_;
  const std::vector<std::string> names = ColumnNames();
  std::string map = "# made by File > Import Bank Statement\n";
  auto put = [&](const std::string& key, const std::string& value) { map += key + " = " + value + "\n"; };
  auto column = [&](const char* key, int c) {
    if (c >= 0) put(key, ColumnText(names, s.header, c));
  };
  put("delimiter", s.delimiter == '\t' ? "tab" : std::string(1, s.delimiter));
  put("header", s.header ? "yes" : "no");
  if (s.skip > 0) put("skip", std::to_string(s.skip));
  column("date", s.date);
  put("date-format", s.dateFormat);
  column("reference", s.reference);
  column("description", s.description);
  column("amount", s.amount);
  column("debit", s.debit);
  column("credit", s.credit);
  if (s.decimalMark != '.') put("decimal", std::string(1, s.decimalMark));
  if (s.negate) put("negate", "yes");
  if (!s.bankAccount.empty()) put("bank-account", s.bankAccount);
  column("bank-account-column", s.bankAccountColumn);
  for (const BankRule& r : s.rules) {
    // Rows of the table still lacking a pattern or an account are left out. Run repeats this very
    // test to number the rules, so the two must change together.
    if (TrimBlanks(r.pattern).empty() || TrimBlanks(r.account).empty()) continue;
    if (r.where == "text") {
      put("rule", TrimBlanks(r.pattern) + " -> " + TrimBlanks(r.account));
      continue;
    }
    // A rule on "description" with pattern RENT, account 6100, sign -1 and from 100.00 becomes
    // "match = description ~ RENT -> 6100 out from 100.00". Plain text rules, handled above, carry
    // no sign or limits.
    std::string value = r.where + " ~ " + TrimBlanks(r.pattern) + " -> " + TrimBlanks(r.account) + SignText(r.sign);
    if (!TrimBlanks(r.from).empty()) value += " from " + TrimBlanks(r.from);
    if (!TrimBlanks(r.to).empty()) value += " to " + TrimBlanks(r.to);
    put("match", value);
  }
  if (!s.defaultAccount.empty()) put("default", s.defaultAccount);
  for (const std::string& line : s.otherLines) map += line + "\n";
  return map;
}

std::vector<MapProblem> BankImport::SetMapText(const std::string& text) {
  ImportMap map;
  std::vector<MapProblem> problems = ParseImportMap(text, map);
  // A map with problems changes nothing: the settings and the parsed records stay as they were.
  if (!problems.empty()) return problems;
  // Starts from the defaults, so whatever the map leaves out does not keep its former value.
  BankImportSettings s;
  s.delimiter = map.delimiter;
  s.header = map.header;
  s.skip = map.skip;
  // Columns by name are found in this file's header, as the import finds
  // them.
  BankImportSettings keep = settings_;
  // ColumnNames reads settings_ and csv_, so the map's layout is put in place before columns are
  // looked up by name. The rest of settings_ is replaced at the end.
  settings_.header = s.header;
  settings_.skip = s.skip;
  if (s.delimiter != keep.delimiter) csv_ = ReadCsv(csvText_, s.delimiter);
  const std::vector<std::string> names = ColumnNames();
  // Map columns count from 1 and settings from 0, so column 3 becomes 2. A name is matched without
  // regard to case; one that this file's header lacks gives -1, the same as a column the map does
  // not mention.
  auto place = [&](const ImportColumn& c) {
    if (c.number > 0) return c.number - 1;
    if (c.name.empty()) return -1;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (Lower(TrimBlanks(names[i])) == Lower(TrimBlanks(c.name))) return static_cast<int>(i);
    return -1;
  };
  s.date = place(map.date);
  s.dateFormat = map.dateFormat;
  s.reference = place(map.reference);
  s.description = place(map.description);
  s.amount = place(map.amount);
  s.debit = place(map.debit);
  s.credit = place(map.credit);
  s.decimalMark = map.decimalMark;
  s.negate = map.negate;
  s.bankAccount = map.bankAccount;
  s.defaultAccount = map.defaultAccount;
  if (map.bankAccountSlot >= 0) s.bankAccountColumn = place(map.moreColumns[static_cast<std::size_t>(map.bankAccountSlot)]);
  // The rule and match lines in their order; every other key the dialog
  // has no field for is kept as its line was.
  static const char* const kDialogKeys[] = {"delimiter", "header", "skip",   "date",         "date-format",
                                            "reference", "description", "amount", "debit", "credit",
                                            "decimal",   "negate",    "bank-account", "bank-account-column",
                                            "rule",      "match",     "default"};
  for (const ImportRule& rule : map.rules) {
    BankRule r;
    r.account = rule.account;
    if (!rule.regex) {
      r.where = "text";
      r.pattern = Utf8OfStored(rule.text);
    } else {
      r.pattern = rule.pattern;
      r.where = rule.where.kind == ImportWhere::Kind::Row           ? "row"
                : rule.where.kind == ImportWhere::Kind::Description ? "description"
                                                                    : map.moreColumns[static_cast<std::size_t>(rule.where.slot)].name;
      // A column given by number has no name, so the number itself is shown and written back.
      if (rule.where.kind == ImportWhere::Kind::Column && r.where.empty())
        r.where = std::to_string(map.moreColumns[static_cast<std::size_t>(rule.where.slot)].number);
      r.sign = rule.sign;
      if (rule.hasMinimum) r.from = MoneyText(rule.minimum);
      if (rule.hasMaximum) r.to = MoneyText(rule.maximum);
    }
    s.rules.push_back(std::move(r));
  }
  std::size_t start = 0;
  std::string_view all = text;
  // An unended last line is read too, since end is then the text's size and start passes it only
  // afterwards. Comment lines are dropped here, so they do not survive loading a map and saving it
  // again.
  while (start <= all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string line(all.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = TrimBlanks(line);
    const std::size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed[0] == '#' || equals == std::string::npos) continue;
    const std::string key = Lower(TrimBlanks(trimmed.substr(0, equals)));
    if (std::find(std::begin(kDialogKeys), std::end(kDialogKeys), key) == std::end(kDialogKeys))
      s.otherLines.push_back(trimmed);
  }
  settings_ = s;
  return problems;
}

// A map that does not parse is refused before any file is closed. After that point each outcome, a
// preview or refusal included, runs through the reopening and reloading at the end, so the session
// is not left with its files closed.
ImportOutcome BankImport::Run(ImportOptions options) {
  ImportMap map;
  ImportOutcome out;
  const std::vector<MapProblem> problems = ParseImportMap(MapText(), map);
  if (!problems.empty()) {
    out.status = ImportOutcome::Status::Refused;
    for (const MapProblem& p : problems) out.problems.push_back({0, "the map: " + p.reason});
    return out;
  }
  // The import opens the client's files as the command does; the window's
  // are closed around it and opened again on what it left.
  PostingSession& s = session_;
  s.CloseAllFiles();
  out = ImportLines(s.clientDirectory, map, csvText_, options);
  // A rule is named as the table shows it, not by its line of the map.
  std::vector<std::size_t> tableRows;  // the table's row of each rule the map holds, from 1
  // The map holds only the complete rules, so its positions differ from the table's. With rows 1
  // and 3 filled and row 2 blank, tableRows is {1, 3} and the map's second rule is reported as row
  // 3.
  for (std::size_t i = 0; i < settings_.rules.size(); ++i)
    if (!TrimBlanks(settings_.rules[i].pattern).empty() && !TrimBlanks(settings_.rules[i].account).empty())
      tableRows.push_back(i + 1);
  for (std::size_t k = 0; k < map.rules.size() && k < tableRows.size(); ++k) {
    const std::string byLine = "the map's rule on line " + std::to_string(map.rules[k].line) + ":";
    const std::size_t row = tableRows[k];
    for (ImportProblem& p : out.problems)
      if (p.reason.compare(0, byLine.size(), byLine) == 0)
        p.reason = "rule " + std::to_string(row) + " of the rules table:" + p.reason.substr(byLine.size());
  }
  ReadClientSettings(s);
  OpenJournalStore(s);
  ReloadFromStore(s);
  return out;
}

// Goes through Run as posting does, so the session's files are closed and reopened here too, but
// refresh_ is not called.
ImportOutcome BankImport::Preview(bool leaveOutOutsidePeriod) {
  ImportOptions options;
  options.preview = true;
  options.dryRun = true;
  options.leaveOutOutsidePeriod = leaveOutOutsidePeriod;
  return Run(options);
}

ImportOutcome BankImport::Post(bool leaveOutOutsidePeriod) {
  ImportOptions options;
  options.leaveOutOutsidePeriod = leaveOutOutsidePeriod;
  ImportOutcome out = Run(options);
  // The refresh comes after Run has reloaded the session, so the window draws from the new lines.
  // It may be empty, and is left out when nothing was imported.
  if (out.status == ImportOutcome::Status::Imported && refresh_) refresh_();
  return out;
}

std::vector<std::string> BankImport::SavedMapNames() const {
  std::vector<std::string> names;
  Descriptor dir(OpenClientDirectory(session_.clientDirectory));
  std::vector<std::string> files;
  if (!dir || !ListDirectory(dir.get(), files)) return names;
  for (const std::string& file : files) {
    if (file.size() <= 4 || Lower(file.substr(file.size() - 4)) != ".map") continue;
    const std::string name = file.substr(0, file.size() - 4);
    // A file is listed only if its name leads back to it, because LoadSavedMap adds a lower-case
    // ".map". "bank-1.map" is listed as bank-1, while "bank-1.MAP" and "my bank.map" are not.
    if (SavedMapFileName(name) == name + ".map" && file.substr(file.size() - 4) == ".map") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// On failure the current settings stay in force, and only the first problem of an unusable map is
// reported.
bool BankImport::LoadSavedMap(const std::string& name, std::string& reason) {
  const std::string file = SavedMapFileName(name);
  Descriptor dir(OpenClientDirectory(session_.clientDirectory));
  std::vector<std::uint8_t> bytes;
  if (file.empty() || !dir || ReadWholeAt(dir.get(), file, bytes, kMaxSavedMapBytes) != WholeFile::Read) {
    reason = "The map " + name + " cannot be read.";
    return false;
  }
  const std::vector<MapProblem> problems = SetMapText(std::string(bytes.begin(), bytes.end()));
  if (problems.empty()) return true;
  reason = "The map " + name + " is not usable: " +
           (problems[0].line > 0 ? "line " + std::to_string(problems[0].line) + ": " : "") + problems[0].reason;
  return false;
}

// The caller must already hold the client's lock, as the change is made under it and does not take
// one of its own.
ChangeResult BankImport::SaveMap(const std::string& name) const {
  const std::string file = SavedMapFileName(name);
  if (file.empty()) return ChangeResult::Refuse("A map's name is 1 to 32 letters, digits, - or _.");
  const std::string text = MapText();
  const std::string path = SuitePath(session_.clientDirectory, file);
  return MakeChange(ClientAccess::LockHeldByCaller(session_.clientDirectory), [&](FileTransaction& change) {
    return WriteWhole(change, path, std::vector<std::uint8_t>(text.begin(), text.end())) ? ChangeResult{}
                                                                                : ChangeResult::NotMade();
  });
}
