/*
 * Posts to receivables and payables on real files in a temporary client directory and checks the
 * bytes left behind. A posting is followed from the invoice index of its code to the invoice
 * record and on to the customer or payee master. The fixture seeds the masters, and later postings
 * in a test build on the files left by earlier ones. Other tests cover files held by another
 * process, codes that must create no file, and the search of a master index by scanning or
 * halving.
 */
#include "ledger/subledgers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "ledger/subledger_records.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "records/packed_amount.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Slice(const Bytes& b, std::size_t offset, std::size_t width) {
  return Bytes(b.begin() + static_cast<long>(offset), b.begin() + static_cast<long>(offset + width));
}
Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "$" + code + name + code letter, as the entry line lays a customer line
// out; the subledger receives it from its second character on.
std::string CustomerText(const std::string& code, const std::string& name, char letter) {
  // The parts make 24 characters: code at 0 to 5, name at 6 to 21, a blank at 22 and the letter at
  // 23. "SMITH HARDWARE CO" has 17 characters and loses its last one, giving "SMITH SMITH HARDWARE
  // C I".
  return FixedText(code, 6) + FixedText(name, 16) + " " + letter;
}

// Member order matters: temp is built first and destroyed last, so client and session live within
// its lifetime. The destructor body closes the session's files before any member goes. BAKER is
// customer record 1, SMITH is record 2 with a balance of 100.00, and OFFICE is payee record 1.
class SubledgerTest : public ::testing::Test {
 protected:
  SubledgerTest() : client("ACME") {
    session.clientDirectory = "ACME";
    client.AddCustomer({"BAKER", "BAKER & SONS", 0, "", ""});
    client.AddCustomer({"SMITH", "SMITH HARDWARE CO", 10000, "100126", "100226"});
    client.AddPayee({"OFFICE", "OFFICE SUPPLY DEPOT", "6100", 'I', 0});
  }
  ~SubledgerTest() override { session.CloseAllFiles(); }

  // Record numbers start at 1. The temporary from RecordBytes lives until the end of the full
  // expression, so the pointer stays valid while Decode reads it.
  InvoiceRecord Invoice(bool receivables, int n) {
    return InvoiceRecord::Decode(
        RecordBytes(client.Path(receivables ? "arinvi.fil" : "apinvi.fil"), InvoiceRecord::kSize, n).data());
  }
  CustomerRecord Customer(int n) {
    return CustomerRecord::Decode(RecordBytes(client.Path("ARCUST.Fil"), CustomerRecord::kSize, n).data());
  }
  std::size_t Size(const std::string& name) { return ReadFileBytes(client.Path(name)).size(); }

  TempDir temp;
  ClientFixture client;
  PostingSession session;
};

TEST_F(SubledgerTest, FirstPostingMakesTheInvoiceAndItsIndexEntry) {
  // A receivables invoice comes in with a negative amount: -12500 raises invoiced by 125.00 and
  // the customer's balance from 100.00 to 225.00.
  UpdateReceivables(session, "12", CustomerText("SMITH", "SMITH HARDWARE CO", 'I'), "I", -12500, "110526");

  Bytes rdx = ReadFileBytes(client.Path("SMITH.Rdx"));
  Bytes expectedEntry = TextBytes("        12");
  for (std::uint8_t b : {1, 0, 0, 0}) expectedEntry.push_back(b);
  EXPECT_EQ(rdx, expectedEntry);

  Bytes inv = ReadFileBytes(client.Path("arinvi.fil"));
  ASSERT_EQ(inv.size(), InvoiceRecord::kSize);
  // The key is the code in 6 characters, the reference right-aligned in 10, and two blanks.
  EXPECT_EQ(Slice(inv, 0, 18), TextBytes("SMITH         12  "));
  EXPECT_EQ(Slice(inv, 18, 30), TextBytes(FixedText("SMITH HARDWARE C I", 30)));
  EXPECT_EQ(Slice(inv, 48, 6), TextBytes("110526"));
  EXPECT_EQ(Slice(inv, 74, 6), TextBytes("  1  1"));
  EXPECT_EQ(Slice(inv, 80, 5), (Bytes{125, 0, 0, 0, 0}));  // invoiced 125.00
  EXPECT_EQ(Slice(inv, 99, 5), Bytes(5, 0));
  EXPECT_EQ(Slice(inv, 104, 5), Bytes(5, 0));
  // Bytes no field covers stay as a new invoice starts: zero.
  EXPECT_EQ(Slice(inv, 123, 68), Bytes(68, 0));
  EXPECT_EQ(Slice(inv, 54, 20), Bytes(20, 0));

  CustomerRecord smith = Customer(2);
  EXPECT_EQ(smith.balance, 22500);
  EXPECT_EQ(smith.lastInvoiceDate, "110526");
  EXPECT_EQ(smith.lastPaymentDate, "100226");
}

