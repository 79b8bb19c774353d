/*
 * Tests finding payees and customers by code, the helpers that read and build a customer line, and
 * the demonstration client. A lookup takes a session that names the client directory, opens that
 * client's index and master files through it and leaves them open, so the session has to be closed
 * before the directory goes away. The demonstration tests write a whole client first and then read
 * it back through the same lookups, account checks and record decoders.
 */
#include "ledger/payee_customer_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "demo/demo_client.h"
#include "ledger/chart.h"
#include "ledger/subledger_records.h"
#include "payroll/withholding.h"
#include "records/fixed_text.h"
#include "store/gltran_record.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Members are built in the order declared, so temp exists before client writes its files and is
// destroyed after the other two.
class LookupTest : public ::testing::Test {
 protected:
  LookupTest() : client("ACME") {
    session.clientDirectory = "ACME";
    client.AddPayee({"ELEC", "CITY ELECTRIC UTILITY", "6020", 'I', 0});
    client.AddPayee({"OFFICE", "OFFICE SUPPLY DEPOT AND PRINTING", "6100", '7', 0});
    client.AddCustomer({"ACME", "ACME HARDWARE SUPPLY", 0, "", ""});
    client.AddCustomer({"C1", "ABC SUPPLY COMPANY LIMITED", 0, "", ""});
  }
  // A destructor's body runs before its members are destroyed, so the files are closed while the
  // temporary directory still exists.
  ~LookupTest() override { session.CloseAllFiles(); }

  TempDir temp;
  ClientFixture client;
  PostingSession session;
};

TEST_F(LookupTest, PayeeFoundGivesNameAccountAndDescription) {
  PayeeLookup elec = FindPayee(session, "ELEC");
  ASSERT_TRUE(elec.found);
  EXPECT_EQ(elec.name, FixedText("CITY ELECTRIC UTILITY", 30));
  EXPECT_EQ(elec.account, "6020  ");
  EXPECT_EQ(elec.defaultCode, 'I');
  EXPECT_EQ(elec.description, ".ELEC CITY ELECTRIC UTILI");
  // A long name is cut so the default code lands in position 25.
  PayeeLookup office = FindPayee(session, "OFFICE");
  // The mark, the code and a blank take 8 characters, the name is cut to 16, and the default code
  // makes 25.
  EXPECT_EQ(office.description, ".OFFICE OFFICE SUPPLY DE7");
  EXPECT_EQ(office.description.size(), 25u);
  // The payee files stay open for the entry line's next lookups.
  EXPECT_TRUE(session.payees.master.IsOpen());
  EXPECT_TRUE(session.payees.index.IsOpen());
}

TEST_F(LookupTest, PayeeKeyIsTrimmedAndPaddedToSix) {
  EXPECT_TRUE(FindPayee(session, "  ELEC  ").found);
  // Case counts, and a code that is only the start of a stored one does not match.
  EXPECT_FALSE(FindPayee(session, "elec").found);
  EXPECT_FALSE(FindPayee(session, "ELE").found);
  EXPECT_FALSE(FindPayee(session, "").found);
  PayeeLookup missing = FindPayee(session, "NOBODY");
  EXPECT_FALSE(missing.found);
  EXPECT_TRUE(missing.description.empty());
}

TEST_F(LookupTest, CustomerComparesTrimmedCodes) {
  CustomerLookup c1 = FindCustomer(session, " C1 ");
  ASSERT_TRUE(c1.found);
  EXPECT_EQ(c1.name, FixedText("ABC SUPPLY COMPANY LIMITED", 30));
  EXPECT_TRUE(FindCustomer(session, "ACME").found);
  EXPECT_FALSE(FindCustomer(session, "acme").found);
  EXPECT_FALSE(FindCustomer(session, "C").found);
}

