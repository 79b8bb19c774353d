/*
 * Matches a bank account's journal lines against bank statements, saves the marks, reports the
 * result and takes open lines into the next period. Opening finds the account, settles the
 * statement's date and balance, and fills a Reconciliation with copies of the open lines. Saving
 * opens the same statement again inside the change and writes only if the lines still agree. The
 * state kept between calls holds finished statements, one in progress at most, cleared lines by
 * journal record number, and lines carried from closed periods. A record without a statement date
 * is only marked; one with a date is cleared by that statement.
 */
#include "modules/reconcile/reconciliation.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "modules/import/line_import.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"
#include "records/file_transaction.h"
#include "records/fixed_text.h"
#include "store/journal_rules.h"
#include "store/posted_lines.h"

using bankrec::AccountState;
using bankrec::BankState;

namespace {

// A posted line's account against the chart's key, NULs read as blanks,
// without making a text of either.
bool SameAccount(std::string_view stored, const std::string& key) {
  // Only the stored side has its NULs mapped, so the key must already be padded with blanks to the
  // stored width: "1010" does not match "1010  ".
  if (stored.size() != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if ((stored[i] == '\0' ? ' ' : stored[i]) != key[i]) return false;
  return true;
}

bool IsBankAccount(const BookAccount& a) {
  return IsPostable(a.record) && KindOfCodes(a.record.accountCodes) == AccountKind::Asset;
}

// Up to the statement date: a line with no date is shown too, so that it
// can be found and mended.
bool UpTo(int order, int statementOrder) { return order < 0 || order <= statementOrder; }

// The account as typed is trimmed and refitted to the six-character key before the lookup, so
// blanks around it do not matter. The result belongs to books and must not outlive it. On null,
// refusal holds the reason.
const BookAccount* FindBankAccount(const ClientBooks& books, const std::string& account, std::string& refusal) {
  const std::string key = FixedText(TrimBlanks(account), 6);
  const BookAccount* a = books.FindAccount(key);
  if (!a) {
    refusal = "The account " + TrimBlanks(account) + " is not in the chart.";
    return nullptr;
  }
  if (!IsBankAccount(*a)) {
    refusal = "The account " + TrimBlanks(account) + " is not a postable asset account; only those are reconciled.";
    return nullptr;
  }
  return a;
}

// The lines open at statement `date` of the account: those not cleared by
// a finished statement before it. Lines cleared on `date` itself (a
// finished statement being reported) and lines marked (the statement in
// progress) come marked. False when the state no longer names the lines
// it cleared.
bool CollectLines(const ClientBooks& books, const AccountState* a, const std::string& date, bool finished,
                  Reconciliation& r, std::vector<ReconLine>* clearedBefore, std::string& refusal) {
  const int order = bankrec::DateOrder(date);
  // The state's records of the period's lines come by record number.
  const bankrec::ClearedLine* next = a && !a->lines.empty() ? a->lines.data() : nullptr;
  const bankrec::ClearedLine* const end = next ? next + a->lines.size() : nullptr;
  // Judges a line by the statement that cleared it. When February's finished statement is
  // reported, a line cleared in January is closed, one cleared in February is open and marked, and
  // one cleared in March is open but unmarked, since it was still outstanding then. For a
  // statement in progress, a line that has a statement is closed, and for the rest the saved mark
  // counts.
  auto state = [&](const std::string& statement, bool marked, bool& open, bool& mark) {
    if (finished) {
      const int at = bankrec::DateOrder(statement);
      open = statement.empty() || at >= order;
      mark = !statement.empty() && at == order;
    } else {
      open = statement.empty();
      mark = open && marked;
    }
  };
  // The book balance starts from the balance forward and gathers journal lines only; carried lines
  // are listed further down but not added to it. The account must be in the chart, since the
  // lookup is dereferenced at once; both callers have been through FindBankAccount by then.
  r.bookBalance = books.CountedBalanceForward(*books.FindAccount(r.account));
  r.lines.reserve(books.lines.size() / 2 + (a ? a->carried.size() : 0));
  for (std::size_t i = 0; i < books.lines.size(); ++i) {
    const PostedLine& line = books.lines[i];
    const int n = static_cast<int>(i) + 1;
    // Both lists are walked once, side by side: with records 3 and 9, next waits at 3 until n is
    // 3, then moves on to 9. This needs a->lines in ascending record order, which
    // SaveReconciliation restores by sorting.
    const bankrec::ClearedLine* found = next && next != end && next->record == n ? next++ : nullptr;
    const bool ours = SameAccount(line.Account(), r.account);  // a memo line's account is "*"
    if (found) {
      // Tested before the lines of other accounts are skipped, because a recorded number that now
      // falls on another account's line is itself a mismatch. For a line of this account, the
      // saved check value is compared with one worked out from its bytes.
      if (!ours || found->check != bankrec::LineCheck(line.Bytes().data())) {
        refusal = "The reconciliation of account " + TrimBlanks(r.account) + " names line " + std::to_string(n) +
                  ", which is no longer the line it cleared (journal-books check lists every such line).";
        return false;
      }
    }
    if (!ours) continue;
    const bool upTo = UpTo(bankrec::DateOrder(line.Date()), order);
    // Added whether the line is cleared or not, so this has to stand above the test that leaves
    // closed lines out. Lines dated after the statement do not count.
    if (upTo) r.bookBalance += line.Cents();
    bool open = true, mark = false;
    if (found) state(found->statement, found->statement.empty(), open, mark);
    if (!open) {
      if (clearedBefore) clearedBefore->emplace_back(n, 0, line.Date(), line.Reference(), line.Description(), line.Cents(), mark);
      continue;
    }
    // A marked line is listed even when it is dated after the statement. SaveReconciliation
    // rebuilds the marks from r.lines, so a marked line left out here would lose its mark at the
    // next save.
    if (upTo || mark) r.lines.emplace_back(n, 0, line.Date(), line.Reference(), line.Description(), line.Cents(), mark);
  }
  if (a)
    for (std::size_t k = 0; k < a->carried.size(); ++k) {
      const bankrec::CarriedLine& c = a->carried[k];
      bool open = true, mark = false;
      state(c.statement, c.marked, open, mark);
      // Closed lines end here when the caller wants no list of them; past this point clearedBefore
      // is dereferenced for a closed line. Carried lines are taken without a test of their date.
      if (!open && !clearedBefore) continue;
      (open ? r.lines : *clearedBefore).emplace_back(0, static_cast<int>(k) + 1, c.date, c.reference, c.description, c.cents, mark);
    }
  return true;
}

// The balance the statement of `date` starts from, and that statement's date.
void StartOf(const ClientBooks& books, const AccountState* a, const std::string& date, Reconciliation& r) {
  // The balance forward stands when there is no earlier statement. Otherwise the last earlier one
  // in the list wins, which is the latest because statements are appended in date order: with
  // January, February and March finished, March starts from February's balance.
  r.startBalance = books.CountedBalanceForward(*books.FindAccount(r.account));
  r.startStatement.clear();
  if (!a) return;
  const int order = bankrec::DateOrder(date);
  for (const bankrec::Statement& s : a->statements)
    if (bankrec::DateOrder(s.date) < order) {
      r.startBalance = s.balance;
      r.startStatement = s.date;
    }
}

}  // namespace

namespace {

// Fills the whole array: shorter text is padded with blanks and longer text is cut at N, so
// Printed can take all N characters without looking for an end.
template <std::size_t N>
void Keep(std::array<char, N>& into, std::string_view text) {
  if (text.size() == N) {
    std::memcpy(into.data(), text.data(), N);
    return;
  }
  for (std::size_t i = 0; i < N; ++i) into[i] = i < text.size() ? text[i] : ' ';
}
template <std::size_t N>
std::string Printed(const std::array<char, N>& text) {
  return PrintedText(std::string_view(text.data(), N));
}

}  // namespace

// The texts are copied into the line's own arrays, so a line stays usable after the books it was
// read from are gone.
ReconLine::ReconLine(int record, int carried, std::string_view date, std::string_view reference,
                     std::string_view description, MoneyCents cents, bool marked)
    : record(record), carried(carried), cents(cents), marked(marked) {
  Keep(date_, date);
  Keep(reference_, reference);
  Keep(description_, description);
}

std::string ReconLine::Date() const { return TrimBlanks(Printed(date_)); }
std::string ReconLine::Reference() const { return TrimBlanks(Printed(reference_)); }
std::string ReconLine::Description() const { return Printed(description_); }

std::string ReconLine::Name() const { return record > 0 ? std::to_string(record) : "C" + std::to_string(carried); }

// With a start of 1000.00, lines of 250.00 and -100.00 marked and one of 75.00 unmarked, the
// result is 1150.00.
MoneyCents Reconciliation::ClearedBalance() const {
  MoneyCents cleared = startBalance;
  for (const ReconLine& l : lines)
    if (l.marked) cleared += l.cents;
  return cleared;
}

// The pointer leads into lines, so it must not be used after lines are added or removed. Null
// means that no line has the name.
ReconLine* Reconciliation::Find(const std::string& name) {
  for (ReconLine& l : lines)
    if (l.Name() == name) return &l;
  return nullptr;
}

std::vector<BankAccountChoice> BankAccountChoices(const ClientBooks& books) {
  std::vector<BankAccountChoice> out;
  for (const BookAccount& a : books.accounts)
    if (IsBankAccount(a)) out.push_back({TrimBlanks(a.number), TrimRightBlanks(a.record.description)});
  return out;
}

ChangeResult DiscardReconciliation(const ClientAccess& access, const std::string& account) {
  if (!access.Ready()) return ChangeResult::Refuse(access.Refusal());
  const std::string& client = access.Directory();
  return MakeChange(access, [&](FileTransaction& transaction) {
    BankState state;
    std::string error;
    const bankrec::StateRead read = bankrec::ReadBankState(client, state, error, &transaction);
    if (read == bankrec::StateRead::Damaged)
      return ChangeResult::Refuse("The reconciliation state BANKREC cannot be read: " + error + ". Nothing was changed.");
    // Leans on the order of the StateRead values: those above Missing are failed reads. A missing
    // state goes on as an empty one, in which the account is not found, and so ends in the refusal
    // below.
    if (read > bankrec::StateRead::Missing) return ChangeResult::NotMade();
    AccountState* a = state.Find(bankrec::AccountKey(account));
    if (!a || !a->inProgress)
      return ChangeResult::Refuse("No statement of account " + TrimBlanks(account) +
                                  " is begun, so there is none to discard. Nothing was changed.");
    a->inProgress.reset();
    // Records without a statement date are the marks of the statement being discarded; those with
    // one belong to finished statements and stay.
    std::erase_if(a->lines, [](const bankrec::ClearedLine& c) { return c.statement.empty(); });
    for (bankrec::CarriedLine& c : a->carried) c.marked = false;
    // An account with nothing left is dropped from the state. It is matched by its address, and a
    // must not be used after this.
    if (a->statements.empty() && a->lines.empty() && a->carried.empty())
      std::erase_if(state.accounts, [&](const AccountState& x) { return &x == a; });
    if (!bankrec::WriteBankState(&transaction, client, state)) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}

std::optional<MoneyCents> ParseAmount(const std::string& input) {
  // Read as a bank statement's figures are: commas only between groups of
  // three digits, at most two decimals, within the money range.
  MoneyCents cents = 0;
  std::string reason;
  if (!ReadImportAmount(TrimBlanks(input), '.', cents, reason)) return std::nullopt;
  return cents;
}

bool OpenReconciliation(const ClientBooks& books, const BankState& state, const ReconciliationStart& start,
                        Reconciliation& r, std::string& refusal) {
  r = Reconciliation{};
  const BookAccount* account = FindBankAccount(books, start.account, refusal);
  if (!account) return false;
  r.account = account->number;
  r.accountName = TrimRightBlanks(account->record.description);
  const AccountState* a = state.Find(r.account);
  const bankrec::Statement* progress = a && a->inProgress ? &*a->inProgress : nullptr;
  // An empty date resumes the statement in progress, while a date given takes precedence over the
  // saved one, so a begun statement can be dated anew. The balance below follows the same rule.
  r.statementDate = start.statementDate.empty() && progress ? progress->date : start.statementDate;
  if (bankrec::DateOrder(r.statementDate) < 0) {
    refusal = start.statementDate.empty() ? "Give the statement date (mmddyy)."
                                          : "The statement date " + start.statementDate + " is not a date mmddyy.";
    return false;
  }
  // Dates are compared by their order and not as text, where mmddyy would put December of one year
  // after January of the next. The date of the last finished statement itself is refused too, so
  // the list stays strictly ascending, as StartOf needs.
  if (a && !a->statements.empty() &&
      bankrec::DateOrder(a->statements.back().date) >= bankrec::DateOrder(r.statementDate)) {
    refusal = "The statement of " + bankrec::SlashedDate(a->statements.back().date) + " of account " +
              TrimBlanks(r.account) + " is finished; the next statement is dated after it.";
    return false;
  }
  if (start.balance) {
    r.statementBalance = *start.balance;
  } else if (progress) {
    r.statementBalance = progress->balance;
  } else {
    refusal = "Give the statement's ending balance.";
    return false;
  }
  StartOf(books, a, r.statementDate, r);
  return CollectLines(books, a, r.statementDate, false, r, nullptr, refusal);
}

bool OpenReconciliation(const std::string& client, const ReconciliationStart& start, Reconciliation& r,
                        std::string& refusal) {
  ClientBooks books;
  std::string error;
  if (!LoadClientBooks(client, books, error, kBookLines | kBookChart)) {
    refusal = "The journal cannot be read: " + error + ".";
    return false;
  }
  BankState state;
  // A missing state passes as an empty one, which lets an account's first reconciliation open.
  if (bankrec::ReadBankState(client, state, error) > bankrec::StateRead::Missing) {
    refusal = "The reconciliation state BANKREC cannot be read: " + error + ".";
    return false;
  }
  return OpenReconciliation(books, state, start, r, refusal);
}

bool OpenReportedStatement(const ClientBooks& books, const BankState& state, const std::string& account,
                           const std::string& statementDate, Reconciliation& r, std::vector<ReconLine>& cleared,
                           std::string& refusal) {
  r = Reconciliation{};
  cleared.clear();
  const BookAccount* found = FindBankAccount(books, account, refusal);
  if (!found) return false;
  const AccountState* a = state.Find(found->number);
  const bankrec::Statement* finished = nullptr;
  // Without a date, a statement in progress goes first and leaves finished null; when none is
  // begun, the loop ends on the last finished one.
  if (a)
    for (const bankrec::Statement& s : a->statements)
      if (s.date == statementDate || (statementDate.empty() && !a->inProgress)) finished = &s;
  if (!finished) {
    // No balance is given, so that OpenReconciliation takes the one saved with the statement in
    // progress.
    ReconciliationStart start{account, statementDate.empty() ? "" : statementDate, std::nullopt};
    if (!a || !a->inProgress || (!statementDate.empty() && a->inProgress->date != statementDate)) {
      refusal = statementDate.empty()
                    ? "Account " + TrimBlanks(account) + " has no statement reconciled or begun."
                    : "Account " + TrimBlanks(account) + " has no statement of " + bankrec::SlashedDate(statementDate) + ".";
      return false;
    }
    start.statementDate = a->inProgress->date;
    if (!OpenReconciliation(books, state, start, r, refusal)) return false;
    for (const ReconLine& l : r.lines)
      if (l.marked) cleared.push_back(l);
    return true;
  }
  if (!finished->closedPeriod.empty()) {
    // Its lines are in that period's archive, which reads as a client.
    refusal = "The statement of " + bankrec::SlashedDate(finished->date) + " of account " + TrimBlanks(account) +
              " was finished in the period ending " + bankrec::SlashedDate(finished->closedPeriod) +
              "; its report is made from that period's archive, PERIOD-" + finished->closedPeriod + ".";
    return false;
  }
  r.account = found->number;
  r.accountName = TrimRightBlanks(found->record.description);
  r.statementDate = finished->date;
  r.statementBalance = finished->balance;
  StartOf(books, a, r.statementDate, r);
  std::vector<ReconLine> before;
  if (!CollectLines(books, a, r.statementDate, true, r, &before, refusal)) return false;
  for (const ReconLine& l : r.lines)
    if (l.marked) cleared.push_back(l);
  return true;
}

ChangeResult SaveReconciliation(const ClientAccess& access, const Reconciliation& r, bool finish) {
  // Only finishing asks for a difference of zero; a statement in progress is saved with whatever
  // difference it has.
  if (finish && !r.CanFinish())
    return ChangeResult::Refuse("The statement of " + bankrec::SlashedDate(r.statementDate) +
                                " is not finished: the difference is " + ShownMoney(r.Difference()) +
                                ", and a statement finishes at 0.00.");
  if (!access.Ready()) return ChangeResult::Refuse(access.Refusal());
  const std::string& client = access.Directory();
  auto change = [&](FileTransaction& transaction) {
    // Read afresh: what was shown must still be what the files hold.
    ClientBooks books;
    BankState state;
    std::string error;
    if (!LoadClientBooks(client, books, error, kBookLines | kBookChart, &transaction)) return ChangeResult::NotMade();
    if (bankrec::ReadBankState(client, state, error, &transaction) > bankrec::StateRead::Missing)
      return ChangeResult::NotMade();
    Reconciliation now;
    std::string refusal;
    // Opening with the date and balance of r applies the date rules again, so a statement that has
    // been finished since r was opened is refused here and not finished twice.
    ReconciliationStart start{r.account, r.statementDate, r.statementBalance};
    if (!OpenReconciliation(books, state, start, now, refusal))
      return ChangeResult::Refuse(refusal + " Nothing was changed.");
    // The counts must agree before the loop below, which reads now.lines at the positions of
    // r.lines.
    if (now.lines.size() != r.lines.size())
      return ChangeResult::Refuse("The lines of account " + TrimBlanks(r.account) +
                                  " have changed since the reconciliation was opened. Nothing was changed.");
    AccountState& a = state.Get(r.account);
    a.inProgress = bankrec::Statement{r.statementDate, r.statementBalance};
    // The period's marks anew: finished statements' records stay.
    std::vector<bankrec::ClearedLine> lines;
    for (const bankrec::ClearedLine& c : a.lines)
      if (!c.statement.empty()) lines.push_back(c);
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      const ReconLine& l = r.lines[i];
      // Lines must agree in position, name and amount; marks are not compared, since they are what
      // this save changes. A refusal halfway through leaves the files as they were, because only
      // the local state has been altered so far.
      if (l.Name() != now.lines[i].Name() || l.cents != now.lines[i].cents)
        return ChangeResult::Refuse("The lines of account " + TrimBlanks(r.account) +
                                    " have changed since the reconciliation was opened. Nothing was changed.");
      const std::string statement = finish ? r.statementDate : "";
      if (l.record > 0) {
        // An unmarked line gets no record, and that is what takes an earlier mark off. The check
        // value saved with a marked line lets CollectLines notice later that the number has come
        // to name a different line.
        if (l.marked)
          lines.push_back({l.record, bankrec::LineCheck(books.lines[static_cast<std::size_t>(l.record - 1)].Bytes().data()),
                           statement});
      } else {
        bankrec::CarriedLine& c = a.carried[static_cast<std::size_t>(l.carried - 1)];
        // Finishing trades the mark of a carried line for the statement's date; a line left
        // unmarked stays open for a later statement.
        c.marked = l.marked && !finish;
        if (l.marked && finish) c.statement = statement;
      }
    }
    std::sort(lines.begin(), lines.end(), [](const auto& x, const auto& y) { return x.record < y.record; });
    a.lines = std::move(lines);
    if (finish) {
      // Appending keeps the statements in date order, since OpenReconciliation has refused a date
      // not after the last one. StartOf and CarryReconciliationForward both rely on that order.
      a.statements.push_back(*a.inProgress);
      a.inProgress.reset();
    }
    if (!bankrec::WriteBankState(&transaction, client, state)) return ChangeResult::NotMade();
    return ChangeResult{};
  };
  return MakeChange(access, [&](FileTransaction& transaction) {
    ChangeResult result = change(transaction);
    // A read that failed made what was read look changed: the change's
    // failure, not a refusal.
    return !result.Made() && transaction.Failed() ? ChangeResult::NotMade() : result;
  });
}

// Works from the lines of r alone: unmarked ones are split into deposits and payments, and marked
// ones appear only when cleared is set, in a section at the end.
Report ReconciliationReport(const ClientBooks& books, const Reconciliation& r, bool cleared) {
  Report rep;
  rep.title = "Bank Reconciliation";
  rep.clientName = books.clientName;
  rep.periodEnd = ShownDate(books.settings.periodEnd);
  enum Column { kLine, kDate, kReference, kDescription, kAmount };
  rep.columns = {{"Line", "line", 6},
                 {"Date", "date", 8},
                 {"Ref", "reference", 5},
                 {"Description", "description", 40},
                 {"Amount", "amount", 16, true}};
  auto heading = [&](const std::string& text) {
    rep.AddRow(RowStyle::Group).cells[kDescription] = ReportCell::Text(text);
  };
  auto figure = [&](RowStyle style, const std::string& text, MoneyCents cents) {
    ReportRow& row = rep.AddRow(style);
    row.cells[kDescription] = ReportCell::Text(text);
    row.cells[kAmount] = ReportCell::Money(cents);
  };
  auto line = [&](const ReconLine& l) {
    ReportRow& row = rep.AddRow(RowStyle::Detail);
    row.cells[kLine] = ReportCell::Text(l.Name());
    row.cells[kDate] = ReportCell::Text(ShownDate(l.Date()));
    row.cells[kReference] = ReportCell::Text(l.Reference());
    row.cells[kDescription] = ReportCell::Text(l.Description());
    row.cells[kAmount] = ReportCell::Money(l.cents);
  };
  heading("Account " + TrimBlanks(r.account) + " " + r.accountName + ", statement of " + ShownDate(r.statementDate));
  MoneyCents deposits = 0, payments = 0;
  std::vector<const ReconLine*> inTransit, outstanding;
  for (const ReconLine& l : r.lines) {
    if (l.marked) continue;
    if (l.Deposit()) {
      deposits += l.cents;
      inTransit.push_back(&l);
    } else {
      payments += l.cents;
      outstanding.push_back(&l);
    }
  }
  // Payments keep the sign of their lines, so they are added here and turned round only for the
  // "Less" row. A statement balance of 1000.00 with a deposit of 200.00 and a payment of -50.00
  // gives 1150.00, with 50.00 shown as the payments.
  const MoneyCents adjusted = r.statementBalance + deposits + payments;
  figure(RowStyle::Detail, "Statement balance", r.statementBalance);
  figure(RowStyle::Detail, "Plus deposits in transit", deposits);
  figure(RowStyle::Detail, "Less outstanding payments", -payments);
  figure(RowStyle::Subtotal, "Adjusted balance", adjusted);
  figure(RowStyle::Detail, "Book balance", r.bookBalance);
  figure(RowStyle::Total, "Difference", adjusted - r.bookBalance);
  heading("Deposits in transit");
  for (const ReconLine* l : inTransit) line(*l);
  figure(RowStyle::Subtotal, "Total deposits in transit", deposits);
  heading("Outstanding payments");
  for (const ReconLine* l : outstanding) line(*l);
  figure(RowStyle::Subtotal, "Total outstanding payments", payments);
  if (cleared) {
    heading("Cleared on this statement");
    MoneyCents total = 0;
    for (const ReconLine& l : r.lines)
      if (l.marked) {
        line(l);
        total += l.cents;
      }
    figure(RowStyle::Subtotal, "Total cleared", total);
  }
  return rep;
}

// Must run while the closing period's lines are still in the journal, since the open ones are
// copied from there. Only accounts already in the state are carried. False means that a read or
// the write failed; having no state at all is a success with nothing to do.
bool CarryReconciliationForward(FileTransaction& change, const std::string& client, const std::string& periodEnd) {
  BankState state;
  std::string error;
  switch (bankrec::ReadBankState(client, state, error, &change)) {
    case bankrec::StateRead::Missing: return true;
    case bankrec::StateRead::Read: break;
    default: return false;
  }
  ClientBooks books;
  if (!LoadClientBooks(client, books, error, kBookLines, &change)) return false;
  // Built anew rather than edited, so that the cleared-line records stay behind: their numbers
  // refer to the closing period's journal and would name other lines in the next one.
  BankState next;
  for (const AccountState& a : state.accounts) {
    AccountState& n = next.Get(a.account);
    if (!a.statements.empty()) {
      // The last statement is enough for the next period: its balance is where the next one
      // starts, and its date is the one the next must come after.
      n.statements = {a.statements.back()};
      // Only a statement not yet stamped gets this period. One finished in March, with none
      // finished in April, still names March after April is closed, and so leads to the archive
      // that holds its lines.
      if (n.statements[0].closedPeriod.empty()) n.statements[0].closedPeriod = periodEnd;
    }
    n.inProgress = a.inProgress;
    for (const bankrec::CarriedLine& c : a.carried)
      if (c.Outstanding()) n.carried.push_back(c);
    std::map<int, const bankrec::ClearedLine*> byRecord;
    for (const bankrec::ClearedLine& c : a.lines) byRecord[c.record] = &c;
    for (std::size_t i = 0; i < books.lines.size(); ++i) {
      const PostedLine& line = books.lines[i];
      if (LineAccountKey(line) != a.account || IsMemoLine(line)) continue;
      auto found = byRecord.find(static_cast<int>(i) + 1);
      if (found != byRecord.end() && !found->second->statement.empty()) continue;
      n.carried.push_back({line.Date(), line.Reference(), line.Description(),
                           line.Cents(), periodEnd, "", found != byRecord.end()});
    }
  }
  return bankrec::WriteBankState(&change, client, next);
}
