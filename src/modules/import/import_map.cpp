/*
 * Turns the text of an import map, made of key = value lines, into an ImportMap, and reads dates
 * from text by a format such as the map gives. ParseImportMap feeds the text line by line to a
 * MapReader, which sets fields and collects problems instead of stopping at the first, then calls
 * Finish for the checks that need the whole map. Keys not handled here go to map_keys, which gets
 * the same map and problem list. The date half rests on DateTokens: IsDateFormat accepts a format
 * when it yields tokens, and ReadImportDate walks those tokens along the text.
 */
#include "modules/import/import_map.h"

#include <cctype>
#include <map>

#include "modules/import/map_keys.h"
#include "records/fixed_text.h"
#include "records/single_byte_text.h"

// The cast to unsigned char matters: tolower on a negative char, as a UTF-8 byte can be, is
// undefined.
std::string MapKeyLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Removes one outer pair of quotes and leaves quotes inside alone. The size check keeps a lone
// quote character from counting as both ends of a pair.
std::string MapValueUnquoted(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

namespace {

std::string Lower(std::string_view text) { return MapKeyLower(text); }
std::string Unquoted(std::string value) { return MapValueUnquoted(std::move(value)); }

// Accepts one to four digits, so the std::stoi calls that follow it can neither throw nor
// overflow; the largest value is 9999.
bool AllDigits(std::string_view text) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Leaves out untouched when the value is neither word, so a refused line keeps the setting the map
// had before.
bool ReadYesNo(const std::string& value, bool& out) {
  const std::string v = Lower(value);
  if (v == "yes" || v == "y" || v == "true") {
    out = true;
    return true;
  }
  if (v == "no" || v == "n" || v == "false") {
    out = false;
    return true;
  }
  return false;
}

ImportColumn ColumnOf(const std::string& value) { return ColumnOfMapValue(value); }

// Call Line for the lines in file order, then Finish once.
class MapReader {
 public:
  MapReader(ImportMap& map, std::vector<MapProblem>& problems) : map_(map), problems_(problems) {}

  void Line(int line, std::string_view text) {
    std::string trimmed = TrimBlanks(std::string(text));
    // A file with Windows line ends leaves a carriage return here, since the text is cut at the
    // newline alone. The second trim removes blanks that stood before it.
    if (!trimmed.empty() && trimmed.back() == '\r') trimmed = TrimBlanks(trimmed.substr(0, trimmed.size() - 1));
    if (trimmed.empty() || trimmed[0] == '#') return;
    // The first equals sign divides, so a value may contain others. A # starts a comment at the
    // front of a line only; later it is part of the value.
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
      Problem(line, "\"" + ShownInput(trimmed) + "\" is not a line of the form key = value.");
      return;
    }
    const std::string key = Lower(TrimBlanks(trimmed.substr(0, equals)));
    // Trimming comes before unquoting, so quotes can protect blanks: delimiter = " " gives a
    // single space.
    const std::string value = Unquoted(TrimBlanks(trimmed.substr(equals + 1)));
    // For a key that may stand once, emplace fails on the second use and keeps the first line's
    // number for the message. The first value stays and the repeat is dropped. Rules and
    // repeatable keys skip the test and are not entered in seen_.
    if (key != "rule" && !map_keys::IsRepeatable(key) && !seen_.emplace(key, line).second) {
      Problem(line, "the key " + ShownInput(key) + " is given twice (first on line " + std::to_string(seen_[key]) + ").");
      return;
    }
    Set(line, key, value);
  }

  void Finish() {
    ImportMap& m = map_;
    if (!m.date.Given()) Problem(0, "the map names no date column (date = ...).");
    if (!m.HasDescription()) Problem(0, "the map names no description column (description = ...).");
    const bool split = m.debit.Given() || m.credit.Given();
    // Equal means both or neither: with amount and debit given both sides are true, with none of
    // the three both are false. One of debit and credit is enough for split.
    if (m.amount.Given() == split)
      Problem(0, split ? "the map names both an amount column and debit or credit columns; give one or the other."
                       : "the map names no amount column (amount = ..., or debit = ... and credit = ...).");
    // The same test for the account: exactly one of an account column and a bank account must be
    // given.
    if (m.account.Given() == m.BankMode())
      Problem(0, m.BankMode() ? "the map names both an account column and a bank account; give one or the other."
                              : "the map names no account column (account = ...) and no bank account "
                                "(bank-account = ...).");
    // balance is a plain flag whose value cannot tell whether the key was written, so seen_ is
    // asked instead.
    if (!m.BankMode() && (!m.rules.empty() || !m.defaultAccount.empty() || seen_.count("balance")))
      Problem(0, "rules, default and balance belong to a bank map (bank-account = ...).");
    // Without a header row there are no names to look up, so columns must be given by number. This
    // includes those in moreColumns.
    if (!m.header) {
      std::vector<const ImportColumn*> named = {&m.date, &m.reference, &m.description, &m.amount,
                                                &m.debit, &m.credit, &m.account};
      for (const ImportColumn& c : m.moreColumns) named.push_back(&c);
      for (const ImportColumn* c : named)
        if (!c->name.empty())
          Problem(0, "the column \"" + ShownInput(c->name) + "\" is named by its header, but the map says header = no; "
                     "give its number.");
    }
    map_keys::Finish(m, problems_);
  }

 private:
  void Problem(int line, std::string reason) { problems_.push_back({line, std::move(reason)}); }

  void Column(int line, ImportColumn& column, const std::string& key, const std::string& value) {
    if (value.empty()) {
      Problem(line, key + " needs a column name or number.");
      return;
    }
    column = ColumnOf(value);
    // A value of 0 is all digits, so it leaves the name empty and the number 0, and falls through
    // to the problem below.
    if (!column.name.empty() || column.number > 0) return;
    Problem(line, "column numbers start at 1.");
  }

  void Set(int line, const std::string& key, const std::string& value) {
    ImportMap& m = map_;
    if (key == "delimiter") {
      const std::string v = Lower(value);
      if (v == "tab" || v == "\\t")
        m.delimiter = '\t';
      else if (value.size() == 1 && value != "\"" && value != "\n")
        m.delimiter = value[0];
      else
        Problem(line, "the delimiter is one character (such as , or ;) or the word tab.");
    } else if (key == "header") {
      if (!ReadYesNo(value, m.header)) Problem(line, "header is yes or no.");
    } else if (key == "skip") {
      // AllDigits limits this to 9999 lines and also refuses a sign or an empty value.
      if (!AllDigits(value))
        Problem(line, "skip is a number of lines.");
      else
        m.skip = std::stoi(value);
    } else if (key == "date") {
      Column(line, m.date, key, value);
    } else if (key == "date-format") {
      if (!IsDateFormat(value))
        Problem(line, "the date format " + ShownInput(value) + " is not one of the tokens YYYY, YY, MM, DD with separators, "
                      "such as MM/DD/YYYY, YYYY-MM-DD or DD.MM.YYYY.");
      else
        m.dateFormat = value;
    } else if (key == "reference") {
      Column(line, m.reference, key, value);
    } else if (key == "description") {
      Column(line, m.description, key, value);
    } else if (key == "amount") {
      Column(line, m.amount, key, value);
    } else if (key == "debit") {
      Column(line, m.debit, key, value);
    } else if (key == "credit") {
      Column(line, m.credit, key, value);
    } else if (key == "negate") {
      if (!ReadYesNo(value, m.negate)) Problem(line, "negate is yes or no.");
    } else if (key == "decimal") {
      if (value != "." && value != ",")
        Problem(line, "the decimal mark is . or ,.");
      else
        m.decimalMark = value[0];
    } else if (key == "account") {
      Column(line, m.account, key, value);
    } else if (key == "bank-account") {
      if (value.empty()) Problem(line, "bank-account needs an account number or a synonym.");
      m.bankAccount = value;
    } else if (key == "default") {
      if (value.empty()) Problem(line, "default needs an account number or a synonym.");
      m.defaultAccount = value;
    } else if (key == "balance") {
      if (!ReadYesNo(value, m.balance)) Problem(line, "balance is yes or no.");
    } else if (key == "rule") {
      Rule(line, value);
    } else if (!map_keys::Read(m, line, key, value, problems_)) {
      Problem(line, "the key " + ShownInput(key) + " is not one the map knows.");
    }
  }

  // rule = TEXT -> ACCOUNT; the last "->" divides, so the text may hold one.
  void Rule(int line, const std::string& value) {
    // With "A -> B -> 400" the text is "A -> B" and the account is "400".
    const std::size_t arrow = value.rfind("->");
    if (arrow == std::string::npos) {
      Problem(line, "a rule is written rule = TEXT -> ACCOUNT.");
      return;
    }
    ImportRule rule;
    rule.line = line;
    const std::string text = Unquoted(TrimBlanks(value.substr(0, arrow)));
    rule.account = TrimBlanks(value.substr(arrow + 2));
    if (text.empty() || rule.account.empty()) {
      Problem(line, "a rule needs a text and an account: rule = TEXT -> ACCOUNT.");
      return;
    }
    // The text is matched against descriptions as the client's files hold
    // them.
    std::string refused;
    // Writes the converted text into rule.text. On failure, refused tells the two causes apart:
    // empty for malformed UTF-8, otherwise the character that has no stored form.
    if (!StoredOfUtf8(text, rule.text, &refused)) {
      Problem(line, refused.empty() ? "the rule's text is not UTF-8 text."
                                    : "the rule's text holds the character " + refused +
                                          ", which the client's files cannot hold.");
      return;
    }
    // Rules are kept in the order of the map's lines.
    map_.rules.push_back(std::move(rule));
  }

  // Both references belong to the caller and must outlive the reader.
  ImportMap& map_;
  std::vector<MapProblem>& problems_;
  // Key to the line where it was first given.
  std::map<std::string, int> seen_;
};

// The view of a separator points into the format passed to DateTokens, so that string must outlive
// the tokens.
struct DateToken {
  std::string_view token;
  bool separator;  // a literal character
};

// The format cut into its tokens and separators; empty when it has a
// letter that is no token or lacks one of year, month and day.
std::vector<DateToken> DateTokens(std::string_view format) {
  std::vector<DateToken> tokens;
  int year = 0, month = 0, day = 0;
  for (std::size_t i = 0; i < format.size();) {
    const std::string_view rest = format.substr(i);
    std::string_view token;
    // hh, mm and ss, a time of day after the date, are read and not kept.
    for (std::string_view t : {"YYYY", "YY", "MM", "DD", "hh", "mm", "ss"})
      if (rest.substr(0, t.size()) == t) {
        token = t;
        break;
      }
    if (!token.empty()) {
      year += token[0] == 'Y';
      month += token == "MM";
      day += token == "DD";
      tokens.push_back({token, false});
      i += token.size();
      continue;
    }
    const char c = format[i];
    // "T" may stand between a date and its time, as in 2024-06-03T10:15.
    if (std::isalnum(static_cast<unsigned char>(c)) && c != 'T') return {};
    tokens.push_back({format.substr(i, 1), true});
    ++i;
  }
  if (year != 1 || month != 1 || day != 1) return {};
  return tokens;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Pads with a zero: 7 gives "07". Only the last two digits of a non-negative value are written.
std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

// Up to four digits make a column number; anything else, including a longer run of digits, is
// taken as a header name.
ImportColumn ColumnOfMapValue(const std::string& value) {
  ImportColumn column;
  if (AllDigits(value))
    column.number = std::stoi(value);
  else
    column.name = value;
  return column;
}

std::string ImportColumn::Shown() const {
  return number > 0 ? "column " + std::to_string(number) : "column \"" + ShownInput(name) + "\"";
}

// Whatever the map held before is cleared. The map is filled as far as it could be read even when
// problems are returned, so callers must look at the list before using it.
std::vector<MapProblem> ParseImportMap(std::string_view text, ImportMap& map) {
  map = ImportMap{};
  std::vector<MapProblem> problems;
  MapReader reader(map, problems);
  // An editor may save the map with a UTF-8 byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line = 1;
  // The <= lets an empty text, or the empty piece after a final newline, pass through once as a
  // blank line. Setting start to end + 1 then goes past the size and ends the loop.
  for (std::size_t start = 0; start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    reader.Line(line, text.substr(start, end - start));
    start = end + 1;
  }
  reader.Finish();
  return problems;
}

bool IsDateFormat(std::string_view format) { return !DateTokens(format).empty(); }

// Returns false for an unusable format, text that does not fit it, or a day that does not exist;
// date is written only on success.
bool ReadImportDate(std::string_view text, std::string_view format, ImportDate& date) {
  // A file's dates all come in the map's one format: its tokens are cut
  // once (they view the kept copy of the format), not once for each row.
  thread_local std::string keptFormat;
  thread_local std::vector<DateToken> keptTokens;
  thread_local bool kept = false;
  if (!kept || format != keptFormat) {
    keptFormat.assign(format);
    // The tokens must be cut from keptFormat, not from format, whose characters may be gone by the
    // next call.
    keptTokens = DateTokens(keptFormat);
    kept = true;
  }
  const std::vector<DateToken>& tokens = keptTokens;
  if (tokens.empty()) return false;
  int year = -1, month = -1, day = -1;
  bool twoDigitYear = false;
  std::size_t at = 0;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const DateToken& token = tokens[t];
    if (token.separator) {
      if (at >= text.size() || text[at] != token.token[0]) return false;
      ++at;
      continue;
    }
    // A month or day may have one digit where a separator follows it (or,
    // at the end, stands before it); everywhere else each token has its
    // full width, so "YYMMDD" reads only six digits.
    const bool separated = t + 1 < tokens.size() ? tokens[t + 1].separator : t > 0 && tokens[t - 1].separator;
    const std::size_t width = token.token.size();
    std::size_t digits = 0;
    int value = 0;
    // Stopping at the token's width is what divides "240603" under YYMMDD into 24, 06 and 03.
    while (digits < width && at + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[at + digits]))) {
      value = value * 10 + (text[at + digits] - '0');
      ++digits;
    }
    const bool narrowAllowed = separated && width == 2 && token.token[0] != 'Y';
    if (digits != width && !(narrowAllowed && digits == 1)) return false;
    at += digits;
    if (token.token == "hh" || token.token == "mm" || token.token == "ss") {
      // The time is checked for range, then dropped.
      if (value > (token.token == "hh" ? 23 : 59)) return false;
    } else if (token.token[0] == 'Y') {
      year = value;
      twoDigitYear = width == 2;
    } else if (token.token == "MM") {
      month = value;
    } else {
      day = value;
    }
  }
  // Text left after the last token is refused, so a date followed by a time needs a format that
  // covers the time.
  if (at != text.size()) return false;
  // 49 becomes 2049 and 50 becomes 1950. This must come before the day check, which needs the full
  // year for February.
  if (twoDigitYear) year += year < 50 ? 2000 : 1900;
  // The month is tested first because DaysInMonth relies on it. February 29 passes for 2024 and
  // 2000 but not for 2023 or 1900.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  date.year = year;
  date.month = month;
  date.day = day;
  // June 3, 2024 is stored as "060324", whatever order the format had.
  date.mmddyy = TwoDigits(month) + TwoDigits(day) + TwoDigits(year % 100);
  return true;
}