TEST_F(SubledgerTest, PaymentOnTheSameReferenceAndTakingBothBack) {
  const std::string invoiceText = CustomerText("SMITH", "SMITH HARDWARE CO", 'I');
  const std::string paymentText = CustomerText("SMITH", "SMITH HARDWARE CO", 'P');
  UpdateReceivables(session, "12", invoiceText, "I", -12500, "110526");
  UpdateReceivables(session, " 12  ", paymentText, "P", 5000, "111226");

  // Blanks around a reference do not count: " 12  " finds the entry made for "12", so there is
  // still one index entry and one invoice.
  EXPECT_EQ(Size("SMITH.Rdx"), InvoiceIndexEntry::kSize);
  EXPECT_EQ(Size("arinvi.fil"), InvoiceRecord::kSize);
  InvoiceRecord inv = Invoice(true, 1);
  EXPECT_EQ(inv.invoiced, 12500);
  EXPECT_EQ(inv.paid, 5000);
  EXPECT_EQ(inv.date, "110526");
  CustomerRecord smith = Customer(2);
  EXPECT_EQ(smith.balance, 17500);
  EXPECT_EQ(smith.lastPaymentDate, "111226");

  // Opposite amounts bring both totals back to zero, but the invoice record stays in the file with
  // its description.
  UpdateReceivables(session, "12", paymentText, "P", -5000, "111526");
  UpdateReceivables(session, "12", invoiceText, "I", 12500, "111626");
  inv = Invoice(true, 1);
  EXPECT_EQ(inv.invoiced, 0);
  EXPECT_EQ(inv.paid, 0);
  EXPECT_EQ(inv.description, FixedText("SMITH HARDWARE C I", 30));
  EXPECT_EQ(Customer(2).balance, 10000);
  EXPECT_EQ(Size("arinvi.fil"), InvoiceRecord::kSize);
}

// Taking a posting back restores its amounts and sets no date: not the
// invoice date, not the customer's last invoice or last payment, even when
// the posting taken back is older than the ones after it.
TEST_F(SubledgerTest, TakingBackSetsNoDate) {
  const std::string invoiceText = CustomerText("SMITH", "SMITH HARDWARE CO", 'I');
  const std::string paymentText = CustomerText("SMITH", "SMITH HARDWARE CO", 'P');
  UpdateReceivables(session, "12", invoiceText, "I", -12500, "110526");
  UpdateReceivables(session, "12", paymentText, "P", 2000, "111026");
  UpdateReceivables(session, "12", paymentText, "P", 3000, "111226");
  UpdateReceivables(session, "13", invoiceText, "I", -700, "110826");
  const Bytes invoiceBefore = Slice(ReadFileBytes(client.Path("arinvi.fil")), 48, 6);
  const Bytes customerBefore = Slice(RecordBytes(client.Path("ARCUST.Fil"), CustomerRecord::kSize, 2), 192, 12);
  // Last invoice date, then last payment date. They come from different postings: the invoice on
  // reference 13 and the second payment on 12.
  ASSERT_EQ(customerBefore, TextBytes("110826111226"));

  UpdateReceivables(session, "12", paymentText, "P", -2000, "111026", SubledgerChange::TakeBack);
  UpdateReceivables(session, "13", invoiceText, "I", 700, "110826", SubledgerChange::TakeBack);
  // The date differs from the 110526 the invoice was posted with, so a date written here would
  // show up. The payables call with 112026 works the same way.
  UpdateReceivables(session, "12", invoiceText, "I", 12500, "111526", SubledgerChange::TakeBack);
  EXPECT_EQ(Slice(ReadFileBytes(client.Path("arinvi.fil")), 48, 6), invoiceBefore);
  EXPECT_EQ(Slice(RecordBytes(client.Path("ARCUST.Fil"), CustomerRecord::kSize, 2), 192, 12), customerBefore);
  EXPECT_EQ(Invoice(true, 1).invoiced, 0);
  EXPECT_EQ(Invoice(true, 1).paid, 3000);
  EXPECT_EQ(Customer(2).balance, 10000 + 12500 + 700 - 5000 - 12500 - 700 + 2000);

  UpdatePayables(session, "9", "OFFICE OFFICE SUPPLY    I", "I", 5000, "111226");
  UpdatePayables(session, "9", "OFFICE OFFICE SUPPLY    I", "I", -5000, "112026", SubledgerChange::TakeBack);
  EXPECT_EQ(Invoice(false, 1).date, "111226");
  EXPECT_EQ(Invoice(false, 1).invoiced, 0);
}

