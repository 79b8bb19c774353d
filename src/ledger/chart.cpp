#include "ledger/chart.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/amount_text.h"
#include "store/posted_lines.h"

namespace {

constexpr std::int64_t kIndexEntriesPerChunk = 16384;

// The account a synonym code stands for, or false when no synonym matches.
// Codes are compared with trailing blanks removed.
bool ResolveSynonym(const std::vector<std::uint8_t>& synonyms, const std::string& key,
                    std::string* account) {
  std::string wanted = TrimRightBlanks(key);
  for (std::size_t off = 0; off + SynonymRecord::kSize <= synonyms.size(); off += SynonymRecord::kSize) {
    SynonymRecord s = SynonymRecord::Decode(synonyms.data() + off);
    if (TrimRightBlanks(s.code) == wanted) {
      *account = s.account;
      return true;
    }
  }
  return false;
}

}  // namespace

// COA.NDX as a bulk command's change holds it: for each key, the record
// numbers of its first and last entries that name a record of GLCOA.
struct ChartFiles::Held {
  std::unordered_map<std::string, std::pair<int, int>> records;
  std::int64_t accountCount = 0;
};

HeldChart::HeldChart(PostingSession& session) : session_(session) {
  session.chart.held.reset();
  OpenChartFiles(session, true);
  auto held = std::make_shared<ChartFiles::Held>();
  held->accountCount = session.chart.accounts.RecordCount();
  const std::vector<std::uint8_t> bytes = ReadAllRecords(session.chart.index);
  for (std::size_t off = 0; off + IndexEntry::kSize <= bytes.size(); off += IndexEntry::kSize) {
    const IndexEntry e = IndexEntry::Decode(bytes.data() + off);
    if (e.recordNumber < 1 || e.recordNumber > held->accountCount) continue;
    auto [it, added] = held->records.try_emplace(e.key, e.recordNumber, e.recordNumber);
    if (!added) it->second.second = e.recordNumber;
  }
  session.chart.held = std::move(held);
}

HeldChart::~HeldChart() { session_.chart.held.reset(); }

void OpenChartFiles(PostingSession& session, bool withSynonyms) {
  ChartFiles& chart = session.chart;
  if (chart.held && chart.accounts.IsOpen() && chart.index.IsOpen() && chart.synonyms.IsOpen()) return;
  chart.accounts.Open(SuitePath(session.clientDirectory, "GLCOA"), CoaRecord::kSize, ShareMode::AllowRead);
  chart.index.Open(SuitePath(session.clientDirectory, "COA.NDX"), IndexEntry::kSize, ShareMode::Exclusive);
  if (withSynonyms)
    chart.synonyms.Open(SuitePath(session.clientDirectory, "SYNONYM.NDX"), SynonymRecord::kSize,
                        ShareMode::Exclusive);
}

int FindAccountRecord(PostingSession& session, const std::string& account, IndexMatch match) {
  if (const ChartFiles::Held* held = session.chart.held.get()) {
    auto it = held->records.find(FixedText(account, IndexEntry::kKeyWidth));
    if (it == held->records.end()) return 0;
    return match == IndexMatch::First ? it->second.first : it->second.second;
  }
  return FindKeyInIndexFile(session.chart.index, FixedText(account, IndexEntry::kKeyWidth), match,
                            session.chart.accounts.RecordCount());
}

AccountEntries FindAccountEntries(PostingSession& session, const std::string& account) {
  const std::string key = FixedText(account, IndexEntry::kKeyWidth);
  AccountEntries found;
  ChunkReader chunks(session.chart.index, kIndexEntriesPerChunk);
  while (chunks.Next()) {
    for (std::int64_t i = 0; i < chunks.count(); ++i) {
      const IndexEntry e = IndexEntry::Decode(chunks.data() + i * IndexEntry::kSize);
      if (e.key != key || !IsMasterRecord(e.recordNumber, session.chart.accounts)) continue;
      if (found.entries++ == 0) found.recordNumber = e.recordNumber;
    }
  }
  return found;
}

std::vector<DuplicateAccountKey> DuplicateAccountKeys(PostingSession& session) {
  const std::vector<std::uint8_t> bytes = ReadAllRecords(session.chart.index);
  std::vector<DuplicateAccountKey> keys;  // every key, in the order of its first entry
  std::unordered_map<std::string, std::size_t> place;
  for (std::size_t off = 0; off + IndexEntry::kSize <= bytes.size(); off += IndexEntry::kSize) {
    const IndexEntry e = IndexEntry::Decode(bytes.data() + off);
    if (!IsMasterRecord(e.recordNumber, session.chart.accounts)) continue;
    auto [it, added] = place.try_emplace(e.key, keys.size());
    if (added) keys.push_back({e.key, {}});
    keys[it->second].recordNumbers.push_back(e.recordNumber);
  }
  std::erase_if(keys, [](const DuplicateAccountKey& k) { return k.recordNumbers.size() < 2; });
  return keys;
}

