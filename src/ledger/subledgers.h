#pragma once
#include <string>

#include "ledger/subledger_records.h"
#include "records/money.h"
#include "records/record_file.h"
#include "session/posting_session.h"

class FileTransaction;

// Whether a call applies a posting or takes one back (with the amount
// negated). Taking back restores every amount the posting changed but
// never sets a date: the invoice date and the customer's dates of last
// invoice and payment stay as they are.
enum class SubledgerChange { Apply, TakeBack };

// Receivables ("$" lines) and payables ("." lines). text is the posting's
// description from its second character on, invoicingCode its last
// character (blank: the last character of text is used), amount the posting
// amount (negated to take a posting back), date "mmddyy". Each call opens
// every file it needs exclusively (read-only when read-write is refused)
// and closes them all before it returns. A code that cannot name a file of
// the client directory ("/", "\", NUL, "." or "..") updates nothing.
void UpdateReceivables(PostingSession& session, const std::string& reference,
                       const std::string& text, const std::string& invoicingCode,
                       MoneyCents amount, const std::string& date,
                       SubledgerChange change = SubledgerChange::Apply);
void UpdatePayables(PostingSession& session, const std::string& reference,
                    const std::string& text, const std::string& invoicingCode,
                    MoneyCents amount, const std::string& date,
                    SubledgerChange change = SubledgerChange::Apply);

// The record number of code (blank-filled to 6) in an index of 8-byte
// entries kept in ascending key order, or 0 when not found: below 25
// entries a scan from the first, otherwise a halving search.
int FindIndexedRecord(RecordFile& index, const std::string& code);

// The customer or payee code that a posting's text names, as the updates
// take it: its first 6 characters, cut before the first blank, blank-filled
// to 6.
std::string SubledgerCodeOf(const std::string& text);
// What one posting does to the three amounts of the invoice it names, by
// its invoicing code (receivables or payables rules). A figure that cannot
// take it refuses change, when one is given.
void ApplyInvoicingCode(bool receivables, char invoicingCode, MoneyCents amount, InvoiceRecord& invoice,
                        FileTransaction* change = nullptr);
