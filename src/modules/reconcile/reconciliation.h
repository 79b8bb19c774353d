#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "ledger/bank_state.h"
#include "modules/maintenance/maintenance_change.h"
#include "modules/reports/client_books.h"
#include "modules/reports/report.h"

// Reconciling a bank account against the bank's statement: the lines the
// statement shows are marked cleared, the rest stay outstanding, and the
// statement is finished when the cleared balance is the statement's.

// A line the statement may show: one of the current period (by record
// number) or one carried in from an earlier period.
struct ReconLine {
  ReconLine() = default;
  // The texts as stored (cut or blank-filled to 6, 5 and 25 characters).
  ReconLine(int record, int carried, std::string_view date, std::string_view reference,
            std::string_view description, MoneyCents cents, bool marked);

  int record = 0;   // the line's record number; 0 for a carried line
  int carried = 0;  // 1-based place among the account's carried lines; 0 for a line of the period
  MoneyCents cents = 0;
  bool marked = false;
  bool Deposit() const { return cents >= 0; }
  // "17" for a line of the period, "C3" for the third carried line.
  std::string Name() const;
  // As printed: NULs as blanks, the date and reference without blanks at
  // either end, the description without those at its end.
  std::string Date() const;
  std::string Reference() const;
  std::string Description() const;

 private:
  // Kept as stored, so that opening a statement of thousands of lines
  // makes no text of its own per line.
  std::array<char, 6> date_{};
  std::array<char, 5> reference_{};
  std::array<char, 25> description_{};
};

struct Reconciliation {
  std::string account;      // 6 characters, the chart's key
  std::string accountName;  // its description, trimmed
  std::string statementDate;
  MoneyCents statementBalance = 0;
  // Where this statement starts: the last finished statement's balance, or
  // (first reconciliation) the balance forward at the start of the period.
  MoneyCents startBalance = 0;
  std::string startStatement;  // the last finished statement's date; "" from the balance forward
  // Every line not cleared by a finished statement and dated up to the
  // statement date (a line with no date too): the period's in record
  // order, then the carried ones.
  std::vector<ReconLine> lines;
  // The book balance at the statement date: the balance forward and every
  // line of the period dated up to it.
  MoneyCents bookBalance = 0;

  MoneyCents ClearedBalance() const;
  MoneyCents Difference() const { return statementBalance - ClearedBalance(); }
  bool CanFinish() const { return Difference() == 0; }
  // The line of that name (ReconLine::Name), or nullptr.
  ReconLine* Find(const std::string& name);
};

// A postable asset account of the chart, for the chooser.
struct BankAccountChoice {
  std::string number, name;  // trimmed
};
std::vector<BankAccountChoice> BankAccountChoices(const ClientBooks& books);

// Reads what a reconciliation of account needs. statementDate "" takes
// the statement in progress (refused when none); a balance not given takes
// the one in progress. Refusals say why in the user's words.
struct ReconciliationStart {
  std::string account, statementDate;
  std::optional<MoneyCents> balance;
};
bool OpenReconciliation(const std::string& client, const ReconciliationStart& start, Reconciliation& r,
                        std::string& refusal);
// The same on books and a state already read (the benchmark and the report).
bool OpenReconciliation(const ClientBooks& books, const bankrec::BankState& state, const ReconciliationStart& start,
                        Reconciliation& r, std::string& refusal);

// Keeps the marks and the statement in progress (Later), or, with finish,
// makes the statement finished: refused unless the difference is 0.00.
// One change of the change journal; refused, writing nothing, when the
// lines or the state have changed since the reconciliation was opened.
ChangeResult SaveReconciliation(const ClientAccess& access, const Reconciliation& r, bool finish);

// Drops the statement in progress of account (number as the chart keys it)
// and every mark made for it; the finished statements and what they
// cleared stay. One change of the change journal; refused when no
// statement is begun.
ChangeResult DiscardReconciliation(const ClientAccess& access, const std::string& account);

// "-1,234.50" as cents; nothing when the text is no amount.
std::optional<MoneyCents> ParseAmount(const std::string& text);

// The reconciliation report: statement balance, deposits in transit,
// outstanding payments, the adjusted balance, the book balance and the
// difference, each outstanding line; the cleared ones too with cleared.
Report ReconciliationReport(const ClientBooks& books, const Reconciliation& r, bool cleared);
// The statement to report: a finished one of that date, else the one in
// progress. Cleared lines of a finished statement are the lines it cleared.
bool OpenReportedStatement(const ClientBooks& books, const bankrec::BankState& state, const std::string& account,
                           const std::string& statementDate, Reconciliation& r, std::vector<ReconLine>& cleared,
                           std::string& refusal);

// At the close of the period ending periodEnd, before its journal is
// emptied: each account's state for the next period, its last finished
// statement and the one in progress kept, every line not cleared by a
// finished statement carried (from the lines as the archive keeps them).
// Nothing is written for a client without a state. False when the state
// or the lines cannot be read or the state written.
bool CarryReconciliationForward(FileTransaction& change, const std::string& client, const std::string& periodEnd);
