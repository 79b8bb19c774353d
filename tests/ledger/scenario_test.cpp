// One long session on the demonstration client: lines of every kind are
// posted, rewritten, deleted and inserted, and afterwards the files alone
// must agree with what the lines left in the journal imply.

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "demo/demo_client.h"
#include "ledger/coa_record.h"
#include "ledger/delete_insert.h"
#include "ledger/post_transaction.h"
#include "ledger/subledger_records.h"
#include "payroll/employee.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/index_entry.h"
#include "records/numeric_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Amounts are in cents with their signs kept: credits is a sum of negative amounts, so a line of
// -15.75 leaves credits at -1575, and adjustments takes both signs in one figure.
struct PeriodTotals {
  MoneyCents debits = 0, credits = 0, adjustments = 0;
  bool operator==(const PeriodTotals&) const = default;
};
struct InvoiceAmounts {
  MoneyCents invoiced = 0, paid = 0, discount = 0;
  bool operator==(const InvoiceAmounts&) const = default;
};
// (receivables, code of 6, reference key of 10)
using InvoiceKey = std::tuple<bool, std::string, std::string>;

// What a set of journal lines does to the chart and the subledgers,
// worked out here from the lines alone by the posting rules.
struct Effects {
  std::map<std::string, PeriodTotals> accounts;  // account, blanks trimmed
  std::map<InvoiceKey, InvoiceAmounts> invoices;
  std::map<std::string, MoneyCents> customers;  // code of 6
  MoneyCents journal = 0;

  // The side is chosen by the raw amount before sign is applied, so a sign of -1 would take a
  // debit back out of debits instead of adding it to credits. Memo lines return before anything is
  // added, even when they carry an amount.
  void Add(const GlTranRecord& line, int sign, bool payablesOn) {
    std::string account = line.account;
    if (TrimNulsAndBlanks(account) == "*") return;
    const MoneyCents cents = sign * CentsFromDouble(line.amount);
    journal += cents;
    PeriodTotals& t = accounts[account];
    const MoneyCents raw = CentsFromDouble(line.amount);
    // The journal code is compared in upper case, so lines typed as "padj" count as adjustments
    // too. The test outranks the debit and credit choice: -42.10 under PADJ changes adjustments by
    // -4210 and leaves credits alone.
    if (ToUpperAscii(line.journal) == "PADJ")
      t.adjustments += cents;
    else if (raw >= 0)
      t.debits += cents;
    else
      t.credits += cents;

    const std::string d = TrimRightBlanks(line.description);
    if (d.empty()) return;
    const bool receivable = d[0] == '$';
    if (!receivable && !(d[0] == '.' && payablesOn)) return;
    std::string code = d.substr(1, 6);
    // A code shorter than six characters ends at its first blank. "$ACME Retainer A" first gives
    // "ACME R", is cut to "ACME" and then padded to "ACME  ", the form of the codes in the
    // customer records. Without the cut, the R would make it another customer.
    if (code.find(' ') != std::string::npos) code.resize(code.find(' '));
    code = FixedText(code, 6);
    // The lookup creates the invoice with zero amounts even when the closing letter turns out to
    // post nothing, so such a key is still compared later and is expected to show no change.
    InvoiceAmounts& inv = invoices[{receivable, code, InvoiceIndexEntry::KeyOf(line.reference)}];
    const char letter = d.back();
    // Receivables are raised by credits, hence the reversed sign: -120.00 with letter A makes
    // invoiced +12000 and raises the customer's balance by 12000. A payment of 300.00 with letter
    // P adds 30000 to paid and lowers the balance by 30000. An unknown letter returns before the
    // balance is reached.
    if (receivable) {
      switch (letter) {
        case 'I': case 'A': inv.invoiced -= cents; break;
        case 'P': inv.paid += cents; break;
        case 'D': inv.discount += cents; break;
        default: return;
      }
      customers[code] -= cents;
    } else if (letter == 'I' || letter == 'A') {
      inv.invoiced += cents;
    } else if (letter == 'P' || (letter >= '1' && letter <= '7')) {
      inv.paid -= cents;
    }
  }
};

