// A customer added with an opening balance, in the dialog or from the
// customers CSV, owes it on an opening invoice: check agrees with the
// balance, the close is not refused for it, and the open invoices report
// ages it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "ledger/subledger_records.h"
#include "modules/check/client_check.h"
#include "modules/parties/opening_invoice.h"
#include "modules/parties/party_books.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "run_books.h"
#include "support/client_fixture.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Findings(const std::string& client) {
  std::vector<std::string> lines;
  for (const CheckFinding& f : CheckClient(client)) lines.push_back(f.Line());
  return lines;
}

// The client's period ends before today, so an opening invoice made today
// is dated the period's end.
void PastClient() {
  ASSERT_EQ(Books({"new", "ACME", "--name", "Acme", "--period-end", "013124", "--fiscal-year-end", "1231"}).code,
            kBooksOk);
}

TEST(OpeningInvoiceDate, TheDayOfTheAddKeptInsideThePeriod) {
  struct Case {
    const char* periodEnd;
    int year, month, day;
    const char* date;
  } cases[] = {
      {"013124", 2024, 1, 15, "011524"},  // inside: the day itself
      {"013124", 2024, 1, 31, "013124"},
      {"013124", 2024, 2, 1, "013124"},   // after: the period's end
      {"013124", 2027, 1, 3, "013124"},
      {"013124", 2023, 12, 31, "010124"},  // before: its first day
      {"063099", 1999, 6, 12, "061299"},   // 99 is 1999
      {"063099", 2000, 1, 1, "063099"},
      {"", 2027, 1, 3, "010327"},  // no period: the day
  };
  for (const Case& c : cases)
    EXPECT_EQ(OpeningInvoiceDate(c.periodEnd, c.year, c.month, c.day), c.date) << c.periodEnd << " " << c.date;
}

// Guards against a documented opening balance that check calls a
// disagreement, so that the close refuses.
TEST(CustomerOpeningBalance, ImportedCustomersOweItOnAnOpeningInvoiceThatCheckAndTheReportSee) {
  TempDir dir;
  PastClient();
  WriteText("customers.csv",
            "code,name,address1,address2,address3,phone,contact,terms,balance\n"
            "SMITH,Smith Co,,,,,,,250.00\n"
            "JONES,Jones Ltd,,,,,,,-12.50\n"
            "NIL,No Balance,,,,,,,\n");
  BooksRun run = Books({"customers", "import", "ACME", "customers.csv"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_EQ(Findings("ACME"), std::vector<std::string>{});

  // The invoice as the postings read it.
  const std::vector<std::uint8_t> index = FileBytes("ACME/SMITH.Rdx");
  ASSERT_EQ(index.size(), InvoiceIndexEntry::kSize);
  const InvoiceIndexEntry entry = InvoiceIndexEntry::Decode(index.data());
  EXPECT_EQ(entry.reference, "      OPEN");
  const std::vector<std::uint8_t> invoices = FileBytes("ACME/arinvi.fil");
  ASSERT_EQ(invoices.size(), 2 * InvoiceRecord::kSize);  // SMITH and JONES; NIL owes nothing
  const InvoiceRecord smith =
      InvoiceRecord::Decode(invoices.data() + (entry.recordNumber - 1) * InvoiceRecord::kSize);
  EXPECT_EQ(smith.key, "SMITH       OPEN  ");
  EXPECT_EQ(smith.description, FixedText("Opening balance", 30));
  EXPECT_EQ(smith.date, "013124");
  EXPECT_EQ(smith.field74, "  1");
  EXPECT_EQ(smith.field77, "  1");
  EXPECT_EQ(smith.invoiced, 25000);
  EXPECT_EQ(smith.paid, 0);
  EXPECT_FALSE(FileExists("ACME/NIL.Rdx"));

  BooksRun report = Books({"report", "open-invoices", "ACME"});
  EXPECT_NE(report.out.find("SMITH  01/31/24 OPEN    Opening balance        250.00       0.00       0.00     250.00     "
                            "250.00       0.00"),
            std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("JONES  01/31/24 OPEN    Opening balance        -12.50"), std::string::npos) << report.out;

  // A payment with the reference OPEN settles it, and the period closes.
  WriteText("payment.map", "date = Date\nreference = Ref\ndescription = Desc\namount = Amount\naccount = Account\n");
  WriteText("payment.csv",
            "Date,Ref,Desc,Amount,Account\n"
            "01/15/2024,OPEN,$SMITH paid P,250.00,1200\n"
            "01/15/2024,OPEN,Smith paid,-250.00,1010\n");
  BooksRun posted = Books({"import", "ACME", "payment.csv", "--map", "payment.map"});
  ASSERT_EQ(posted.code, kBooksOk) << posted.err;
  EXPECT_EQ(Findings("ACME"), std::vector<std::string>{});
  report = Books({"report", "open-invoices", "ACME"});
  EXPECT_EQ(report.out.find("SMITH  01/31/24"), std::string::npos) << report.out;
  BooksRun closed = Books({"close", "ACME"});
  EXPECT_EQ(closed.code, kBooksOk) << closed.err;
}

TEST(CustomerOpeningBalance, TheDialogsAddWritesTheSameInvoiceInItsChange) {
  TempDir dir;
  PastClient();
  ClientAccess access = ClientAccess::LockHeldByCaller("ACME");
  PartyBooks customers(access, kCustomerKind);
  PartyFields smith{"SMITH", "Smith Co", 9999};
  ASSERT_TRUE(customers.Add(smith).Made());
  EXPECT_EQ(Findings("ACME"), std::vector<std::string>{});
  const std::vector<std::uint8_t> invoices = FileBytes("ACME/arinvi.fil");
  ASSERT_EQ(invoices.size(), InvoiceRecord::kSize);
  const InvoiceRecord invoice = InvoiceRecord::Decode(invoices.data());
  EXPECT_EQ(invoice.invoiced, 9999);
  EXPECT_EQ(invoice.date, "013124");

  // A customer of a code used before (deleted once settled) keeps its one
  // invoice OPEN, which takes the new balance.
  ClientFixture client("ACME");
  InvoiceRecord settled;
  settled.invoiced = 5000;
  settled.paid = 5000;
  settled.description = FixedText("Opening balance", 30);
  settled.date = "063023";
  const int n = client.AddInvoice(true, "OLD", "OPEN", settled);
  PartyFields old{"OLD", "Old Again", 1234};
  ASSERT_TRUE(customers.Add(old).Made());
  EXPECT_EQ(FileBytes("ACME/OLD.Rdx").size(), InvoiceIndexEntry::kSize);
  const std::vector<std::uint8_t> after = FileBytes("ACME/arinvi.fil");
  ASSERT_EQ(after.size(), 2 * InvoiceRecord::kSize);
  const InvoiceRecord again = InvoiceRecord::Decode(after.data() + (n - 1) * InvoiceRecord::kSize);
  EXPECT_EQ(again.invoiced, 5000 + 1234);
  EXPECT_EQ(again.paid, 5000);
  EXPECT_EQ(again.date, "013124");
  EXPECT_EQ(Findings("ACME"), std::vector<std::string>{});
}

}  // namespace
