/*
 * Turns a CSV rules file into the text of an import map and has that text read by the map's own
 * parser. RulesReader works in two steps, in this order: Read collects directives, assignments, if
 * blocks and name mappings into its members, and Emit writes them out as map lines. Both add to
 * one problem list, since the fields and accounts of assignments are resolved only in Emit, when
 * the whole file is known. With each map line goes the rules line it came from, so that
 * ParseRulesFile can trace the parser's complaints back.
 */
#include "modules/import/rules_file.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "records/fixed_text.h"
#include "records/single_byte_text.h"

namespace {

constexpr std::string_view kMarker = "journal-books:";

bool Indented(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

bool IsCommentLine(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed[0] == '#' || trimmed[0] == ';' || trimmed[0] == '*');
}

// The first word and the rest, trimmed.
std::pair<std::string, std::string> FirstWord(std::string_view text) {
  // The rest is empty when the word stands alone, and callers test for that: a bare "skip" means
  // one line, a bare assignment is a problem.
  const std::string t = TrimBlanks(text);
  std::size_t end = 0;
  while (end < t.size() && t[end] != ' ' && t[end] != '\t') ++end;
  std::string rest = end < t.size() ? TrimBlanks(t.substr(end)) : "";
  // Tabs between the word and its value, as blanks are.
  while (!rest.empty() && rest.front() == '\t') rest = TrimBlanks(rest.substr(1));
  return {t.substr(0, end), rest};
}

// A value with a trailing "  ; journal-books: ACCOUNT" comment split off.
std::string ValueAndTrailingAccount(const std::string& value, std::string& account) {
  // With "assets:bank ; journal-books: 1010" the marker is found first, then the nearest semicolon
  // before it: account becomes 1010 and "assets:bank" is returned. When other text stands between
  // the two, as in "a ; see journal-books: 1010", the value is returned whole and account is not
  // touched.
  const std::size_t at = value.find(kMarker);
  if (at == std::string::npos) return value;
  const std::size_t semicolon = value.rfind(';', at);
  if (semicolon == std::string::npos || TrimBlanks(value.substr(semicolon + 1, at - semicolon - 1)) != "")
    return value;
  account = TrimBlanks(value.substr(at + kMarker.size()));
  return TrimBlanks(value.substr(0, semicolon));
}

bool AllDigits(std::string_view text) {
  // Empty text is no number; callers that go on to std::stoi rely on this.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A matcher of an if block: the whole record or one field.
struct Matcher {
  int line = 0;
  std::string where;  // "row" or a column number
  std::string pattern;
};

// One if block. Its patterns are alternatives, so Emit writes one map line for each matcher. skip
// and account are independent, and a block with both yields both kinds of lines.
struct IfBlock {
  int line = 0;
  std::vector<Matcher> matchers;
  bool skip = false;
  std::string account;  // ours, for account2
  int accountLine = 0;
  // Set by the first indented line. Until then unindented lines are further patterns; after it
  // they end the block.
  bool rulesStarted = false;
};

// A value with the rules line it stands on: the raw text of an assignment, or a column number
// found in the fields list.
struct Assignment {
  int line = 0;
  std::string value;
};

const char* const kFieldsWeRead[] = {"date", "code", "description", "amount", "amount-in", "amount-out",
                                     "account1", "account2", "currency"};

bool IsFieldWeRead(const std::string& name) {
  return std::find(std::begin(kFieldsWeRead), std::end(kFieldsWeRead), name) != std::end(kFieldsWeRead);
}

// hledger-style field names this program has no place for.
bool IsOtherJournalField(const std::string& name) {
  static const char* const kOthers[] = {"date2", "status", "comment", "balance", "precision", "currency1"};
  if (std::find(std::begin(kOthers), std::end(kOthers), name) != std::end(kOthers)) return true;
  // Numbered variants count too, such as amount2 or comment1; only the character right after the
  // prefix is looked at.
  for (const char* prefix : {"account", "amount", "comment", "balance", "currency"}) {
    const std::string p = prefix;
    if (name.size() > p.size() && name.compare(0, p.size(), p) == 0 && std::isdigit(static_cast<unsigned char>(name[p.size()])))
      return true;
  }
  return false;
}

// Holds what Read found until Emit writes it. Call Emit once: it reports unresolved names as it
// goes, so a second call would list them again.
class RulesReader {
 public:
  explicit RulesReader(std::vector<MapProblem>& problems) : problems_(problems) {}

  void Read(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> lines;
    // The <= lets an empty text, or one that ends in a newline, yield a last empty line. That does
    // no harm, as a blank line only closes a block.
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string line(text.substr(start, end - start));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
    // Name mappings may stand anywhere; they are read first.
    for (std::size_t i = 0; i < lines.size(); ++i) NameMapping(static_cast<int>(i) + 1, lines[i]);
    for (std::size_t i = 0; i < lines.size(); ++i) Line(static_cast<int>(i) + 1, lines[i]);
  }

  void Emit(RulesAsMap& out) {
    out.text.clear();
    // This entry fills index 0, so that origin[n] belongs to map line n counted from 1.
    out.origin.assign(1, 0);
    // Each call must add exactly one line of text, as it adds one origin; a newline inside a value
    // would shift the numbers of the lines after it. The values come from lines already split, so
    // they hold none.
    auto put = [&](const std::string& line, int origin) {
      out.text += line + "\n";
      out.origin.push_back(origin);
    };
    put("# read from a CSV rules file", 0);
    put("header = no", 0);
    if (skip_ > 0) put("skip = " + std::to_string(skip_), skipLine_);
    if (!separator_.empty()) put("delimiter = " + separator_, separatorLine_);
    if (!dateFormat_.empty()) put("date-format = " + dateFormat_, dateFormatLine_);
    else put("date-format = YYYY-MM-DD", 0);
    if (decimalComma_) put("decimal = ,", decimalLine_);
    for (const char* field : {"date", "code", "amount", "amount-in", "amount-out"}) {
      const std::optional<Assignment> a = Column(field);
      if (!a) continue;
      const std::string key = std::string(field) == "code"        ? "reference"
                              : std::string(field) == "amount-in"  ? "debit"
                              : std::string(field) == "amount-out" ? "credit"
                                                                   : field;
      put(key + " = " + a->value, a->line);
    }
    // An assigned description is a template, such as "%3 %5", and goes out as description-from.
    // The fields list supplies a plain column otherwise; that also happens after a refused
    // template, but then the recorded problem keeps the map from being read.
    if (const auto d = Assigned("description")) {
      put("description-from = " + d->value, d->line);
    } else if (const auto c = FromFields("description")) {
      put("description = " + c->value, c->line);
    }
    if (const auto c = Assigned("currency")) put("currency = " + c->value, c->line);
    if (const auto a = Assigned("account1")) put("bank-account = " + a->value, a->line);
    if (const auto c = FromFields("account1")) put("bank-account-column = " + c->value, c->line);
    if (const auto a = Assigned("account2")) put("default = " + a->value, a->line);
    for (const IfBlock& block : blocks_)
      if (block.skip)
        for (const Matcher& m : block.matchers) put("skip-if = " + m.where + " ~ " + m.pattern, m.line);
    // In a rules file a later if block overrides an earlier one; the map's
    // first match wins: the blocks go in the other order.
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
      if (!block->account.empty())
        for (const Matcher& m : block->matchers)
          put("match = " + m.where + " ~ " + m.pattern + " -> " + block->account, m.line);
  }

 private:
  void Problem(int line, std::string reason) { problems_.push_back({line, std::move(reason)}); }

  // Passes over every line that is not a mapping comment. The last = splits name from account, so
  // a name may hold one itself: "a=b = 4000" maps "a=b" to 4000. A name mapped twice keeps the
  // later account.
  void NameMapping(int line, const std::string& text) {
    const std::string t = TrimBlanks(text);
    if (t.empty() || t[0] != ';') return;
    const std::string body = TrimBlanks(t.substr(1));
    if (body.compare(0, kMarker.size(), kMarker) != 0) return;
    const std::string mapping = TrimBlanks(body.substr(kMarker.size()));
    const std::size_t equals = mapping.rfind('=');
    if (equals == std::string::npos) return;  // an account for the next line
    const std::string name = TrimBlanks(mapping.substr(0, equals));
    const std::string account = TrimBlanks(mapping.substr(equals + 1));
    if (name.empty() || account.empty() || account.find(' ') != std::string::npos) {
      Problem(line, "a name mapping is written \"; journal-books: NAME = ACCOUNT\".");
      return;
    }
    names_[name] = account;
  }

  // The account of ours an account name of the rules file stands for.
  std::string OurAccount(int line, const std::string& value) {
    std::string trailing;
    const std::string name = ValueAndTrailingAccount(value, trailing);
    if (!trailing.empty()) return trailing;
    if (auto above = accountAbove_.find(line - 1); above != accountAbove_.end()) return above->second;
    if (auto it = names_.find(name); it != names_.end()) return it->second;
    if (AllDigits(name)) return name;
    Problem(line, "the account \"" + ShownInput(name) + "\" is no account number; give the account with a comment "
                  "\"; journal-books: ACCOUNT\" on the line above, or \"; journal-books: " + ShownInput(name) +
                  " = ACCOUNT\".");
    // Empty tells the callers there is no account: Assigned drops the assignment, and Emit writes
    // no match lines for the block.
    return "";
  }

  // Sorts a line by its indent and by the block being read. A blank line closes the block and an
  // indented one is a rule of it; an unindented one is a further pattern until the first rule, and
  // after that closes the block and is read as a directive.
  void Line(int line, const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) {
      block_ = nullptr;
      return;
    }
    // Comments leave block_ alone, so an unindented one may stand among a block's patterns and
    // rules without ending it. It follows that a pattern on a line of its own cannot begin with #,
    // ; or *.
    if (IsCommentLine(trimmed) && !(Indented(text) && block_)) {
      const std::string body = TrimBlanks(trimmed.substr(1));
      if (trimmed[0] == ';' && body.compare(0, kMarker.size(), kMarker) == 0 &&
          body.find('=') == std::string::npos) {
        // Filed under the comment's own line. OurAccount looks at line - 1, so even a blank line
        // in between parts the comment from its account. Comments with = were left to NameMapping.
        accountAbove_[line] = TrimBlanks(body.substr(kMarker.size()));
      }
      return;
    }
    if (block_ && Indented(text)) {
      BlockRule(line, trimmed);
      return;
    }
    if (block_ && !block_->rulesStarted) {
      AddMatcher(line, trimmed);
      return;
    }
    block_ = nullptr;
    if (Indented(text)) {
      Problem(line, "an indented line belongs to an if block, after its patterns.");
      return;
    }
    TopLevel(line, trimmed);
  }

  void TopLevel(int line, const std::string& trimmed) {
    const auto [word, rest] = FirstWord(trimmed);
    // Catches table forms such as "if,date,account2", where a sign follows the if directly. A word
    // like "iffy" goes on to the message for unknown directives.
    if (word.size() > 2 && word.compare(0, 2, "if") == 0 && !std::isalnum(static_cast<unsigned char>(word[2]))) {
      Problem(line, "if tables are not read by journal-books; write each row as an if block.");
      return;
    }
    if (word == "if") {
      // Growing the vector can move the blocks, so block_ must be set anew after each push_back.
      blocks_.push_back(IfBlock{});
      block_ = &blocks_.back();
      block_->line = line;
      if (!rest.empty()) AddMatcher(line, rest);
      return;
    }
    if (word == "skip") {
      if (rest.empty()) {
        skip_ = 1;
      } else if (AllDigits(rest) && rest.size() <= 4) {
        // At most four digits get here, so std::stoi cannot overflow.
        skip_ = std::stoi(rest);
      } else {
        Problem(line, "skip is followed by a number of lines, or nothing for one.");
        return;
      }
      skipLine_ = line;
    } else if (word == "fields") {
      Fields(line, rest);
    } else if (word == "separator") {
      if (rest == "TAB" || rest == "\\t")
        separator_ = "tab";
      else if (rest == "SPACE")
        Problem(line, "a blank as the separator is not read by journal-books.");
      else if (rest.size() == 1)
        separator_ = rest;
      else
        Problem(line, "the separator is one character or TAB.");
      separatorLine_ = line;
    } else if (word == "date-format") {
      DateFormat(line, rest);
    } else if (word == "decimal-mark") {
      if (rest != "." && rest != ",") Problem(line, "the decimal mark is . or ,.");
      decimalComma_ = rest == ",";
      // Asked before IsOtherJournalField, whose digit rule would catch account1 and account2 as
      // well.
      decimalLine_ = line;
    } else if (IsFieldWeRead(word)) {
      if (rest.empty()) {
        Problem(line, "the field assignment " + word + " has no value.");
        return;
      }
      // Kept unresolved, so an assignment may use a field name that a fields line further down
      // defines. A later assignment of the same field replaces this one.
      assigned_[word] = {line, rest};
    } else if (IsOtherJournalField(word)) {
      Problem(line, "the field " + ShownInput(word) + " has no place in the journal; journal-books does not read it.");
    } else {
      Problem(line, "the directive " + ShownInput(word) + " is not one journal-books reads (it reads skip, fields, "
                    "separator, date-format, decimal-mark, if blocks and assignments of date, code, description, "
                    "amount, amount-in, amount-out, account1, account2 and currency).");
    }
  }

  // A name's index in fields_ is its column less one, so "_" and unnamed columns are kept as empty
  // strings: "date,_,amount" puts date in column 1 and amount in column 3. A second fields line
  // replaces the first.
  void Fields(int line, const std::string& rest) {
    fields_.clear();
    fieldsLine_ = line;
    std::string name;
    auto add = [&] {
      std::string n = TrimBlanks(name);
      if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
      for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (IsOtherJournalField(n))
        Problem(line, "the field " + ShownInput(n) + " has no place in the journal; journal-books does not read it.");
      else if (n == "account2")
        Problem(line, "an account2 column is not read by journal-books; give account2 by if blocks.");
      fields_.push_back(n == "_" ? "" : n);
      name.clear();
    };
    for (char c : rest) {
      if (c == ',')
        add();
      else
        name += c;
    }
    // The last name has no comma after it.
    add();
  }

  // Rewrites % directives as the map's tokens: "%-d/%m/%Y" becomes "DD/MM/YYYY", the - being
  // dropped. The members are set only at the end, so a refused format leaves them as they were.
  void DateFormat(int line, const std::string& format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format[i] != '%') {
        // The result's tokens are letters themselves, so a literal letter could be mistaken for
        // one; only T, as between date and time, passes.
        if (std::isalpha(static_cast<unsigned char>(format[i])) && format[i] != 'T') {
          Problem(line, "the date format's text \"" + ShownInput(format.substr(i)) + "\" is not read by journal-books.");
          return;
        }
        out += format[i];
        continue;
      }
      std::size_t j = i + 1;
      if (j < format.size() && format[j] == '-') ++j;  // a figure without its leading zero
      // A % at the end gives NUL, which has no entry in the table and is refused like any unknown
      // directive.
      const char directive = j < format.size() ? format[j] : '\0';
      static const std::map<char, const char*> kTokens = {{'Y', "YYYY"}, {'y', "YY"}, {'m', "MM"}, {'d', "DD"},
                                                         {'H', "hh"},   {'M', "mm"}, {'S', "ss"}};
      auto it = kTokens.find(directive);
      if (it == kTokens.end()) {
        Problem(line, "the date format's %" + std::string(1, directive) +
                          " is not read by journal-books (it reads %Y %y %m %d %H %M %S, each with or without -).");
        return;
      }
      out += it->second;
      // j stands on the directive's letter; the loop's ++i steps past it.
      i = j;
    }
    if (!IsDateFormat(out)) {
      Problem(line, "the date format \"" + ShownInput(format) + "\" names no year, month and day.");
      return;
    }
    dateFormat_ = out;
    dateFormatLine_ = line;
  }

  // A matcher: "%FIELD REGEX" or a regular expression on the whole record.
  void AddMatcher(int line, const std::string& text) {
    if (text[0] == '&') {
      Problem(line, "a matcher joined with & is not read by journal-books; the patterns of a block are alternatives.");
      return;
    }
    Matcher m;
    m.line = line;
    m.where = "row";
    m.pattern = text;
    // Names are resolved at once here, unlike those in assignments, so the fields line must stand
    // above the block. With description as the third column, "%description coffee" gives where "3"
    // and pattern "coffee".
    if (text[0] == '%') {
      const auto [field, pattern] = FirstWord(text.substr(1));
      const std::optional<std::string> column = ColumnOfField(line, field);
      if (!column) return;
      m.where = *column;
      m.pattern = pattern;
    }
    if (m.pattern.empty()) {
      Problem(line, "the matcher has no pattern.");
      return;
    }
    // The map's expressions would read these as the characters < and >.
    if (m.pattern.find("\\<") != std::string::npos || m.pattern.find("\\>") != std::string::npos) {
      Problem(line, "the word boundaries \\< and \\> are not read by journal-books; write \\b.");
      return;
    }
    // Refused matchers have returned before this, so the block holds only usable ones. block_ must
    // be set, which both callers see to.
    block_->matchers.push_back(std::move(m));
  }

  // The first rule ends the list of patterns, even if that rule is itself refused. Of two account2
  // lines the later one counts.
  void BlockRule(int line, const std::string& trimmed) {
    block_->rulesStarted = true;
    if (block_->matchers.empty()) Problem(block_->line, "the if block has no pattern.");
    const auto [word, rest] = FirstWord(trimmed);
    // Unlike the top-level directive, skip takes no count here: "skip 2" in a block is refused.
    if (word == "skip" && rest.empty()) {
      block_->skip = true;
    } else if (word == "account2") {
      block_->account = OurAccount(line, rest);
      block_->accountLine = line;
    } else {
      Problem(line, "in an if block journal-books reads account2 and skip; \"" + ShownInput(word) +
                        "\" is not read.");
    }
  }

  // Takes a number or a name and gives a column number counted from 1. Numbers are not checked
  // against the fields list; 0, or more than four digits, is looked up as a name and normally ends
  // as a problem.
  std::optional<std::string> ColumnOfField(int line, const std::string& field) {
    if (AllDigits(field) && field.size() <= 4 && std::stoi(field) > 0) return field;
    // Without the test for empty, a lone % would match an unnamed column.
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (!fields_[i].empty() && fields_[i] == field) return std::to_string(i + 1);
    Problem(line, "the field %" + ShownInput(field) + " is not named by fields.");
    return std::nullopt;
  }

  // An hledger field from the fields list.
  std::optional<Assignment> FromFields(const std::string& name) {
    // When two columns bear the same name, the first one is taken.
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i] == name) return Assignment{fieldsLine_, std::to_string(i + 1)};
    return std::nullopt;
  }

  // A field's assignment, its %fields read; the accounts made ours.
  std::optional<Assignment> Assigned(const std::string& name) {
    auto it = assigned_.find(name);
    if (it == assigned_.end()) return std::nullopt;
    // A copy, so that assigned_ keeps the raw text.
    Assignment a = it->second;
    if (name == "account1" || name == "account2") {
      if (a.value.find('%') != std::string::npos) {
        Problem(a.line, name + " from a field's value is not read by journal-books; name the account.");
        return std::nullopt;
      }
      a.value = OurAccount(a.line, a.value);
      if (a.value.empty()) return std::nullopt;
      return a;
    }
    // The currency goes out as written, with no %FIELD replaced.
    if (name == "currency") return a;
    // A template: each %FIELD becomes the column's number.
    std::string out;
    // With payee as column 5, "%payee (%2)" becomes "%5 (%2)". Letters, digits, _ and - all belong
    // to a name, so amount-in is read whole. The % stays in the result, and Column relies on it to
    // tell a field from plain text.
    for (std::size_t i = 0; i < a.value.size(); ++i) {
      if (a.value[i] != '%') {
        out += a.value[i];
        continue;
      }
      std::size_t j = i + 1;
      while (j < a.value.size() && (std::isalnum(static_cast<unsigned char>(a.value[j])) || a.value[j] == '_' ||
                                    a.value[j] == '-'))
        ++j;
      const std::optional<std::string> column = ColumnOfField(a.line, a.value.substr(i + 1, j - i - 1));
      if (!column) return std::nullopt;
      out += "%" + *column;
      // j is the first character after the name; one less makes up for the loop's ++i, so that
      // character is read next.
      i = j - 1;
    }
    a.value = out;
    return a;
  }

  // A column field: date, code, amount... as one %FIELD, or from fields.
  std::optional<Assignment> Column(const std::string& name) {
    // An assignment goes before the fields list, and a refused one does not fall back to it.
    if (assigned_.count(name)) {
      std::optional<Assignment> a = Assigned(name);
      if (!a) return std::nullopt;
      // After Assigned a lone field reads like "%4". Plain text such as "5", or two fields such as
      // "%4 %5", is refused, since Emit needs a single column number here.
      if (a->value.size() < 2 || a->value[0] != '%' || !AllDigits(a->value.substr(1))) {
        Problem(a->line, "journal-books reads " + name + " from one field alone (" + name + " %FIELD).");
        return std::nullopt;
      }
      a->value = a->value.substr(1);
      return a;
    }
    return FromFields(name);
  }

  std::vector<MapProblem>& problems_;
  std::map<std::string, std::string> names_;
  std::vector<std::string> fields_;
  int fieldsLine_ = 0;
  std::map<std::string, Assignment> assigned_;
  std::vector<IfBlock> blocks_;
  IfBlock* block_ = nullptr;  // the block being read: always the last one
  std::map<int, std::string> accountAbove_;  // "; journal-books: ACCOUNT" comments by line
  int skip_ = 0, skipLine_ = 0;
  std::string separator_;
  int separatorLine_ = 0;
  std::string dateFormat_;
  int dateFormatLine_ = 0;
  bool decimalComma_ = false;
  int decimalLine_ = 0;
};

}  // namespace

// out is filled even when there are problems, so callers must look at the returned list first.
std::vector<MapProblem> TranslateRulesFile(std::string_view rules, RulesAsMap& out) {
  std::vector<MapProblem> problems;
  RulesReader reader(problems);
  reader.Read(rules);
  reader.Emit(out);
  // Problems arise in three rounds: name mappings, then the lines, then Emit. The sort puts them
  // in file order, and being stable it keeps those of one line as they were found.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const MapProblem& a, const MapProblem& b) { return a.line < b.line; });
  return problems;
}

std::vector<MapProblem> ParseRulesFile(std::string_view rules, ImportMap& map) {
  RulesAsMap translated;
  std::vector<MapProblem> problems = TranslateRulesFile(rules, translated);
  // The map is not touched when the translation has problems.
  if (!problems.empty()) return problems;
  problems = ParseImportMap(translated.text, map);
  for (MapProblem& problem : problems)
    if (problem.line > 0 && static_cast<std::size_t>(problem.line) < translated.origin.size())
      problem.line = translated.origin[static_cast<std::size_t>(problem.line)];
  return problems;
}
