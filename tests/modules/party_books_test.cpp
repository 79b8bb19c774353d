#include "modules/parties/party_books.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ledger/subledger_records.h"
#include "ledger/subledgers.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"
#include "robust/book_files.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

const char* const kClient = "ACME";

class PartyBooksTest : public ::testing::Test {
 protected:
  PartyBooksTest()
      : client(kClient), access(ClientAccess::LockHeldByCaller(kClient)), customers(access, kCustomerKind),
        payees(access, kPayeeKind) {
    client.WriteClient({});
  }
  books::Snapshot Files() {
    books::Snapshot s = books::Take(kClient);
    s.erase("POSTING.JNL");
    return s;
  }
  // The record number the receivables update's own search gives code.
  int Found(const char* indexName, const std::string& code) {
    RecordFile index;
    EXPECT_TRUE(index.Open(SuitePath(kClient, indexName), 8, ShareMode::Exclusive));
    return FindIndexedRecord(index, FixedText(code, 6));
  }

  TempDir temp;
  ClientFixture client;
  ClientAccess access;
  PartyBooks customers;
  PartyBooks payees;
};

// Codes become file names (code + ".Rdx"), so nothing that could reach
// outside the client directory or break a key gets in, for either file.
TEST_F(PartyBooksTest, BadCodesAndNamesAreRefusedWithNothingWritten) {
  ASSERT_TRUE(customers.Add({"OLD", "Old customer", 0}).Made());
  ASSERT_TRUE(payees.Add({"OLD", "Old payee", 0}).Made());
  const books::Snapshot before = Files();
  struct Case {
    std::string code;
    std::string name;
    const char* why;
  } cases[] = {
      {"", "Name", "empty"},
      {"SEVENCH", "Name", "too long"},
      {" A", "Name", "leading blank"},
      {"A B", "Name", "inner blank"},
      {"ab", "Name", "small letters"},
      {"A/B", "Name", "slash"},
      {"A\\B", "Name", "backslash"},
      {".", "Name", "lone dot"},
      {"..", "Name", "two dots"},
      {std::string("A\0B", 3), "Name", "NUL"},
      {"A:B", "Name", "colon"},
      {"A,B", "Name", "comma"},
      {"*", "Name", "entry line's no-account mark"},
      {"ADD", "Name", "entry line's command"},
      {"\xc3\x89", "Name", "not single-byte"},
      {"OLD", "Again", "there already"},
      {"NEW", "", "empty name"},
      {"NEW", std::string(31, 'N'), "name too long"},
      {"NEW", "***DELETED***", "the deletion mark"},
  };
  for (const Case& c : cases) {
    for (PartyBooks* books : {&customers, &payees}) {
      SCOPED_TRACE(std::string(c.why) + " " + books->Kind().noun);
      ChangeResult r = books->Add({c.code, c.name, 100});
      EXPECT_EQ(r.status, ChangeResult::Status::Refused);
      EXPECT_FALSE(r.reason.empty());
      EXPECT_EQ(Files(), before);
    }
  }
}

// After each add and delete the index is ascending and unique, records
// never move, and the halving search of the updates (a scan below 25
// entries) finds every code there and none deleted.
TEST_F(PartyBooksTest, SearchFindsEveryCustomerAfterAddsAndDeletes) {
  for (int size : {24, 25, 1000}) {
    SCOPED_TRACE(size);
    std::filesystem::remove_all(kClient);
    ClientFixture fresh(kClient);
    fresh.WriteClient({});
    std::map<std::string, int> expected;
    // Codes added out of order so each insertion lands inside the index.
    for (int i = 0; i < size + 3; ++i) {
      const int k = (i * 7919) % (size + 3);
      char code[16];
      std::snprintf(code, sizeof code, "C%04d", k);
      ChangeResult r = customers.Add({code, "Customer", 0});
      ASSERT_TRUE(r.Made()) << r.Message();
      expected[code] = r.recordNumber;
    }
    // Deletes of the first, the last and one inside bring it to size.
    for (const char* code : std::vector<const char*>{"C0000", "C0001", nullptr}) {
      std::string gone = code ? code : expected.rbegin()->first;
      ASSERT_TRUE(customers.Delete(gone).Made());
      EXPECT_EQ(GetText(RecordBytes("ACME\\ARCUST.Fil", 275, expected[gone]).data() + 6, 30),
                FixedText("***DELETED***", 30));
      EXPECT_EQ(Found("ARCUST.IDX", gone), 0);
      expected.erase(gone);
    }
    books::Bytes index = books::Read(std::string(kClient) + "/ARCUST.IDX");
    ASSERT_EQ(index.size(), 8u * static_cast<std::size_t>(size));
    for (std::size_t off = 8; off < index.size(); off += 8)
      EXPECT_LT(std::string(reinterpret_cast<const char*>(index.data()) + off - 8, 6),
                std::string(reinterpret_cast<const char*>(index.data()) + off, 6));
    for (const auto& [code, n] : expected) EXPECT_EQ(Found("ARCUST.IDX", code), n) << code;
    EXPECT_EQ(books::Read(std::string(kClient) + "/ARCUST.Fil").size(), 275u * static_cast<std::size_t>(size + 3));
    EXPECT_EQ(customers.Parties().size(), static_cast<std::size_t>(size));
  }
}

