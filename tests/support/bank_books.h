#pragma once
#include <string>
#include <vector>

#include "ledger/bank_state.h"

// A reconciliation state for the client's accounts: every line posted to
// each cleared on the statement of statementDate but the account's last,
// which is marked for the statement in progress. Written straight into the
// client's BANKREC; returns how many lines it names.
int WriteClearedState(const std::string& client, const std::vector<std::string>& accounts,
                      const std::string& statementDate);

// Where the state and the lines disagree ("" when they agree): a line it
// names beyond the count, posted to another account or with other bytes.
std::string StateDisagreement(const std::string& client);
