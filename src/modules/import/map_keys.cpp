/*
 * Turns one key and value of a map file at a time into fields and list entries of the ImportMap,
 * and strips currency marks from amount cells by the list built that way. Read picks a KeyReader
 * method by the key; that method parses the value, writes to the map, or appends a problem with
 * the line's number. Columns are stored in ImportMap::moreColumns and referred to elsewhere by
 * their place there, so that one later pass can resolve them against the header. Finish compares
 * keys with each other and therefore belongs after the last line has been read.
 */
#include "modules/import/map_keys.h"

#include <cctype>
#include <regex>

#include "modules/import/line_import.h"
#include "modules/import/map_rules.h"
#include "records/fixed_text.h"
#include "records/single_byte_text.h"

namespace map_keys {

namespace {

std::string Lower(std::string_view text) { return MapKeyLower(text); }
std::string Unquoted(std::string value) { return MapValueUnquoted(std::move(value)); }

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // collected.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Serves a single map line: it holds references to the caller's map and problem list, so it must
// not outlive them. Methods that fail record a Problem and may already have added a column to
// moreColumns; this is harmless because a map with problems is not to be used.
class KeyReader {
 public:
  KeyReader(ImportMap& map, int line, std::vector<MapProblem>& problems)
      : map_(map), line_(line), problems_(problems) {}

  void Problem(std::string reason) { problems_.push_back({line_, std::move(reason)}); }

  // A column of the map's further columns; its place there, or -1.
  int Column(const std::string& key, const std::string& value) {
    const std::string text = Unquoted(TrimBlanks(value));
    if (text.empty()) {
      Problem(key + " needs a column name or number.");
      return -1;
    }
    const ImportColumn column = ColumnOfMapValue(text);
    if (!column.Given()) {
      Problem("column numbers start at 1.");
      return -1;
    }
    // The place is handed out as a slot and must stay valid, so entries are appended here and not
    // removed or reordered. A column named twice simply gets two entries.
    map_.moreColumns.push_back(column);
    return static_cast<int>(map_.moreColumns.size()) - 1;
  }

  bool Pattern(const std::string& pattern) {
    if (pattern.empty()) {
      Problem("the pattern is empty.");
      return false;
    }
    try {
      // Compiled just to find out whether it throws; the result is dropped and the rule keeps the
      // pattern as text.
      import_steps::BankPattern(pattern);
    } catch (const std::regex_error& error) {
      Problem("the pattern \"" + ShownInput(pattern) + "\" is not a regular expression (" + error.what() + ").");
      return false;
    }
    return true;
  }

  // [WHERE ~] PATTERN: WHERE is description, row, or a column; the first
  // "~" divides.
  bool Where(const std::string& key, const std::string& value, ImportWhere::Kind fallback, ImportWhere& where,
             std::string& pattern) {
    const std::size_t tilde = value.find('~');
    where.kind = fallback;
    pattern = TrimBlanks(value);
    if (tilde != std::string::npos) {
      // "Payee ~ a~b" gives the place Payee and the pattern "a~b". A pattern with its own "~"
      // therefore needs a place in front of it, as in "description ~ a~b"; otherwise the text
      // before the "~" is taken for a column.
      const std::string place = Unquoted(TrimBlanks(value.substr(0, tilde)));
      pattern = TrimBlanks(value.substr(tilde + 1));
      // The quotes are gone by now, so a column whose header is "row" or "description" cannot be
      // named here by its text, but it can by its number.
      if (Lower(place) == "description") {
        where.kind = ImportWhere::Kind::Description;
      } else if (Lower(place) == "row") {
        where.kind = ImportWhere::Kind::Row;
      } else {
        where.kind = ImportWhere::Kind::Column;
        where.slot = Column(key, place);
        if (where.slot < 0) return false;
      }
    }
    return Pattern(pattern);
  }

  bool Amount(const std::string& text, std::int64_t& cents) {
    std::string reason;
    // Amounts in the map are read with a decimal point, whatever decimalMark the map sets for the
    // cells: "1,234.56" gives 123456 cents.
    if (!ReadImportAmount(text, '.', cents, reason)) {
      Problem(reason);
      return false;
    }
    // The limits apply to the amount's size, so "from -50" means the same as "from 50"; direction
    // is left to in and out.
    if (cents < 0) cents = -cents;
    return true;
  }

