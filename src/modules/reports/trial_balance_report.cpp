/*
 * Prints the accounts that have a balance in chart order, debits and credits in separate columns,
 * with a subtotal after each run of accounts of one known kind. TrialBalanceOf makes a single
 * pass, holding back a heading until an account below it has something to show. Each balance goes
 * into both the running subtotal and the grand total. The small overloads let the same template
 * read either form of the chart.
 */
#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "modules/reports/reports.h"
#include "records/fixed_text.h"

namespace {

enum Column { kAccount, kDescription, kDebit, kCredit };

struct Sides {
  MoneyCents debit = 0, credit = 0;
  // A positive balance is a debit, a negative one a credit stored without its sign. The sides are
  // not netted: 500 and then -200 give debit 500 and credit 200.
  void Add(MoneyCents balance) { (balance > 0 ? debit : credit) += balance > 0 ? balance : -balance; }
};

void AddSides(Report& r, RowStyle style, const std::string& text, const Sides& s) {
  ReportRow& row = r.AddRow(style);
  row.cells[kDescription] = ReportCell::Text(text);
  row.cells[kDebit] = ReportCell::Money(s.debit);
  row.cells[kCredit] = ReportCell::Money(s.credit);
}

std::string KindTotalText(AccountKind kind) {
  switch (kind) {
    case AccountKind::Asset: return "Total Assets";
    case AccountKind::Liability: return "Total Liabilities";
    case AccountKind::Equity: return "Total Equity";
    case AccountKind::Income: return "Total Income";
    case AccountKind::Expense: return "Total Expenses";
    case AccountKind::Unknown: break;
  }
  return "Total";
}

// The account's texts and codes, read the same from either form of the chart.
std::string_view NumberOf(const BookAccount& a) { return a.number; }
std::string_view NumberOf(const ChartAccount& a) { return a.Number(); }
std::string_view DescriptionOf(const BookAccount& a) { return a.record.description; }
std::string_view DescriptionOf(const ChartAccount& a) { return a.Description(); }
std::string_view CodesOf(const BookAccount& a) { return a.record.accountCodes; }
std::string_view CodesOf(const ChartAccount& a) { return a.Codes(); }

// A stored text as a cell, trailing blanks removed: copied once, straight
// into the cell (ReportCell::Text of the trimmed text, without the string
// between).
void PutStoredText(ReportCell& cell, std::string_view stored) {
  // The cell must be a fresh one from AddRow, as cents is left as it was.
  const std::string_view text = RightBlanksTrimmed(stored);
  cell.isMoney = false;
  cell.empty = text.empty();
  cell.text.assign(text);
}

template <typename Account>
Report TrialBalanceOf(const ClientBooks& books, const std::vector<Account>& accounts) {
  Report r = ReportShell(books, ReportKind::TrialBalance);
  r.columns = {{"Account", "account", 7}, {"Description", "description", 30},
               {"Debit", "debit", 16, true}, {"Credit", "credit", 16, true}};
  // A row per account at most, with a heading or a subtotal before it.
  r.rows.reserve(accounts.size() * 2 + 4);
  bool chartHasKinds = false;
  for (const Account& a : accounts) chartHasKinds = chartHasKinds || KindOfCodes(CodesOf(a)) != AccountKind::Unknown;

  Sides total, run;
  AccountKind runKind = AccountKind::Unknown;
  bool runOpen = false;
  // The latest heading not yet printed. A later heading replaces it, so one with no balances
  // beneath it never appears.
  const Account* pendingHeading = nullptr;
  // Clears the run even when no subtotal is printed, so amounts of an unknown kind do not leak
  // into the next one.
  auto closeRun = [&] {
    if (runOpen && chartHasKinds && runKind != AccountKind::Unknown) AddSides(r, RowStyle::Subtotal, KindTotalText(runKind), run);
    run = Sides{};
    runOpen = false;
  };
  for (const Account& a : accounts) {
    MoneyCents balance = books.Balance(a);
    if (balance == 0) {
      // An account that takes no postings and has no balance is treated as a heading; other
      // accounts at zero are skipped.
      if (!IsPostableCodes(CodesOf(a))) pendingHeading = &a;
      continue;
    }
    AccountKind kind = KindOfCodes(CodesOf(a));
    // Closed before the pending heading is written, so the subtotal stands above the next group's
    // heading. A kind that comes back later in the chart starts a new run with its own subtotal.
    if (runOpen && kind != runKind) closeRun();
    if (pendingHeading) {
      PutStoredText(r.AddRow(RowStyle::Group).cells[kDescription], DescriptionOf(*pendingHeading));
      pendingHeading = nullptr;
    }
    runKind = kind;
    runOpen = true;
    ReportRow& row = r.AddRow(RowStyle::Detail);
    PutStoredText(row.cells[kAccount], NumberOf(a));
    PutStoredText(row.cells[kDescription], DescriptionOf(a));
    row.cells[balance > 0 ? kDebit : kCredit] = ReportCell::Money(balance > 0 ? balance : -balance);
    run.Add(balance);
    total.Add(balance);
  }
  // The loop closes a run only when the kind changes, so the last one is closed here, ahead of the
  // total.
  closeRun();
  AddSides(r, RowStyle::Total, "Total", total);
  // The difference is shown on the larger side: debits of 1000 against credits of 900 put 100 in
  // the debit column.
  if (total.debit != total.credit) {
    ReportRow& row = r.AddRow(RowStyle::Total);
    row.cells[kDescription] = ReportCell::Text("Difference");
    MoneyCents d = total.debit - total.credit;
    row.cells[d > 0 ? kDebit : kCredit] = ReportCell::Money(d > 0 ? d : -d);
  }
  return r;
}

}  // namespace

// Over the chart as loaded: the full records when the books hold them,
// otherwise the figures read for a report of balances.
Report TrialBalanceReport(const ClientBooks& books) {
  // With both lists empty the report still has its Total row, at zero.
  return books.accounts.empty() ? TrialBalanceOf(books, books.chartAccounts) : TrialBalanceOf(books, books.accounts);
}

