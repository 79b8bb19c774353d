/*
 * Works out how a client's indexes, totals and balances can be put right from the records they are
 * derived from, and makes that repair as one change. The indexes come first, because the totals
 * and balances are worked out over the entries as the repair leaves them. Files are read once and
 * kept as read, while the new bytes gather in the plan beside sentences telling the user what
 * changes and what is left alone. Planning writes nothing; making the repair plans again inside
 * the change and writes only if the bytes agree with the plan handed in.
 */
#include "modules/repair/client_repair.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>

#include "ledger/coa_record.h"
#include "ledger/checked_figures.h"
#include "ledger/subledger_records.h"
#include "modules/check/account_table.h"
#include "modules/check/checker.h"
#include "modules/check/stored_file.h"
#include "modules/close/period_archive.h"
#include "payroll/employee_record.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/gltran_layout.h"
#include "records/index_entry.h"
#include "records/packed_amount.h"
#include "store/gltran_record.h"
#include "store/journal_rules.h"

namespace {

using client_check::AccountTable;
using client_check::Money;
using client_check::PackKey;
using client_check::Shown;
using client_check::StoredFile;

constexpr const char* kDeleted = "***DELETED***";

std::string N(std::int64_t n) { return std::to_string(n); }

// Builds one plan for one client directory. It serves for a single Run, which moves the plan out
// at the end.
class Repairer {
 public:
  // The file list is read from dir_, not from the parameter, which has been moved from by then;
  // dir_ must therefore stay declared before present_.
  Repairer(std::string directory, FileTransaction* change)
      : dir_(std::move(directory)), change_(change), present_(client_check::ListClientFiles(dir_)) {}

  RepairPlan Run() {
    const std::vector<IndexEntry> chart = RepairIndex("COA.NDX", "GLCOA", CoaRecord::kSize, "account");
    const std::vector<IndexEntry> customers = RepairIndex("ARCUST.IDX", "ARCUST.Fil", CustomerRecord::kSize, "customer");
    RepairIndex("PAYEE.IDX", "PAYEE.Fil", PayeeRecord::kSize, "payee");
    RepairIndex("EMPLOYEE.IDX", "EMPLOYEE.FIL", EmployeeRecord::kSize, "employee");
    RepairTotals(chart);
    RepairBalances(customers);
    // Checked only after all repairs have done their reading. The refusal goes out in a fresh
    // plan, so changes worked out from an unreadable file are dropped with the rest.
    if (!unreadable_.empty()) {
      RepairPlan refused;
      refused.refusal = unreadable_ + " could not be read, so nothing can be decided from it; nothing was changed";
      return refused;
    }
    // A synonym is typed by the user for an account only the user knows.
    for (const CheckFinding& f : CheckClient(dir_, change_))
      if (f.file == "SYNONYM.NDX" && f.message.find("leads to no account") != std::string::npos)
        Leave(f.file, f.message + " Listed only: which account it stands for is the user's to say.");
    return std::move(plan_);
  }

 private:
  // Reads a file at the first request and answers later ones from files_. The references handed
  // out stay good while more files are added, because a std::map does not move its elements.
  const StoredFile& File(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    const bool shared = name == "GLTRAN." || name == "GLTRAN.CTL" || name == "GLCOA";
    const StoredFile& file =
        files_.emplace(name, client_check::ReadStored(dir_, present_, name, shared ? ShareMode::AllowRead : ShareMode::Exclusive, change_))
            .first->second;
    // Only the first such file is kept, to be named in the refusal; the caller still gets the file
    // and carries on until Run looks.
    if (file.unreadable && unreadable_.empty()) unreadable_ = name;
    return file;
  }
  // The new bytes of a file the repair rewrites, starting from its own.
  std::vector<std::uint8_t>& Edit(const std::string& name) {
    // A second call gives the bytes with the earlier edits in them, so the corrections of many
    // accounts add up in one copy of GLCOA. Calling this puts the file into the plan to be
    // written, so call it only once a change is certain.
    auto it = plan_.files.find(name);
    if (it != plan_.files.end()) return it->second;
    const StoredFile& f = File(name);
    return plan_.files.emplace(name, std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.end())).first->second;
  }
  // Adds the sentence only; the bytes are changed separately through Edit, and the caller must
  // keep the two in step.
  void Change(const std::string& file, std::string what) { plan_.changes.push_back({file, std::move(what)}); }
  void Leave(const std::string& file, std::string what) { plan_.leftAlone.push_back({file, std::move(what)}); }

