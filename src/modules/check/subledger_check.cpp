/*
 * Holds the journal lines that CheckJournal sorted into receivables and payables against the
 * invoice files, so that method and the loading of the settings must come first. Each line is led
 * through the invoice index of its code to an invoice record, and the lines are added up per
 * record before any amount is compared. For receivables, a second pass adds up what each
 * customer's invoices leave open and compares it with the stored balance. Disagreements become
 * findings, and the check goes on with the next item.
 */
#include <algorithm>
#include <map>
#include <set>

#include "ledger/subledger_records.h"
#include "ledger/subledgers.h"
#include "modules/check/checker.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/gltran_record.h"
#include "store/journal_rules.h"

namespace client_check {

// The receivables (or payables) lines of the period against the invoices
// they reach and, for receivables, the customers' balances.
void Checker::CheckSubledger(bool receivables) {
  const std::string invoiceName = receivables ? "arinvi.fil" : "apinvi.fil";
  const std::string masterIndex = receivables ? "ARCUST.IDX" : "PAYEE.IDX";
  const std::string masterName = receivables ? "ARCUST.Fil" : "PAYEE.Fil";
  const std::string extension = receivables ? ".Rdx" : ".pdx";
  const std::string who = receivables ? "customer " : "payee ";
  // This call also leaves the record count of the master file in masterRecords_, which the balance
  // pass reads further down.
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
  // Marked as read before anything can fail, so a code with no usable file keeps an empty index
  // and its findings are reported once, however many lines ask for it. The returned reference
  // stays valid while other codes are added, because a std::map does not move its elements.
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
      // The entry stays out of the map, so every record number taken from it later lies within the
      // invoice file.
      if (e.recordNumber < 1 || e.recordNumber > invoiceCount) {
        Find(name, where + " points at record " + std::to_string(e.recordNumber) + ", not one of the " +
                       CountText(invoiceCount, "invoice") + " of " + invoiceName + ".");
        continue;
      }
      // emplace keeps the earlier entry, so lines and balances go by the first record of a
      // reference.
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
  // Keyed by record number, so the findings come in the order of the invoice file.
  std::map<std::int32_t, Effect> effects;
  for (const RoutedLine& line : receivables ? receivableLines_ : payableLines_) {
    const GlTranRecord record = GlTranRecord::Decode(line.bytes);
    // The last character left after this is the invoicing code read below, so blank or NUL padding
    // must go first.
    std::string d = record.description;
    while (!d.empty() && (d.back() == ' ' || d.back() == '\0')) d.pop_back();
    if (d.empty() || d[0] != (receivables ? '$' : '.')) continue;
    std::string text = d.substr(1);
    if (!receivables) text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    const std::string code = SubledgerCodeOf(text);
    const std::string trimmed = TrimBlanks(code);
    // The code becomes part of a file name here. A line whose code cannot name an index file is
    // passed over without a finding.
    if (!IsSafeFileName(TrimRightBlanks(code) + extension) || trimmed == "." || trimmed == "..") continue;
    // The map is searched by exact text, so the reference must first take the form of an index
    // key.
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
    // The stored key begins with the code and the reference, 16 characters in all. When they
    // differ, the amounts belong to another invoice and comparing them would only add misleading
    // findings.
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
  // The range is tested before the key is inserted, so an entry that points nowhere does not use
  // up its key, and a later valid entry of the same customer is still checked.
  std::set<std::string> seen;
  for (const IndexEntry& m : masters) {
    if (m.recordNumber < 1 || m.recordNumber > customerCount || !seen.insert(m.key).second) continue;
    const CustomerRecord c = CustomerRecord::Decode(customers.Record(m.recordNumber, CustomerRecord::kSize).data());
    const std::string name = TrimRightBlanks(NulsToBlanks(c.name));
    if (name == "***DELETED***") continue;
    // A customer without an invoice file gets an empty index, so open stays 0 and any other
    // balance is reported.
    CodeIndex& ix = indexOf(m.key);
    MoneyCents open = 0;
    for (const auto& [reference, n] : ix.invoices) {
      const InvoiceRecord inv = InvoiceRecord::Decode(invoices.Record(n, InvoiceRecord::kSize).data());
      // Invoices of every period count here, not just those the lines reach. One invoiced at
      // 500.00 with 200.00 paid and a discount of 10.00 adds 290.00.
      open += inv.invoiced - inv.paid - inv.discount;
    }
    if (open != c.balance)
      Find(masterName, who + Shown(m.key) + " (record " + std::to_string(m.recordNumber) + ") has a balance of " +
                           Money(c.balance) + " but its invoices leave " + Money(open) + " open.");
  }
}

}  // namespace client_check