  // match = [WHERE ~] PATTERN -> ACCOUNT [in | out] [from AMOUNT] [to AMOUNT]
  void Match(const std::string& value) {
    // The last arrow divides, so a pattern may contain one: "a->b -> 5000" has the pattern "a->b"
    // and the account 5000.
    const std::size_t arrow = value.rfind("->");
    if (arrow == std::string::npos) {
      Problem("a match is written match = [WHERE ~] PATTERN -> ACCOUNT [in|out] [from AMOUNT] [to AMOUNT].");
      return;
    }
    ImportRule rule;
    rule.line = line_;
    rule.regex = true;
    if (!Where("match", value.substr(0, arrow), ImportWhere::Kind::Description, rule.where, rule.pattern)) return;
    const std::vector<std::string> words = Words(value.substr(arrow + 2));
    if (words.empty()) {
      Problem("a match needs an account after the ->.");
      return;
    }
    rule.account = words[0];
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string word = Lower(words[i]);
      if (word == "in" || word == "out") {
        // Also refuses the same word given twice, since the sign is already set.
        if (rule.sign != 0) {
          Problem("a match takes one of in and out.");
          return;
        }
        rule.sign = word == "in" ? 1 : -1;
      } else if ((word == "from" || word == "to") && i + 1 < words.size()) {
        const bool from = word == "from";
        // Steps over the amount so that the loop does not read it as a condition. A from or to
        // that ends the line has no amount and falls through to the message below.
        if (!Amount(words[++i], from ? rule.minimum : rule.maximum)) return;
        (from ? rule.hasMinimum : rule.hasMaximum) = true;
      } else {
        Problem("\"" + ShownInput(words[i]) + "\" is no condition of a match: in, out, from AMOUNT, to AMOUNT.");
        return;
      }
    }
    if (rule.hasMinimum && rule.hasMaximum && rule.minimum > rule.maximum) {
      Problem("the match's from amount is above its to amount.");
      return;
    }
    // Added only once the whole line has been accepted, so a faulty match leaves no partial rule.
    // Appending keeps the order of the lines, which decides the rule that wins.
    map_.rules.push_back(std::move(rule));
  }

  void Skip(const std::string& value) {
    ImportSkip skip;
    skip.line = line_;
    // Without a place the pattern is looked for in the whole row, unlike a match, which falls back
    // to the description.
    if (Where("skip-if", value, ImportWhere::Kind::Row, skip.where, skip.pattern)) map_.skips.push_back(std::move(skip));
  }

  // extra = COLUMN -> ACCOUNT
  void Extra(const std::string& value) {
    const std::size_t arrow = value.rfind("->");
    const std::string account = arrow == std::string::npos ? "" : TrimBlanks(value.substr(arrow + 2));
    // The account is checked before the column is read, so a badly written line adds nothing to
    // moreColumns.
    if (arrow == std::string::npos || account.empty() || account.find(' ') != std::string::npos) {
      Problem("a second posting is written extra = COLUMN -> ACCOUNT.");
      return;
    }
    ImportExtra extra;
    extra.line = line_;
    extra.account = account;
    extra.slot = Column("extra", value.substr(0, arrow));
    if (extra.slot >= 0) map_.extras.push_back(std::move(extra));
  }

  // description-from = TEXT: %NAME, %NUMBER or %{NAME WITH BLANKS} stand
  // for a column; %% is a percent sign.
  void DescriptionFrom(const std::string& value) {
    // Literal text collects in text until a column interrupts it. "Paid %Payee/%3" becomes four
    // parts: "Paid ", the Payee column, "/" and column 3.
    std::vector<DescriptionPart> parts;
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] != '%') {
        text += value[i];
        continue;
      }
      if (i + 1 < value.size() && value[i + 1] == '%') {
        text += '%';
        ++i;
        continue;
      }
      std::string name;
      if (i + 1 < value.size() && value[i + 1] == '{') {
        const std::size_t close = value.find('}', i + 2);
        if (close == std::string::npos) {
          Problem("a %{ in description-from has no closing }.");
          return;
        }
        name = value.substr(i + 2, close - i - 2);
        // Leaves i on the closing brace; the loop's own step then moves past it.
        i = close;
      } else {
        // A bare name runs as far as letters, digits, "_" and "-" go, so "%Date-%Time" looks for a
        // column "Date-"; "%{Date}-%Time" keeps the hyphen as text. A "%" followed by none of
        // these gives an empty name and is refused below.
        std::size_t j = i + 1;
        while (j < value.size() && (std::isalnum(static_cast<unsigned char>(value[j])) || value[j] == '_' ||
                                    value[j] == '-'))
          ++j;
        name = value.substr(i + 1, j - i - 1);
        i = j - 1;
      }
      if (name.empty()) {
        Problem("a % in description-from names no column (%Payee, %3, %{Counter party}; %% for a percent sign).");
        return;
      }
      // The text before the column must go in first, or the parts would change places.
      if (!text.empty()) parts.push_back({text, -1});
      text.clear();
      const int slot = Column("description-from", name);
      if (slot < 0) return;
      parts.push_back({"", slot});
    }
    if (!text.empty()) parts.push_back({std::move(text), -1});
    // The literal text as the client's files hold text, as the cells are.
    for (DescriptionPart& part : parts) {
      if (part.slot >= 0) continue;
      std::string stored;
      if (!StoredOfUtf8(part.text, stored)) {
        Problem("the text of description-from holds a character the client's files cannot hold.");
        return;
      }
      part.text = std::move(stored);
    }
    // Text alone would give every row the same description.
    bool anyColumn = false;
    for (const DescriptionPart& part : parts) anyColumn = anyColumn || part.slot >= 0;
    if (!anyColumn) {
      Problem("description-from names no column (%Payee, %3, %{Counter party}).");
      return;
    }
    map_.descriptionFrom = std::move(parts);
  }

  // Checks the form only, and leaves out as it was when the value is refused.
  void Account(const std::string& key, const std::string& value, std::string& out) {
    if (value.empty() || value.find(' ') != std::string::npos)
      Problem(key + " needs an account number or a synonym.");
    else
      out = value;
  }

  void Currency(const std::string& value) {
    const std::vector<std::string> words = Words(value);
    if (words.empty()) Problem("currency needs a code or a symbol (EUR, €).");
    for (const std::string& word : words) {
      std::string stored;
      bool digit = false;
      // A code with a digit or sign could be mistaken for part of the figure when WithoutCurrency
      // cuts it off: "1" would take the first digit of "12.50".
      for (char c : word) digit = digit || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+';
      if (digit || !StoredOfUtf8(word, stored)) {
        Problem("the currency \"" + ShownInput(word) + "\" is no code or symbol the client's files can hold.");
        return;
      }
      map_.currencies.push_back(stored);
    }
  }

 private:
  ImportMap& map_;
  int line_;
  std::vector<MapProblem>& problems_;
};

