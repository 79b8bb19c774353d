#pragma once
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

// One rule of a bank map: a description that holds the text (without
// regard to case) posts its offsetting line to the account (an account
// number or a synonym). The first rule that matches wins.
struct ImportRule {
  int line = 0;  // in the map file
  std::string text;  // as the client's files hold text (the map is UTF-8)
  std::string account;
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

  bool BankMode() const { return !bankAccount.empty(); }
};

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