  // A master index: entries that point at no record are left alone; a
  // record that no entry points at gets one; entries out of key order are
  // put in order, entries of one key keeping theirs (lookups take the
  // first). Returns the entries as the repair leaves them.
  std::vector<IndexEntry> RepairIndex(const std::string& indexName, const std::string& masterName,
                                      std::size_t masterSize, const std::string& what) {
    const StoredFile& index = File(indexName);
    const StoredFile& master = File(masterName);
    const std::int64_t records = master.Records(masterSize);
    std::vector<IndexEntry> entries;
    std::vector<std::int64_t> from;  // each entry's number before the repair, 0 for one added
    // One place more than there are records, so that a record number, counted from 1, is the
    // subscript itself.
    std::vector<bool> pointed(static_cast<std::size_t>(records) + 1, false);
    std::set<std::string> keys;
    for (std::int64_t k = 1; k <= index.Records(IndexEntry::kSize); ++k) {
      IndexEntry e = IndexEntry::Decode(index.At(k, IndexEntry::kSize).data());
      if (e.recordNumber < 1 || e.recordNumber > records)
        Leave(indexName, "entry " + N(k) + " (key " + Shown(e.key) + ") points at record " + N(e.recordNumber) +
                             ", which is no record of " + masterName + "; which record it meant cannot be told, so it is left alone.");
      else
        pointed[static_cast<std::size_t>(e.recordNumber)] = true;
      // The key of an entry that points nowhere is kept too: a record with that code is then
      // reported below instead of getting a second entry.
      keys.insert(e.key);
      entries.push_back(std::move(e));
      from.push_back(k);
    }
    bool changed = false;
    // An entry holds its record number in 16 bits, so records beyond kMaxRecordsInFile are given
    // none.
    for (std::int64_t r = 1; r <= records && r <= kMaxRecordsInFile; ++r) {
      if (pointed[static_cast<std::size_t>(r)]) continue;
      const StoredFile::View record = master.At(r, masterSize);
      // Taken as stored, blanks and NULs included, because the keys are compared byte for byte;
      // trimming serves only the tests for an empty or deleted record.
      const std::string code = GetText(record.data(), IndexEntry::kKeyWidth);
      if (TrimBlanks(NulsToBlanks(code)).empty()) continue;  // an empty record
      if (TrimRightBlanks(NulsToBlanks(GetText(record.data() + 6, 30))) == kDeleted) continue;
      if (keys.count(code)) {
        Leave(masterName, what + " " + Shown(code) + " (record " + N(r) + ") has no entry in " + indexName +
                              ", and another entry holds its code; which record the code means cannot be told, so it is left alone.");
        continue;
      }
      IndexEntry added;
      added.key = code;
      added.recordNumber = static_cast<std::int16_t>(r);
      // The number is the place at the end of the list, before sorting: with 12 entries there, the
      // new one is announced as 13 and may be announced again below with its final place.
      Change(indexName, "entry " + N(static_cast<std::int64_t>(entries.size()) + 1) + " added: " + what + " " +
                            Shown(code) + " -> record " + N(r) + " of " + masterName + ".");
      // If two records without an entry share a code, the first gets one and the second is left
      // alone by the test above.
      keys.insert(code);
      entries.push_back(std::move(added));
      from.push_back(0);
      changed = true;
    }
    // Positions are sorted instead of the entries, so each entry's old number can still be told
    // afterwards. With keys B, C and an added A the order becomes 2, 0, 1, and all three places
    // are reported as changed.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::memcmp(entries[a].key.data(), entries[b].key.data(), IndexEntry::kKeyWidth) < 0;
    });
    std::vector<IndexEntry> sorted;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const IndexEntry& e = entries[order[i]];
      if (order[i] != i) {
        changed = true;
        Change(indexName, "entry " + N(static_cast<std::int64_t>(i) + 1) + " becomes key " + Shown(e.key) +
                              " -> record " + N(e.recordNumber) +
                              (from[order[i]] ? " (entry " + N(from[order[i]]) + " before)" : std::string(" (added)")) +
                              ", in ascending key order.");
      }
      // After sorting, equal keys stand side by side, so comparing with the entry before finds
      // them all; three of one key give two messages.
      if (!sorted.empty() && sorted.back().key == e.key)
        Leave(indexName, "the key " + Shown(e.key) + " is given twice (records " + N(sorted.back().recordNumber) +
                             " and " + N(e.recordNumber) + "); which is meant cannot be told, so both are left alone.");
      sorted.push_back(e);
    }
    // Without an added or moved entry the index stays out of the plan, even if something in it was
    // reported as left alone.
    if (changed) {
      std::vector<std::uint8_t>& bytes = Edit(indexName);
      bytes.assign(sorted.size() * IndexEntry::kSize, 0);
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto encoded = sorted[i].Encode();
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * IndexEntry::kSize));
      }
    }
    // Entries that point at no record are still among these, so the callers test each record
    // number before using it.
    return sorted;
  }

  // Each account's three totals and the control record from the lines.
  void RepairTotals(const std::vector<IndexEntry>& chart) {
    const StoredFile& coa = File("GLCOA");
    const StoredFile& journal = File("GLTRAN.");
    const StoredFile& control = File("GLTRAN.CTL");
    const std::int64_t records = coa.Records(CoaRecord::kSize);
    AccountTable table;
    table.Reserve(chart.size());
    // Marks the entries the table took in, so that an account listed under a repeated key is not
    // corrected twice in the second pass.
    std::vector<bool> first(chart.size(), false);
    for (std::size_t i = 0; i < chart.size(); ++i)
      if (chart[i].recordNumber >= 1 && chart[i].recordNumber <= records)
        first[i] = table.Insert(PackKey(reinterpret_cast<const std::uint8_t*>(chart[i].key.data())), chart[i].recordNumber);

    GlTranControl ctl = GlTranControl::Decode(control.Record(1, GlTranControl::kSize).data());
    const std::int64_t held = static_cast<std::int64_t>(journal.bytes.size() / GlTranRecord::kSize);
    // A count that is negative or larger than the file is replaced by the whole lines held: 120
    // over a file of 100 lines gives 100. A smaller count is believed, and the lines past it are
    // not read.
    const std::int64_t count = ctl.count < 0 || ctl.count > held ? held : ctl.count;
    struct Totals {
      MoneyCents debits = 0, credits = 0, adjustments = 0;
      bool undecided = false;
    };
    std::vector<Totals> totals(static_cast<std::size_t>(records) + 1);
    MoneyCents total = 0;
    bool totalDecided = true;
    for (std::int64_t n = 1; n <= count; ++n) {
      const std::uint8_t* p = journal.bytes.data() + (n - 1) * GlTranRecord::kSize;
      const std::string account(reinterpret_cast<const char*>(p) + gltran::kAccount.offset, gltran::kAccount.width);
      // Memo lines enter neither the account totals nor the journal total.
      if (IsMemoAccount(account)) continue;
      const double stored = GetDouble(p + gltran::kAmount.offset);
      const MoneyCents amount = StoredCents(stored);
      const std::int16_t record = table.Find(PackKey(p + gltran::kAccount.offset));
      // One damaged line makes the journal total undecidable, but of the accounts only its own;
      // the others are still corrected.
      if (amount == kDamagedCents) {
        Leave("GLTRAN", "line " + N(n) + " holds a damaged amount (it reads " + StoredDoubleText(stored) +
                            "); the journal total" + (record ? " and the totals of account " + Shown(account) : std::string()) +
                            " cannot be told from the lines and are left alone.");
        totalDecided = false;
        if (record) totals[static_cast<std::size_t>(record)].undecided = true;
        continue;
      }
      // Added before the chart is consulted, so a line posted to an unknown account still counts
      // in the journal total.
      total += amount;  // at most 32,767 amounts of the money range: no overflow
      if (record == 0) {
        Leave("GLTRAN", "line " + N(n) + " posts to account " + Shown(account) +
                            ", which is not in the chart; it is left alone, and no account's totals take it.");
        continue;
      }
      Totals& t = totals[static_cast<std::size_t>(record)];
      // An adjustment journal's amounts go to the adjustments whatever their sign. Otherwise the
      // sign decides and is kept: 100.00 and -40.00 give debits of 100.00 and credits of -40.00.
      const std::string journalCode(reinterpret_cast<const char*>(p) + gltran::kJournal.offset, gltran::kJournal.width);
      (IsAdjustmentJournal(journalCode) ? t.adjustments : amount >= 0 ? t.debits : t.credits) += amount;
    }

    for (std::size_t i = 0; i < chart.size(); ++i) {
      if (!first[i]) continue;
      const std::int16_t n = chart[i].recordNumber;
      Totals& t = totals[static_cast<std::size_t>(n)];
      const StoredFile::View record = coa.At(n, CoaRecord::kSize);
      const std::string where = "account " + Shown(chart[i].key) + " (record " + N(n) + ")";
      struct Field {
        const char* name;
        FieldPlace place;
        MoneyCents lines;
      };
      const Field fields[] = {{"period debits", CoaRecord::kPeriodDebits, t.debits},
                              {"period credits", CoaRecord::kPeriodCredits, t.credits},
                              {"prior-period adjustments", CoaRecord::kPriorPeriodAdjustments, t.adjustments}};
      // All three fields are tested before one is rewritten, so an account is either corrected as
      // a whole or not touched. The undecided flag also holds the message to one per account.
      for (const Field& f : fields)
        if (!InMoneyRange(f.lines) || !InMoneyRange(DecodePackedAmount(record.data() + f.place.offset))) {
          if (!t.undecided)
            Leave("GLCOA", where + " holds " + f.name + " beyond the money range, or its lines sum beyond it; its totals are left alone.");
          t.undecided = true;
        }
      if (t.undecided) continue;
      for (const Field& f : fields) {
        const MoneyCents stored = DecodePackedAmount(record.data() + f.place.offset);
        if (stored == f.lines) continue;
        std::vector<std::uint8_t>& bytes = Edit("GLCOA");
        // Records count from 1, so record 3 starts two record sizes into the file.
        const std::size_t at = static_cast<std::size_t>(n - 1) * CoaRecord::kSize + f.place.offset;
        // Where the file ends before this field does, it is filled with zeros to the end of the
        // record.
        if (bytes.size() < at + f.place.width) bytes.resize(static_cast<std::size_t>(n) * CoaRecord::kSize, 0);
        RewritePackedAmount(bytes.data() + at, f.lines);
        Change("GLCOA", where + ": " + f.name + " " + Money(stored) + " -> " + Money(f.lines) + ".");
      }
    }

    bool controlChanged = false;
    if (count != ctl.count) {
      Change("GLTRAN.CTL", "line count " + N(ctl.count) + " -> " + N(count) + " (the whole lines GLTRAN holds).");
      ctl.count = static_cast<std::int16_t>(count);
      controlChanged = true;
    }
    // A damaged stored total differs from any sum within the money range, so it is replaced too,
    // and the message shows it as the raw number.
    const MoneyCents storedTotal = StoredCents(ctl.total);
    // The line count above is corrected even when this total cannot be decided.
    if (totalDecided && InMoneyRange(total) && storedTotal != total) {
      Change("GLTRAN.CTL", "journal total " +
                               (storedTotal == kDamagedCents ? StoredDoubleText(ctl.total) : Money(storedTotal)) +
                               " -> " + Money(total) + ".");
      ctl.total = DoubleFromCents(total);
      controlChanged = true;
    }
    if (controlChanged) {
      std::vector<std::uint8_t>& bytes = Edit("GLTRAN.CTL");
      if (bytes.size() < GlTranControl::kSize) bytes.resize(GlTranControl::kSize, 0);
      // The record was decoded whole and only count and total were altered, so both corrections go
      // out in a single write.
      const auto encoded = ctl.Encode();
      std::copy(encoded.begin(), encoded.end(), bytes.begin());
    }
  }

  // Each customer's balance: what its invoices leave open.
  void RepairBalances(const std::vector<IndexEntry>& customers) {
    const StoredFile& master = File("ARCUST.Fil");
    const StoredFile& invoices = File("arinvi.fil");
    const std::int64_t records = master.Records(CustomerRecord::kSize);
    const std::int64_t invoiceCount = invoices.Records(InvoiceRecord::kSize);
    std::set<std::string> seen;
    for (const IndexEntry& m : customers) {
      // The range is tested before the key is noted: an entry that points nowhere does not use up
      // its key, and a later entry with the same key can still be worked on.
      if (m.recordNumber < 1 || m.recordNumber > records || !seen.insert(m.key).second) continue;
      const CustomerRecord c = CustomerRecord::Decode(master.Record(m.recordNumber, CustomerRecord::kSize).data());
      if (TrimRightBlanks(NulsToBlanks(c.name)) == kDeleted) continue;
      // Each customer has an invoice index named after its code, so a code of SMITH leads to
      // SMITH.Rdx.
      const std::string indexName = TrimRightBlanks(m.key) + ".Rdx";
      if (!IsSafeFileName(indexName)) continue;
      const StoredFile& index = File(indexName);
      // emplace keeps the first entry of a reference, so an invoice listed twice under it is
      // counted once.
      std::map<std::string, std::int32_t> references;
      for (std::int64_t k = 1; k <= index.Records(InvoiceIndexEntry::kSize); ++k) {
        const InvoiceIndexEntry e = InvoiceIndexEntry::Decode(index.Record(k, InvoiceIndexEntry::kSize).data());
        if (e.recordNumber >= 1 && e.recordNumber <= invoiceCount) references.emplace(e.reference, e.recordNumber);
      }
      const std::string where = "customer " + Shown(m.key) + " (record " + N(m.recordNumber) + ")";
      // An invoice of 500.00 with 300.00 paid and 10.00 discount adds 190.00; a customer without
      // references ends at 0.00.
      MoneyCents open = 0;
      bool damaged = false;
      for (const auto& [reference, n] : references) {
        const InvoiceRecord inv = InvoiceRecord::Decode(invoices.Record(n, InvoiceRecord::kSize).data());
        for (MoneyCents a : {inv.invoiced, inv.paid, inv.discount}) damaged = damaged || !InMoneyRange(a);
        open += inv.invoiced - inv.paid - inv.discount;
      }
      // One amount out of range spoils the whole sum, so the balance is not corrected in part.
      if (damaged || !InMoneyRange(open)) {
        Leave("arinvi.fil", "an invoice of " + where + " holds an amount beyond the money range; the balance is left alone.");
        continue;
      }
      if (open == c.balance) continue;
      std::vector<std::uint8_t>& bytes = Edit("ARCUST.Fil");
      RewritePackedAmount(bytes.data() + static_cast<std::size_t>(m.recordNumber - 1) * CustomerRecord::kSize +
                              CustomerRecord::kBalance.offset,
                          open);
      Change("ARCUST.Fil", where + ": balance " + Money(c.balance) + " -> " + Money(open) + " (what its invoices leave open).");
    }
  }

  std::string dir_;
  // Passed on to the reads and to the check; nothing is written through it here.
  FileTransaction* change_;
  std::map<std::string, std::string> present_;
  // The files as read, never edited, so stored values are still compared with the originals after
  // Edit has changed its copy.
  std::map<std::string, StoredFile> files_;
  std::string unreadable_;  // the first file that is there but could not be read
  RepairPlan plan_;
};

}  // namespace

RepairPlan PlanRepair(const std::string& clientDirectory, FileTransaction* change) {
  return Repairer(clientDirectory, change).Run();
}

// Refusing returns from inside the change before a file is written.
ChangeResult MakeRepair(const ClientAccess& access, const RepairPlan& plan) {
  return MakeChange(access, [&](FileTransaction& change) {
    // Worked out again inside the change, where a read that fails (a file,
    // its size) fails the change instead of reading as an empty file: only
    // the plan the user was shown is made.
    const RepairPlan again = PlanRepair(access.Directory(), &change);
    if (!again.refusal.empty()) return ChangeResult::Refuse(again.refusal);
    // The new bytes are compared, not the messages, so a file that changed since without altering
    // the outcome does not stop the repair.
    if (again.files != plan.files)
      return ChangeResult::Refuse("the client's files do not read now as they did when the repair was worked out; "
                                  "nothing was changed. Run the repair again");
    for (const auto& [name, bytes] : plan.files)
      if (!close_files::WriteWhole(change, SuitePath(access.Directory(), name), bytes)) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}
