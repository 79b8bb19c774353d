/*
 * Marks the lines of an open reconciliation from the bank's own file and hands back the rows that
 * found no line. The map, the CSV and its header are read first, then the rows become dates,
 * references and amounts; if anything fails to read, the collected problems are returned before a
 * line is touched. Only then do the rows, in file order, look for their lines. The reconciliation
 * changes in memory alone, through its marked flags, and the rows left over come back both as text
 * to show and as a cut-down copy of the file.
 */
#include "modules/reconcile/statement_match.h"

#include <cstdlib>

#include "modules/csv/csv.h"
#include "modules/import/import_map.h"
#include "modules/import/import_rows.h"
#include "modules/reports/client_books.h"
#include "modules/reports/report_render.h"
#include "records/fixed_text.h"
#include "records/single_byte_text.h"

namespace {

// Days from 1 March 2000, for the distance between two dates "mmddyy".
int DayNumber(const std::string& mmddyy) {
  // An unreadable date lands far below every real day number, so a line without a date stays
  // outside kMatchDays of a row that has one.
  if (bankrec::DateOrder(mmddyy) < 0) return -1000000;
  int m = std::atoi(mmddyy.substr(0, 2).c_str()), d = std::atoi(mmddyy.substr(2, 2).c_str());
  int y = 2000 + std::atoi(mmddyy.substr(4, 2).c_str());
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the year's end: 022826 and 030126 come out one day apart.
  if (m <= 2) {
    --y;
    m += 12;
  }
  return 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + d;
}

std::string Upper(std::string text) {
  // Only a to z are changed; other bytes, such as those of accented letters in UTF-8, stay as they
  // are.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return TrimBlanks(text);
}

std::string Field(const CsvRecord& record, int column) {
  return column >= 0 && column < static_cast<int>(record.fields.size()) ? record.fields[static_cast<std::size_t>(column)]
                                                                       : "";
}

}  // namespace

StatementMatch MatchStatement(Reconciliation& r, std::string_view mapText, std::string_view csvText) {
  StatementMatch out;
  ImportMap map;
  for (const MapProblem& p : ParseImportMap(mapText, map))
    out.problems.push_back((p.line > 0 ? "map line " + std::to_string(p.line) + ": " : "the map: ") + p.reason);
  if (!map.date.Given()) out.problems.push_back("the map names no date column.");
  if (!out.problems.empty()) return out;
  const CsvText csv = ReadCsv(csvText, map.delimiter);
  if (!csv.error.empty()) {
    out.problems.push_back("line " + std::to_string(csv.errorLine) + ": " + csv.error);
    return out;
  }
  std::size_t first = 0;
  import_steps::ColumnIndex columns;
  std::vector<ImportProblem> problems;
  if (!import_steps::ReadHeader(map, csv, first, columns, problems)) {
    for (const ImportProblem& p : problems) out.problems.push_back(p.reason);
    return out;
  }
  struct Row {
    std::size_t record;
    int line;
    std::string date, reference;
    MoneyCents cents;
  };
  std::vector<Row> rows;
  for (std::size_t i = first; i < csv.records.size(); ++i) {
    const CsvRecord& record = csv.records[i];
    const std::string where = "line " + std::to_string(record.line) + ": ";
    ImportDate date;
    if (!ReadImportDate(TrimBlanks(Field(record, columns.date)), map.dateFormat, date)) {
      out.problems.push_back(where + "the date '" + Field(record, columns.date) + "' does not read as " + map.dateFormat + ".");
      continue;
    }
    MoneyCents cents = 0, debit = 0, credit = 0;
    std::string reason;
    bool read = true;
    if (columns.amount >= 0) {
      read = ReadImportAmount(TrimBlanks(Field(record, columns.amount)), map.decimalMark, cents, reason);
    } else {
      const std::string d = TrimBlanks(Field(record, columns.debit)), c = TrimBlanks(Field(record, columns.credit));
      // Either column may be empty and then counts as 0, so a credit of 80.00 alone gives -80.00.
      // With both empty no amount was read to set a reason, and the fallback below supplies it.
      read = (d.empty() || ReadImportAmount(d, map.decimalMark, debit, reason)) &&
             (c.empty() || ReadImportAmount(c, map.decimalMark, credit, reason)) && !(d.empty() && c.empty());
      if (read) cents = debit - credit;
      if (reason.empty()) reason = "both the debit and the credit are empty.";
    }
    if (!read) {
      out.problems.push_back(where + reason);
      continue;
    }
    if (map.negate) cents = -cents;
    rows.push_back({i, record.line, date.mmddyy, Upper(Field(record, columns.reference)), cents});
  }
  if (!out.problems.empty()) return out;
  // Where each line of the file starts, to copy rows out of it as written.
  std::vector<std::size_t> lineStart = {0};
  for (std::size_t k = 0; k < csvText.size(); ++k)
    if (csvText[k] == '\n') lineStart.push_back(k + 1);
  auto text = [&](int fromLine, int toLine) {  // lines [fromLine, toLine), from 1
    const auto at = [&](int line) {
      return line - 1 < static_cast<int>(lineStart.size()) ? lineStart[static_cast<std::size_t>(line - 1)] : csvText.size();
    };
    std::string part(csvText.substr(at(fromLine), at(toLine) - at(fromLine)));
    if (!part.empty() && part.back() != '\n') part += "\n";
    return part;
  };
  // One past the last line start, so the last row is copied up to the end of the text.
  const int end = static_cast<int>(lineStart.size()) + 1;
  auto nextLine = [&](std::size_t record) {
    return record + 1 < csv.records.size() ? csv.records[record + 1].line : end;
  };
  if (first < csv.records.size()) out.unmatchedText = text(1, csv.records[first].line);
  for (const Row& row : rows) {
    ReconLine* best = nullptr;
    int bestDistance = kMatchDays + 1;
    for (ReconLine& l : r.lines) {
      // A line marked earlier, by the user or by a row above, is passed over, so two rows of
      // -80.00 need two lines.
      if (l.marked || l.cents != row.cents) continue;
      const std::string reference = Upper(Utf8OfStored(l.Reference()));
      if (!row.reference.empty() && !reference.empty() && reference != row.reference) continue;
      // A line carried from an earlier period is cashed whenever it is.
      const int distance = l.record == 0 ? kMatchDays : std::abs(DayNumber(l.Date()) - DayNumber(row.date));
      // Starting from kMatchDays + 1, a distance of 4 is taken and 5 is not. On a tie the earlier
      // line stays, so a carried line, counted as 4, gives way to a period line listed before it.
      if (distance < bestDistance) {
        best = &l;
        bestDistance = distance;
      }
    }
    if (best) {
      best->marked = true;
      ++out.marked;
    } else {
      out.unmatched.push_back("line " + std::to_string(row.line) + ": " + ShownDate(row.date) +
                              (row.reference.empty() ? "" : " " + row.reference) + " " + ShownMoney(row.cents));
      out.unmatchedText += text(row.line, nextLine(row.record));
    }
  }
  return out;
}
