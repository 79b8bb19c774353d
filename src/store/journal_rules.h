#pragma once
#include <string>
#include <string_view>

// The rules every reader and writer of journal lines applies alike: the
// journal codes with a meaning of their own, which lines are memo lines,
// and which days belong to the current period. They work on the texts as
// stored (fixed width, NULs of a never-written field possible), so a check
// that reads raw records asks the same questions as the posting does.

// The prior-period adjustment journal: its lines go to the accounts'
// adjustments total, whatever their sign, and may be dated before the
// period's first day.
inline constexpr std::string_view kAdjustmentJournal = "PADJ";
// The codes that are always stored in capitals, however they were typed.
inline constexpr std::string_view kCapitalsJournals[] = {"PADJ", "REVJ", "RECJ"};

// True when the journal code, in capitals (a-z only), is "PADJ".
inline bool IsAdjustmentJournal(std::string_view journal) {
  if (journal.size() != kAdjustmentJournal.size()) return false;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    char c = journal[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kAdjustmentJournal[i]) return false;
  }
  return true;
}

// The code as it is stored: "PADJ", "REVJ" and "RECJ" in capitals whatever
// case they came in; every other code kept in the case it was typed.
std::string StoredJournalCode(std::string_view journal);

// True when an account field names a memo line: "*" once NULs and then
// blanks are trimmed from both ends. Memo lines never count in a total.
// Inline: the totals ask it of every line of the journal.
inline bool IsMemoAccount(std::string_view account) {
  if (account.find('*') == std::string_view::npos) return false;  // nearly every line
  // NULs from both ends first, then blanks, as TrimNulsAndBlanks does.
  auto strip = [](std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
  };
  return strip(strip(account, '\0'), ' ') == "*";
}

// The ledger export's own reading of the mark: an account that starts with
// "*". It differs from IsMemoAccount for "**" or "*1" (memo here, posted
// there) and for a "*" after blanks (posted here, memo there). No program
// of the suite stores such an account; the export keeps its documented
// reading so its output stays as it was.
bool StartsWithMemoMark(std::string_view account);

// The current period is the month the period end "mmddyy" falls in, up to
// its day. True when the date "mmddyy" is one of its days: the same month
// and year texts as the period end and a day text not after its day. False
// when either is not six characters.
bool InPeriod(std::string_view date, std::string_view periodEnd);
// The import reads dates with their full year, so it also asks for the
// century: a year whose last two digits match the period end's but that
// lies in another century (1925 against a period end in 2025) is outside.
// The period end's two-digit year is 2000-2049 or 1950-1999, and its
// fields are read as numbers, as the import always has.
bool InPeriod(int year, int month, int day, std::string_view periodEnd);
// The period's first day, "mm01yy"; "" for a period end that is not six
// characters.
std::string PeriodFirstDay(std::string_view periodEnd);
