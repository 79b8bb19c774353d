#include "modules/import/import_rows.h"

#include "records/fixed_text.h"
#include "records/single_byte_text.h"

namespace import_steps {

std::string Quoted(std::string_view stored) { return "\"" + Utf8OfStored(stored) + "\""; }

namespace {

// A header's name (UTF-8, as the map and the CSV hold it) as names are
// compared: in the code page's capitals, so "Catégorie" is "CATÉGORIE";
// a name the code page cannot hold is compared in ASCII capitals.
std::string HeaderKey(const std::string& name) {
  const std::string trimmed = TrimBlanks(name);
  std::string stored;
  return StoredOfUtf8(trimmed, stored) ? UpperOfStored(stored) : ToUpperAscii(trimmed);
}

int FindHeader(const std::vector<std::string>& header, const std::string& name) {
  const std::string wanted = HeaderKey(name);
  for (std::size_t i = 0; i < header.size(); ++i)
    if (HeaderKey(header[i]) == wanted) return static_cast<int>(i);
  return -1;
}

// Resolves the map's columns; problems name the header line.
bool ResolveColumns(const ImportMap& map, const std::vector<std::string>* header, int headerLine, ColumnIndex& c,
                    std::vector<ImportProblem>& problems) {
  bool ok = true;
  auto resolve = [&](const ImportColumn& column, int& index, const char* what) {
    if (!column.Given()) return;
    if (column.number > 0) {
      index = column.number - 1;
      return;
    }
    index = header ? FindHeader(*header, column.name) : -1;
    if (index < 0) {
      problems.push_back({headerLine, "the map's " + std::string(what) + " column \"" + ShownInput(column.name) + "\"" +
                                          " is not among the columns of the header line."});
      ok = false;
    }
  };
  resolve(map.date, c.date, "date");
  resolve(map.reference, c.reference, "reference");
  resolve(map.description, c.description, "description");
  resolve(map.amount, c.amount, "amount");
  resolve(map.debit, c.debit, "debit");
  resolve(map.credit, c.credit, "credit");
  resolve(map.account, c.account, "account");
  c.more.assign(map.moreColumns.size(), -1);
  for (std::size_t i = 0; i < map.moreColumns.size(); ++i) resolve(map.moreColumns[i], c.more[i], "further");
  return ok;
}

}  // namespace

}  // namespace import_steps

using import_steps::Quoted;

bool ReadImportAmount(std::string_view text, char decimalMark, MoneyCents& cents, std::string& reason) {
  const char thousands = decimalMark == ',' ? '.' : ',';
  const std::string shown = Quoted(text);
  reason = "the amount " + shown + " is not an amount (such as -1234.56, 1,234.56 or (12.00)).";
  std::string_view t = text;
  bool negative = false, parentheses = false;
  if (!t.empty() && t.front() == '(' && t.back() == ')') {
    parentheses = negative = true;
    t = t.substr(1, t.size() - 2);
  }
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    if (parentheses) return false;
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (!t.empty() && t.front() == '$') t.remove_prefix(1);
  MoneyCents whole = 0;
  int digits = 0, decimals = 0;
  MoneyCents fraction = 0;
  bool point = false, lastWasDigit = false;
  // Thousands marks must stand between groups of three digits: "1,23" is a
  // figure written with the other decimal mark and would otherwise read a
  // hundred times too large.
  bool grouped = false;
  int groupDigits = 0;
  const auto groupEnds = [&] { return !grouped || groupDigits == 3; };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      if (point) {
        if (++decimals > 2) {
          reason = "the amount " + shown + " has more than two decimals.";
          return false;
        }
        fraction = fraction * 10 + (c - '0');
      } else {
        // Beyond 15 digits no figure of the books is meant: refused as too
        // large before the sum could leave 64 bits.
        if (++digits > 15) {
          reason = "the amount " + shown + " is beyond the largest amount the books hold, " + MoneyLimitText() + ".";
          return false;
        }
        whole = whole * 10 + (c - '0');
        ++groupDigits;
      }
      lastWasDigit = true;
    } else if (c == decimalMark && !point) {
      if (!groupEnds()) return false;
      point = true;
      lastWasDigit = false;
    } else if (c == thousands && !point && lastWasDigit && i + 1 < t.size() &&
               (grouped ? groupDigits == 3 : groupDigits <= 3)) {
      grouped = true;
      groupDigits = 0;
      lastWasDigit = false;
    } else {
      return false;
    }
  }
  if (digits + decimals == 0) return false;
  if (!point && !groupEnds()) return false;
  if (decimals == 1) fraction *= 10;
  MoneyCents value = whole * 100 + fraction;
  if (negative) value = -value;
  if (!InMoneyRange(value)) {
    reason = "the amount " + shown + " is beyond the largest amount the books hold, " + MoneyLimitText() + ".";
    return false;
  }
  cents = value;
  return true;
}

namespace import_steps {

// Where the rows begin and which columns the map's names are. False when
// the header lacks a column the map names.
bool ReadHeader(const ImportMap& map, const CsvText& csv, std::size_t& first, ColumnIndex& columns,
                std::vector<ImportProblem>& problems) {
  // The records past the lines to skip; the first of them may be the header.
  first = 0;
  while (first < csv.records.size() && csv.records[first].line <= map.skip) ++first;
  const std::vector<std::string>* header = nullptr;
  int headerLine = 0;
  if (map.header && first < csv.records.size()) {
    header = &csv.records[first].fields;
    headerLine = csv.records[first].line;
    ++first;
  }
  if (map.header && !header) problems.push_back({0, "the file has no header line."});
  return ResolveColumns(map, header, headerLine, columns, problems) && problems.empty();
}

}  // namespace import_steps