// The new record number rounds the invoice file's size half to even; the
// index entry goes right after the existing ones.
TEST_F(SubledgerTest, NewInvoiceNumberFollowsTheRoundedFileSize) {
  InvoiceRecord other;
  other.description = FixedText("Older invoice", 30);
  client.AddInvoice(true, "SMITH", "7", other);
  // Record size 1 turns the record number into a byte position, so this single byte extends the
  // file to one full record and 100 bytes. That rounds to 2 records, which makes the new invoice
  // number 3.
  client.WriteRecord("arinvi.fil", 1, InvoiceRecord::kSize + 100, Bytes{0});  // partial record 2
  UpdateReceivables(session, "8", CustomerText("SMITH", "X", 'I'), "I", -100, "110526");

  Bytes rdx = ReadFileBytes(client.Path("SMITH.Rdx"));
  ASSERT_EQ(rdx.size(), 2 * InvoiceIndexEntry::kSize);
  InvoiceIndexEntry entry = InvoiceIndexEntry::Decode(rdx.data() + InvoiceIndexEntry::kSize);
  EXPECT_EQ(entry.reference, "         8");
  EXPECT_EQ(entry.recordNumber, 3);
  EXPECT_EQ(Invoice(true, 3).invoiced, 100);
  EXPECT_EQ(Invoice(true, 1).description, FixedText("Older invoice", 30));
}

// A long invoice index is read in pieces; the reference must be found at
// either side of a piece boundary and as the very last entry.
TEST_F(SubledgerTest, InvoiceFoundAnywhereInALongIndex) {
  const int count = 8195;
  Bytes rdx, invoices(static_cast<std::size_t>(count) * InvoiceRecord::kSize, 0);
  for (int k = 1; k <= count; ++k) {
    auto e = InvoiceIndexEntry{InvoiceIndexEntry::KeyOf(std::to_string(k)), k}.Encode();
    rdx.insert(rdx.end(), e.begin(), e.end());
  }
  client.WriteRecord("SMITH.Rdx", rdx.size(), 1, rdx);
  client.WriteRecord("arinvi.fil", invoices.size(), 1, invoices);
  for (int k : {1, 2, 3, 8191, 8192, 8193, 8194, 8195}) {
    // Amount -k leaves k in the invoiced field of record k, so a posting that lands on another
    // record is noticed. A reference not found would add an entry and an invoice, which the size
    // checks after the loop rule out.
    UpdateReceivables(session, std::to_string(k), "SMITH I", "I", -k, "111226");
    EXPECT_EQ(Invoice(true, k).invoiced, k) << k;
  }
  EXPECT_EQ(Size("SMITH.Rdx"), rdx.size());
  EXPECT_EQ(Size("arinvi.fil"), invoices.size());
}

