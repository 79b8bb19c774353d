#include "modules/check/checker.h"
#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/gltran_layout.h"
#include "records/money.h"
#include "ledger/checked_figures.h"
#include "session/client_file.h"
#include "store/gltran_record.h"
#include "store/journal_rules.h"

namespace client_check {

namespace {

// A text field of a GLTRAN line in place, as stored.
std::string_view Field(const std::uint8_t* line, FieldPlace place) {
  return {reinterpret_cast<const char*>(line) + place.offset, place.width};
}

}  // namespace

// GLTRAN and GLTRAN.CTL: count, size and total; each line's account
// (into lineFindings) and its share of the account's totals.
void Checker::CheckJournal(std::vector<CheckFinding>& lineFindings) {
  const StoredFile& control = File("GLTRAN.CTL");
  const StoredFile& journal = File("GLTRAN.");
  const GlTranControl ctl = GlTranControl::Decode(control.Record(1, GlTranControl::kSize).data());
  const std::int64_t held = static_cast<std::int64_t>(journal.bytes.size() / GlTranRecord::kSize);
  // A count that cannot be right is reported once; the other checks
  // then take the whole lines the file holds as the period's.
  std::int64_t count = ctl.count;
  if (count < 0) {
    Find("GLTRAN.CTL", "the control record counts " + CountText(count, "line") + ", fewer than none.");
    count = held;
  } else if (count > held) {
    // After a delete GLTRAN keeps its length, so a longer file is right;
    // a shorter one has lost lines the control record counts.
    Find("GLTRAN.CTL", "the control record counts " + CountText(count, "line") + " but GLTRAN holds " +
                           std::to_string(held) + " (" + std::to_string(journal.bytes.size()) + " bytes).");
    count = held;
  }
  totals_.assign(static_cast<std::size_t>(chartRecords_) + 1, Totals{});
  MoneyCents total = 0;
  for (std::int64_t n = 1; n <= count; ++n) {
    const std::uint8_t* p = journal.bytes.data() + (n - 1) * GlTranRecord::kSize;
    // A date that is no day of the calendar belongs to no period: the
    // reports, the close and the export cannot place the line.
    if (const std::string_view date = Field(p, gltran::kDate); !IsStoredDate(date))
      lineFindings.push_back({"GLTRAN", "line " + std::to_string(n) + " is dated \"" + NulsToBlanks(date) +
                                            "\", which is not a date (mmddyy, month 01-12, a day of the month)."});
    const std::string_view account = Field(p, gltran::kAccount);
    if (IsMemoAccount(account)) continue;
    const MoneyCents amount = CentsFromDouble(GetDouble(p + gltran::kAmount.offset));
    total += amount;
    const char routing = p[gltran::kDescription.offset];
    if (routing == '$') receivableLines_.push_back({static_cast<std::int32_t>(n), amount, p});
    if (routing == '.') payableLines_.push_back({static_cast<std::int32_t>(n), amount, p});
    const std::int16_t record = accountRecord_.Find(PackKey(p + gltran::kAccount.offset));
    if (record == 0) {
      lineFindings.push_back({"GLTRAN", "line " + std::to_string(n) + " posts to account " +
                                            Shown(std::string(account)) + ", which is not in COA.NDX."});
      continue;
    }
    Totals& t = totals_[static_cast<std::size_t>(record)];
    if (IsAdjustmentJournal(Field(p, gltran::kJournal)))
      t.adjustments += amount;
    else if (amount >= 0)
      t.debits += amount;
    else
      t.credits += amount;
  }
  // A total that is no number of the money range (a NaN, say) is no total
  // at all, whatever cents it would round to.
  const MoneyCents stored = StoredCents(ctl.total);
  if (stored != total)
    Find("GLTRAN.CTL", "the journal total is " + (stored == kDamagedCents ? StoredDoubleText(ctl.total) : Money(stored)) +
                           " but the lines add up to " + Money(total) + ".");
}

}  // namespace client_check
