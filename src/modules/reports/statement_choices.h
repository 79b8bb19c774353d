#pragma once
#include <string>

#include "modules/maintenance/maintenance_change.h"
#include "modules/reports/financial_statements.h"

// The choices of the window's Financial Statements dialog, kept for the
// client in its file STATEMNT.SET (one 16-byte record; layout in
// docs/file-formats.md): the statement, the period (blank: the current
// one) and the columns.
struct StatementChoices {
  StatementKind kind = StatementKind::BalanceSheet;
  std::string periodEnd;  // mmddyy of a closed period; "" the current period
  StatementColumns columns;

  bool operator==(const StatementChoices&) const = default;
};

inline constexpr const char* kStatementChoicesFile = "STATEMNT.SET";
inline constexpr std::size_t kStatementChoicesSize = 16;

// The record's bytes, and the choices they hold (the defaults for a record
// that is not one: another size, an unknown statement letter, a period end
// that is not six digits, a column flag other than Y or N).
std::string EncodeStatementChoices(const StatementChoices& choices);
StatementChoices DecodeStatementChoices(const std::string& bytes);

// The client's kept choices; the defaults when it has none (the file is not
// made by reading it).
StatementChoices ReadStatementChoices(const std::string& clientDirectory);
// Keeps the choices, as one change of the change journal. Nothing is
// written when they are those kept already.
ChangeResult SaveStatementChoices(const ClientAccess& access, const StatementChoices& choices);
