#pragma once
#include <string>
#include <string_view>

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
