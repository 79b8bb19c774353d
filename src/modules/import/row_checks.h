#pragma once
#include <map>
#include <string>
#include <vector>

#include "modules/import/import_rows.h"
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

class RowChecker {
 public:
  RowChecker(PostingSession& session, const ImportMap& map, const ColumnIndex& columns)
      : s_(session), map_(map), columns_(columns) {
    // Rules match without regard to case, for every letter of the code
    // page ("café" finds "CAFÉ"): texts and descriptions compared in
    // capitals, as stored.
    for (const ImportRule& rule : map_.rules) ruleTexts_.push_back(UpperOfStored(rule.text));
  }

  // Checks one row; false with the reasons added to problems.
  bool Check(const CsvRecord& record, PlannedRow& row, std::vector<ImportProblem>& problems);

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
  std::string RuleAccount(const std::string& description) const;
  const AccountOutcome& CheckAccount(const std::string& text);

  PostingSession& s_;
  const ImportMap& map_;
  const ColumnIndex& columns_;
  std::vector<std::string> ruleTexts_;  // the rules' texts in capitals
  std::map<std::string, AccountOutcome> accounts_;
};

// Every row from first on checked; the rows that pass, planned.
std::vector<PlannedRow> CheckRows(RowChecker& checker, const CsvText& csv, std::size_t first,
                                  std::vector<ImportProblem>& problems);

}  // namespace import_steps