bool IsMoneySign(char c) { return c == '-' || c == '+'; }

}  // namespace

// Each line with one of these keys appends an entry of its own. Currency also fills a list, but
// takes its codes as several words on one line.
bool IsRepeatable(std::string_view key) {
  return key == "match" || key == "skip-if" || key == "extra" || key == "description-else";
}

// The key must already be in lower case, as it is compared exactly. False means that the key is
// none of these; a known key with a bad value still returns true and shows up in problems.
bool Read(ImportMap& map, int line, const std::string& key, const std::string& value,
          std::vector<MapProblem>& problems) {
  KeyReader reader(map, line, problems);
  if (key == "match") {
    reader.Match(value);
  } else if (key == "skip-if") {
    reader.Skip(value);
  } else if (key == "extra") {
    reader.Extra(value);
  } else if (key == "description-from") {
    reader.DescriptionFrom(value);
  } else if (key == "description-else") {
    const int slot = reader.Column(key, value);
    if (slot >= 0) map.descriptionElse.push_back(slot);
  } else if (key == "bank-account-column") {
    map.bankAccountSlot = reader.Column(key, value);
  } else if (key == "default-in") {
    reader.Account(key, value, map.defaultIn);
  } else if (key == "default-out") {
    reader.Account(key, value, map.defaultOut);
  } else if (key == "currency") {
    reader.Currency(value);
  } else {
    return false;
  }
  return true;
}

void Finish(const ImportMap& map, std::vector<MapProblem>& problems) {
  if (map.description.Given() && !map.descriptionFrom.empty())
    problems.push_back({0, "the map names both a description column and description-from; give one or the other."});
  if (!map.BankMode() && (!map.defaultIn.empty() || !map.defaultOut.empty()))
    problems.push_back({0, "default-in and default-out belong to a bank map (bank-account = ...)."});
}

// Takes one currency mark off a cell and puts sign and parentheses back around the figure, in the
// form ReadImportAmount reads: "(EUR 12.50)" becomes "(12.50)" and "12.50- EUR" keeps its trailing
// sign.
std::string WithoutCurrency(std::string_view cell, const std::vector<std::string>& currencies) {
  std::string text = TrimBlanks(cell);
  if (currencies.empty() || text.empty()) return text;
  std::string open, close;  // a sign or parentheses kept around the figure
  if (text.front() == '(' && text.back() == ')') {
    open = "(";
    close = ")";
    text = TrimBlanks(text.substr(1, text.size() - 2));
  }
  if (!text.empty() && IsMoneySign(text.front())) {
    open += text.front();
    text = TrimBlanks(text.substr(1));
  }
  // Lengths measured on the capitals are used to cut text itself, which relies on both having the
  // same number of bytes.
  const std::string upper = UpperOfStored(text);
  for (const std::string& currency : currencies) {
    const std::string code = UpperOfStored(currency);
    // The cell must be longer than the code, so a cell holding nothing but "EUR" is kept as it
    // stands.
    if (upper.size() > code.size() && upper.compare(0, code.size(), code) == 0) {
      text = TrimBlanks(text.substr(code.size()));
      // The first listed currency that fits ends the search, so order matters: with "KR" listed
      // before "KRW", "KRW 500" would be left as "W 500".
      break;
    }
    if (upper.size() > code.size() && upper.compare(upper.size() - code.size(), code.size(), code) == 0) {
      text = TrimBlanks(text.substr(0, text.size() - code.size()));
      break;
    }
  }
  // A sign may also stand after the currency: "€-12.50".
  if (open.find_first_of("+-") == std::string::npos && !text.empty() && IsMoneySign(text.front())) {
    // Reached only when no sign was taken before the currency. In "-€-5" the second sign stays,
    // giving "--5", which ReadImportAmount refuses.
    open += text.front();
    text = TrimBlanks(text.substr(1));
  }
  return open + text + close;
}

}  // namespace map_keys
