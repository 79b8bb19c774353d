/*
 * Holds the chart in memory for one change or listing and settles what may be done to it. Open
 * loads the accounts with their index and then the synonyms, the lookups work on that state, and
 * Finish writes the index and synonyms back. The refusal functions give the first reason found, or
 * "" when nothing stands in the way. LeadsTo holds the rule for synonyms: one may pass through
 * others but must end at a postable account.
 */
#include "modules/chart/chart_store.h"

#include <set>

#include "ledger/chart.h"
#include "modules/maintenance/field_checks.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"
#include "store/journal_store.h"
#include "store/start_up.h"

namespace {

// GLTRAN lines: the account at offset 40, 6 characters; the count in the
// first two bytes of GLTRAN.CTL.
constexpr std::size_t kLineSize = 54;
constexpr std::size_t kLineAccount = 40;

std::string Shown(std::string_view padded) { return TrimRightBlanks(NulsToBlanks(padded)); }

// The first journal line posted to the account, or 0.
int FirstLinePostedTo(FileTransaction* change, const std::string& directory, const std::string& number6) {
  RecordFile control, lines;
  control.Bind(change);
  lines.Bind(change);
  if (!control.Open(ControlPath(directory), 39, ShareMode::AllowRead) ||
      !lines.Open(JournalPath(directory), kLineSize, ShareMode::AllowRead))
    return 0;
  std::uint8_t head[39];
  control.Read(1, head);
  const int count = GetInt16(head);
  // A count of zero or less stops here; cast to size_t below, a negative one would ask for a huge
  // buffer.
  if (count <= 0) return 0;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kLineSize);
  lines.ReadRange(1, count, bytes.data());
  for (int i = 0; i < count; ++i)
    if (number6.compare(0, 6, reinterpret_cast<const char*>(bytes.data()) + i * kLineSize + kLineAccount, 6) == 0)
      return i + 1;
  return 0;
}

// The fields of an account, checked in this order.
const std::vector<FieldSpec> kAccountFieldTable = {
    {"account number", FieldRule::Code, 6},
    {"description", FieldRule::Text, 30},
};

constexpr std::size_t kDescriptionOffset = 6;
constexpr std::size_t kCodesOffset = 36;
constexpr std::size_t kBalanceForwardOffset = 78;

}  // namespace

std::string AccountFieldsRefusal(const AccountFields& a) {
  std::string reason = CheckField(kAccountFieldTable[0], a.number);
  if (reason.empty()) reason = CheckField(kAccountFieldTable[1], a.description);
  if (!reason.empty()) return reason;
  // An account saved with this description would be taken for a deleted one and drop out of
  // ChartBooks::Accounts.
  if (IsDeletedName(a.description)) return "The description " + std::string(kDeletedMark) + " marks deleted accounts.";
  return "";
}

void PutAccountFields(std::uint8_t* record, const AccountFields& a) {
  PutText(record + kDescriptionOffset, 30, a.description);
  std::string codes = GetText(record + kCodesOffset, 27);
  // In a new record the codes are NULs; made blanks first, they come out as the mark, the kind and
  // 25 blanks.
  PutText(record + kCodesOffset, 27, CodesWith(NulsToBlanks(codes), a.postable, a.kind));
  // Encoding only a changed amount keeps the bytes as read where the value is the same.
  if (DecodePackedAmount(record + kBalanceForwardOffset) != a.balanceForward)
    EncodePackedAmount(record + kBalanceForwardOffset, a.balanceForward);
}

std::string HeadingRefusal(ChartStore& chart, const std::string& key) {
  SortedRecords& synonyms = chart.Synonyms();
  // Each chain is followed to its end, so a synonym that reaches the account through another
  // counts too. A chain that ends nowhere gives "", which never equals a padded key, and an
  // account that is a heading already is not refused.
  for (std::int64_t i = 0; i < synonyms.Count(); ++i) {
    std::string reason;
    if (chart.LeadsTo(synonyms.Key(i), chart.SynonymTarget(synonyms.Key(i)), &reason) == key)
      return "The synonym " + Shown(synonyms.Key(i)) + " leads to account " + Shown(key) +
             ", which must stay postable.";
  }
  return "";
}

std::string NewAccountRefusal(ChartStore& chart, const AccountFields& a) {
  std::string reason = AccountFieldsRefusal(a);
  if (!reason.empty()) return reason;
  if (!(reason = chart.Damage()).empty()) return reason;
  if (chart.Accounts().Index().Find(a.number) >= 0) return "The account " + a.number + " is in the chart already.";
  if (chart.Synonyms().Find(a.number) >= 0) return a.number + " is a synonym already.";
  if (chart.Accounts().RecordCount() >= kMaxMasterRecords)
    return "The chart holds " + std::to_string(kMaxMasterRecords) + " accounts, the most it can.";
  return "";
}

ChartStore::ChartStore(const std::string& clientDirectory)
    : directory_(clientDirectory), accounts_(clientDirectory, kChartLayout) {}