TEST_F(SubledgerTest, InvoicingCodesChangeTheirAmounts) {
  // The columns show the sign each code gives to the amount. In receivables 'I', 'P', 'D' and 'A'
  // all take 1000 off the customer's balance, whichever invoice field they change; in payables '1'
  // and '7' act like 'P'.
  struct Case {
    bool receivables;
    char code;
    MoneyCents invoiced, paid, discount, customerBalance;  // changes for amount 1000
  } cases[] = {
      {true, 'I', -1000, 0, 0, -1000},  {true, 'P', 0, 1000, 0, -1000},
      {true, 'D', 0, 0, 1000, -1000},   {true, 'A', -1000, 0, 0, -1000},
      {true, '3', 0, 0, 0, 0},          {true, 'X', 0, 0, 0, 0},
      {false, 'I', 1000, 0, 0, 0},      {false, 'P', 0, -1000, 0, 0},
      {false, '1', 0, -1000, 0, 0},     {false, '7', 0, -1000, 0, 0},
      {false, '8', 0, 0, 0, 0},         {false, '9', 0, 0, 0, 0},
      {false, 'D', 0, 0, 0, 0},         {false, 'A', 1000, 0, 0, 0},
  };
  // Each row gets its own reference and so a new invoice starting at zero, which makes field
  // values equal to changes. The customer's balance runs on from row to row and is compared as a
  // difference.
  int reference = 100;
  for (const Case& c : cases) {
    const std::string ref = std::to_string(++reference);
    const MoneyCents balanceBefore = Customer(2).balance;
    if (c.receivables)
      UpdateReceivables(session, ref, CustomerText("SMITH", "SMITH", c.code), std::string(1, c.code), 1000, "111226");
    else
      UpdatePayables(session, ref, FixedText("OFFICE OFFICE SUPPLY", 23) + c.code, std::string(1, c.code), 1000,
                     "111226");
    const std::string file = c.receivables ? "arinvi.fil" : "apinvi.fil";
    // The newest invoice is the last record, so file size over record size gives its number. Codes
    // that change no amount, such as '3', still create a record, as the key check shows.
    InvoiceRecord inv = Invoice(c.receivables, static_cast<int>(Size(file) / InvoiceRecord::kSize));
    EXPECT_EQ(inv.key.substr(6, 10), InvoiceIndexEntry::KeyOf(ref)) << c.code;
    EXPECT_EQ(inv.invoiced, c.invoiced) << c.receivables << c.code;
    EXPECT_EQ(inv.paid, c.paid) << c.receivables << c.code;
    EXPECT_EQ(inv.discount, c.discount) << c.receivables << c.code;
    EXPECT_EQ(Customer(2).balance - balanceBefore, c.customerBalance) << c.receivables << c.code;
  }
}

TEST_F(SubledgerTest, CandidateDescriptionAndDate) {
  // An empty date means that the record keeps six zero bytes; among these rows only 'I' sets one.
  // The description is the text after the code without leading blanks, and a lone 'I', 'P' or 'A'
  // is replaced by a word, with the posting date added for 'P' and 'A'.
  struct Case {
    std::string text;
    std::string code;
    std::string description;
    std::string date;
  } cases[] = {
      {"SMITH I", "I", "Invoice ", "111226"},
      {"SMITH P", "P", "Payment 111226", ""},
      {"SMITH A", "A", "Adjustment 111226", ""},
      {"SMITH D", "D", "D", ""},
      {"SMITH   Paint and brushes  I", "I", "Paint and brushes  I", "111226"},
      // No blank among the first 8 characters: from the 8th character on.
      {"SMITHXYZWQ", "I", "ZWQ", "111226"},
      // A blank code: the last character of the text is used.
      {"SMITH P", " ", "Payment 111226", ""},
  };
  int reference = 200;
  for (const Case& c : cases) {
    UpdateReceivables(session, std::to_string(++reference), c.text, c.code, 100, "111226");
    InvoiceRecord inv = Invoice(true, static_cast<int>(Size("arinvi.fil") / InvoiceRecord::kSize));
    EXPECT_EQ(inv.description, FixedText(c.description, 30)) << c.text;
    EXPECT_EQ(inv.date, c.date.empty() ? std::string(6, '\0') : c.date) << c.text;
  }
  // An existing description is never replaced.
  UpdateReceivables(session, "201", "SMITH New text I", "I", 100, "120126");
  // Reference 201 belongs to the first row, hence record 1. Another invoice under it does move the
  // date.
  EXPECT_EQ(Invoice(true, 1).description, FixedText("Invoice ", 30));
  EXPECT_EQ(Invoice(true, 1).date, "120126");
}

TEST_F(SubledgerTest, CodeIsCutAtSixOrAtTheFirstBlank) {
  // Both postings use reference "1" yet make two invoices, because each code has its own index
  // file. Neither code is in the customer master, and the invoices are posted all the same.
  UpdateReceivables(session, "1", "SMITHSONIAN I", "I", 100, "111226");
  UpdateReceivables(session, "1", "AB CD I", "I", 100, "111226");
  EXPECT_EQ(Size("SMITHS.Rdx"), InvoiceIndexEntry::kSize);
  EXPECT_EQ(Size("AB.Rdx"), InvoiceIndexEntry::kSize);
  EXPECT_EQ(Invoice(true, 1).key, "SMITHS         1  ");
  EXPECT_EQ(Invoice(true, 2).key, "AB             1  ");
}

