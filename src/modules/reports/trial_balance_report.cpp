#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "modules/reports/reports.h"
#include "records/fixed_text.h"

namespace {

enum Column { kAccount, kDescription, kDebit, kCredit };

struct Sides {
  MoneyCents debit = 0, credit = 0;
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

}  // namespace

Report TrialBalanceReport(const ClientBooks& books) {
  Report r = ReportShell(books, ReportKind::TrialBalance);
  r.columns = {{"Account", "account", 7}, {"Description", "description", 30},
               {"Debit", "debit", 16, true}, {"Credit", "credit", 16, true}};
  // A row per account at most, with a heading or a subtotal before it.
  r.rows.reserve(books.accounts.size() * 2 + 4);
  bool chartHasKinds = false;
  for (const BookAccount& a : books.accounts)
    chartHasKinds = chartHasKinds || KindOfCodes(a.record.accountCodes) != AccountKind::Unknown;

  Sides total, run;
  AccountKind runKind = AccountKind::Unknown;
  bool runOpen = false;
  const BookAccount* pendingHeading = nullptr;
  auto closeRun = [&] {
    if (runOpen && chartHasKinds && runKind != AccountKind::Unknown) AddSides(r, RowStyle::Subtotal, KindTotalText(runKind), run);
    run = Sides{};
    runOpen = false;
  };
  for (const BookAccount& a : books.accounts) {
    MoneyCents balance = books.Balance(a);
    if (balance == 0) {
      if (!IsPostable(a.record)) pendingHeading = &a;
      continue;
    }
    AccountKind kind = KindOfCodes(a.record.accountCodes);
    if (runOpen && kind != runKind) closeRun();
    if (pendingHeading) {
      r.AddRow(RowStyle::Group).cells[kDescription] = ReportCell::Text(TrimRightBlanks(pendingHeading->record.description));
      pendingHeading = nullptr;
    }
    runKind = kind;
    runOpen = true;
    ReportRow& row = r.AddRow(RowStyle::Detail);
    row.cells[kAccount] = ReportCell::Text(TrimRightBlanks(a.number));
    row.cells[kDescription] = ReportCell::Text(TrimRightBlanks(a.record.description));
    row.cells[balance > 0 ? kDebit : kCredit] = ReportCell::Money(balance > 0 ? balance : -balance);
    run.Add(balance);
    total.Add(balance);
  }
  closeRun();
  AddSides(r, RowStyle::Total, "Total", total);
  if (total.debit != total.credit) {
    ReportRow& row = r.AddRow(RowStyle::Total);
    row.cells[kDescription] = ReportCell::Text("Difference");
    MoneyCents d = total.debit - total.credit;
    row.cells[d > 0 ? kDebit : kCredit] = ReportCell::Money(d > 0 ? d : -d);
  }
  return r;
}
