#include "modules/check/client_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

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
#include "records/record_file.h"
#include "store/gltran_record.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A whole client file as stored; empty when it is missing (it is not
// created: the check changes nothing).
struct StoredFile {
  std::string name;
  Bytes bytes;
  std::int64_t Records(std::size_t size) const {
    // The suite's rule: size / record size to the nearest whole number, a
    // half to even.
    const auto total = static_cast<std::int64_t>(bytes.size());
    const auto s = static_cast<std::int64_t>(size);
    std::int64_t n = total / s, rest = total % s;
    if (2 * rest > s || (2 * rest == s && n % 2 == 1)) ++n;
    return n;
  }
  // Record k (1-based) as a full block, zeros past the end.
  Bytes Record(std::int64_t k, std::size_t size) const {
    Bytes r(size, 0);
    const std::size_t from = static_cast<std::size_t>(k - 1) * size;
    if (from < bytes.size()) std::copy_n(bytes.begin() + from, std::min(size, bytes.size() - from), r.begin());
    return r;
  }
};

StoredFile ReadStored(const std::string& clientDirectory, const std::string& name, ShareMode share) {
  StoredFile file{name, {}};
  const std::string suitePath = SuitePath(clientDirectory, name);
  struct stat st;
  if (::stat(ResolveSuitePath(suitePath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return file;
  RecordFile f;
  if (!f.Open(suitePath, 1, share)) return file;
  file.bytes.resize(static_cast<std::size_t>(f.SizeBytes()));
  if (!file.bytes.empty()) f.ReadRange(1, static_cast<std::int64_t>(file.bytes.size()), file.bytes.data());
  return file;
}

std::string Money(MoneyCents cents) { return TrimBlanks(FormatNumber("##,###,###,###.##", DoubleFromCents(cents))); }

std::string Shown(const std::string& key) {
  std::string s = NulsToBlanks(key);
  return TrimRightBlanks(s);
}

class Checker {
 public:
  explicit Checker(std::string directory) : dir_(std::move(directory)) {}

  std::vector<CheckFinding> Run() {
    ReadClientFields(dir_, settings_);
    CheckJournal();
    CheckChart();
    CheckSynonyms();
    CheckSubledger(true);
    if (settings_.payables) CheckSubledger(false);
    CheckMasterIndex("EMPLOYEE.IDX", "EMPLOYEE.FIL", 332);
    return std::move(findings_);
  }

 private:
  struct Line {
    std::int64_t number;
    GlTranRecord record;
    MoneyCents amount;
  };

  // Each file is read once, however many checks look at it.
  const StoredFile& File(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    const bool shared = name == "GLTRAN." || name == "GLTRAN.CTL" || name == "GLCOA";
    return files_.emplace(name, ReadStored(dir_, name, shared ? ShareMode::AllowRead : ShareMode::Exclusive))
        .first->second;
  }

  void Find(const std::string& file, std::string message) { findings_.push_back({file, std::move(message)}); }

  // GLTRAN and GLTRAN.CTL: count, size and total.
  void CheckJournal() {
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
    MoneyCents total = 0;
    lines_.reserve(static_cast<std::size_t>(count));
    for (std::int64_t n = 1; n <= count; ++n) {
      GlTranRecord r = GlTranRecord::Decode(journal.bytes.data() + (n - 1) * GlTranRecord::kSize);
      MoneyCents amount = CentsFromDouble(r.amount);
      std::string account = r.account;
      if (TrimNulsAndBlanks(account) != "*") total += amount;
      lines_.push_back({n, std::move(r), amount});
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
    for (std::int64_t k = 1; k <= count; ++k) {
      IndexEntry e = IndexEntry::Decode(index.Record(k, IndexEntry::kSize).data());
      const std::string where = "entry " + std::to_string(k) + " (key " + Shown(e.key) + ")";
      if (e.recordNumber < 1)
        Find(indexName, where + " points at no record (" + std::to_string(e.recordNumber) + ").");
      else if (e.recordNumber > records)
        Find(indexName, where + " points at record " + std::to_string(e.recordNumber) + ", past the " +
                            std::to_string(records) + " records of " + masterName + ".");
      if (!entries.empty()) CheckOrder(indexName, entries.back().key, e.key, k, "key");
      entries.push_back(std::move(e));
    }
    masterRecords_[masterName] = records;
    return entries;
  }

  void CheckOrder(const std::string& file, const std::string& before, const std::string& key, std::int64_t k,
                  const char* what) {
    const int order = std::memcmp(before.data(), key.data(), IndexEntry::kKeyWidth);
    if (order == 0)
      Find(file, "entry " + std::to_string(k) + " repeats the " + what + " " + Shown(key) + " of the entry before it.");
    else if (order > 0)
      Find(file, "entry " + std::to_string(k) + " (" + what + " " + Shown(key) + ") is out of order after " +
                     Shown(before) + ".");
  }

  // COA.NDX against GLCOA, the period totals against the lines.
  void CheckChart() {
    const std::vector<IndexEntry> entries = CheckMasterIndex("COA.NDX", "GLCOA", CoaRecord::kSize);
    const StoredFile& chart = File("GLCOA");
    const std::int64_t records = masterRecords_["GLCOA"];
    // Posting, deleting and inserting reach an account through the first
    // entry of its key; the lines are summed the same way.
    for (const IndexEntry& e : entries)
      if (e.recordNumber >= 1 && e.recordNumber <= records) accountRecord_.emplace(e.key, e.recordNumber);

    struct Totals {
      MoneyCents debits = 0, credits = 0, adjustments = 0;
    };
    std::unordered_map<std::int16_t, Totals> fromLines;
    for (const Line& line : lines_) {
      std::string account = line.record.account;
      if (TrimNulsAndBlanks(account) == "*") continue;
      auto it = accountRecord_.find(FixedText(line.record.account, IndexEntry::kKeyWidth));
      if (it == accountRecord_.end()) {
        Find("GLTRAN", "line " + std::to_string(line.number) + " posts to account " + Shown(line.record.account) +
                           ", which is not in COA.NDX.");
        continue;
      }
      Totals& t = fromLines[it->second];
      if (ToUpperAscii(line.record.journal) == "PADJ")
        t.adjustments += line.amount;
      else if (line.amount >= 0)
        t.debits += line.amount;
      else
        t.credits += line.amount;
    }
    std::set<std::int16_t> checked;
    for (const auto& [key, n] : accountRecord_) {
      if (!checked.insert(n).second) continue;
      const CoaRecord r = CoaRecord::Decode(chart.Record(n, CoaRecord::kSize).data());
      const Totals t = fromLines.count(n) ? fromLines[n] : Totals{};
      const std::string account = "account " + Shown(key) + " (record " + std::to_string(n) + ")";
      auto compare = [&](const char* name, MoneyCents stored, MoneyCents lines) {
        if (stored != lines)
          Find("GLCOA", account + " holds " + name + " of " + Money(stored) + " but the period's lines give " +
                            Money(lines) + ".");
      };
      compare("period debits", r.periodDebits, t.debits);
      compare("period credits", r.periodCredits, t.credits);
      compare("prior-period adjustments", r.priorPeriodAdjustments, t.adjustments);
    }
  }

  // SYNONYM.NDX: codes ascend without repeats and each leads, through
  // other synonyms, to an account that accepts postings.
  void CheckSynonyms() {
    const StoredFile& file = File("SYNONYM.NDX");
    const StoredFile& chart = File("GLCOA");
    const std::int64_t count = file.Records(SynonymRecord::kSize);
    std::vector<SynonymRecord> synonyms;
    std::map<std::string, std::string> leadsTo;  // the first record of a code counts
    for (std::int64_t k = 1; k <= count; ++k) {
      SynonymRecord s = SynonymRecord::Decode(file.Record(k, SynonymRecord::kSize).data());
      if (!synonyms.empty()) CheckOrder("SYNONYM.NDX", synonyms.back().code, s.code, k, "code");
      leadsTo.emplace(s.code, s.account);
      synonyms.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < synonyms.size(); ++i) {
      const SynonymRecord& s = synonyms[i];
      // The account lookup tries the typed text first, then each synonym in
      // turn, each once.
      std::vector<std::string> chain{s.code};
      int record = 0;
      for (;;) {
        auto account = accountRecord_.find(chain.back());
        if (account != accountRecord_.end()) {
          record = account->second;
          break;
        }
        auto next = leadsTo.find(chain.back());
        if (next == leadsTo.end() || std::find(chain.begin(), chain.end(), next->second) != chain.end()) break;
        chain.push_back(next->second);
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
    for (const Line& line : lines_) {
      std::string account = line.record.account;
      if (TrimNulsAndBlanks(account) == "*") continue;
      std::string d = line.record.description;
      while (!d.empty() && (d.back() == ' ' || d.back() == '\0')) d.pop_back();
      if (d.empty() || d[0] != (receivables ? '$' : '.')) continue;
      std::string text = d.substr(1);
      if (!receivables) text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
      const std::string code = SubledgerCodeOf(text);
      const std::string trimmed = TrimBlanks(code);
      if (!IsSafeFileName(TrimRightBlanks(code) + extension) || trimmed == "." || trimmed == "..") continue;
      const std::string key = InvoiceIndexEntry::KeyOf(NulsToBlanks(line.record.reference));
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
      if (c == 'I' && InPeriod(line.record.date)) e.invoicedInPeriod = true;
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
      if (!e.invoicedInPeriod || !InPeriod(stored.date)) continue;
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

  // A date mmddyy of the month the period ends in, not after its end.
  bool InPeriod(const std::string& date) const {
    const std::string& end = settings_.periodEnd;
    if (date.size() != 6 || end.size() != 6) return false;
    return date.substr(0, 2) == end.substr(0, 2) && date.substr(4, 2) == end.substr(4, 2) &&
           date.substr(2, 2) <= end.substr(2, 2);
  }

  std::string dir_;
  ClientFields settings_;
  std::vector<Line> lines_;
  std::map<std::string, std::int16_t> accountRecord_;  // 6-byte key -> GLCOA record (first entry of a key)
  std::map<std::string, std::int64_t> masterRecords_;
  std::map<std::string, StoredFile> files_;
  std::vector<CheckFinding> findings_;
};

}  // namespace

std::vector<CheckFinding> CheckClient(const std::string& clientDirectory) { return Checker(clientDirectory).Run(); }
