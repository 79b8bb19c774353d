/*
 * Steps that CSV imports share: checking the header, counting a row's fields, turning UTF-8 text
 * into its stored form, and refusing an import. The checks add what they find to the caller's
 * problem list, each entry with its line, so that one run can gather many; RefusedImport then
 * sorts the list into a single refusal.
 */
#include "modules/maintenance/csv_import.h"

#include <algorithm>

#include "records/fixed_text.h"
#include "records/single_byte_text.h"

std::string CsvHeaderText(const std::vector<std::string>& columns) {
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) text += (i ? "," : "") + columns[i];
  return text;
}

// The header passed in must be lower case and joined by commas without blanks, since the first row
// is brought to that form: "Date, Amount" is compared as "date,amount".
CsvViews CsvRowsAfterHeader(std::string_view csv, std::string_view header, std::vector<ImportProblem>& problems) {
  CsvViews text = ReadCsvViews(csv);
  if (!text.error.empty()) problems.push_back({text.errorLine, "The file cannot be read as CSV: " + text.error + "."});
  if (text.empty()) {
    if (problems.empty()) problems.push_back({1, "The header " + std::string(header) + " is missing."});
    return text;
  }
  const CsvRow first = text[0];
  std::string got;
  for (std::size_t i = 0; i < first.fields.size(); ++i) got += (i ? "," : "") + ToLowerAscii(TrimBlanks(first.fields[i]));
  // Put at the front, ahead of a read error already listed.
  if (got != header) problems.insert(problems.begin(), {first.line, "The header must be " + std::string(header) + "."});
  text.DropFirst();
  return text;
}

bool CsvFieldCount(const CsvRow& row, std::size_t wanted, std::vector<ImportProblem>& problems) {
  if (row.fields.size() == wanted) return true;
  problems.push_back({row.line, "The row has " + std::to_string(row.fields.size()) + " fields, not " +
                                    std::to_string(wanted) + "."});
  return false;
}

bool StoredFields(const CsvRow& row, const std::vector<std::string>& columns, std::vector<std::string>& held,
                  std::vector<std::string_view>& fields, std::vector<ImportProblem>& problems) {
  fields.assign(row.fields.begin(), row.fields.end());
  // Sized before the loop, because fields will point into these strings and growing held later
  // could move them. The views last only as long as held and the row's text stay unchanged.
  held.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Plain ASCII needs no conversion and stays a view of the row.
    if (FirstHighByte(fields[i]) == fields[i].size()) continue;
    std::string refused;
    const std::string column = i < columns.size() ? columns[i] : "column " + std::to_string(i + 1);
    if (!StoredOfUtf8(fields[i], held[i], &refused)) {
      problems.push_back({row.line, refused.empty() ? "The " + column + " is not UTF-8 text."
                                                    : "The " + column + " holds the character " + refused +
                                                          ", which the client's files cannot hold."});
      return false;
    }
    fields[i] = held[i];
  }
  return true;
}

ImportResult RefusedImport(std::vector<ImportProblem> problems) {
  std::stable_sort(problems.begin(), problems.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  ImportResult result;
  result.problems = std::move(problems);
  result.change = ChangeResult::Refuse(std::to_string(result.problems.size()) +
                                       (result.problems.size() == 1 ? " row is" : " rows are") +
                                       " wrong; nothing was written.");
  return result;
}
