#include "store/journal_rules.h"

#include "records/fixed_text.h"

bool IsAdjustmentJournal(std::string_view journal) {
  if (journal.size() != kAdjustmentJournal.size()) return false;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    char c = journal[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kAdjustmentJournal[i]) return false;
  }
  return true;
}

std::string StoredJournalCode(std::string_view journal) {
  std::string upper = ToUpperAscii(journal);
  for (std::string_view code : kCapitalsJournals)
    if (upper == code) return upper;
  return std::string(journal);
}