std::vector<GlTranRecord> JournalLines(const std::string& dir) {
  const auto control = GlTranControl::Decode(RecordBytes(dir + "\\GLTRAN.CTL", GlTranControl::kSize, 1).data());
  std::vector<GlTranRecord> lines;
  const auto bytes = ReadFileBytes(dir + "\\GLTRAN.");
  for (int n = 1; n <= control.count; ++n)
    lines.push_back(GlTranRecord::Decode(bytes.data() + (n - 1) * GlTranRecord::kSize));
  return lines;
}

// The figures of the files at one moment, read without the program's
// session.
struct FileFigures {
  std::map<std::string, PeriodTotals> accounts;
  std::map<InvoiceKey, InvoiceAmounts> invoices;
  std::map<std::string, MoneyCents> customerBalances;
  std::map<std::string, MoneyCents> payeeBalances;

  explicit FileFigures(const std::string& dir) {
    const auto index = ReadFileBytes(dir + "\\COA.NDX");
    // The chart is reached through its index, each entry giving the number of the account's record
    // in GLCOA. The loop condition leaves out an incomplete entry at the end and makes an empty
    // index give no accounts.
    for (std::size_t off = 0; off + IndexEntry::kSize <= index.size(); off += IndexEntry::kSize) {
      const IndexEntry e = IndexEntry::Decode(index.data() + off);
      const CoaRecord r = CoaRecord::Decode(RecordBytes(dir + "\\GLCOA", CoaRecord::kSize, e.recordNumber).data());
      accounts[TrimBlanks(e.key)] = {r.periodDebits, r.periodCredits, r.priorPeriodAdjustments};
    }
    const auto customers = ReadFileBytes(dir + "\\ARCUST.Fil");
    for (std::size_t off = 0; off + CustomerRecord::kSize <= customers.size(); off += CustomerRecord::kSize) {
      const CustomerRecord c = CustomerRecord::Decode(customers.data() + off);
      customerBalances[c.code] = c.balance;
      // Invoices are found by way of their owner, so only those listed in the index of a customer
      // or payee on file are picked up.
      ReadInvoices(dir, true, c.code);
    }
    const auto payees = ReadFileBytes(dir + "\\PAYEE.Fil");
    for (std::size_t off = 0; off + PayeeRecord::kSize <= payees.size(); off += PayeeRecord::kSize) {
      const PayeeRecord p = PayeeRecord::Decode(payees.data() + off);
      payeeBalances[p.code] = p.balance;
      ReadInvoices(dir, false, p.code);
    }
  }
  InvoiceAmounts Invoice(const InvoiceKey& key) const {
    auto it = invoices.find(key);
    // An invoice that is not on file counts as all zeros, which lets one created during the
    // session be compared with its absence at the start.
    return it == invoices.end() ? InvoiceAmounts() : it->second;
  }

 private:
  void ReadInvoices(const std::string& dir, bool receivable, const std::string& code) {
    // Each customer or payee has an index file named after the code without its padding, so "ACME
    // " is looked up in ACME.Rdx, while the invoice records of all customers share arinvi.fil. The
    // map key keeps the padded code, to match the keys made by Effects.
    const auto index = ReadFileBytes(dir + "\\" + TrimRightBlanks(code) + (receivable ? ".Rdx" : ".pdx"));
    for (std::size_t off = 0; off + InvoiceIndexEntry::kSize <= index.size(); off += InvoiceIndexEntry::kSize) {
      const InvoiceIndexEntry e = InvoiceIndexEntry::Decode(index.data() + off);
      const InvoiceRecord r = InvoiceRecord::Decode(
          RecordBytes(dir + (receivable ? "\\arinvi.fil" : "\\apinvi.fil"), InvoiceRecord::kSize, e.recordNumber)
              .data());
      invoices.emplace(InvoiceKey{receivable, code, e.reference}, InvoiceAmounts{r.invoiced, r.paid, r.discount});
    }
  }
};

class ScenarioTest : public ::testing::Test {
 protected:
  ScenarioTest() {
    // EXPECT is used because the ASSERT macros return from the function and cannot be used in a
    // constructor. The demo files must be written before the session reads its rates, settings and
    // journal from them.
    EXPECT_TRUE(WriteDemoClient("DEMO"));
    session.clientDirectory = "DEMO";
    LoadFicaRates(session);
    ReadClientSettings(session);
    OpenJournalStore(session);
    LoadPostedLines(session);
  }
  // The destructor body runs before the members are destroyed, so the files are closed while the
  // session and the temporary directory still exist.
  ~ScenarioTest() override { session.CloseAllFiles(); }