// Unused bytes of the invoice and the customer belong to other modules.
TEST_F(SubledgerTest, RewritesKeepUnknownBytes) {
  Bytes raw(InvoiceRecord::kSize);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(0x41 + i % 26);
  // The letters would read as huge amounts, so the three that postings change start from zero. The
  // one at 118 gets 42.50, which the posting must leave alone.
  EncodePackedAmount(raw.data() + 80, 0);
  EncodePackedAmount(raw.data() + 99, 0);
  EncodePackedAmount(raw.data() + 104, 0);
  EncodePackedAmount(raw.data() + 118, 4250);
  InvoiceRecord seeded = InvoiceRecord::Decode(raw.data());
  client.AddInvoice(true, "SMITH", "5", seeded);
  Bytes customer = RecordBytes(client.Path("ARCUST.Fil"), CustomerRecord::kSize, 2);
  for (std::size_t i = 36; i < 192; ++i) customer[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 209; i < CustomerRecord::kSize; ++i) customer[i] = static_cast<std::uint8_t>(i);
  client.WriteRecord("ARCUST.Fil", CustomerRecord::kSize, 2, customer);

  UpdateReceivables(session, "5", "SMITH I", "I", -700, "111226");

  Bytes inv = RecordBytes(client.Path("arinvi.fil"), InvoiceRecord::kSize, 1);
  for (std::size_t i = 18; i < InvoiceRecord::kSize; ++i) {
    // An invoice posting may change the date at 48 to 53, the two text fields at 74 to 79 and
    // invoiced at 80 to 84. The description is not exempt, since one that exists is kept.
    bool field = (i >= 48 && i < 54) || (i >= 74 && i < 85);
    if (!field) {
      EXPECT_EQ(inv[i], raw[i]) << "invoice byte " << i;
    }
  }
  Bytes after = RecordBytes(client.Path("ARCUST.Fil"), CustomerRecord::kSize, 2);
  for (std::size_t i = 0; i < CustomerRecord::kSize; ++i) {
    // Only the last invoice date and the balance may differ. The last payment date at 198 to 203
    // is compared, because an invoice must not touch it.
    bool field = (i >= 192 && i < 198) || (i >= 204 && i < 209);
    if (!field) {
      EXPECT_EQ(after[i], customer[i]) << "customer byte " << i;
    }
  }
  EXPECT_EQ(DecodePackedAmount(after.data() + 204), 10700);
}

TEST_F(SubledgerTest, PayeeMasterIsOnlyNormalised) {
  Bytes payee = RecordBytes(client.Path("PAYEE.Fil"), PayeeRecord::kSize, 1);
  payee[159] = 150;  // balance hundredths out of range: 1.50
  for (std::size_t i = 36; i < 148; ++i) payee[i] = static_cast<std::uint8_t>(i);
  client.WriteRecord("PAYEE.Fil", PayeeRecord::kSize, 1, payee);
  UpdatePayables(session, "9", "OFFICE OFFICE SUPPLY    I", "I", 5000, "111226");
  Bytes after = RecordBytes(client.Path("PAYEE.Fil"), PayeeRecord::kSize, 1);
  // The 150 hundredths are carried into the whole part, giving 1 and 50. The value is still 1.50:
  // the invoice of 50.00 is not added to the payee's balance.
  EXPECT_EQ(Slice(after, 155, 5), (Bytes{1, 0, 0, 0, 50}));
  for (std::size_t i = 0; i < PayeeRecord::kSize; ++i)
    if (i < 155 || i >= 160) {
      EXPECT_EQ(after[i], payee[i]) << "payee byte " << i;
    }
  EXPECT_EQ(Invoice(false, 1).invoiced, 5000);
  EXPECT_EQ(Size("OFFICE.pdx"), InvoiceIndexEntry::kSize);
}

