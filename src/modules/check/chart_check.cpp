#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "ledger/coa_record.h"
#include "modules/check/checker.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace client_check {

// Each account's three period totals against what its lines give.
void Checker::CheckAccountTotals() {
  const StoredFile& chart = File("GLCOA");
  const std::int64_t records = chartRecords_;
  std::vector<bool> checked(static_cast<std::size_t>(records) + 1, false);
  for (const IndexEntry& e : chartEntries_) {
    const std::int16_t n = e.recordNumber;
    if (n < 1 || n > records || checked[static_cast<std::size_t>(n)]) continue;
    if (accountRecord_.Find(PackKey(reinterpret_cast<const std::uint8_t*>(e.key.data()))) != n)
      continue;  // a later entry of a key: no line reaches it
    checked[static_cast<std::size_t>(n)] = true;
    const StoredFile::View record = chart.At(n, CoaRecord::kSize);
    const Totals& t = totals_[static_cast<std::size_t>(n)];
    auto compare = [&](const char* name, FieldPlace place, MoneyCents lines) {
      const MoneyCents stored = DecodePackedAmount(record.data() + place.offset);
      if (stored != lines)
        Find("GLCOA", "account " + Shown(e.key) + " (record " + std::to_string(n) + ") holds " + name + " of " + Money(stored) + " but the period's lines give " +
                          Money(lines) + ".");
    };
    compare("period debits", CoaRecord::kPeriodDebits, t.debits);
    compare("period credits", CoaRecord::kPeriodCredits, t.credits);
    compare("prior-period adjustments", CoaRecord::kPriorPeriodAdjustments, t.adjustments);
  }
}

// Each account's kind against the first income account of CLIENT: the
// balance line and the close take the accounts at or above it for the
// income statement, whose balances start each fiscal year from zero. A
// balance-sheet account there loses its balance forward; an income or
// expense account below it carries one into the new year. A blank first
// income account puts every account there: one finding for them all.
void Checker::CheckAccountKinds() {
  if (!clientRead_) return;
  const StoredFile& chart = File("GLCOA");
  ClientSettings client;
  client.firstIncomeAccount = settings_.firstIncomeAccount;
  const bool blank = settings_.firstIncomeAccount.empty();
  std::string firstBalanceSheet, lowestIncome;
  int balanceSheetCount = 0;
  for (const IndexEntry& e : chartEntries_) {
    const std::int16_t n = e.recordNumber;
    if (n < 1 || n > chartRecords_) continue;
    // The 27 account codes carry the kind; most charts read here
    // have none, so nothing more of the record is looked at for them.
    const StoredFile::View record = chart.At(n, CoaRecord::kSize);
    const AccountKind kind = KindOfCodes(std::string_view(
        reinterpret_cast<const char*>(record.data()) + CoaRecord::kAccountCodes.offset, CoaRecord::kAccountCodes.width));
    const bool balanceSheet =
        kind == AccountKind::Asset || kind == AccountKind::Liability || kind == AccountKind::Equity;
    const bool incomeStatement = kind == AccountKind::Income || kind == AccountKind::Expense;
    if (!balanceSheet && !incomeStatement) continue;
    if (accountRecord_.Find(PackKey(reinterpret_cast<const std::uint8_t*>(e.key.data()))) != n)
      continue;  // a later entry of a key: no lookup reaches it
    if (Shown(GetText(record.data() + CoaRecord::kDescription.offset, CoaRecord::kDescription.width)) == "***DELETED***") continue;
    const bool above = IsIncomeStatementAccount(client, e.key);
    const std::string where = "account " + Shown(e.key) + " (" + KindName(kind) + ", record " + std::to_string(n) + ")";
    if (blank) {
      if (balanceSheet && balanceSheetCount++ == 0) firstBalanceSheet = Shown(e.key);
      if (incomeStatement && (lowestIncome.empty() || e.key < FixedText(lowestIncome, 6))) lowestIncome = Shown(e.key);
    } else if (balanceSheet && above) {
      Find("GLCOA", where + " is at or above the first income account " + settings_.firstIncomeAccount +
                        ", so its balance forward is dropped in the first period of a fiscal year.");
    } else if (incomeStatement && !above) {
      Find("GLCOA", where + " is below the first income account " + settings_.firstIncomeAccount +
                        ", so its balance is carried into a new fiscal year.");
    }
  }
  if (blank && balanceSheetCount > 0)
    Find("CLIENT", "the first income account is blank, so " +
                       (balanceSheetCount == 1 ? "the balance-sheet account " + firstBalanceSheet + " loses its"
                                               : "all " + std::to_string(balanceSheetCount) +
                                                     " balance-sheet accounts of the chart (" + firstBalanceSheet +
                                                     " first) lose their") +
                       " balance forward in the first period of a fiscal year" +
                       (lowestIncome.empty() ? std::string(".")
                                             : "; the lowest income or expense account is " + lowestIncome + "."));
}

}  // namespace client_check