// A record number outside the master file is a data error, not a customer.
TEST_F(LookupTest, EntriesOutsideTheMasterFileAreNotFound) {
  // The fixture adds two customers, so record 3 is just past the end. Record 0 on the next line
  // lies before the first, as records count from 1.
  client.AddIndexEntry("ARCUST.IDX", "GHOST", 3);
  client.AddIndexEntry("PAYEE.IDX", "GHOST", 0);
  EXPECT_FALSE(FindCustomer(session, "GHOST").found);
  EXPECT_FALSE(FindPayee(session, "GHOST").found);
}

TEST_F(LookupTest, MissingFilesAreCreatedEmpty) {
  ::mkdir("NEW", 0777);
  PostingSession fresh;
  fresh.clientDirectory = "NEW";
  EXPECT_FALSE(FindCustomer(fresh, "ACME").found);
  EXPECT_FALSE(FindPayee(fresh, "ELEC").found);
  // Closed before the sizes are read, and before this session's directory is removed.
  fresh.CloseAllFiles();
  for (const char* name : {"ARCUST.IDX", "ARCUST.Fil", "PAYEE.IDX", "PAYEE.Fil"}) {
    struct stat st;
    ASSERT_EQ(::stat((std::string("NEW/") + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_size, 0) << name;
  }
}

}  // namespace

// The demonstration client must hang together: chart, synonyms, subledgers,
// settings and posted lines written through the same codecs the program reads.
namespace {

// The code is not cut to the six characters of an index key: "$LONGCODE x" gives all eight
// letters.
TEST(CustomerLine, CodeIsWhatFollowsTheMarkUpToTheFirstBlank) {
  struct Case {
    std::string description, code;
  } cases[] = {
      {"$ACME Invoice 12       I", "ACME"}, {"$ACME", "ACME"}, {"$AC", "AC"},
      {"$ ACME", ""},  // a blank first: no code
      {"$", ""},       {"$LONGCODE x", "LONGCODE"},
  };
  for (const Case& c : cases) EXPECT_EQ(CustomerCodeOfLine(c.description), c.code) << c.description;
}

TEST(CustomerLine, InvoicingCodesAreIPDAInCapitals) {
  for (char c : std::string("IPDA")) EXPECT_TRUE(IsInvoicingCode(c)) << c;
  for (char c : std::string("ipdaXZ 7")) EXPECT_FALSE(IsInvoicingCode(c)) << c;
  // Checked by itself because a string built from a literal stops at its terminator, so the loops
  // above cannot reach a zero character.
  EXPECT_FALSE(IsInvoicingCode('\0'));
}

// The 25 characters are 7 typed, 16 of the name, a blank and the code. Short parts are filled with
// blanks: "$AB" gets four, and "Ab" gets fourteen.
TEST(CustomerLine, CompletedWithSevenTypedCharactersTheNameAndTheCode) {
  struct Case {
    std::string typed, name;
    char code;
    std::string completed;
  } cases[] = {
      {"$ACME Invoice 12", "Acme Supplies Limited of Leeds", 'I', "$ACME I" "Acme Supplies Li" " I"},
      {"$AB", "Ab", 'P', "$AB    " "Ab              " " P"},
      {"$ACMEXYZ more", std::string("Name\0\0", 6), 'D', std::string("$ACMEXY" "Name\0\0          " " D", 25)},
  };
  for (const Case& c : cases) {
    const std::string completed = CompletedCustomerLine(c.typed, c.name, c.code);
    EXPECT_EQ(completed, c.completed) << c.typed;
    EXPECT_EQ(completed.size(), 25u) << c.typed;
  }
}

TEST(DemoClient, IsConsistentAndComplete) {
  TempDir temp;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  PostingSession session;
  session.clientDirectory = "DEMO";
  ReadClientSettings(session);
  LoadFicaRates(session);
  EXPECT_EQ(session.client.periodEnd, "113026");
  EXPECT_EQ(session.client.periodInYear, 11);
  EXPECT_EQ(session.client.firstIncomeAccount, "4000  ");
  EXPECT_TRUE(session.client.PayablesOn());
  EXPECT_FALSE(session.client.AdvancedPayrollOn());
  EXPECT_TRUE(session.client.TimeLogOn());
  EXPECT_DOUBLE_EQ(session.rates.socialSecurityRate.ToDouble(), 0.062);
  EXPECT_DOUBLE_EQ(session.rates.medicareRate.ToDouble(), 0.0145);
  EXPECT_DOUBLE_EQ(session.rates.socialSecurityWageBase, 168600);

  // CASH is a synonym, so the check has to go through the synonym file before it reaches account
  // 1010 in the chart.
  AccountCheck cash = ValidateAccount(session, "CASH");
  EXPECT_EQ(cash.status, 0);
  EXPECT_EQ(cash.resolvedAccount, "1010  ");
  // 25000.00 forward + 5000.00 investment + 500.00 payment.
  EXPECT_EQ(cash.balance, 3050000);
  EXPECT_EQ(ValidateAccount(session, "PC").resolvedAccount, "1030  ");
  EXPECT_EQ(ValidateAccount(session, "PC").status, 0);
  EXPECT_TRUE(ValidateAccount(session, "1000").nonPosting);
  EXPECT_TRUE(ValidateAccount(session, "4000").nonPosting);

  EXPECT_TRUE(FindCustomer(session, "ACME").found);
  EXPECT_TRUE(FindCustomer(session, "DELTA").found);
  PayeeLookup office = FindPayee(session, "OFFICE");
  EXPECT_TRUE(office.found);
  EXPECT_EQ(office.account, "6100  ");

  // Every posted line reached the totals and the subledgers.
  RecordFile control;
  control.Open("DEMO\\GLTRAN.CTL", GlTranControl::kSize, ShareMode::AllowRead);
  // The buffer returned by Read is a temporary that lives until the end of this statement, so
  // Decode has to use it here.
  GlTranControl ctl = GlTranControl::Decode(control.Read(1).data());
  EXPECT_EQ(ctl.count, 14);
  EXPECT_DOUBLE_EQ(ctl.total, 0.0);  // a balanced journal
  CustomerRecord acme = CustomerRecord::Decode(RecordBytes("DEMO\\ARCUST.Fil", CustomerRecord::kSize, 1).data());
  // In cents: 2500.00 + 1250.00 - 500.00 leaves 3250.00. The invoice below holds the same 1250.00
  // and 500.00 as separate invoiced and paid amounts.
  EXPECT_EQ(acme.balance, 250000 + 125000 - 50000);
  InvoiceRecord invoice = InvoiceRecord::Decode(RecordBytes("DEMO\\arinvi.fil", InvoiceRecord::kSize, 1).data());
  EXPECT_EQ(invoice.invoiced, 125000);
  EXPECT_EQ(invoice.paid, 50000);

  // The employees' withholding tables are in the working directory.
  for (const char* table : {"FEDS.tbl", "FEDM.tbl", "STATEKSS.tbl", "STATEKSM.tbl"})
    EXPECT_FALSE(ReadFileBytes(table).empty()) << table;
  // Only the sign is checked: a positive result shows that a table was found and applied, not that
  // the figure is right.
  EXPECT_GT(ComputeWithholding("F", "W", "S", 1, 120000), 0);
  EXPECT_GT(ComputeWithholding("S", "B", "M", 2, 150000, "KS"), 0);
  session.CloseAllFiles();
}

TEST(DemoClient, KeepsAnExistingRateFile) {
  TempDir temp;
  // These rates differ from those the test above finds in a fresh demonstration client, so
  // overwriting the file would change its bytes.
  ClientBuilder::WriteFicaRates("7.0", "100000", "2.0");
  const std::vector<std::uint8_t> rates = ReadFileBytes("FICA.RAT");
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  EXPECT_EQ(ReadFileBytes("FICA.RAT"), rates);
}

}  // namespace