// A customer entry pointing past ARCUST.Fil must not write a record there.
TEST_F(SubledgerTest, MasterEntryOutsideTheFileIsNotFound) {
  // The customer file has two records, so number 9 lies past its end. The invoice is posted even
  // so.
  client.AddIndexEntry("ARCUST.IDX", "ZED", 9);
  const Bytes customers = ReadFileBytes(client.Path("ARCUST.Fil"));
  UpdateReceivables(session, "1", "ZED I", "I", 100, "111226");
  EXPECT_EQ(ReadFileBytes(client.Path("ARCUST.Fil")), customers);
  EXPECT_EQ(Invoice(true, 1).invoiced, -100);
}

// Another program holds a file exclusively while this process posts.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const std::string& suitePath) {
    // The child answers through ready whether it got the file, then waits on release until the
    // parent lets it go. If a pipe cannot be made, Held stays false and the tests stop at their
    // assertion.
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Opened after the fork, so the file is held by the child and not by the process that posts.
      // Leaving through _exit skips the destructors and exit handlers inherited from the parent,
      // which would otherwise run in both processes.
      RecordFile held;
      char byte = held.Open(suitePath, 1, ShareMode::Exclusive) ? 'y' : 'n';
      (void)!::write(ready[1], &byte, 1);
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    char byte = 'n';
    (void)!::read(ready[0], &byte, 1);
    held_ = byte == 'y';
    release_ = release[1];
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(release[0]);
  }
  // The byte ends the child's read. Waiting for the child to exit matters, because its files are
  // closed by then and the caller can post again at once.
  ~HeldElsewhere() {
    if (pid_ <= 0) return;
    char byte = 'x';
    (void)!::write(release_, &byte, 1);
    ::close(release_);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// A posting made while the invoice file is held elsewhere must not leave an
// index entry that points at a record it could not read (here another
// customer's invoice); the customer's balance is still kept.
TEST_F(SubledgerTest, HeldInvoiceFileLeavesTheInvoicesAlone) {
  InvoiceRecord baker;
  baker.description = FixedText("Baker's invoice", 30);
  client.AddInvoice(true, "BAKER", "1", baker);
  const Bytes invoices = ReadFileBytes(client.Path("arinvi.fil"));
  {
    // The inner block ends the hold before the files are read back and the posting is repeated.
    // The second posting then gets number 2, behind Baker's invoice.
    HeldElsewhere held(client.Path("arinvi.fil"));
    ASSERT_TRUE(held.Held());
    UpdateReceivables(session, "12", "SMITH I", "I", -5000, "111226");
  }
  EXPECT_EQ(ReadFileBytes(client.Path("arinvi.fil")), invoices);
  EXPECT_EQ(Size("SMITH.Rdx"), 0u);
  EXPECT_EQ(Customer(2).balance, 15000);

  UpdateReceivables(session, "12", "SMITH I", "I", -5000, "111226");
  EXPECT_EQ(InvoiceIndexEntry::Decode(ReadFileBytes(client.Path("SMITH.Rdx")).data()).recordNumber, 2);
  EXPECT_EQ(Invoice(true, 1).description, FixedText("Baker's invoice", 30));
  EXPECT_EQ(Invoice(true, 2).invoiced, 5000);
}

// A customer file held elsewhere: the invoice is posted, the balance is not.
TEST_F(SubledgerTest, HeldCustomerFileIsNotWritten) {
  const Bytes customers = ReadFileBytes(client.Path("ARCUST.Fil"));
  {
    HeldElsewhere held(client.Path("ARCUST.Fil"));
    ASSERT_TRUE(held.Held());
    UpdateReceivables(session, "12", "SMITH I", "I", -5000, "111226");
  }
  EXPECT_EQ(ReadFileBytes(client.Path("ARCUST.Fil")), customers);
  EXPECT_EQ(Invoice(true, 1).invoiced, 5000);
}

// Collects directories as well as files; the sorted set makes the comparison independent of the
// order in which the directory is read.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) names.insert(e.path().string());
  return names;
}