// The dialog defines the name (and the balance of a new record); every
// other byte belongs to the postings or to other modules.
TEST_F(PartyBooksTest, ChangeKeepsEveryByteButTheName) {
  client.AddCustomer({"SMITH", "Smith", 12345, "010226", "011526"});
  client.AddPayee({"ACME", "Acme", "5000", '7'});
  for (const PartyKind* kind : {&kCustomerKind, &kPayeeKind}) {
    SCOPED_TRACE(kind->noun);
    const std::string file = std::string("ACME\\") + kind->layout.masterName;
    std::vector<std::uint8_t> before = RecordBytes(file, kind->layout.recordSize, 1);
    for (std::size_t i = 36; i < kind->layout.recordSize; ++i)
      if (i < kind->balanceOffset || i >= kind->balanceOffset + 5) before[i] = static_cast<std::uint8_t>(i * 7 + 1);
    client.WriteRecord(kind->layout.masterName, kind->layout.recordSize, 1, before);
    PartyBooks books(access, *kind);
    const std::string code = kind == &kCustomerKind ? "SMITH" : "ACME";
    ASSERT_TRUE(books.Change({code, "New name", 999}).Made());
    std::vector<std::uint8_t> after = RecordBytes(file, kind->layout.recordSize, 1);
    EXPECT_EQ(GetText(after.data() + 6, 30), FixedText("New name", 30));
    for (std::size_t i = 0; i < kind->layout.recordSize; ++i) {
      if (i >= 6 && i < 36) continue;  // the name
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(customers.Parties().at(0).balance, 12345);
}

TEST_F(PartyBooksTest, OpeningBalanceIsKeptAndTheRecordAppended) {
  client.AddCustomer({"ZED", "Zed"});
  ChangeResult r = customers.Add({"ABE", "Abe", -1234});
  ASSERT_TRUE(r.Made()) << r.Message();
  EXPECT_EQ(r.recordNumber, 2);
  std::vector<std::uint8_t> record = RecordBytes("ACME\\ARCUST.Fil", 275, 2);
  EXPECT_EQ(DecodePackedAmount(record.data() + 204), -1234);
  EXPECT_EQ(GetText(record.data(), 6), "ABE   ");
  std::vector<PartyRow> rows = customers.Parties();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].code, "ABE");
  EXPECT_EQ(rows[0].balance, -1234);
  EXPECT_EQ(Found("ARCUST.IDX", "ABE"), 2);
  EXPECT_EQ(Found("ARCUST.IDX", "ZED"), 1);
}

TEST_F(PartyBooksTest, DeleteIsRefusedWithTheReasonWhileMoneyIsOwed) {
  client.AddCustomer({"OWES", "Owes", 500});
  client.AddCustomer({"OPEN", "Open invoice"});
  client.AddCustomer({"PAID", "Paid up"});
  InvoiceRecord open;
  open.invoiced = 1000;
  open.paid = 400;
  client.AddInvoice(true, "OPEN", "101", open);
  InvoiceRecord paid;
  paid.invoiced = 1000;
  paid.paid = 900;
  paid.discount = 100;
  client.AddInvoice(true, "PAID", "102", paid);
  const books::Snapshot before = Files();
  struct Case {
    const char* code;
    const char* reason;
  } cases[] = {
      {"OWES", "Customer OWES has a balance of 5.00; it cannot be deleted."},
      {"OPEN", "Customer OPEN has 1 open invoice; it cannot be deleted."},
      {"NONE", "The customer NONE is not there."},
  };
  for (const Case& c : cases) {
    ChangeResult r = customers.Delete(c.code);
    EXPECT_EQ(r.status, ChangeResult::Status::Refused) << c.code;
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(Files(), before);
  }
  ASSERT_TRUE(customers.Delete("PAID").Made());
  EXPECT_EQ(Found("ARCUST.IDX", "PAID"), 0);
  EXPECT_EQ(Found("ARCUST.IDX", "OPEN"), 2);
  EXPECT_EQ(customers.Parties().size(), 2u);
}

}  // namespace
