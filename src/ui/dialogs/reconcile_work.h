#pragma once
#include <string>
#include <vector>

#include "modules/reconcile/reconciliation.h"
#include "modules/import/line_import.h"
#include "modules/reconcile/statement_match.h"

// What the Reconcile Bank Account dialog does, apart from its widgets: the
// accounts to choose from, the statement opened, the deposits and the
// payments as two lists with their marks, the three figures always shown,
// and Finish, Later and the match from the bank's file.
class ReconcileWork {
 public:
  explicit ReconcileWork(std::string clientDirectory) : client_(std::move(clientDirectory)) {}

  // The postable asset accounts, as the chooser shows them: "1010  Cash - Checking".
  std::vector<std::string> AccountChoices() const;
  // The account number of a choice as shown or typed ("1010  Cash" gives 1010).
  static std::string AccountOfChoice(const std::string& choice);
  // The statement in progress of the account, to fill the date and balance
  // in: "" when none.
  std::string StatementInProgress(const std::string& account, std::string& balanceText) const;

  // Opens the statement; false with why (for a message box).
  bool Open(const std::string& account, const std::string& statementDate, const std::string& balanceText,
            std::string& refusal);
  bool IsOpen() const { return open_; }

  struct Row {
    std::string mark;  // "X" cleared, "" not
    std::string date, reference, description, amount;
  };
  // The deposits (true) or the payments, in the order the statement lists them.
  std::vector<Row> Rows(bool deposits) const;
  // Marks or unmarks row k of a list.
  void Toggle(bool deposits, int k);

  std::string Title() const;  // "Account 1010 Cash - Checking, statement of 01/31/27"
  std::string ClearedText() const;
  std::string StatementText() const;
  std::string DifferenceText() const;
  bool CanFinish() const { return open_ && r_.CanFinish(); }

  // Later (finish false) keeps the marks; Finish makes the statement finished.
  ChangeResult Save(bool finish);
  // True while the marks differ from those of the statement as opened or
  // last kept: leaving or opening again would drop them.
  bool MarksUnkept() const { return open_ && Marks() != keptMarks_; }
  StatementMatch Match(const std::string& mapText, const std::string& csvText);
  // The rows the match found no line for, posted through the import with
  // the same map: the marks are kept first (as Later keeps them), and the
  // statement is opened again with the new lines. The outcome as the
  // import gives it.
  ImportOutcome PostUnmatched(const std::string& mapText, const StatementMatch& match);
  // True once lines have been posted (the window's list must be read again).
  bool LinesPosted() const { return linesPosted_; }
  // The reconciliation report of what is shown.
  Report ReportOfStatement(bool cleared) const;

  const Reconciliation& Current() const { return r_; }

 private:
  std::vector<int>& List(bool deposits) { return deposits ? deposits_ : payments_; }
  void Split();
  std::vector<bool> Marks() const;

  std::string client_;
  bool open_ = false;
  bool linesPosted_ = false;
  std::string account_, date_, balance_;  // as the statement was opened
  Reconciliation r_;
  std::vector<int> deposits_, payments_;  // places in r_.lines
  std::vector<bool> keptMarks_;           // r_.lines' marks as opened or last kept
};
