#pragma once
#include <map>
#include <string>
#include <vector>

#include "modules/import/import_rows.h"
#include "modules/import/map_rules.h"
#include "records/single_byte_text.h"
#include "session/posting_session.h"

// The import's second step: each row checked as the entry line would check
// it when typed, and planned into its journal lines.

namespace import_steps {

// What the account check of the entry line makes of an account text, kept
// per text: the chart does not change while the import holds the client.
struct AccountOutcome {
  bool accepted = false;
  std::string account;  // the text the line is posted with
  std::string reason;
};

// What became of a row.
enum class RowFate {
  Planned,        // checked, and planned into its lines
  Refused,        // its reasons added to the problems
  Skipped,        // a skip-if condition of the map left it out
  OutsidePeriod,  // its date is outside the period, and such rows are left out
};

class RowChecker {
 public:
  RowChecker(PostingSession& session, const ImportMap& map, const ColumnIndex& columns)
      : s_(session), map_(map), columns_(columns), rules_(map, columns) {}

  // Rows dated outside the period are left out (RowFate::OutsidePeriod,
  // the reason in outside) instead of refused.
  void LeaveOutOutsidePeriod(bool leave) { leaveOutOutside_ = leave; }

  // Checks one row; Refused with the reasons added to problems.
  RowFate Check(const CsvRecord& record, PlannedRow& row, std::vector<ImportProblem>& problems);
  // The reason the last row checked was left out as outside the period.
  const std::string& OutsideReason() const { return outside_; }

  // A bank map's accounts are checked once, before any row: the bank
  // account, every rule's and the default. Problems name the map's lines.
  std::vector<std::string> MapAccountProblems();

 private:
  template <class Refuse>
  void CheckDate(const std::string& text, PlannedRow& row, Refuse& refuse);
  template <class Refuse>
  void ReadAmount(const std::string& amount, const std::string& debit, const std::string& credit, MoneyCents& cents,
                  Refuse& refuse);

  // Descriptions that open a question when typed: the entry line asks for
  // the payee's code, the employee's pay code or the customer's invoicing
  // code. A customer line is taken complete, with its invoicing code as the
  // last character, and completed with the customer's name as the entry
  // line completes it; the other two need the window.
  template <class Refuse>
  void CheckCodedDescription(std::string& description, Refuse& refuse);
  const AccountOutcome& CheckAccount(const std::string& text);

  PostingSession& s_;
  const ImportMap& map_;
  const ColumnIndex& columns_;
  MapRules rules_;
  std::map<std::string, AccountOutcome> accounts_;
  bool leaveOutOutside_ = false;
  bool outsideSeen_ = false;
  std::string outside_;
};

// The rows the map or the period left out, by line.
struct RowsLeftOut {
  std::vector<int> skipped;                 // by a skip-if condition
  std::vector<ImportProblem> outsidePeriod;  // with the reason
};

// Every row from first on checked; the rows that pass, planned. The rows
// refused add their problems; the rows left out are listed in leftOut.
std::vector<PlannedRow> CheckRows(RowChecker& checker, const CsvText& csv, std::size_t first,
                                  std::vector<ImportProblem>& problems, RowsLeftOut& leftOut);

}  // namespace import_steps
