#pragma once
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "modules/csv/csv.h"
#include "modules/import/import_map.h"
#include "modules/import/import_rows.h"
#include "records/money.h"

// A bank map's rules and skip conditions, their patterns compiled once for
// the whole file.

namespace import_steps {

// A map's regular expression compiled (ECMAScript, letters of any case);
// throws std::regex_error when it is none. It is matched by the library's
// polynomial engine: a bank's text may be long and a pattern careless
// ("(a+)+$"), and backtracking would take time exponential in the text and
// stack in proportion to it. That engine has no back-references, so a
// pattern with one is refused here.
std::regex BankPattern(const std::string& pattern);

class MapRules {
 public:
  MapRules(const ImportMap& map, const ColumnIndex& columns);

  // The longest row (its cells joined by commas) that a map with patterns
  // takes: a pattern's search costs more than the text's length times
  // itself, and no bank writes a row this long.
  static constexpr std::size_t kLongestRow = 1024;

  // True when the map has a match or skip-if pattern and the row is
  // longer than kLongestRow.
  bool TooLong(const CsvRecord& record) const;

  // True when a skip-if condition of the map finds its pattern in the row.
  bool Skips(const CsvRecord& record) const;

  // The offsetting account of a bank row: the first rule in the map's
  // order whose text or pattern is found and whose conditions hold, else
  // the default for the amount's sign, else the default ("" when none).
  // The description is as stored.
  std::string Account(std::string_view description, const CsvRecord& record, MoneyCents cents) const;

 private:
  // The text a condition looks at; false when the row lacks its column.
  bool Text(const ImportWhere& where, std::string_view description, const CsvRecord& record,
            std::string& text) const;
  bool Found(const std::regex& pattern, const ImportWhere& where, std::string_view description,
             const CsvRecord& record) const;

  const ImportMap& map_;
  const ColumnIndex& columns_;
  std::vector<std::string> ruleTexts_;  // rule lines' texts in capitals
  std::vector<std::regex> rulePatterns_;  // match lines' patterns; empty for a rule line
  std::vector<std::regex> skipPatterns_;
};

// A bank row's description as stored so that nothing reads it as a
// customer, payee or payroll line: one that starts with "$", "." or "/"
// gets a blank in front, and where a long description's last piece (the
// line itself, after its memo lines) would start with one, the blank
// before that piece becomes a no-break space (0xA0, shown as a blank), so
// the piece starts elsewhere.
std::string PlainBankDescription(std::string description);

// A character that routes a line by the description's first character.
inline bool IsRoutingCharacter(char c) { return c == '$' || c == '.' || c == '/'; }

}  // namespace import_steps
