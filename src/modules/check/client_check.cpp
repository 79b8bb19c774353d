#include "modules/check/client_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "ledger/coa_record.h"
#include "ledger/index_entry.h"
#include "ledger/subledger_records.h"
#include "ledger/subledgers.h"
#include "modules/client/client_file.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/money.h"
#include "records/packed_amount.h"
#include "records/record_file.h"
#include "store/gltran_record.h"
#include "store/journal_rules.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string ToLowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}


// A buffer the read fills at once: no pass to clear it first.
template <class T>
struct FilledByReadAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = FilledByReadAllocator<U>;
  };
  FilledByReadAllocator() = default;
  template <class U>
  FilledByReadAllocator(const FilledByReadAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A whole client file as stored; empty when it is missing (it is not
// created: the check changes nothing).
struct StoredFile {
  std::string name;
  std::vector<std::uint8_t, FilledByReadAllocator<std::uint8_t>> bytes;
  bool unreadable = false;  // there, but it could not be opened or read
  std::int64_t Records(std::size_t size) const {
    // The suite's rule: size / record size to the nearest whole number, a
    // half to even.
    const auto total = static_cast<std::int64_t>(bytes.size());
    const auto s = static_cast<std::int64_t>(size);
    std::int64_t n = total / s, rest = total % s;
    if (2 * rest > s || (2 * rest == s && n % 2 == 1)) ++n;
    return n;
  }
  // Record k (1-based) in place when the file holds it whole, else a copy
  // filled out with zeros.
  struct View {
    const std::uint8_t* p;
    Bytes copy;
    const std::uint8_t* data() const { return p ? p : copy.data(); }
  };
  View At(std::int64_t k, std::size_t size) const {
    const std::size_t from = static_cast<std::size_t>(k - 1) * size;
    if (from + size <= bytes.size()) return {bytes.data() + from, {}};
    return {nullptr, Record(k, size)};
  }
  // Record k (1-based) as a full block, zeros past the end.
  Bytes Record(std::int64_t k, std::size_t size) const {
    Bytes r(size, 0);
    const std::size_t from = static_cast<std::size_t>(k - 1) * size;
    if (from < bytes.size()) std::copy_n(bytes.begin() + from, std::min(size, bytes.size() - from), r.begin());
    return r;
  }
};

// The plain files of the client directory, by their names in small letters:
// read once, so a file that is not there costs no search of the directory
// (a client has many customers without an invoice file).
std::map<std::string, std::string> ListClientFiles(const std::string& clientDirectory) {
  std::map<std::string, std::string> names;
  const std::string directory = ResolveClientDirectory(clientDirectory);
  DIR* d = ::opendir(directory.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;  // a directory is no client file
    names.emplace(ToLowerAscii(name), name);
  }
  ::closedir(d);
  return names;
}

StoredFile ReadStored(const std::string& clientDirectory, const std::map<std::string, std::string>& present,
                      const std::string& name, ShareMode share) {
  StoredFile file{name, {}, false};
  // "GLTRAN." is GLTRAN, without an extension.
  std::string plain = name;
  if (plain.size() > 1 && plain.back() == '.') plain.pop_back();
  auto it = present.find(ToLowerAscii(plain));
  if (it == present.end()) return file;
  // Opened by its name on disk, so the open finds it at once.
  const std::string suitePath = SuitePath(clientDirectory, it->second);
  RecordFile f;
  if (!f.Open(suitePath, 1, share)) {
    file.unreadable = true;
    return file;
  }
  file.bytes.resize(static_cast<std::size_t>(f.SizeBytes()));
  if (!file.bytes.empty() && !f.ReadRange(1, static_cast<std::int64_t>(file.bytes.size()), file.bytes.data())) {
    file.bytes.clear();  // counts as empty for the other checks
    file.unreadable = true;
  }
  return file;
}

// Places in a GLTRAN line.
constexpr std::size_t kDescription = 15, kAccount = 40, kAmount = 46;

// The 6 key bytes of an account as one number, for the lookups.
std::uint64_t PackKey(const std::uint8_t* key6) {
  std::uint64_t k = 0;
  for (int i = 0; i < 6; ++i) k = (k << 8) | key6[i];
  return k;
}

// Account keys to GLCOA record numbers, the first entry of a key kept: open
// addressing over a power-of-two table, since every line of the journal is
// looked up once.
class AccountTable {
 public:
  void Reserve(std::size_t count) {
    std::size_t size = 16;
    shift_ = 60;
    while (size < 2 * count) {
      size *= 2;
      --shift_;
    }
    keys_.assign(size, kEmpty);
    records_.assign(size, 0);
  }
  // False when the key is there already (its first record stays).
  bool Insert(std::uint64_t key, std::int16_t record) {
    for (std::size_t i = Slot(key);; i = (i + 1) & (keys_.size() - 1)) {
      if (keys_[i] == key) return false;
      if (keys_[i] == kEmpty) {
        keys_[i] = key;
        records_[i] = record;
        return true;
      }
    }
  }
  // The record of the key, 0 when it is not there.
  std::int16_t Find(std::uint64_t key) const {
    if (keys_.empty()) return 0;
    for (std::size_t i = Slot(key);; i = (i + 1) & (keys_.size() - 1)) {
      if (keys_[i] == key) return records_[i];
      if (keys_[i] == kEmpty) return 0;
    }
  }

 private:
  // A packed key has 48 bits, so all ones is never one.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::vector<std::uint64_t> keys_;
  std::vector<std::int16_t> records_;
  int shift_ = 60;
};

std::string Money(MoneyCents cents) { return TrimBlanks(FormatNumber("##,###,###,###.##", DoubleFromCents(cents))); }

std::string Shown(const std::string& key) {
  std::string s = NulsToBlanks(key);
  return TrimRightBlanks(s);
}

class Checker {
 public:
  explicit Checker(std::string directory) : dir_(std::move(directory)), present_(ListClientFiles(dir_)) {}

  std::vector<CheckFinding> Run() {
    clientRead_ = ReadClientFields(dir_, settings_);
    if (!clientRead_ && present_.count("client"))
      Find("CLIENT", "the file could not be read; the checks take the payables handling as off.");
    // The chart's index is read first, since the one pass over the lines
    // sums each account's totals; the findings keep the order in which a
    // reader follows them: the journal, the chart's index, the lines, the
    // accounts.
    std::vector<CheckFinding> journal, index, lines;
    Collect(index, [&] { ReadChartIndex(); });
    Collect(journal, [&] { CheckJournal(lines); });
    Append(journal);
    Append(index);
    Append(lines);
    CheckAccountTotals();
    CheckAccountKinds();
    CheckSynonyms();
    CheckSubledger(true);
    if (settings_.payables) CheckSubledger(false);
    CheckMasterIndex("EMPLOYEE.IDX", "EMPLOYEE.FIL", 332);
    return std::move(findings_);
  }

 private:
  // A line that reaches a subledger, decoded whole when it is checked.
  struct RoutedLine {
    std::int32_t number;
    MoneyCents amount;
    const std::uint8_t* bytes;
  };
  struct Totals {
    MoneyCents debits = 0, credits = 0, adjustments = 0;
  };

  // Each file is read once, however many checks look at it.
  const StoredFile& File(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    const bool shared = name == "GLTRAN." || name == "GLTRAN.CTL" || name == "GLCOA";
    const StoredFile& file =
        files_.emplace(name, ReadStored(dir_, present_, name, shared ? ShareMode::AllowRead : ShareMode::Exclusive))
            .first->second;
    if (file.unreadable) Find(name, "the file could not be read; the checks take it as empty.");
    return file;
  }

  void Find(const std::string& file, std::string message) { findings_.push_back({file, std::move(message)}); }

  // Runs a check with its findings going to into instead.
  template <class F>
  void Collect(std::vector<CheckFinding>& into, F check) {
    std::swap(into, findings_);
    check();
    std::swap(into, findings_);
  }
  void Append(std::vector<CheckFinding>& more) {
    findings_.insert(findings_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }

  // COA.NDX against GLCOA; the table of accounts the lines post to.
  void ReadChartIndex() {
    chartEntries_ = CheckMasterIndex("COA.NDX", "GLCOA", CoaRecord::kSize);
    chartRecords_ = masterRecords_["GLCOA"];
    // Posting, deleting and inserting reach an account through the first
    // entry of its key; the lines are summed the same way.
    accountRecord_.Reserve(chartEntries_.size());
    for (const IndexEntry& e : chartEntries_)
      if (e.recordNumber >= 1 && e.recordNumber <= chartRecords_)
        accountRecord_.Insert(PackKey(reinterpret_cast<const std::uint8_t*>(e.key.data())), e.recordNumber);
  }

  // GLTRAN and GLTRAN.CTL: count, size and total; each line's account
  // (into lineFindings) and its share of the account's totals.
  void CheckJournal(std::vector<CheckFinding>& lineFindings) {
    const StoredFile& control = File("GLTRAN.CTL");
    const StoredFile& journal = File("GLTRAN.");
    const GlTranControl ctl = GlTranControl::Decode(control.Record(1, GlTranControl::kSize).data());
    const std::int64_t held = static_cast<std::int64_t>(journal.bytes.size() / GlTranRecord::kSize);
    // A count that cannot be right is reported once; the other checks
    // then take the whole lines the file holds as the period's.
    std::int64_t count = ctl.count;
    if (count < 0) {
      Find("GLTRAN.CTL", "the control record counts " + std::to_string(count) + " lines, fewer than none.");
      count = held;
    } else if (count > held) {
      // After a delete GLTRAN keeps its length, so a longer file is right;
      // a shorter one has lost lines the control record counts.
      Find("GLTRAN.CTL", "the control record counts " + std::to_string(count) + " lines but GLTRAN holds " +
                             std::to_string(held) + " (" + std::to_string(journal.bytes.size()) + " bytes).");
      count = held;
    }
    totals_.assign(static_cast<std::size_t>(chartRecords_) + 1, Totals{});
    MoneyCents total = 0;
    for (std::int64_t n = 1; n <= count; ++n) {
      const std::uint8_t* p = journal.bytes.data() + (n - 1) * GlTranRecord::kSize;
      if (IsMemoAccount(std::string_view(reinterpret_cast<const char*>(p + kAccount), 6))) continue;
      const MoneyCents amount = CentsFromDouble(GetDouble(p + kAmount));
      total += amount;
      if (p[kDescription] == '$') receivableLines_.push_back({static_cast<std::int32_t>(n), amount, p});
      if (p[kDescription] == '.') payableLines_.push_back({static_cast<std::int32_t>(n), amount, p});
      const std::int16_t record = accountRecord_.Find(PackKey(p + kAccount));
      if (record == 0) {
        lineFindings.push_back({"GLTRAN", "line " + std::to_string(n) + " posts to account " +
                                              Shown(GetText(p + kAccount, 6)) + ", which is not in COA.NDX."});
        continue;
      }
      Totals& t = totals_[static_cast<std::size_t>(record)];
      if (IsAdjustmentJournal(std::string_view(reinterpret_cast<const char*>(p), 4)))
        t.adjustments += amount;
      else if (amount >= 0)
        t.debits += amount;
      else
        t.credits += amount;
    }
    const MoneyCents stored = CentsFromDouble(ctl.total);
    if (stored != total)
      Find("GLTRAN.CTL", "the journal total is " + Money(stored) + " but the lines add up to " + Money(total) + ".");
  }

  // An index of 8-byte entries: each entry names a record of its master
  // file, keys ascend and none repeats. Returns the entries.
  std::vector<IndexEntry> CheckMasterIndex(const std::string& indexName, const std::string& masterName,
                                           std::size_t masterSize) {
    const StoredFile& index = File(indexName);
    const StoredFile& master = File(masterName);
    const std::int64_t records = master.Records(masterSize);
    std::vector<IndexEntry> entries;
    const std::int64_t count = index.Records(IndexEntry::kSize);
    entries.reserve(static_cast<std::size_t>(count));
    bool ascending = true;
    for (std::int64_t k = 1; k <= count; ++k) {
      IndexEntry e = IndexEntry::Decode(index.At(k, IndexEntry::kSize).data());
      auto where = [&] { return "entry " + std::to_string(k) + " (key " + Shown(e.key) + ")"; };
      if (e.recordNumber < 1)
        Find(indexName, where() + " points at no record (" + std::to_string(e.recordNumber) + ").");
      else if (e.recordNumber > records)
        Find(indexName, where() + " points at record " + std::to_string(e.recordNumber) + ", past the " +
                            std::to_string(records) + " records of " + masterName + ".");
      if (!entries.empty() && !CheckOrder(indexName, entries.back().key, e.key, k, "key")) ascending = false;
      entries.push_back(std::move(e));
    }
    if (!ascending) CheckDistantRepeats(indexName, entries);
    masterRecords_[masterName] = records;
    return entries;
  }

  // False when key does not come after before (a repeat or out of order).
  bool CheckOrder(const std::string& file, const std::string& before, const std::string& key, std::int64_t k,
                  const char* what) {
    const int order = std::memcmp(before.data(), key.data(), IndexEntry::kKeyWidth);
    if (order == 0)
      Find(file, "entry " + std::to_string(k) + " repeats the " + what + " " + Shown(key) + " of the entry before it.");
    else if (order > 0)
      Find(file, "entry " + std::to_string(k) + " (" + what + " " + Shown(key) + ") is out of order after " +
                     Shown(before) + ".");
    return order < 0;
  }

  // Keys that ascend repeat only next to each other, which CheckOrder
  // reports; in an index out of order a key can come again further on, and
  // every lookup then stops at its first entry.
  void CheckDistantRepeats(const std::string& file, const std::vector<IndexEntry>& entries) {
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].key < entries[b].key; });
    std::vector<std::pair<std::size_t, std::size_t>> repeats;  // entry, its key's first entry (0-based)
    for (std::size_t i = 1, first = 0; i < order.size(); ++i) {
      if (entries[order[i]].key != entries[order[first]].key) {
        first = i;
        continue;
      }
      const std::size_t k = order[i];
      if (entries[k - 1].key != entries[k].key) repeats.emplace_back(k, order[first]);
    }
    std::sort(repeats.begin(), repeats.end());
    for (const auto& [k, first] : repeats)
      Find(file, "entry " + std::to_string(k + 1) + " repeats the key " + Shown(entries[k].key) + " of entry " +
                     std::to_string(first + 1) + ".");
  }

  // Each account's three period totals against what its lines give.
  void CheckAccountTotals() {
    const StoredFile& chart = File("GLCOA");
    const std::int64_t records = chartRecords_;
    std::vector<bool> checked(static_cast<std::size_t>(records) + 1, false);
    for (const IndexEntry& e : chartEntries_) {
      const std::int16_t n = e.recordNumber;
      if (n < 1 || n > records || checked[static_cast<std::size_t>(n)]) continue;
      if (accountRecord_.Find(PackKey(reinterpret_cast<const std::uint8_t*>(e.key.data()))) != n)
        continue;  // a later entry of a key: no line reaches it
      checked[static_cast<std::size_t>(n)] = true;
      // The three period totals at 63, 68 and 73 of the account's record.
      const StoredFile::View record = chart.At(n, CoaRecord::kSize);
      const Totals& t = totals_[static_cast<std::size_t>(n)];
      auto compare = [&](const char* name, std::size_t offset, MoneyCents lines) {
        const MoneyCents stored = DecodePackedAmount(record.data() + offset);
        if (stored != lines)
          Find("GLCOA", "account " + Shown(e.key) + " (record " + std::to_string(n) + ") holds " + name + " of " + Money(stored) + " but the period's lines give " +
                            Money(lines) + ".");
      };
      compare("period debits", 63, t.debits);
      compare("period credits", 68, t.credits);
      compare("prior-period adjustments", 73, t.adjustments);
    }
  }

  // Each account's kind against the first income account of CLIENT: the
  // balance line and the close take the accounts at or above it for the
  // income statement, whose balances start each fiscal year from zero. A
  // balance-sheet account there loses its balance forward; an income or
  // expense account below it carries one into the new year. A blank first
  // income account puts every account there: one finding for them all.
  void CheckAccountKinds() {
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
      // The 27 account codes at 36 carry the kind; most charts read here
      // have none, so nothing more of the record is looked at for them.
      const StoredFile::View record = chart.At(n, CoaRecord::kSize);
      const AccountKind kind = KindOfCodes(std::string_view(reinterpret_cast<const char*>(record.data()) + 36, 27));
      const bool balanceSheet =
          kind == AccountKind::Asset || kind == AccountKind::Liability || kind == AccountKind::Equity;
      const bool incomeStatement = kind == AccountKind::Income || kind == AccountKind::Expense;
      if (!balanceSheet && !incomeStatement) continue;
      if (accountRecord_.Find(PackKey(reinterpret_cast<const std::uint8_t*>(e.key.data()))) != n)
        continue;  // a later entry of a key: no lookup reaches it
      if (Shown(GetText(record.data() + 6, 30)) == "***DELETED***") continue;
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

  // SYNONYM.NDX: each code leads, through other synonyms, to an account
  // that accepts postings. The lookup reads the records in file order and
  // takes the first of a code, so their order is no fault, but a later
  // record of the same code can never be reached.
  void CheckSynonyms() {
    const StoredFile& file = File("SYNONYM.NDX");
    const StoredFile& chart = File("GLCOA");
    const std::int64_t count = file.Records(SynonymRecord::kSize);
    std::vector<SynonymRecord> synonyms;
    std::vector<bool> hidden;
    std::map<std::string, std::pair<std::string, std::int64_t>> leadsTo;  // code -> account, record: the first counts
    for (std::int64_t k = 1; k <= count; ++k) {
      SynonymRecord s = SynonymRecord::Decode(file.Record(k, SynonymRecord::kSize).data());
      auto [first, fresh] = leadsTo.emplace(s.code, std::make_pair(s.account, k));
      if (!fresh)
        Find("SYNONYM.NDX", "synonym " + Shown(s.code) + " (record " + std::to_string(k) + ") is hidden by record " +
                                std::to_string(first->second.second) +
                                " of the same code; the account lookup never reaches it.");
      hidden.push_back(!fresh);
      synonyms.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < synonyms.size(); ++i) {
      if (hidden[i]) continue;
      const SynonymRecord& s = synonyms[i];
      // The account lookup tries the typed text first, then each synonym in
      // turn, each once.
      std::vector<std::string> chain{s.code};
      int record = 0;
      for (;;) {
        if (const std::int16_t found = accountRecord_.Find(PackKey(reinterpret_cast<const std::uint8_t*>(chain.back().data())))) {
          record = found;
          break;
        }
        auto next = leadsTo.find(chain.back());
        if (next == leadsTo.end() || std::find(chain.begin(), chain.end(), next->second.first) != chain.end()) break;
        chain.push_back(next->second.first);
      }
      const std::string where = "synonym " + Shown(s.code) + " (record " + std::to_string(i + 1) + ")";
      if (record == 0) {
        std::string path;
        for (const std::string& step : chain) path += (path.empty() ? "" : " -> ") + Shown(step);
        Find("SYNONYM.NDX", where + " leads to no account (" + path + ").");
        continue;
      }
      if (chain.size() == 1) continue;  // the code is an account number itself
      const CoaRecord r = CoaRecord::Decode(chart.Record(record, CoaRecord::kSize).data());
      const char c1 = r.accountCodes.size() > 0 ? r.accountCodes[0] : ' ';
      const char c12 = r.accountCodes.size() > 11 ? r.accountCodes[11] : ' ';
      if (c1 != 'R' && c12 != 'R')
        Find("SYNONYM.NDX", where + " leads to account " + Shown(chain.back()) + ", which does not accept postings.");
    }
  }

  // The receivables (or payables) lines of the period against the invoices
  // they reach and, for receivables, the customers' balances.
  void CheckSubledger(bool receivables) {
    const std::string invoiceName = receivables ? "arinvi.fil" : "apinvi.fil";
    const std::string masterIndex = receivables ? "ARCUST.IDX" : "PAYEE.IDX";
    const std::string masterName = receivables ? "ARCUST.Fil" : "PAYEE.Fil";
    const std::string extension = receivables ? ".Rdx" : ".pdx";
    const std::string who = receivables ? "customer " : "payee ";
    const std::vector<IndexEntry> masters =
        CheckMasterIndex(masterIndex, masterName, receivables ? CustomerRecord::kSize : PayeeRecord::kSize);
    const StoredFile& invoices = File(invoiceName);
    const std::int64_t invoiceCount = invoices.Records(InvoiceRecord::kSize);

    // Each code's invoice index, read once: reference key -> invoice record.
    struct CodeIndex {
      std::map<std::string, std::int32_t> invoices;
      bool read = false;
    };
    std::map<std::string, CodeIndex> indexes;
    auto indexOf = [&](const std::string& code) -> CodeIndex& {
      CodeIndex& ix = indexes[code];
      if (ix.read) return ix;
      ix.read = true;
      const std::string name = TrimRightBlanks(code) + extension;
      if (!IsSafeFileName(name)) return ix;
      const StoredFile& file = File(name);
      const std::int64_t count = file.Records(InvoiceIndexEntry::kSize);
      for (std::int64_t k = 1; k <= count; ++k) {
        InvoiceIndexEntry e = InvoiceIndexEntry::Decode(file.Record(k, InvoiceIndexEntry::kSize).data());
        const std::string where = "entry " + std::to_string(k) + " (invoice " + TrimBlanks(e.reference) + ")";
        if (e.recordNumber < 1 || e.recordNumber > invoiceCount) {
          Find(name, where + " points at record " + std::to_string(e.recordNumber) + ", not one of the " +
                         std::to_string(invoiceCount) + " invoices of " + invoiceName + ".");
          continue;
        }
        if (!ix.invoices.emplace(e.reference, e.recordNumber).second)
          Find(name, where + " repeats an invoice reference of an earlier entry.");
      }
      return ix;
    };

    // The period's effect on each invoice, from its lines.
    struct Effect {
      std::string code, reference;
      InvoiceRecord amounts;  // zero amounts plus the lines
      bool invoicedInPeriod = false;
    };
    std::map<std::int32_t, Effect> effects;
    for (const RoutedLine& line : receivables ? receivableLines_ : payableLines_) {
      const GlTranRecord record = GlTranRecord::Decode(line.bytes);
      std::string d = record.description;
      while (!d.empty() && (d.back() == ' ' || d.back() == '\0')) d.pop_back();
      if (d.empty() || d[0] != (receivables ? '$' : '.')) continue;
      std::string text = d.substr(1);
      if (!receivables) text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
      const std::string code = SubledgerCodeOf(text);
      const std::string trimmed = TrimBlanks(code);
      if (!IsSafeFileName(TrimRightBlanks(code) + extension) || trimmed == "." || trimmed == "..") continue;
      const std::string key = InvoiceIndexEntry::KeyOf(NulsToBlanks(record.reference));
      CodeIndex& ix = indexOf(code);
      auto it = ix.invoices.find(key);
      if (it == ix.invoices.end()) {
        Find(TrimRightBlanks(code) + extension, "the invoice " + TrimBlanks(key) + " that GLTRAN line " +
                                                    std::to_string(line.number) + " posts to is not in it.");
        continue;
      }
      Effect& e = effects[it->second];
      e.code = code;
      e.reference = key;
      const char c = d.back();
      ApplyInvoicingCode(receivables, c, line.amount, e.amounts);
      if (c == 'I' && InPeriod(record.date, settings_.periodEnd)) e.invoicedInPeriod = true;
    }

    for (const auto& [n, e] : effects) {
      const InvoiceRecord stored = InvoiceRecord::Decode(invoices.Record(n, InvoiceRecord::kSize).data());
      const std::string where = "invoice " + TrimBlanks(e.reference) + " of " + who + Shown(e.code) + " (record " +
                                std::to_string(n) + ")";
      if (stored.key.substr(0, 16) != e.code + e.reference) {
        Find(invoiceName, where + " holds the key of another invoice (" + Shown(stored.key) + ").");
        continue;
      }
      // An invoice made in the period holds the period's lines alone; an
      // older one carries its earlier amounts as well.
      if (!e.invoicedInPeriod || !InPeriod(stored.date, settings_.periodEnd)) continue;
      auto compare = [&](const char* name, MoneyCents held, MoneyCents lines) {
        if (held != lines)
          Find(invoiceName, where + " holds " + name + " of " + Money(held) + " but the period's lines give " +
                                Money(lines) + ".");
      };
      compare("an invoiced amount", stored.invoiced, e.amounts.invoiced);
      compare("a paid amount", stored.paid, e.amounts.paid);
      compare("a discount", stored.discount, e.amounts.discount);
    }

    if (!receivables) return;  // posting leaves a payee's figures as they are
    const StoredFile& customers = File(masterName);
    const std::int64_t customerCount = masterRecords_[masterName];
    std::set<std::string> seen;
    for (const IndexEntry& m : masters) {
      if (m.recordNumber < 1 || m.recordNumber > customerCount || !seen.insert(m.key).second) continue;
      const CustomerRecord c = CustomerRecord::Decode(customers.Record(m.recordNumber, CustomerRecord::kSize).data());
      const std::string name = TrimRightBlanks(NulsToBlanks(c.name));
      if (name == "***DELETED***") continue;
      CodeIndex& ix = indexOf(m.key);
      MoneyCents open = 0;
      for (const auto& [reference, n] : ix.invoices) {
        const InvoiceRecord inv = InvoiceRecord::Decode(invoices.Record(n, InvoiceRecord::kSize).data());
        open += inv.invoiced - inv.paid - inv.discount;
      }
      if (open != c.balance)
        Find(masterName, who + Shown(m.key) + " (record " + std::to_string(m.recordNumber) + ") has a balance of " +
                             Money(c.balance) + " but its invoices leave " + Money(open) + " open.");
    }
  }

  std::string dir_;
  std::map<std::string, std::string> present_;  // the directory's files, by small-letter name
  ClientFields settings_;
  bool clientRead_ = false;
  std::vector<IndexEntry> chartEntries_;
  std::int64_t chartRecords_ = 0;
  std::vector<Totals> totals_;  // by GLCOA record, from the lines
  std::vector<RoutedLine> receivableLines_, payableLines_;
  AccountTable accountRecord_;  // packed key -> GLCOA record (first entry)
  std::map<std::string, std::int64_t> masterRecords_;
  std::map<std::string, StoredFile> files_;
  std::vector<CheckFinding> findings_;
};

}  // namespace

std::vector<CheckFinding> CheckClient(const std::string& clientDirectory) { return Checker(clientDirectory).Run(); }
