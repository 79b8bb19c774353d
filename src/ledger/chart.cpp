#include "ledger/chart.h"

#include <cstring>
#include <set>

#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/format_number.h"

namespace {

bool KeyEquals(const std::uint8_t* entry, const std::string& key6) {
  return std::memcmp(entry, key6.data(), IndexEntry::kKeyWidth) == 0;
}

// Byte-by-byte order in which a proper prefix is the smaller text.
bool ByteLess(const std::string& a, const std::string& b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0;
  return a.size() < b.size();
}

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

// The lookup over the index as read in one block.
int FindInIndex(const std::vector<std::uint8_t>& index, const RecordFile& accounts, const std::string& account,
                IndexMatch match) {
  const std::string key = FixedText(account, IndexEntry::kKeyWidth);
  int found = 0;
  for (std::size_t off = 0; off + IndexEntry::kSize <= index.size(); off += IndexEntry::kSize) {
    if (!KeyEquals(index.data() + off, key)) continue;
    int n = IndexEntry::Decode(index.data() + off).recordNumber;
    if (!IsMasterRecord(n, accounts)) continue;
    found = n;
    if (match == IndexMatch::First) break;
  }
  return found;
}

}  // namespace

void OpenChartFiles(PostingSession& session, bool withSynonyms) {
  ChartFiles& chart = session.chart;
  chart.accounts.Open(SuitePath(session.clientDirectory, "GLCOA"), CoaRecord::kSize, ShareMode::AllowRead);
  chart.index.Open(SuitePath(session.clientDirectory, "COA.NDX"), IndexEntry::kSize, ShareMode::Exclusive);
  if (withSynonyms)
    chart.synonyms.Open(SuitePath(session.clientDirectory, "SYNONYM.NDX"), SynonymRecord::kSize,
                        ShareMode::Exclusive);
}

int FindAccountRecord(PostingSession& session, const std::string& account, IndexMatch match) {
  return FindInIndex(ReadAllRecords(session.chart.index), session.chart.accounts, account, match);
}

CoaRecord ReadCoaRecord(PostingSession& session, int recordNumber) {
  std::array<std::uint8_t, CoaRecord::kSize> bytes{};
  session.chart.accounts.Read(recordNumber, bytes.data());
  return CoaRecord::Decode(bytes.data());
}

bool WriteCoaRecord(PostingSession& session, int recordNumber, const CoaRecord& record) {
  return session.chart.accounts.Write(recordNumber, record.Encode().data());
}

bool IsPostable(const CoaRecord& record) {
  const std::string& codes = record.accountCodes;
  return (codes.size() > 0 && codes[0] == 'R') || (codes.size() > 11 && codes[11] == 'R');
}

MoneyCents AccountBalance(const PostingSession& session, const CoaRecord& record,
                          const std::string& account) {
  MoneyCents balance = record.periodDebits + record.periodCredits + record.priorPeriodAdjustments;
  // Income-statement accounts start each fiscal year from zero.
  bool firstPeriod = session.client.periodInYear == 1;
  bool incomeStatement = !ByteLess(account, session.client.firstIncomeAccount);
  if (!(firstPeriod && incomeStatement)) balance += record.balanceForward;
  return balance;
}

AccountCheck ValidateAccount(PostingSession& session, const std::string& account) {
  OpenChartFiles(session, true);
  AccountCheck check;
  check.status = 0;
  if (TrimRightBlanks(account) == "*") {
    check.noAccount = true;
    return check;
  }

  std::string key = FixedText(account, IndexEntry::kKeyWidth);
  std::string balanceText = account;
  std::set<std::string> tried;
  // The files were just reopened; one read of each serves every step of
  // this validation.
  const std::vector<std::uint8_t> index = ReadAllRecords(session.chart.index);
  std::vector<std::uint8_t> synonyms;
  bool synonymsRead = false;
  int n = 0;
  for (;;) {
    // A cycle of synonyms ends once every code in it has been tried.
    if (!tried.insert(key).second) {
      check.status = 1;
      return check;
    }
    n = FindInIndex(index, session.chart.accounts, key, IndexMatch::First);
    if (n != 0) break;
    if (!synonymsRead) {
      synonyms = ReadAllRecords(session.chart.synonyms);
      synonymsRead = true;
    }
    std::string target;
    if (!ResolveSynonym(synonyms, key, &target)) {
      check.status = 1;
      return check;
    }
    key = target;
    balanceText = target;
    check.synonymResolved = true;
    check.resolutions.push_back(target);
    check.resolvedAccount = target;
  }

  CoaRecord record = ReadCoaRecord(session, n);
  check.recordNumber = n;
  if (!IsPostable(record)) {
    check.nonPosting = true;
    check.status = 1;
    return check;
  }
  check.balance = AccountBalance(session, record, balanceText);
  check.infoLine1 = " Account Description:  " + record.description;
  check.infoLine2 = " Balance:  " + FormatNumber("###,###,###.##", DoubleFromCents(check.balance));
  return check;
}
