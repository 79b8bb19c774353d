#pragma once
#include <string>
#include <string_view>

// The rules every reader and writer of journal lines applies alike. They
// work on the texts as stored (fixed width, NULs of a never-written field
// possible), so a check that reads raw records asks the same questions as
// the posting does.

// The prior-period adjustment journal: its lines go to the accounts'
// adjustments total, whatever their sign, and may be dated before the
// period's first day.
inline constexpr std::string_view kAdjustmentJournal = "PADJ";
// The codes that are always stored in capitals, however they were typed.
inline constexpr std::string_view kCapitalsJournals[] = {"PADJ", "REVJ", "RECJ"};

// True when the journal code, in capitals (a-z only), is "PADJ".
bool IsAdjustmentJournal(std::string_view journal);
// The code as it is stored: "PADJ", "REVJ" and "RECJ" in capitals whatever
// case they came in; every other code kept in the case it was typed.
std::string StoredJournalCode(std::string_view journal);
