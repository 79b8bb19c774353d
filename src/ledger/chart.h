#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ledger/coa_record.h"
#include "records/index_entry.h"
#include "session/posting_session.h"

// The chart of accounts of the client: GLCOA (213-byte accounts, others may
// read while it is open), COA.NDX (8-byte index entries) and SYNONYM.NDX
// (12-byte synonyms), the last two opened exclusively.

// Closes and reopens GLCOA and COA.NDX (and SYNONYM.NDX when withSynonyms)
// so changes made by the maintenance module are seen; they then stay open.
// While a HeldChart holds them, nothing is reopened.
void OpenChartFiles(PostingSession& session, bool withSynonyms);

// For a command that posts many lines in one change under the client lock,
// where nobody else can change the chart: the three chart files are opened
// once, part of the session's change, and stay open while this lives, and
// COA.NDX is read once, so each lookup of an account is made in memory
// instead of reopening and reading the files for every posted line. The
// index and the number of accounts are taken as they are now: the holder
// must not add accounts or change the index meanwhile (postings only change
// the accounts' totals). The window's own postings never hold the chart:
// they reopen it before each use, as the maintenance module may have
// changed it between two lines.
class HeldChart {
 public:
  explicit HeldChart(PostingSession& session);
  ~HeldChart();
  HeldChart(const HeldChart&) = delete;
  HeldChart& operator=(const HeldChart&) = delete;

 private:
  PostingSession& session_;
};

// The record number of the first (or last) COA.NDX entry whose 6 key bytes
// equal the account text cut or blank-filled to 6 characters (case and
// leading blanks matter), or 0 when none does. Entries whose record number
// is not a record of GLCOA are ignored. Uses the files as they are open.
int FindAccountRecord(PostingSession& session, const std::string& account,
                      IndexMatch match = IndexMatch::First);

// How COA.NDX lists one account: the record of its first entry (the one
// every lookup and every posting uses, 0 when none) and how many entries
// carry its key and name a record of GLCOA. A key listed more than once is
// an error of the chart that its check reports. Uses the files as they are
// open.
struct AccountEntries {
  int recordNumber = 0;
  int entries = 0;
  bool Duplicated() const { return entries > 1; }
};
AccountEntries FindAccountEntries(PostingSession& session, const std::string& account);

// The chart's check of its index: every key that more than one entry of
// COA.NDX carries (entries naming no record of GLCOA left out), in the
// order of their first entries, each with its record numbers in index
// order. Uses the files as they are open.
struct DuplicateAccountKey {
  std::string key;  // 6 bytes as stored
  std::vector<int> recordNumbers;
};
std::vector<DuplicateAccountKey> DuplicateAccountKeys(PostingSession& session);

// Account record n of GLCOA (zeros when it cannot be read).
CoaRecord ReadCoaRecord(PostingSession& session, int recordNumber);
bool WriteCoaRecord(PostingSession& session, int recordNumber, const CoaRecord& record);

// An account accepts postings when character 1 or 12 of its codes is "R".
bool IsPostable(const CoaRecord& record);
// The same rule over the 27 account codes as stored.
bool IsPostableCodes(std::string_view accountCodes);

// Accounts at or above the client's first income account (the 6-character
// numbers compared byte by byte) are income-statement accounts.
bool IsIncomeStatementAccount(const ClientSettings& client, std::string_view account);

// The figure of the balance line: the three period totals plus the balance
// forward, which counts as zero in the first period of the fiscal year for
// an account at or above the client's first income account. Both numbers
// are compared as the index holds them, cut or blank-filled to 6, so "4000"
// typed without its padding is the account "4000  ".
MoneyCents AccountBalance(const PostingSession& session, const CoaRecord& record, std::string_view account);
// The same from the four figures, for a caller that holds them apart from a
// record (a balance forward alone passes zero period totals).
MoneyCents AccountBalance(const PostingSession& session, MoneyCents periodDebits, MoneyCents periodCredits,
                          MoneyCents priorPeriodAdjustments, MoneyCents balanceForward, std::string_view account);

// What validating an account found. The caller applies the effects to the
// window in this order: each synonym resolution (caller's text, entry line,
// field 106), then the message or the two information lines.
struct AccountCheck {
  int status = 1;                  // 0 accepted, 1 rejected
  bool noAccount = false;          // the memo mark "*": accepted without a lookup, nothing shown
  bool synonymResolved = false;
  std::vector<std::string> resolutions;  // every 6-character account a synonym led to, in order
  std::string resolvedAccount;     // the last of them (6 characters)
  bool nonPosting = false;         // rejected: show "NON-POSTING ACCOUNT"
  int recordNumber = 0;            // GLCOA record of the accepted account
  MoneyCents balance = 0;
  std::string infoLine1;           // " Account Description:  " + 30 characters
  std::string infoLine2;           // " Balance:  " + "###,###,###.##"
};

// Reopens the chart files (synonyms included), resolves synonyms (each code
// is tried once; a cycle ends rejected), checks existence and the postable
// rule. Touches no window.
AccountCheck ValidateAccount(PostingSession& session, const std::string& account);
