#include "ledger/payee_customer_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "records/fixed_text.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

class LookupTest : public ::testing::Test {
 protected:
  LookupTest() : client("ACME") {
    session.clientDirectory = "ACME";
    client.AddPayee({"ELEC", "CITY ELECTRIC UTILITY", "6020", 'I', 0});
    client.AddPayee({"OFFICE", "OFFICE SUPPLY DEPOT AND PRINTING", "6100", '7', 0});
    client.AddCustomer({"ACME", "ACME HARDWARE SUPPLY", 0, "", ""});
    client.AddCustomer({"C1", "ABC SUPPLY COMPANY LIMITED", 0, "", ""});
  }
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
  EXPECT_EQ(office.description, ".OFFICE OFFICE SUPPLY DE7");
  EXPECT_EQ(office.description.size(), 25u);
  // The payee files stay open for the entry line's next lookups.
  EXPECT_TRUE(session.payees.master.IsOpen());
  EXPECT_TRUE(session.payees.index.IsOpen());
}

TEST_F(LookupTest, PayeeKeyIsTrimmedAndPaddedToSix) {
  EXPECT_TRUE(FindPayee(session, "  ELEC  ").found);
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
  fresh.CloseAllFiles();
  for (const char* name : {"ARCUST.IDX", "ARCUST.Fil", "PAYEE.IDX", "PAYEE.Fil"}) {
    struct stat st;
    ASSERT_EQ(::stat((std::string("NEW/") + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_size, 0) << name;
  }
}

}  // namespace