TEST_F(SubledgerTest, UnsafeCodesWriteNothing) {
  ::mkdir("ACME/sub", 0777);
  // Taken from the directory above ACME, so a file made through "../X" would be seen too. ACME/sub
  // exists because otherwise "sub/X" could fail merely for want of a directory.
  const std::set<std::string> before = FilesUnder(".");
  const Bytes customers = ReadFileBytes(client.Path("ARCUST.Fil"));
  const std::string unsafe[] = {"../X I", "..\\X I", ". I", ".. I", "sub/X I", "sub\\X I"};
  for (const std::string& text : unsafe) {
    UpdateReceivables(session, "1", text, "I", 100, "111226");
    UpdatePayables(session, "1", text, "I", 100, "111226");
  }
  // Payables drop NULs from the text first; receivables keep them.
  UpdateReceivables(session, "1", std::string("A\0B I", 5), "I", 100, "111226");
  EXPECT_EQ(FilesUnder("."), before);
  EXPECT_EQ(ReadFileBytes(client.Path("ARCUST.Fil")), customers);
}

// K0001, K0002, ...: ascending keys.
std::string Key(int k) {
  // Holds for numbers of up to four digits. The leading zeros make text order agree with number
  // order, which halving relies on.
  std::string digits = std::to_string(k);
  return "K" + std::string(4 - digits.size(), '0') + digits;
}

Bytes SortedIndex(int n) {
  Bytes bytes;
  for (int k = 1; k <= n; ++k) {
    auto e = IndexEntry{FixedText(Key(k), 6), static_cast<std::int16_t>(k)}.Encode();
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  return bytes;
}

class IndexSearchTest : public SubledgerTest {
 protected:
  int Find(const Bytes& entries, const std::string& code) {
    // WriteRecord writes in place and does not shorten a file, so T.IDX is removed after each
    // search; otherwise old entries could follow a shorter index.
    client.WriteRecord("T.IDX", entries.size(), 1, entries);
    RecordFile index;
    index.Open(client.Path("T.IDX"), IndexEntry::kSize, ShareMode::Exclusive);
    int n = FindIndexedRecord(index, code);
    index.Close();
    std::filesystem::remove("ACME/T.IDX");
    return n;
  }
};

TEST_F(IndexSearchTest, HalvingFindsEveryKeyOfASortedIndex) {
  for (int n : {24, 25, 26, 27, 100, 1000}) {
    Bytes entries = SortedIndex(n);
    client.WriteRecord("T.IDX", entries.size(), 1, entries);
    RecordFile index;
    index.Open(client.Path("T.IDX"), IndexEntry::kSize, ShareMode::Exclusive);
    for (int k = 1; k <= n; ++k) {
      ASSERT_EQ(FindIndexedRecord(index, Key(k)), k) << n << " " << Key(k);
    }
    // Three absent keys: one before all entries, one after them, and "K00055", which falls between
    // "K0005 " and "K0006 " and must not match on its first five characters. Zero means not found.
    EXPECT_EQ(FindIndexedRecord(index, "K0000"), 0);
    EXPECT_EQ(FindIndexedRecord(index, "Z"), 0);
    EXPECT_EQ(FindIndexedRecord(index, "K00055"), 0);
    index.Close();
    std::filesystem::remove("ACME/T.IDX");
  }
}

// Below 25 entries the order does not matter; from 25 on it does.
TEST_F(IndexSearchTest, TwentyFourEntriesScanTwentyFiveHalve) {
  for (int n : {24, 25}) {
    Bytes entries = SortedIndex(n - 1);
    // "AAA" sorts before "K0001" but stands last. A scan of 24 entries reaches it and returns 99;
    // with 25, halving turns to the lower half and misses it.
    auto stray = IndexEntry{"AAA   ", 99}.Encode();
    entries.insert(entries.end(), stray.begin(), stray.end());
    EXPECT_EQ(Find(entries, "AAA"), n < 25 ? 99 : 0) << n;
  }
}

// Equal keys everywhere show which entry is probed first: n / 2 with
// halves to even.
TEST_F(IndexSearchTest, FirstProbeRoundsHalfToEven) {
  for (int n : {25, 26, 27, 29}) {
    Bytes entries;
    for (int k = 1; k <= n; ++k) {
      auto e = IndexEntry{"SAME  ", static_cast<std::int16_t>(k)}.Encode();
      entries.insert(entries.end(), e.begin(), e.end());
    }
    // Record numbers equal positions, so the result names the first entry probed. 12.5 rounds to
    // 12, 13.5 to 14 and 14.5 to 14, while 26 halves exactly to 13.
    int expected = n == 25 ? 12 : n == 26 ? 13 : n == 27 ? 14 : 14;
    EXPECT_EQ(Find(entries, "SAME"), expected) << n;
  }
}

}  // namespace
