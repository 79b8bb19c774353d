/*
 * Ties each report kind to its command name, its title, the function that builds it and the parts
 * of the books it reads. FindReportKind turns a command name into a kind, PartsOfReport tells what
 * must be loaded for it, and BuildReport hands the loaded books to that kind's builder. The table
 * and the two switches are separate lists, so a new kind needs an entry in each of them.
 */
#include "modules/reports/reports.h"

#include <algorithm>
#include <cctype>

#include "modules/reports/financial_statements.h"
#include "records/fixed_text.h"

namespace {

Report Blank(const ClientBooks& books, std::string_view title) {
  Report r;
  r.title = std::string(title);
  // Books without a client name are headed by their directory, so the heading still tells whose
  // they are.
  r.clientName = books.clientName.empty() ? books.clientDirectory : books.clientName;
  r.periodEnd = ShownDate(books.settings.periodEnd);
  return r;
}

}  // namespace

const std::vector<ReportInfo>& ReportKinds() {
  // Built once and kept until the program ends, so the pointers FindReportKind returns into it
  // stay valid.
  static const std::vector<ReportInfo> kinds = {
      {ReportKind::Journal, "journal", "Journal"},
      {ReportKind::DetailLedger, "ledger", "Detail Ledger"},
      {ReportKind::TrialBalance, "trial-balance", "Trial Balance"},
      {ReportKind::OpenInvoices, "open-invoices", "Open Invoices"},
      {ReportKind::PayrollRegister, "payroll", "Payroll Register"},
      {ReportKind::YearToDateLedger, "ytd-ledger", "Year-to-Date Detail Ledger"},
      {ReportKind::BalanceSheet, "balance-sheet", "Balance Sheet"},
      {ReportKind::IncomeStatement, "income-statement", "Income Statement"},
  };
  return kinds;
}

const ReportInfo* FindReportKind(std::string_view commandName) {
  for (const ReportInfo& info : ReportKinds())
    if (info.commandName == commandName) return &info;
  return nullptr;
}

Report BuildReport(ReportKind kind, const ClientBooks& books) {
  // A value outside the enumeration matches no case and gives this empty report, without title or
  // columns.
  Report r;
  switch (kind) {
    case ReportKind::Journal: r = JournalReport(books); break;
    case ReportKind::DetailLedger: r = DetailLedgerReport(books); break;
    case ReportKind::TrialBalance: r = TrialBalanceReport(books); break;
    case ReportKind::OpenInvoices: r = OpenInvoicesReport(books); break;
    case ReportKind::PayrollRegister: r = PayrollRegisterReport(books); break;
    // The braces make a list of one period holding a copy of the books.
    case ReportKind::YearToDateLedger: r = YearToDateLedgerReport({books}); break;
    case ReportKind::BalanceSheet: r = BalanceSheetOfPeriod(books); break;
    case ReportKind::IncomeStatement: r = IncomeStatementOfPeriod(books); break;
  }
  return r;
}

unsigned PartsOfReport(ReportKind kind) {
  switch (kind) {
    case ReportKind::Journal:
    case ReportKind::DetailLedger:
    case ReportKind::YearToDateLedger: return kBookLines | kBookChart;
    case ReportKind::TrialBalance:
    case ReportKind::BalanceSheet:
    case ReportKind::IncomeStatement: return kBookChartFigures;
    case ReportKind::OpenInvoices: return kBookParties;
    case ReportKind::PayrollRegister: return kBookLines | kBookEmployees;
  }
  // A kind without a case above gets every part, which costs loading time but leaves no figures
  // out.
  return kAllBookParts;
}

// Call it once the rows are in, as it measures their cells. The width only grows: at 10, a longest
// text of 14 makes it 14, one of 8 leaves it at 10.
void FitColumnToTexts(Report& report, std::size_t column) {
  if (column >= report.columns.size()) return;
  int& width = report.columns[column].width;
  for (const ReportRow& row : report.rows)
    if (column < row.cells.size() && !row.cells[column].isMoney)
      width = std::max(width, static_cast<int>(row.cells[column].text.size()));
}

Report ReportShell(const ClientBooks& books, ReportKind kind) {
  for (const ReportInfo& info : ReportKinds())
    if (info.kind == kind) return Blank(books, info.title);
  return Blank(books, "");
}

std::string LineAccountKey(const PostedLine& line) { return NulsToBlanks(line.Account()); }

// NULs turn into blanks before the trimming, so trailing NULs go too; leading blanks stay.
std::string PrintedText(std::string_view stored) {
  std::string text(stored);
  for (char& c : text)
    if (c == '\0') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Report BalanceSheetOfPeriod(const ClientBooks& books) {
  StatementBooks statement;
  // Only a pointer is kept, so the books are not copied and must last until the report is built.
  statement.period = &books;
  return BalanceSheetReport(statement, StatementColumns{});
}

Report IncomeStatementOfPeriod(const ClientBooks& books) {
  StatementBooks statement;
  statement.period = &books;
  return IncomeStatementReport(statement, StatementColumns{});
}

bool IsStatementKind(ReportKind kind) {
  return kind == ReportKind::BalanceSheet || kind == ReportKind::IncomeStatement;
}
