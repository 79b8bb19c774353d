/*
 * Compares the saved bank reconciliation with the journal as it stands now. The state is decoded
 * from its file, then each cleared line it names is looked up by record number in GLTRAN and
 * tested for range, account and bytes, in that order. A line yields at most one finding, since the
 * first test that fails ends its turn.
 */
#include "ledger/bank_state.h"
#include "modules/check/checker.h"
#include "records/byte_order.h"
#include "store/gltran_record.h"

namespace client_check {

void Checker::CheckBankState() {
  if (!present_.count("bankrec")) return;
  const StoredFile& file = File(bankrec::kFileName);
  // File has already reported an unreadable file, so no second finding is added.
  if (file.unreadable || file.bytes.empty()) return;
  bankrec::BankState state;
  std::string error;
  if (!bankrec::Decode(std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end()), state, error)) {
    Find(bankrec::kFileName, "the reconciliation state is damaged: " + error + ".");
    return;
  }
  const StoredFile& control = File("GLTRAN.CTL");
  const int count = control.bytes.size() >= 2 ? std::max(0, static_cast<int>(GetInt16(control.bytes.data()))) : 0;
  const StoredFile& lines = File("GLTRAN.");
  for (const bankrec::AccountState& a : state.accounts)
    for (const bankrec::ClearedLine& c : a.lines) {
      const std::string what = "account " + Shown(a.account) + " names line " + std::to_string(c.record) + " as " +
                               (c.statement.empty() ? "marked" : "cleared on the statement of " +
                                                                     bankrec::SlashedDate(c.statement));
      if (c.record > count) {
        Find(bankrec::kFileName, what + ", but the journal has " + std::to_string(count) + " lines.");
        continue;
      }
      const StoredFile::View line = lines.At(c.record, GlTranRecord::kSize);
      const GlTranRecord record = GlTranRecord::Decode(line.data());
      if (bankrec::AccountKey(record.account) != a.account)
        Find(bankrec::kFileName, what + ", but that line is posted to " + Shown(record.account) + ".");
      else if (bankrec::LineCheck(line.data()) != c.check)
        Find(bankrec::kFileName, what + ", but the line is no longer the one it cleared (its bytes have changed).");
    }
}

}  // namespace client_check
