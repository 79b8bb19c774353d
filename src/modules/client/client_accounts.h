#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ledger/account_kind.h"
#include "modules/client/client_creation.h"
#include "session/client_file.h"

// The accounts that CLIENT names, judged against a chart: the one rule the
// settings dialog, the new-client dialog, journal-books new and
// journal-books settings share.

// What the rule needs of one account of the chart.
struct NamedAccount {
  AccountKind kind = AccountKind::Unknown;
  bool postable = false;
};
// Looks an account number up (as typed, without its padding); nullopt when
// the chart has no such account.
using AccountFinder = std::function<std::optional<NamedAccount>(const std::string& number)>;

// The chart of an existing client, read when first asked. A client without
// chart files has no account (nothing is created).
AccountFinder ClientChartAccounts(const std::string& clientDirectory);
// The accounts a new client starts with; empty (nothing to judge by) for
// the empty chart, whose accounts are still to come.
AccountFinder StarterChartAccounts(StarterChart chart);

// Where a client starts with the standard chart, a blank first income
// account becomes 4000 and a blank retained earnings account 3900, the
// chart's own.
void ApplyStarterChartDefaults(ClientFields& fields, StarterChart chart);

// Every problem of CheckClientFields, and the retained earnings account
// (where the close of a fiscal year puts its net income) against the
// chart: when not blank, an account of the chart that accepts postings and
// is of kind equity. With no chart (an empty finder) only the form of the
// number is checked.
std::vector<FieldProblem> CheckClientSettings(const ClientFields& fields, const AccountFinder& chart);
