#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "modules/csv/csv.h"
#include "modules/import/import_map.h"
#include "modules/import/line_import.h"
#include "records/money.h"

// The import's first step: where the rows of the CSV file begin, which of
// their columns the map names, and the lines a row is planned into.

namespace import_steps {

// The longest description the entry line takes.
inline constexpr std::size_t kMaxDescription = 254;
inline constexpr std::size_t kDescriptionWidth = 25;
inline constexpr std::size_t kReferenceWidth = 5;
inline constexpr std::size_t kAccountWidth = 6;

// A text of the client's files in quotes, for a message (messages are
// UTF-8).
std::string Quoted(std::string_view stored);

// The columns of the map as numbers from 0, resolved against the header.
struct ColumnIndex {
  int date = -1, reference = -1, description = -1, amount = -1, debit = -1, credit = -1, account = -1;
  std::vector<int> more;  // ImportMap::moreColumns, by place
};

// One journal line a row makes.
struct PlannedLine {
  std::string account;  // as the entry line holds it after the account check
  MoneyCents cents = 0;
  std::string description;
};

struct PlannedRow {
  int line = 0;
  std::string date, reference;
  std::vector<PlannedLine> lines;
  int journalLines = 0;  // memo lines included
};

// Where the rows begin and which columns the map's names are. False when
// the header lacks a column the map names.
bool ReadHeader(const ImportMap& map, const CsvText& csv, std::size_t& first, ColumnIndex& columns,
                std::vector<ImportProblem>& problems);

}  // namespace import_steps
