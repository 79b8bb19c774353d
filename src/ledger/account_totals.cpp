#include "ledger/account_totals.h"

#include "ledger/chart.h"
#include "ledger/checked_figures.h"
#include "records/fixed_text.h"
#include "store/posted_lines.h"
#include "store/journal_rules.h"

namespace {

enum class Total { Debits, Credits, Adjustments };

// Returns a reference into the record, so the helper reads and replaces a total through the same
// choice.
MoneyCents& TotalOf(CoaRecord& record, Total total) {
  switch (total) {
    case Total::Debits: return record.periodDebits;
    case Total::Credits: return record.periodCredits;
    case Total::Adjustments: break;
  }
  return record.priorPeriodAdjustments;
}

const char* NameOf(Total total) {
  switch (total) {
    case Total::Debits: return "period debits";
    case Total::Credits: return "period credits";
    case Total::Adjustments: break;
  }
  return "prior-period adjustments";
}

// Adds delta to one total of the account at record n and writes the record
// back; only the three period totals are re-encoded. A total that cannot
// take delta is left as it is, and the change refused.
void ApplyToTotal(PostingSession& session, int n, const std::string& account, Total total, MoneyCents delta) {
  if (n == 0) return;
  CoaRecord record = ReadCoaRecord(session, n);
  // The figure is named only for a sum that is refused: every posting
  // comes here, and nearly every sum is held.
  std::optional<MoneyCents> sum = CheckedSum(TotalOf(record, total), delta);
  if (!sum)
    sum = AddToFigure(session.change, TotalOf(record, total), delta,
                      {"GLCOA", std::string(NameOf(total)) + " of account " + TrimBlanks(account)});
  if (!sum) return;
  TotalOf(record, total) = *sum;
  WriteCoaRecord(session, n, record);
}

// The account key of the delete and insert forms: blanks (and NULs) trimmed,
// cut or blank-filled to 6.
std::string TrimmedKey(std::string account) {
  return FixedText(TrimNulsAndBlanks(account), 6);
}

}  // namespace

void UpdateAccountTotals(PostingSession& session, const std::string& journal,
                         const std::string& account, MoneyCents amount, bool reversal) {
  OpenChartFiles(session, false);
  int n = FindAccountRecord(session, account);
  if (n == 0) return;
  Total total;
  if (IsAdjustmentJournal(journal))
    total = Total::Adjustments;
  else if (!reversal)
    total = amount >= 0 ? Total::Debits : Total::Credits;
  else
    total = amount > 0 ? Total::Credits : Total::Debits;
  ApplyToTotal(session, n, account, total, amount);
}

void TakeBackAccountTotals(PostingSession& session, const std::string& journal,
                           const std::string& account, MoneyCents amount) {
  OpenChartFiles(session, false);
  if (IsMemoAccount(account)) return;
  int n = FindAccountRecord(session, TrimmedKey(account), IndexMatch::First);
  // The code exactly as given: the delete hands it over in capitals.
  Total total = journal == kAdjustmentJournal ? Total::Adjustments
                : amount >= 0     ? Total::Debits
                                  : Total::Credits;
  ApplyToTotal(session, n, account, total, -amount);
}

void AddInsertedAccountTotals(PostingSession& session, const std::string& journal,
                              const std::string& account, MoneyCents amount) {
  OpenChartFiles(session, false);
  if (IsMemoAccount(account)) return;
  int n = FindAccountRecord(session, TrimmedKey(FixedText(account, 6)), IndexMatch::First);
  Total total = IsAdjustmentJournal(journal) ? Total::Adjustments
                : amount >= 0                ? Total::Debits
                                             : Total::Credits;
  ApplyToTotal(session, n, account, total, amount);
}
