#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/chart/chart_books.h"
#include "modules/maintenance/csv_import.h"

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

// Export writes the rows with CR LF line ends, accounts in key order and
// synonyms in the order of SYNONYM.NDX.
std::string ExportChartCsv(ChartBooks& chart);
std::string ExportSynonymCsv(ChartBooks& chart);

// Import updates the accounts (synonyms) that are there by number (code)
// and adds the rest, as one all-or-nothing change. Accounts keep their
// period totals and every byte the CSV does not name.
ImportResult ImportChartCsv(ChartBooks& chart, std::string_view csv);
ImportResult ImportSynonymCsv(ChartBooks& chart, std::string_view csv);