  void Enter(int n, const std::string& journal, const std::string& date, const std::string& reference,
             const std::string& description, const std::string& account, const std::string& amount) {
    entry = LineToPost{std::to_string(n), journal, date, reference, description, account, amount};
  }
  PostResult Post(const std::string& journal, const std::string& reference, const std::string& description,
                  const std::string& account, const std::string& amount) {
    // The number is worked out at each call, so memo lines added by an earlier split are already
    // counted and the new line lands right after them.
    Enter(session.recordCount + 1, journal, "112426", reference, description, account, amount);
    last = PostTransaction(session, entry);
    EXPECT_EQ(last.status, PostStatus::Stored) << description;
    return last;
  }
  void Rewrite(int n, const std::string& description, const std::string& account, const std::string& amount) {
    ASSERT_GE(n, 1);
    // Journal, date and reference are carried over from the line in memory, so a rewrite can move
    // an amount to another account or customer but never to another reference.
    const PostedLine old = session.Line(n);
    Enter(n, TrimRightBlanks(old.Journal()), std::string(old.Date()), TrimRightBlanks(old.Reference()), description, account, amount);
    EXPECT_EQ(PostTransaction(session, entry).status, PostStatus::Stored) << description;
  }
  void Delete(int n) {
    // Stops the deletion when Find has found nothing and returned 0. It returns from this helper
    // only; the test itself goes on, already marked as failed.
    ASSERT_GE(n, 1);
    EXPECT_EQ(DeletePostedLine(session, std::to_string(n)).status, PostStatus::Stored) << n;
  }
  void Insert(int position, const std::string& journal, const std::string& reference, const std::string& description,
              const std::string& account, const std::string& amount) {
    Enter(position, journal, "112526", reference, description, account, amount);
    EXPECT_EQ(InsertPostedLine(session, entry).status, PostStatus::Stored) << description;
  }
  // The line whose description starts with the text (and, when given,
  // whose reference is the one given).
  int Find(const std::string& description, const std::string& reference = "") const {
    // The lowest matching line wins. Callers search again before each change, because inserts and
    // deletes shift the numbers of the lines behind them.
    for (int n = 1; n <= session.recordCount; ++n) {
      const PostedLine& l = session.Line(n);
      if (l.Description().compare(0, description.size(), description) == 0 &&
          (reference.empty() || TrimRightBlanks(l.Reference()) == reference))
        return n;
    }
    ADD_FAILURE() << "no line " << description;
    return 0;
  }

  // Declared first, so it is set up before the session and destroyed after it.
  TempDir temp;
  PostingSession session;
  LineToPost entry;  // the entry line as typed
  PostResult last;   // what the last appended line came to
};

