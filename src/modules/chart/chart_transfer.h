#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/chart/chart_books.h"

// The chart and its synonyms as CSV, for a spreadsheet or another program:
//   account,description,kind,postable,balance_forward
//   1000,Cash,asset,yes,1234.56
//   code,account
//   CASH,1000
// kind is asset, liability, equity, income, expense or empty; postable yes
// or no (a heading is no); the balance forward a plain decimal with a
// point, negative with a leading minus.
inline constexpr const char* kChartCsvHeader = "account,description,kind,postable,balance_forward";
inline constexpr const char* kSynonymCsvHeader = "code,account";

// One row that cannot be taken, named by the line it starts on (0 for a
// problem of a synonym already in the file that the import would break).
struct ImportProblem {
  int line = 0;
  std::string reason;
  bool operator==(const ImportProblem&) const = default;
};

struct ImportResult {
  // Every row is checked before anything is written; with any problem
  // nothing is.
  std::vector<ImportProblem> problems;
  ChangeResult change;  // Refused when there are problems
  int added = 0;
  int changed = 0;
  bool Made() const { return problems.empty() && change.Made(); }
};

// Export writes the rows in key order with CR LF line ends.
std::string ExportChartCsv(ChartBooks& chart);
std::string ExportSynonymCsv(ChartBooks& chart);

// Import updates the accounts (synonyms) that are there by number (code)
// and adds the rest, as one all-or-nothing change. Accounts keep their
// period totals and every byte the CSV does not name.
ImportResult ImportChartCsv(ChartBooks& chart, std::string_view csv);
ImportResult ImportSynonymCsv(ChartBooks& chart, std::string_view csv);
