#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/reports/client_books.h"
#include "modules/reports/report.h"

// The reports over one period of one client (the year-to-date ledger over
// the fiscal year up to it).
enum class ReportKind {
  Journal,
  DetailLedger,
  TrialBalance,
  OpenInvoices,
  PayrollRegister,
  YearToDateLedger,
  BalanceSheet,
  IncomeStatement,
};

struct ReportInfo {
  ReportKind kind;
  std::string_view commandName;  // as journal-books names it
  std::string_view title;
};

// In menu order.
const std::vector<ReportInfo>& ReportKinds();
const ReportInfo* FindReportKind(std::string_view commandName);

// Every line in record order, subtotals per journal code, the journal and
// reference totals.
Report JournalReport(const ClientBooks& books);
// Per account: balance forward, each line with a running balance, the
// period totals and the ending balance; disagreements with the stored
// period totals noted.
Report DetailLedgerReport(const ClientBooks& books);
// Every account with a balance, in a debit and a credit column.
Report TrialBalanceReport(const ClientBooks& books);
// Open receivables by customer and payables by payee, aged from the period end.
Report OpenInvoicesReport(const ClientBooks& books);
// The period's payroll lines by employee and check.
Report PayrollRegisterReport(const ClientBooks& books);

// The balance sheet and the income statement over these books alone: the
// period and year-to-date columns (financial_statements.h builds them with
// any columns, over the archives too).
Report BalanceSheetOfPeriod(const ClientBooks& books);
Report IncomeStatementOfPeriod(const ClientBooks& books);
// Whether the kind is one of the two statements.
bool IsStatementKind(ReportKind kind);

// Per account over the periods of a fiscal year so far, in date order (the
// last the report's own): the opening balance at the start of the first,
// each period's lines with a running balance across the months, a
// subtotal at each period end, and a balance forward row where a period's
// balance forward is not where the one before it ended (a month not kept,
// or books that do not chain).
Report YearToDateLedgerReport(const std::vector<ClientBooks>& periods);

// A report over one period's books (the year-to-date ledger over that
// period alone).
Report BuildReport(ReportKind kind, const ClientBooks& books);
// The parts of the books (BookPart) a report reads.
unsigned PartsOfReport(ReportKind kind);

// A report of the kind with its title, client and period filled in.
Report ReportShell(const ClientBooks& books, ReportKind kind);
// Widens a text column to its longest cell, so that the text form cuts
// none of the report's own texts (those of a chart or a line fit already).
void FitColumnToTexts(Report& report, std::size_t column);
// A stored text as printed: NULs as blanks, trailing blanks removed.
std::string PrintedText(std::string_view stored);

// The account key of a posted line: its 6 stored bytes, NULs as blanks.
std::string LineAccountKey(const PostedLine& line);
