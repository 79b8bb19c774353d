/*
 * Writes a bank reconciliation state that fits a client's journal, and later tells whether the two
 * still fit. The writer stores each line's record number with a check of its bytes; the checker
 * looks the numbers up again in the current GLTRAN and compares. Both take the number of lines
 * from GLTRAN.CTL.
 */
#include "support/bank_books.h"

#include "demo/client_builder.h"
#include "records/byte_order.h"
#include "store/gltran_record.h"

namespace {

int Count(const std::string& client) {
  const std::vector<std::uint8_t> control = ReadFileBytes(client + "\\GLTRAN.CTL");
  // A control file under two bytes, or a negative count, gives 0 lines.
  return control.size() >= 2 ? std::max(0, static_cast<int>(GetInt16(control.data()))) : 0;
}

}  // namespace

int WriteClearedState(const std::string& client, const std::vector<std::string>& accounts,
                      const std::string& statementDate) {
  const std::vector<std::uint8_t> lines = ReadFileBytes(client + "\\GLTRAN.");
  bankrec::BankState state;
  int named = 0;
  for (const std::string& account : accounts) {
    bankrec::AccountState& a = state.Get(account);
    a.statements = {{statementDate, 0}};
    for (int n = 1; n <= Count(client); ++n) {
      const std::uint8_t* line = lines.data() + static_cast<std::size_t>(n - 1) * GlTranRecord::kSize;
      // Both sides are in AccountKey's form, so the stored spelling does not matter.
      if (bankrec::AccountKey(GlTranRecord::Decode(line).account) == a.account)
        a.lines.push_back({n, bankrec::LineCheck(line), statementDate});
    }
    // An empty statement date marks the line for the statement in progress. An account without
    // lines has no last one to mark.
    if (!a.lines.empty()) a.lines.back().statement.clear();
    a.inProgress = bankrec::Statement{"113026", 0};
    named += static_cast<int>(a.lines.size());
  }
  bankrec::WriteBankState(nullptr, client, state);
  return named;
}

std::string StateDisagreement(const std::string& client) {
  bankrec::BankState state;
  std::string error;
  const bankrec::StateRead read = bankrec::ReadBankState(client, state, error);
  if (read == bankrec::StateRead::Missing) return "";
  if (read != bankrec::StateRead::Read) return "the state does not read: " + error;
  const std::vector<std::uint8_t> lines = ReadFileBytes(client + "\\GLTRAN.");
  const int count = Count(client);
  for (const bankrec::AccountState& a : state.accounts)
    for (const bankrec::ClearedLine& c : a.lines) {
      // Tested first, since the pointer below would otherwise lie past the counted lines.
      if (c.record > count) return "line " + std::to_string(c.record) + " is beyond the count";
      const std::uint8_t* line = lines.data() + static_cast<std::size_t>(c.record - 1) * GlTranRecord::kSize;
      if (bankrec::AccountKey(GlTranRecord::Decode(line).account) != a.account)
        return "line " + std::to_string(c.record) + " is of another account";
      if (bankrec::LineCheck(line) != c.check) return "line " + std::to_string(c.record) + " has other bytes";
    }
  return "";
}
