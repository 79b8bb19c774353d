#pragma once
#include <memory>
#include <string>
#include <vector>

#include "modules/reports/financial_statements.h"

// The books a statement reads, loaded from a client: the period's own (the
// current books or its archive), last year's same period when a column
// asks for it, and for the income statement every period of the fiscal
// year up to it, for its chart. A missing archive leaves its books out
// (nullptr), which the statement shows as "not available". The caller
// holds the client's lock (shared for a command, the session's own in the
// window); nothing is written.
struct LoadedStatement {
  std::vector<std::unique_ptr<ClientBooks>> held;
  StatementBooks books;
};

// periodEnd "" is the current period. False, with the reason, when the
// client cannot be listed, no such period is kept, or the period's own
// books cannot be read.
bool LoadStatementBooks(const std::string& clientDirectory, StatementKind kind, const std::string& periodEnd,
                        const StatementColumns& columns, LoadedStatement& loaded, std::string& error);

// The statement itself, loaded and built.
bool BuildStatement(const std::string& clientDirectory, StatementKind kind, const std::string& periodEnd,
                    const StatementColumns& columns, Report& report, std::string& error);