CoaRecord ReadCoaRecord(PostingSession& session, int recordNumber) {
  std::array<std::uint8_t, CoaRecord::kSize> bytes{};
  session.chart.accounts.Read(recordNumber, bytes.data());
  return CoaRecord::Decode(bytes.data());
}

bool WriteCoaRecord(PostingSession& session, int recordNumber, const CoaRecord& record) {
  return session.chart.accounts.Write(recordNumber, record.Encode().data());
}

bool IsPostable(const CoaRecord& record) { return IsPostableCodes(record.accountCodes); }

bool IsPostableCodes(std::string_view codes) {
  return (codes.size() > 0 && codes[0] == 'R') || (codes.size() > 11 && codes[11] == 'R');
}

namespace {

// A number cut or blank-filled to the key width, as PutText writes it, as
// the word KeyOrderWord makes of those bytes: asked once per account by
// every balance, so formed in registers.
std::uint64_t KeyOrderWordOf(std::string_view number) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < IndexEntry::kKeyWidth; ++i)
    w = w << 8 | (i < number.size() ? static_cast<std::uint8_t>(number[i]) : std::uint8_t{' '});
  return w;
}

}  // namespace

bool IsIncomeStatementAccount(const ClientSettings& client, std::string_view account) {
  // Both cut or blank-filled to the key width, then compared byte by byte.
  return KeyOrderWordOf(account) >= KeyOrderWordOf(client.firstIncomeAccount);
}

MoneyCents AccountBalance(const PostingSession& session, const CoaRecord& record, std::string_view account) {
  return AccountBalance(session, record.periodDebits, record.periodCredits, record.priorPeriodAdjustments,
                        record.balanceForward, account);
}

MoneyCents AccountBalance(const PostingSession& session, MoneyCents periodDebits, MoneyCents periodCredits,
                          MoneyCents priorPeriodAdjustments, MoneyCents balanceForward, std::string_view account) {
  // A damaged total, or a balance beyond the money range, shows as damaged.
  MoneyCents balance = ShownSum(ShownSum(periodDebits, periodCredits), priorPeriodAdjustments);
  // Income-statement accounts start each fiscal year from zero.
  bool firstPeriod = session.client.periodInYear == 1;
  if (!(firstPeriod && IsIncomeStatementAccount(session.client, account)))
    balance = ShownSum(balance, balanceForward);
  return balance;
}

AccountCheck ValidateAccount(PostingSession& session, const std::string& account) {
  OpenChartFiles(session, true);
  AccountCheck check;
  check.status = 0;
  // The memo mark is the one every posting path uses: "*" once NULs and
  // blanks are trimmed, so " *" typed is a memo line as it is stored.
  if (IsMemoAccount(account)) {
    check.noAccount = true;
    return check;
  }

  // Where a synonym leads does not depend on the index, so the chain of
  // keys is worked out first (each code once: a cycle ends it) and the index
  // is read once for all of them. The first key of the chain found in the
  // index is the one the step-by-step lookup would have stopped at.
  const std::vector<std::uint8_t> synonyms = ReadAllRecords(session.chart.synonyms);
  std::vector<std::string> chain{FixedText(account, IndexEntry::kKeyWidth)};
  std::string cycleKey;
  for (std::string next; ResolveSynonym(synonyms, chain.back(), &next);) {
    if (std::find(chain.begin(), chain.end(), next) != chain.end()) {
      cycleKey = next;
      break;
    }
    chain.push_back(next);
  }

  const std::int64_t accounts = session.chart.accounts.RecordCount();
  std::vector<int> found(chain.size(), 0);
  ChunkReader chunks(session.chart.index, kIndexEntriesPerChunk);
  while (found[0] == 0 && chunks.Next())
    FindKeysInIndex(chunks.data(), static_cast<std::size_t>(chunks.count()), chain, IndexMatch::First, accounts,
                    found);
  std::size_t hit = 0;
  while (hit < chain.size() && found[hit] == 0) ++hit;

  // Each synonym followed replaced the account text, up to the hit or, when
  // none was found, to the end of the chain (and round the cycle once more).
  const std::size_t followed = hit < chain.size() ? hit : chain.size() - 1;
  check.resolutions.assign(chain.begin() + 1, chain.begin() + 1 + static_cast<long>(followed));
  if (hit == chain.size() && !cycleKey.empty()) check.resolutions.push_back(cycleKey);
  check.synonymResolved = !check.resolutions.empty();
  if (check.synonymResolved) check.resolvedAccount = check.resolutions.back();
  if (hit == chain.size()) {
    check.status = 1;
    return check;
  }
  const int n = found[hit];
  const std::string balanceText = hit == 0 ? account : chain[hit];

  CoaRecord record = ReadCoaRecord(session, n);
  check.recordNumber = n;
  if (!IsPostable(record)) {
    check.nonPosting = true;
    check.status = 1;
    return check;
  }
  check.balance = AccountBalance(session, record, balanceText);
  check.infoLine1 = " Account Description:  " + record.description;
  check.infoLine2 = " Balance:  " + MaskedMoney("###,###,###.##", check.balance);
  return check;
}