// The demo files may hold figures that no journal line explains, so expected values are not built
// from the lines alone. Each is the figure at the start plus what the remaining lines imply, less
// what the original lines implied.
TEST_F(ScenarioTest, FilesAgreeWithTheLinesThatRemain) {
  const std::vector<GlTranRecord> original = JournalLines("DEMO");
  ASSERT_EQ(original.size(), 14u);
  const FileFigures start("DEMO");
  const bool payables = session.client.PayablesOn();
  // With payables off, "." lines would post to their accounts only and the payables half of the
  // comparison would have nothing to check.
  ASSERT_TRUE(payables);

  // Plain lines, receivables and payables, prior-period adjustments typed
  // in lower case, memo lines and long descriptions that split.
  Post("GJ", "1003", "Bank service charge", "6600", "15.75");
  Post("GJ", "1003", "Bank service charge", "1010", "-15.75");
  // At 27 characters this is split: "$BAKER  BAKER & SONS" becomes a memo line and "BAKE I"
  // carries the -800.00, so account 4020 is credited but no invoice is routed from it.
  Post("SJ", "2046", "$BAKER  BAKER & SONS BAKE I", "4020", "-800.00");
  Post("SJ", "2046", "Invoice 2046", "1200", "800.00");
  Post("CR", "2046", "$BAKER Part payment P", "1010", "300.00");
  Post("PJ", "7740", ".PARKSD Rent for December I", "6010", "1100.00");
  Post("PJ", "7740", "Rent on account", "2010", "-1100.00");
  Post("padj", "1004", "Prior period correction", "6020", "-42.10");
  Post("PADJ", "1004", "Prior period correction", "3900", "42.10");
  // The pieces are "Reviewed with the owner", "on the phone today about" and "year-end plans". The
  // first two are the memo lines counted here; the third is the posted line, itself a memo because
  // its account is "*".
  EXPECT_EQ(Post("GJ", "1005", "Reviewed with the owner on the phone today about year-end plans", "*", "0")
                .memoLines.size(),
            2u);
  Post("GJ", "1006", "Office chairs delivered to the front office and the back room", "1510", "450.00");
  Post("GJ", "1006", "Office chairs", "1010", "-450.00");
  Post("SJ", "2047", "$CARSON Retainer A", "1200", "-120.00");
  Post("CR", "2048", "$DELTA Deposit P", "1010", "75.00");
  Post("PJ", "7750", ".SMITHC Tax advice 7", "6700", "350.00");

  // A pay check of Robert Smith, each follow-up line posted as prepared.
  ASSERT_TRUE(LoadEmployee(session, "E02"));
  Post("PR", "3302", PayrollDescription(session.employee, "GP"), "5100", "1650.00");
  // The prepared deductions are negative, so adding them to the gross leaves the net. Posting the
  // net as a credit at the end makes the lines of the check sum to zero.
  MoneyCents net = 165000;
  for (const char* code : {"FI", "FW", "SW"}) {
    ASSERT_TRUE(last.followUp) << code;
    entry = *last.followUp;
    ASSERT_EQ(entry.description.substr(23), code);
    EXPECT_FALSE(entry.amount.empty()) << code;
    net += CentsFromDouble(NumericValue(entry.amount));
    // A prepared line comes without a number and has to be given the next free one. It is posted
    // directly rather than through Post, which would retype it with its own date.
    entry.number = std::to_string(session.recordCount + 1);
    last = PostTransaction(session, entry);
    ASSERT_EQ(last.status, PostStatus::Stored) << code;
  }
  Post("PR", "3302", "Net pay check 3302", "1020", FormatNumber("#########.##", DoubleFromCents(-net)));

  // Rewrites: amounts, accounts, customers, to a memo line, a line of the
  // demo journal.
  Rewrite(1, "Additional owner investment", "1010", "5200.00");
  Rewrite(2, "Additional owner investment", "3010", "-5200.00");
  Rewrite(Find("$BAKER  BAKER"), "$BAKER  BAKER & SONS BAKE I", "4020", "-850.00");
  Rewrite(Find("Invoice 2046"), "Invoice 2046", "1200", "850.00");
  Rewrite(Find("$CARSON Retainer"), "$ACME Retainer A", "1200", "-120.00");
  Rewrite(Find("Bank service charge", "1003"), "Bank service charge", "6020", "16.00");
  Rewrite(Find("Office chairs", "1006") + 1, "Office chairs", "*", "-450.00");
  Rewrite(Find(".PARKSD"), ".PARKSD Rent for December I", "6010", "1150.00");
  // An edit cuts instead of splitting, so the 27 characters typed are stored as "$ACME   ACME
  // HARDWARE SUP". The last letter is still a P, which Effects counts as a payment of 600.00.
  Rewrite(5, "$ACME   ACME HARDWARE SUP P", "1010", "600.00");

  // Deletes: a demo payables line, an adjustment, a memo piece, a
  // receivables payment, a payroll line.
  Delete(Find(".OFFICE"));
  Delete(Find("Prior period correction", "1004"));
  Delete(Find("Reviewed with the owner"));
  Delete(Find("$DELTA"));
  Delete(Find(PayrollDescription(session.employee, "FW").substr(0, 23) + "FW"));

  // Inserts: an unrounded amount, a receivables invoice, a lower-case
  // adjustment, a memo line with an amount, a payables bill.
  Insert(1, "GJ", "0999", "Opening adjustment", "1400", "10.005");
  Insert(5, "SJ", "2050", "$CARSON Progress bill I", "4020", "-2000.00");
  Insert(10, "padj", "1010", "Inserted prior fix", "6200", "33.33");
  Insert(3, "GJ", "0998", "Note about the insert", "*", "10.00");
  Insert(20, "PJ", "7760", ".ELEC Power bill I", "6020", "210.00");
  Rewrite(Find("$CARSON Progress"), "$CARSON Progress bill I", "4020", "-2100.00");
  // Inserted at 10, this line was pushed to 11 by the later insert at 3, so it is looked up by its
  // text. Its 33.33 must leave the adjustments again.
  Delete(Find("Inserted prior fix"));
  Post("GJ", "1007", "Last line of the session", "6300", "99.99");

  // From here on only the files are read.
  const std::vector<GlTranRecord> remaining = JournalLines("DEMO");
  EXPECT_GT(remaining.size(), 30u);
  Effects before, after;
  for (const GlTranRecord& line : original) before.Add(line, 1, payables);
  for (const GlTranRecord& line : remaining) after.Add(line, 1, payables);

  const auto control = GlTranControl::Decode(RecordBytes("DEMO\\GLTRAN.CTL", GlTranControl::kSize, 1).data());
  EXPECT_EQ(CentsFromDouble(control.total), after.journal);
  EXPECT_EQ(session.journalTotal, after.journal);
  EXPECT_EQ(session.recordCount, static_cast<int>(remaining.size()));

  const FileFigures end("DEMO");
  // Every account of the chart is checked, including those no line mentions, which must not have
  // changed at all.
  for (const auto& [account, figures] : start.accounts) {
    PeriodTotals expected = figures;
    const PeriodTotals was = before.accounts.count(account) ? before.accounts.at(account) : PeriodTotals();
    const PeriodTotals now = after.accounts.count(account) ? after.accounts.at(account) : PeriodTotals();
    expected.debits += now.debits - was.debits;
    expected.credits += now.credits - was.credits;
    expected.adjustments += now.adjustments - was.adjustments;
    const PeriodTotals actual = end.accounts.at(account);
    EXPECT_EQ(actual.debits, expected.debits) << account;
    EXPECT_EQ(actual.credits, expected.credits) << account;
    EXPECT_EQ(actual.adjustments, expected.adjustments) << account;
  }
  EXPECT_EQ(end.accounts.size(), start.accounts.size());

  // Used as a set of keys; the value means nothing. Taking keys from before, after and the final
  // files also catches an invoice that changed although no line accounts for it.
  std::map<InvoiceKey, bool> touched;
  for (const auto& [key, amounts] : before.invoices) touched[key] = true;
  for (const auto& [key, amounts] : after.invoices) touched[key] = true;
  EXPECT_GE(touched.size(), 8u);
  // Invoices whose lines were all deleted or moved stay in the files, at zero.
  for (const auto& [key, amounts] : end.invoices) touched[key] = true;
  for (const auto& [key, unused] : touched) {
    InvoiceAmounts expected = start.Invoice(key);
    const InvoiceAmounts was = before.invoices.count(key) ? before.invoices.at(key) : InvoiceAmounts();
    const InvoiceAmounts now = after.invoices.count(key) ? after.invoices.at(key) : InvoiceAmounts();
    expected.invoiced += now.invoiced - was.invoiced;
    expected.paid += now.paid - was.paid;
    expected.discount += now.discount - was.discount;
    const InvoiceAmounts actual = end.Invoice(key);
    const std::string name = std::get<1>(key) + "/" + std::get<2>(key);
    EXPECT_EQ(actual.invoiced, expected.invoiced) << name;
    EXPECT_EQ(actual.paid, expected.paid) << name;
    EXPECT_EQ(actual.discount, expected.discount) << name;
  }

  // The codes are padded to six characters because the customer records and Effects both use that
  // form as their key.
  for (const char* code : {"ACME  ", "BAKER ", "CARSON", "DELTA "}) {
    const MoneyCents was = before.customers.count(code) ? before.customers.at(code) : 0;
    const MoneyCents now = after.customers.count(code) ? after.customers.at(code) : 0;
    EXPECT_EQ(end.customerBalances.at(code), start.customerBalances.at(code) + now - was) << code;
  }
  EXPECT_EQ(end.payeeBalances, start.payeeBalances);

  // The lines in memory are the lines of the file.
  ASSERT_EQ(session.lines.size(), remaining.size());
  // Comparing position by position also proves that inserts and deletes left memory and file in
  // the same order.
  for (std::size_t i = 0; i < remaining.size(); ++i) {
    EXPECT_EQ(session.lines[i].Description(), remaining[i].description) << i + 1;
    EXPECT_EQ(session.lines[i].Cents(), CentsFromDouble(remaining[i].amount)) << i + 1;
  }
}

}  // namespace
