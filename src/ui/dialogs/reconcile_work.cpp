/*
 * Keeps one bank reconciliation in memory while its lines are marked off against a statement. Open
 * loads it into r_, and Split then sorts the positions of its lines into deposits_ and payments_.
 * Rows and Toggle both go through these two lists, so a row number stays tied to its line until
 * the next Open. Marks change only in memory until Save writes them, and keptMarks_ holds them as
 * last opened or saved.
 */
#include "ui/dialogs/reconcile_work.h"

#include <algorithm>

#include "modules/reports/report_render.h"
#include "records/fixed_text.h"

std::vector<std::string> ReconcileWork::AccountChoices() const {
  ClientBooks books;
  std::string error;
  std::vector<std::string> out;
  // A chart that cannot be loaded gives an empty list; the error text is not passed on.
  if (!LoadClientBooks(client_, books, error, kBookChart)) return out;
  for (const BankAccountChoice& c : BankAccountChoices(books)) out.push_back(FixedText(c.number, 6) + "  " + c.name);
  return out;
}

// Cuts at the first blank, so "1010    Checking" gives "1010"; a bare number without a blank comes
// back whole.
std::string ReconcileWork::AccountOfChoice(const std::string& choice) {
  const std::string text = TrimBlanks(choice);
  return text.substr(0, text.find(' '));
}

std::string ReconcileWork::StatementInProgress(const std::string& account, std::string& balanceText) const {
  bankrec::BankState state;
  std::string error;
  // A state that cannot be read gives the same "" as no statement in progress, and balanceText is
  // then left untouched.
  if (bankrec::ReadBankState(client_, state, error) != bankrec::StateRead::Read) return "";
  const bankrec::AccountState* a = state.Find(FixedText(account, 6));
  if (!a || !a->inProgress) return "";
  balanceText = TrimBlanks(ShownMoney(a->inProgress->balance));
  return a->inProgress->date;
}

bool ReconcileWork::Open(const std::string& account, const std::string& statementDate, const std::string& balanceText,
                         std::string& refusal) {
  const std::optional<MoneyCents> balance = ParseAmount(balanceText);
  if (!balance) {
    refusal = "The statement's ending balance \"" + balanceText + "\" is not an amount.";
    return false;
  }
  // Opened into a local first, so a refusal leaves the current reconciliation and its lists as
  // they were.
  Reconciliation r;
  if (!OpenReconciliation(client_, {AccountOfChoice(account), TrimBlanks(statementDate), balance}, r, refusal))
    return false;
  r_ = std::move(r);
  open_ = true;
  // Kept as passed in, because PostUnmatched opens the same statement again from these three.
  account_ = account;
  date_ = statementDate;
  balance_ = balanceText;
  Split();
  keptMarks_ = Marks();
  return true;
}

std::vector<bool> ReconcileWork::Marks() const {
  std::vector<bool> marks;
  for (const ReconLine& l : r_.lines) marks.push_back(l.marked);
  return marks;
}

void ReconcileWork::Split() {
  deposits_.clear();
  payments_.clear();
  // The lists hold positions in r_.lines, not copies, so a mark set through a list lands in the
  // reconciliation itself.
  for (std::size_t i = 0; i < r_.lines.size(); ++i) List(r_.lines[i].Deposit()).push_back(static_cast<int>(i));
  // As a statement lists them: by date, the oldest (the carried ones) first.
  for (std::vector<int>* list : {&deposits_, &payments_})
    std::stable_sort(list->begin(), list->end(), [this](int a, int b) {
      return bankrec::DateOrder(r_.lines[static_cast<std::size_t>(a)].Date()) <
             bankrec::DateOrder(r_.lines[static_cast<std::size_t>(b)].Date());
    });
}

std::vector<ReconcileWork::Row> ReconcileWork::Rows(bool deposits) const {
  std::vector<Row> rows;
  for (int i : deposits ? deposits_ : payments_) {
    const ReconLine& l = r_.lines[static_cast<std::size_t>(i)];
    rows.push_back({l.marked ? "X" : "", ShownDate(l.Date()), l.Reference(), l.Description(), TrimBlanks(ShownMoney(l.cents))});
  }
  return rows;
}

// k is a row of the list Rows shows: with deposits_ holding {4, 1}, k = 1 flips r_.lines[1]. A k
// outside the list does nothing.
void ReconcileWork::Toggle(bool deposits, int k) {
  const std::vector<int>& list = List(deposits);
  if (k < 0 || k >= static_cast<int>(list.size())) return;
  ReconLine& l = r_.lines[static_cast<std::size_t>(list[static_cast<std::size_t>(k)])];
  l.marked = !l.marked;
}

std::string ReconcileWork::Title() const {
  return "Account " + TrimBlanks(r_.account) + " " + r_.accountName + ", statement of " + ShownDate(r_.statementDate);
}
std::string ReconcileWork::ClearedText() const { return TrimBlanks(ShownMoney(r_.ClearedBalance())); }
std::string ReconcileWork::StatementText() const { return TrimBlanks(ShownMoney(r_.statementBalance)); }
std::string ReconcileWork::DifferenceText() const { return TrimBlanks(ShownMoney(r_.Difference())); }

ChangeResult ReconcileWork::Save(bool finish) {
  ChangeResult result = SaveReconciliation(ClientAccess::LockHeldByCaller(client_), r_, finish);
  // After a failed save keptMarks_ stays as it was, so the unsaved marks still differ from it.
  if (result.Made()) keptMarks_ = Marks();
  return result;
}

StatementMatch ReconcileWork::Match(const std::string& mapText, const std::string& csvText) {
  return MatchStatement(r_, mapText, csvText);
}

ImportOutcome ReconcileWork::PostUnmatched(const std::string& mapText, const StatementMatch& match) {
  ImportOutcome out;
  out.status = ImportOutcome::Status::Failed;
  ImportMap map;
  if (!ParseImportMap(mapText, map).empty() || match.unmatched.empty()) return out;
  // Saved before the import because the Open below replaces r_, and marks held only in memory
  // would go with it.
  if (const ChangeResult kept = Save(false); !kept.Made()) {
    out.failure = kept.Message();
    return out;
  }
  out = ImportLines(client_, map, match.unmatchedText, ImportOptions{});
  if (out.status == ImportOutcome::Status::Imported && out.rows > 0) linesPosted_ = true;
  std::string refusal;
  Open(account_, date_, balance_, refusal);
  return out;
}

Report ReconcileWork::ReportOfStatement(bool cleared) const {
  ClientBooks books;
  std::string error;
  LoadClientBooks(client_, books, error, kBookLines | kBookChart);
  return ReconciliationReport(books, r_, cleared);
}
