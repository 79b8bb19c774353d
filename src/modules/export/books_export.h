#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/reports/client_books.h"

// The period's books written out for other programs. Both read a
// ClientBooks loaded with its lines and its chart.

// A plain-text accounting journal (the format ledger and hledger read):
// the commodity, tags and accounts declared, an opening-balances
// transaction dated the first day of the period, then the period's lines
// in record order, one transaction per run of consecutive lines with the
// same journal code, date and reference, ended where the sum of its
// postings returns to zero. Texts are written so that neither reader
// takes any part of them for a date, a tag, a code or a comment.
std::string LedgerJournalText(const ClientBooks& books);

// Every period of a client (in date order, each loaded with its lines and
// chart) as one journal: one opening-balances transaction on the first
// period's first day, and before each later period's lines one that
// carries every account from where the period before ended to the
// balance forward the period counts ("Year-end close and balance forward"
// at the start of a fiscal year, where the income statement accounts
// start from zero and the year's net income is in retained earnings).
// Each period's lines are dated inside it (a prior-period adjustment or
// another line dated outside the period is written on the period's first
// or last day, its own date in its stored-date tag), and where the chart's
// stored totals of a period differ from its lines a last transaction
// "Period totals not in the lines" on the period end makes up the
// difference. So every account's balance at each period end is the trial
// balance of that period.
std::string AllPeriodsLedgerJournalText(const std::vector<ClientBooks>& periods);
// The same as CSV rows: period,record,journal,date,reference,description,
// account,amount, the rows of the opening balances, the balance forward
// steps and the stored totals with record and journal empty.
std::string AllPeriodsCsvText(const std::vector<ClientBooks>& periods);

// One CSV row per line, after a header:
// record,journal,date,reference,description,account,amount
std::string LinesCsvText(const ClientBooks& books);

// The name an account has in the journal: "KIND:NUMBER DESCRIPTION", the
// kind from the chart ("Unknown" for an account the chart does not name or
// gives no kind), the characters the format reserves replaced by "-".
std::string LedgerAccountName(const ClientBooks& books, std::string_view accountKey6);

// A stored "mmddyy" as "YYYY-MM-DD" (years below 50 in this century);
// "" when it is not a date.
std::string IsoDate(std::string_view mmddyy);
