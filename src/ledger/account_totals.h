#pragma once
#include <string>

#include "records/money.h"
#include "session/posting_session.h"

// The three period totals of an account (GLCOA offsets 63, 68, 73). Only
// those 15 bytes of the record are ever rewritten here.

// Every change here goes through the first COA.NDX entry of an account, as
// every lookup does: with a key listed twice, an amount must leave the same
// record it went to.

// A posting (or, with reversal, the taking back of a replaced line whose
// amount is already negated): reopens the chart files, finds the first
// COA.NDX entry of the account (cut or blank-filled to 6) and adds the
// amount to the prior-period adjustments when the journal code in capitals
// is "PADJ", else to the debits (0 and above) or credits (negative); with
// reversal, above 0 goes to the credits and 0 or below to the debits.
void UpdateAccountTotals(PostingSession& session, const std::string& journal,
                         const std::string& account, MoneyCents amount, bool reversal);

// Deleting a posted line: reopens the chart files; unless the account is
// the memo mark ("*" once NULs and blanks are trimmed), finds the first
// COA.NDX entry of the account (NULs and blanks trimmed) and
// subtracts the amount from the adjustments when the stored journal code is
// exactly "PADJ", else from the debits (amount 0 and above) or credits.
void TakeBackAccountTotals(PostingSession& session, const std::string& journal,
                           const std::string& account, MoneyCents amount);

// Inserting a line: reopens the chart files; unless the account is the
// memo mark, finds the first COA.NDX entry of the account cut or
// blank-filled to 6 (blanks trimmed) and adds the amount by the same
// choice, the journal code compared in capitals.
void AddInsertedAccountTotals(PostingSession& session, const std::string& journal,
                              const std::string& account, MoneyCents amount);
