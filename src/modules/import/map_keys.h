#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/import/import_map.h"

// The map's keys for bank statements as banks write them: rules with
// regular expressions and conditions, default accounts by sign, a
// description built from columns, the bank account from a column, rows
// skipped by a condition, second postings, currencies beside amounts.

namespace map_keys {

// Keys that may be given more than once, each line adding one more.
bool IsRepeatable(std::string_view key);

// Reads one of these keys; false when the key is none of them.
bool Read(ImportMap& map, int line, const std::string& key, const std::string& value,
          std::vector<MapProblem>& problems);

// What the whole map must hold for these keys.
void Finish(const ImportMap& map, std::vector<MapProblem>& problems);

// An amount cell without the currency the map names, written before or
// after the figure, with or without a blank ("12.50 EUR", "-€12.50",
// "EUR 12.50"); the text as it was when it has none.
std::string WithoutCurrency(std::string_view cell, const std::vector<std::string>& currencies);

}  // namespace map_keys
