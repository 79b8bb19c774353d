/*
 * Compiles a map's patterns once, then answers for each bank row whether it is skipped and which
 * account it posts against. Skips and Account both go through Found, which has Text pick the text
 * to search. The pattern vectors run parallel to the map's rules and skips, and the map and column
 * index are held by reference, so both must outlive the object. TooLong is meant to be asked
 * first, since the searches set no length limit of their own.
 */
#include "modules/import/map_rules.h"

#include "ledger/post_transaction.h"
#include "records/fixed_text.h"
#include "records/single_byte_text.h"

namespace import_steps {

std::regex BankPattern(const std::string& pattern) {
  return std::regex(pattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize |
                                 std::regex_constants::__polynomial);
}

MapRules::MapRules(const ImportMap& map, const ColumnIndex& columns) : map_(map), columns_(columns) {
  // Rule lines match without regard to case, for every letter of the code
  // page ("café" finds "CAFÉ"): texts and descriptions compared in
  // capitals, as stored.
  for (const ImportRule& rule : map_.rules) {
    // Each rule adds an entry to both vectors, a placeholder in the one it does not use, so that
    // index i means the same rule in map_.rules, ruleTexts_ and rulePatterns_.
    ruleTexts_.push_back(rule.regex ? "" : UpperOfStored(rule.text));
    rulePatterns_.push_back(rule.regex ? BankPattern(rule.pattern) : std::regex());
  }
  for (const ImportSkip& skip : map_.skips) skipPatterns_.push_back(BankPattern(skip.pattern));
}

bool MapRules::Text(const ImportWhere& where, std::string_view description, const CsvRecord& record,
                    std::string& text) const {
  switch (where.kind) {
    case ImportWhere::Kind::Description:
      // The cells are UTF-8 while the description is in the stored code page; it is converted so
      // that one pattern fits both.
      text = Utf8OfStored(description);
      return true;
    case ImportWhere::Kind::Row:
      text.clear();
      for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (i > 0) text += ',';
        text += record.fields[i];
      }
      return true;
    case ImportWhere::Kind::Column: {
      const int index = columns_.more[static_cast<std::size_t>(where.slot)];
      // A column that was not found or a row too short for it makes the condition fail without an
      // error, so a rule is passed over and a row is not skipped.
      if (index < 0 || static_cast<std::size_t>(index) >= record.fields.size()) return false;
      text = TrimBlanks(record.fields[static_cast<std::size_t>(index)]);
      return true;
    }
  }
  return false;
}

bool MapRules::Found(const std::regex& pattern, const ImportWhere& where, std::string_view description,
                     const CsvRecord& record) const {
  std::string text;
  return Text(where, description, record, text) && std::regex_search(text, pattern);
}

bool MapRules::TooLong(const CsvRecord& record) const {
  bool patterns = !skipPatterns_.empty();
  for (const ImportRule& rule : map_.rules) patterns = patterns || rule.regex;
  if (!patterns) return false;
  std::size_t size = 0;
  for (const std::string& field : record.fields) size += field.size() + 1;
  // The sum counts one comma too many, hence the + 1: three cells of 1,022 bytes together join to
  // 1,024, sum to 1,025 and still pass.
  return size > kLongestRow + 1;
}

bool MapRules::Skips(const CsvRecord& record) const {
  for (std::size_t i = 0; i < map_.skips.size(); ++i)
    if (Found(skipPatterns_[i], map_.skips[i].where, "", record)) return true;
  return false;
}

std::string MapRules::Account(std::string_view description, const CsvRecord& record, MoneyCents cents) const {
  const std::string upper = UpperOfStored(description);
  // Minimum and maximum are compared with the amount without its sign: a payment of -50.00 meets a
  // minimum of 20.00.
  const MoneyCents size = cents < 0 ? -cents : cents;
  for (std::size_t i = 0; i < map_.rules.size(); ++i) {
    const ImportRule& rule = map_.rules[i];
    if (!rule.regex) {
      if (upper.find(ruleTexts_[i]) != std::string::npos) return rule.account;
      continue;
    }
    // A zero amount meets neither sign condition, and further down it takes neither default by
    // sign, only the general one.
    if ((rule.sign > 0 && cents <= 0) || (rule.sign < 0 && cents >= 0)) continue;
    if ((rule.hasMinimum && size < rule.minimum) || (rule.hasMaximum && size > rule.maximum)) continue;
    if (Found(rulePatterns_[i], rule.where, description, record)) return rule.account;
  }
  if (cents > 0 && !map_.defaultIn.empty()) return map_.defaultIn;
  if (cents < 0 && !map_.defaultOut.empty()) return map_.defaultOut;
  return map_.defaultAccount;
}

std::string PlainBankDescription(std::string description) {
  if (description.empty()) return description;
  if (IsRoutingCharacter(description[0])) description.insert(0, 1, ' ');
  // Each turn moves the last piece's start on; a description has at most
  // 255 characters, so the turns are few.
  for (int turn = 0; turn < 300; ++turn) {
    // The split works on a copy and leaves the last piece in it, so the difference in length gives
    // that piece's start.
    std::string rest = description;
    SplitOffMemoPieces(rest);
    // When nothing was split off, start would be 0 and start - 1 would lie before the text; the
    // size comparison ends the loop first.
    if (rest.empty() || !IsRoutingCharacter(rest[0]) || rest.size() == description.size()) break;
    const std::size_t start = description.size() - rest.size();
    if (description[start - 1] == ' ')
      description[start - 1] = '\xA0';
    else
      description.insert(start, 1, ' ');  // a piece cut without a blank
  }
  return description;
}

}  // namespace import_steps
