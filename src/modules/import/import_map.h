#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The map of a line import: which columns of a CSV file (a bank statement
// or a spreadsheet) hold the parts of a journal line, and how they read.
// It is a small text file of "key = value" lines; "#" starts a comment,
// blank lines are ignored, keys are case-insensitive. It is UTF-8 text
// and may start with a byte-order mark. The keys are listed
// in docs/import-map.md and in `journal-books import --help`.

// A column named by its header text (matched without regard to case or
// surrounding blanks) or by its number from 1.
struct ImportColumn {
  std::string name;  // the header text; empty when given by number
  int number = 0;    // from 1; 0 when given by name or not given
  bool Given() const { return number > 0 || !name.empty(); }
  // As the map wrote it, for messages.
  std::string Shown() const;
};

// Where a rule or a skip condition looks: the row's description (as the
// map builds it), one column, or the whole row (its cells joined by
// commas).
struct ImportWhere {
  enum class Kind { Description, Column, Row };
  Kind kind = Kind::Description;
  int slot = -1;  // Column: the column's place in ImportMap::moreColumns
};

// One rule of a bank map. A "rule" line: a description that holds the text
// (without regard to case) posts its offsetting line to the account (an
// account number or a synonym). A "match" line: a regular expression found
// where the rule looks, with optional conditions on the amount's sign and
// size. The rules are tried in the order of the map's lines, both kinds
// alike; the first that matches wins.
struct ImportRule {
  int line = 0;  // in the map file
  std::string text;  // as the client's files hold text (the map is UTF-8)
  std::string account;

  bool regex = false;   // a match line
  std::string pattern;  // UTF-8, as the map wrote it
  ImportWhere where;
  int sign = 0;  // +1: money in only; -1: money out only; 0: either
  bool hasMinimum = false, hasMaximum = false;
  std::int64_t minimum = 0, maximum = 0;  // cents, on the amount's size
};

// A row left out when the pattern is found where the condition looks.
struct ImportSkip {
  int line = 0;
  std::string pattern;
  ImportWhere where;
};

// A second posting from a column of the same row (a fee, a tax).
struct ImportExtra {
  int line = 0;
  int slot = -1;  // the column, in ImportMap::moreColumns
  std::string account;
};

// A piece of a description built from columns: literal text or a column.
struct DescriptionPart {
  std::string text;  // as the client's files hold text
  int slot = -1;     // a column in ImportMap::moreColumns; -1 for text
};

struct ImportMap {
  char delimiter = ',';
  bool header = true;  // the first line read names the columns
  int skip = 0;        // lines at the top of the file ignored before it

  ImportColumn date;
  std::string dateFormat = "MM/DD/YYYY";
  ImportColumn reference;    // optional: without it the lines have no reference
  ImportColumn description;
  ImportColumn amount;       // a signed amount ...
  ImportColumn debit, credit;  // ... or two columns of unsigned figures: debit - credit
  bool negate = false;       // every amount read with the opposite sign
  char decimalMark = '.';    // ',' for amounts written 1.234,56

  // Either each row names its account ...
  ImportColumn account;
  // ... or every row belongs to one account (a bank account) and its
  // offsetting account comes from the rules.
  std::string bankAccount;
  std::vector<ImportRule> rules;
  std::string defaultAccount;  // when no rule matches; empty: such a row is refused
  bool balance = true;         // also post each row's balancing line to the bank account

  // The columns the keys below name, each resolved against the header.
  std::vector<ImportColumn> moreColumns;
  // description-from: the description built from text and columns.
  std::vector<DescriptionPart> descriptionFrom;
  // description-else: when the description is empty, the first of these
  // columns that is not.
  std::vector<int> descriptionElse;
  int bankAccountSlot = -1;  // bank-account-column: each row's bank account
  std::vector<ImportSkip> skips;
  std::vector<ImportExtra> extras;
  std::string defaultIn, defaultOut;  // default accounts by the amount's sign
  std::vector<std::string> currencies;  // as stored; written beside amounts

  bool BankMode() const { return !bankAccount.empty() || bankAccountSlot >= 0; }
  bool HasDescription() const { return description.Given() || !descriptionFrom.empty(); }
};

// A column as a map value names it: a number from 1 (at most four digits)
// or a header text.
ImportColumn ColumnOfMapValue(const std::string& value);

// A key or word in ASCII lower case, as the map compares them.
std::string MapKeyLower(std::string_view text);
// A value in double quotes keeps its blanks; the quotes are not part of it.
std::string MapValueUnquoted(std::string value);

struct MapProblem {
  int line = 0;  // in the map file; 0 when it concerns the whole map
  std::string reason;
};

// Reads a map file. Every problem is named; the map is only usable when
// none was found.
std::vector<MapProblem> ParseImportMap(std::string_view text, ImportMap& map);

// What a date format reads: the tokens YYYY, YY, MM and DD and the
// characters between them ("MM/DD/YYYY", "YYYY-MM-DD", "DD.MM.YYYY",
// "YYMMDD"). Beside a separator a month or day may be written with one
// digit ("1/5/2024").
bool IsDateFormat(std::string_view format);

// A date read by the format, as the journal stores it ("mmddyy"), with the
// full year; false when the text does not follow the format or names no
// day of the calendar. A two-digit year below 50 is in this century.
struct ImportDate {
  std::string mmddyy;
  int year = 0, month = 0, day = 0;
};
bool ReadImportDate(std::string_view text, std::string_view format, ImportDate& date);
