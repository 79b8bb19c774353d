#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/import/import_map.h"

// A CSV rules file of the plain-text accounting tools, read as an import
// map: its common part (skip, fields, separator, date-format,
// decimal-mark, field assignments of date, code, description, amount,
// amount-in, amount-out, account1, account2 and currency, if blocks that
// set account2 or skip) becomes the map those lines mean, so the file
// posts what that map posts. Accounts are this program's: an account name
// that is all digits is an account number; any other is given one by a
// comment "; journal-books: ACCOUNT" at the end of its line or on the line
// above, or by "; journal-books: NAME = ACCOUNT" anywhere in the file.
// Every other directive is a problem of its line.

// The map text the rules file means, each of its lines with the line of
// the rules file it comes from (0 for none); problems name the rules
// file's lines.
struct RulesAsMap {
  std::string text;
  std::vector<int> origin;  // by map line, from 1 (origin[0] unused)
};
std::vector<MapProblem> TranslateRulesFile(std::string_view rules, RulesAsMap& out);

// Reads a rules file into a map: the translation, then the map read as a
// map file is; a problem of the map names the rules file's line.
std::vector<MapProblem> ParseRulesFile(std::string_view rules, ImportMap& map);