bool ChartStore::Open() { return Open(nullptr); }

bool ChartStore::Open(FileTransaction& change) { return Open(&change); }

// A null change means reading outside a transaction. The steps stop at the first failure, so the
// synonyms are not loaded when the accounts cannot be opened.
bool ChartStore::Open(FileTransaction* change) {
  ReadClientSettings(client_, directory_, change);
  synonymFile_.Bind(change);
  return (change ? accounts_.Open(*change) : accounts_.Open()) &&
         synonymFile_.Open(SuitePath(directory_, "SYNONYM.NDX"), SynonymRecord::kSize, ShareMode::Exclusive) &&
         synonyms_.Load(synonymFile_);
}

// If the index cannot be written the synonyms are not tried; callers turn false into NotMade.
bool ChartStore::Finish() { return accounts_.WriteIndex() && synonyms_.WriteBack(synonymFile_); }

std::string ChartStore::Damage() const {
  if (accounts_.Index().LoadedOrder() == SortedRecords::Order::Duplicates)
    return "The index COA.NDX holds the account " + Shown(accounts_.Index().DuplicateKey()) +
           " twice; the chart cannot be changed until that is put right.";
  if (synonyms_.LoadedOrder() == SortedRecords::Order::Duplicates)
    return "SYNONYM.NDX holds the synonym " + Shown(synonyms_.DuplicateKey()) +
           " twice; the synonyms cannot be changed until that is put right.";
  return "";
}

int ChartStore::AccountRecord(std::string_view number) const {
  const int n = accounts_.Find(number);
  return n >= 1 && n <= accounts_.RecordCount() ? n : 0;
}

CoaRecord ChartStore::ReadAccount(int recordNumber) {
  return CoaRecord::Decode(accounts_.ReadRecord(recordNumber).data());
}

std::string ChartStore::SynonymTarget(std::string_view code) const {
  const std::int64_t i = synonyms_.Find(code);
  return i < 0 ? "" : SynonymTargetAt(i);
}

std::string ChartStore::SynonymTargetAt(std::int64_t i) const {
  // The six characters are returned untrimmed, so they can be compared with a padded key, and even
  // a blank target differs from the "" of a code that is no synonym.
  return std::string(reinterpret_cast<const char*>(synonyms_.Record(i)) + 6, 6);
}

std::string ChartStore::LeadsTo(std::string_view start, std::string_view text, std::string* reason) {
  // start counts as seen from the outset, so a chain leading back to the code being saved is
  // caught before that code is in the file. With INC stored for 4000, saving SALES for INC tries
  // INC, finds no account, moves on to 4000 and returns it padded.
  std::set<std::string> seen{SortedRecords::PaddedKey(start)};
  std::string key = SortedRecords::PaddedKey(text);
  for (;;) {
    // Accounts are tried before synonyms, so a number that is an account ends the walk.
    if (const int n = AccountRecord(key)) {
      CoaRecord record = ReadAccount(n);
      if (IsPostable(record)) return key;
      *reason = "The account " + Shown(key) + " is a heading, not a postable account.";
      return "";
    }
    if (seen.count(key)) {
      *reason = "The synonym " + Shown(start) + " would lead round in a circle through " + Shown(key) + ".";
      return "";
    }
    std::string next = SynonymTarget(key);
    if (next.empty()) {
      *reason = Shown(key).empty() ? "The synonym " + Shown(start) + " names no account."
                                   : Shown(key) + " is neither an account nor a synonym.";
      return "";
    }
    // Each round adds a new key, and a key seen before ends the walk, so it cannot run for ever.
    seen.insert(key);
    key = next;
  }
}

std::string ChartStore::DeleteRefusal(std::string_view number) {
  const std::string key = SortedRecords::PaddedKey(number);
  const std::string shown = Shown(key);
  const int n = AccountRecord(key);
  if (n == 0) return "The account " + shown + " is not in the chart.";
  CoaRecord record = ReadAccount(n);
  // Each total is tested alone, since debits and credits can cancel out: 100.00 and -100.00 add up
  // to 0 though the account was used.
  if (record.periodDebits != 0 || record.periodCredits != 0 || record.priorPeriodAdjustments != 0)
    return "The account " + shown + " has totals in this period; it cannot be deleted.";
  if (record.balanceForward != 0) return "The account " + shown + " has a balance forward; it cannot be deleted.";
  if (int line = FirstLinePostedTo(accounts_.Master().Transaction(), directory_, key))
    return "Line " + std::to_string(line) + " of the journal is posted to account " + shown +
           "; it cannot be deleted.";
  // Only direct targets are compared; a longer chain reaches the account through one of these.
  for (std::int64_t i = 0; i < synonyms_.Count(); ++i)
    if (std::string(reinterpret_cast<const char*>(synonyms_.Record(i)) + 6, 6) == key)
      return "The synonym " + Shown(synonyms_.Key(i)) + " stands for account " + shown + "; it cannot be deleted.";
  return "";
}
