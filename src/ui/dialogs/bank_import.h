#pragma once
#include <functional>
#include <string>
#include <vector>

#include "modules/csv/csv.h"
#include "modules/import/import_map.h"
#include "modules/import/line_import.h"
#include "modules/maintenance/maintenance_change.h"

struct PostingSession;

// File > Import Bank Statement: what the dialog edits and does, without
// the widgets. The dialog shows the CSV's first rows, sets each of the
// map's columns from them, edits the rules in a table, previews the lines
// as the posted list shows them, and posts; the map it builds is the text
// journal-books import reads (MapText), and is saved with the client under
// a name.

// One row of the rules table: where it looks, its pattern, the account,
// and its conditions. Top to bottom is the order the rules are tried in;
// the first that matches wins.
struct BankRule {
  // "description", "row", or a column's header (its number when the file
  // has no header); "text" is a rule line: the description holding the
  // pattern as plain text, in any case.
  std::string where = "description";
  std::string pattern;  // UTF-8
  std::string account;
  int sign = 0;          // +1 money in only, -1 money out only
  std::string from, to;  // amounts; empty: no bound
};

// The map's keys the dialog sets. A column is its place, from 0; -1 none.
struct BankImportSettings {
  char delimiter = ',';
  bool header = true;
  int skip = 0;
  int date = -1, reference = -1, description = -1, amount = -1, debit = -1, credit = -1, bankAccountColumn = -1;
  std::string dateFormat = "MM/DD/YYYY";
  char decimalMark = '.';
  bool negate = false;
  std::string bankAccount;
  std::vector<BankRule> rules;
  std::string defaultAccount;
  // Lines of a saved map the dialog has no place for (description-from,
  // skip-if, extra, currency ...), kept as they were, after the dialog's.
  std::vector<std::string> otherLines;
};

class BankImport {
 public:
  // session: the window's; refresh shows the window's list and totals
  // again after the import has posted.
  BankImport(PostingSession& session, std::function<void()> refresh);

  // Reads the CSV (UTF-8 text) and guesses the settings from it: the
  // delimiter, whether the first line is a header, the columns by their
  // header names and their cells, the date format from the dates. False
  // with a reason when it is no CSV text at all.
  bool LoadCsv(std::string text, std::string& reason);
  // The same from a file (at most 64 MiB).
  bool LoadCsvFile(const std::string& path, std::string& reason);

  // The chart's chooser: the account number chosen, "" when none was.
  void SetAccountChooser(std::function<std::string()> choose) { chooseAccount_ = std::move(choose); }
  std::string ChooseAccount() const { return chooseAccount_ ? chooseAccount_() : ""; }
  const std::string& CsvBytes() const { return csvText_; }

  // The columns: the header's names, or "Column N" without a header.
  std::vector<std::string> ColumnNames() const;
  // The first rows after the skipped lines and the header, as read.
  std::vector<std::vector<std::string>> FirstRows(std::size_t count) const;
  // The first of the date formats that reads every cell of the column in
  // the first rows ("" when none does).
  std::string GuessDateFormat(int column) const;

  // The file read again with another delimiter, header line or lines to
  // skip; the columns chosen are kept by place.
  void SetLayout(char delimiter, bool header, int skip);

  BankImportSettings& Settings() { return settings_; }
  const BankImportSettings& Settings() const { return settings_; }

  // The map the settings make, as journal-books import reads it.
  std::string MapText() const;
  // Takes a map's text into the settings; its problems when it is none
  // (the settings are then left as they were).
  std::vector<MapProblem> SetMapText(const std::string& text);

  // The lines every row would post, each row refused with its reasons or
  // already posted; nothing is written. Rows outside the period are left
  // out and listed when leaveOutOutsidePeriod.
  ImportOutcome Preview(bool leaveOutOutsidePeriod);
  // The one all-or-nothing change; then the window shows its lines.
  ImportOutcome Post(bool leaveOutOutsidePeriod);

  // The maps saved with the client, by name.
  std::vector<std::string> SavedMapNames() const;
  // Reads a saved map into the settings; false with the reason.
  bool LoadSavedMap(const std::string& name, std::string& reason);
  // Saves MapText under the name as one change.
  ChangeResult SaveMap(const std::string& name) const;

 private:
  ImportOutcome Run(ImportOptions options);
  std::size_t FirstRow() const;

  PostingSession& session_;
  std::function<void()> refresh_;
  std::function<std::string()> chooseAccount_;
  std::string csvText_;
  ::CsvText csv_;
  BankImportSettings settings_;
};

// The file name a map saved under name has in the client directory
// (name + ".map"); "" when the name is not 1 to 32 letters, digits, "-"
// or "_".
std::string SavedMapFileName(const std::string& name);
