/*
 * Drives PartyBooks, one class that maintains both customers and payees, with a PartyKind giving
 * the file names, record size, balance offset and editable fields. Most tests run the same steps
 * over both kinds and compare raw record bytes, so a change is shown to touch its own fields and
 * leave the postings' dates and balances alone. Refusals are checked by comparing file snapshots,
 * and lookups through FoundByHalving on the index file. Tests put records in place through
 * ClientFixture and then let PartyBooks work on the same files.
 */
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
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/master_index_run.h"
#include "support/temp_dir.h"

namespace {

// The client directory, which some tests also spell out in their paths. The payee code ACME used
// further down is a separate thing that happens to have the same text.
const char* const kClient = "ACME";

class PartyBooksTest : public ::testing::Test {
 protected:
  // Both books work through the same ClientAccess and differ just in their kind. The client files
  // are written after the two are built.
  PartyBooksTest()
      : client(kClient), access(ClientAccess::LockHeldByCaller(kClient)), customers(access, kCustomerKind),
        payees(access, kPayeeKind) {
    client.WriteClient({});
  }
  // POSTING.JNL is taken out before comparing, so a refusal is held to leave the client's other
  // files unchanged but says nothing about the journal.
  books::Snapshot Files() {
    books::Snapshot s = books::Take(kClient);
    s.erase("POSTING.JNL");
    return s;
  }
  // The record number the receivables update's own search gives code.
  int Found(const char* indexName, const std::string& code) { return FoundByHalving(SuitePath(kClient, indexName), code); }

  // The order matters: client is set up after temp, and access must exist before customers and
  // payees, which are built from it. They are destroyed in reverse.
  TempDir temp;
  ClientFixture client;
  ClientAccess access;
  PartyBooks customers;
  PartyBooks payees;
};

// Codes become file names (code + ".Rdx"), so nothing that could reach
// outside the client directory or break a key gets in, for either file.
TEST_F(PartyBooksTest, BadCodesAndNamesAreRefusedWithNothingWritten) {
  // OLD must exist in both files, as the target of the changes below and as the code that is there
  // already.
  ASSERT_TRUE(customers.Add({"OLD", "Old customer", 0}).Made());
  ASSERT_TRUE(payees.Add({"OLD", "Old payee", 0}).Made());
  client.AddAccount({"5000", "Rent"});
  // A heading, so that an account which is in the chart but cannot be posted to is refused as well
  // as one that is absent.
  client.AddAccount({"5900", "Expenses", false});
  const books::Snapshot before = Files();
  struct Case {
    std::string code;
    std::string name;
    const char* why;
    // Further fields by column name. The default lets the cases that spoil just the code or the
    // name leave it out.
    std::map<std::string, std::string> more = {};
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
      {"NEW", "Name", "address too long", {{"address1", std::string(26, 'A')}}},
      {"NEW", "Name", "address with a tab", {{"address2", "1\tMain"}}},
      {"NEW", "Name", "address with a byte the code page leaves undefined", {{"address3", "Z\x81rich"}}},
      {"NEW", "Name", "phone with letters", {{"phone", "CALL ME"}}},
      {"NEW", "Name", "phone too long", {{"phone", "555 0100 555 0100"}}},
      {"NEW", "Name", "contact too long", {{"contact", std::string(21, 'C')}}},
      {"NEW", "Name", "terms too long", {{"terms", "Net 30 days!"}}},
      {"NEW", "Name", "tax id with letters", {{"tax_id", "12-ABC"}}},
      {"NEW", "Name", "tax id too long", {{"tax_id", "123-45-67890"}}},
      {"NEW", "Name", "account in small letters", {{"account", "ab"}}},
      {"NEW", "Name", "account not in the chart", {{"account", "7777"}}},
      {"NEW", "Name", "account a heading", {{"account", "5900"}}},
      {"NEW", "Name", "default code of no list", {{"default_code", "X"}}},
      {"NEW", "Name", "default code of two letters", {{"default_code", "77"}}},
      {"NEW", "Name", "1099 flag neither yes nor no", {{"form_1099", "maybe"}}},
      {"NEW", "Name", "a field the record does not have", {{"email", "a@b"}}},
  };
  for (const Case& c : cases) {
    // A column the record does not have is itself refused, so each case must fail for both kinds
    // even where a field belongs to one of them.
    for (PartyBooks* books : {&customers, &payees}) {
      SCOPED_TRACE(std::string(c.why) + " " + books->Kind().noun);
      ChangeResult r = books->Add({c.code, c.name, 100, c.more});
      EXPECT_EQ(r.status, ChangeResult::Status::Refused);
      EXPECT_FALSE(r.reason.empty());
      EXPECT_EQ(Files(), before);
      // The same values on the record that is there.
      if (c.code == "NEW" && !c.name.empty() && c.name.size() <= 30 && c.name[0] != '*') {
        // Reached just by cases whose code and name are good, so the refusal must come from the
        // extra field. The balance of 0 passed here is no reason to refuse: a change does not set
        // the balance.
        r = books->Change({"OLD", c.name, 0, c.more});
        EXPECT_EQ(r.status, ChangeResult::Status::Refused);
        EXPECT_FALSE(r.reason.empty());
        EXPECT_EQ(Files(), before);
      }
    }
  }
}

// After each add and delete the index is ascending and unique, records
// never move, and the halving search of the updates (a scan below 25
// entries) finds every code there and none deleted.
TEST_F(PartyBooksTest, SearchFindsEveryPartyAfterAddsAndDeletes) {
  // The sizes 24 and 25 fall on either side of the switch from scan to halving, and 1000 needs
  // many halvings.
  for (const auto& [kind, size] : std::vector<std::pair<const PartyKind*, int>>{
           {&kCustomerKind, 24}, {&kCustomerKind, 25}, {&kCustomerKind, 1000},
           {&kPayeeKind, 24}, {&kPayeeKind, 25}, {&kPayeeKind, 1000}}) {
    SCOPED_TRACE(std::string(kind->noun) + " " + std::to_string(size));
    PartyBooks parties(access, *kind);
    const std::string master = kind->layout.masterName, index = kind->layout.indexName;
    const std::size_t recordSize = kind->layout.recordSize;
    // The directory is removed while parties already exists, so each round also relies on the
    // books reading the files at the call and not keeping an earlier state.
    std::filesystem::remove_all(kClient);
    ClientFixture fresh(kClient);
    fresh.WriteClient({});
    MasterIndexRun run{kClient, master, index, recordSize};
    // The record number goes back to the run, which checks it against what the search finds in the
    // index.
    run.add = [&](const std::string& code) { return parties.Add({code, "Party", 0}).recordNumber; };
    run.remove = [&](const std::string& code) { return parties.Delete(code).Made(); };
    RunAddsAndDeletes(run, size);
    EXPECT_EQ(parties.Parties().size(), static_cast<std::size_t>(size));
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
    // The five balance bytes are spared, because arbitrary bytes there would not be the amount
    // that is checked at the end. The rest get values that differ between neighbours, so a shifted
    // copy cannot pass.
    for (std::size_t i = 36; i < kind->layout.recordSize; ++i)
      if (i < kind->balanceOffset || i >= kind->balanceOffset + 5) before[i] = static_cast<std::uint8_t>(i * 7 + 1);
    client.WriteRecord(kind->layout.masterName, kind->layout.recordSize, 1, before);
    PartyBooks books(access, *kind);
    const std::string code = kind == &kCustomerKind ? "SMITH" : "ACME";
    // The balance of 999 is a decoy: a change must ignore it and keep the stored one.
    ASSERT_TRUE(books.Change({code, "New name", 999}).Made());
    std::vector<std::uint8_t> after = RecordBytes(file, kind->layout.recordSize, 1);
    EXPECT_EQ(GetText(after.data() + 6, 30), FixedText("New name", 30));
    for (std::size_t i = 0; i < kind->layout.recordSize; ++i) {
      if (i >= 6 && i < 36) continue;  // the name
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  // Read through the listing as well, to show that the stored 12345 and not the 999 is what the
  // books report.
  EXPECT_EQ(customers.Parties().at(0).balance, 12345);
}

// Every field the maintenance edits, changed at once: each lands in its
// own bytes, and every other byte (the postings' dates, balance and totals,
// and the places no field claims) stays as read.
TEST_F(PartyBooksTest, ChangeOfEveryFieldKeepsTheBytesOfOtherUses) {
  client.AddAccount({"5000", "Rent"});
  client.AddCustomer({"SMITH", "Smith", 12345, "010226", "011526"});
  client.AddPayee({"ACME", "Acme", "4000", '7', 999});
  for (const PartyKind* kind : {&kCustomerKind, &kPayeeKind}) {
    SCOPED_TRACE(kind->noun);
    const std::size_t size = kind->layout.recordSize;
    std::vector<std::uint8_t> before = RecordBytes(std::string("ACME\\") + kind->layout.masterName, size, 1);
    // Marks the bytes a change may write. It is built from the kind's own field list, so a field
    // added there is taken into account here without an edit.
    std::vector<bool> ours(size, false);
    for (std::size_t i = 0; i < 36; ++i) ours[i] = true;  // code and name
    for (const PartyField& field : kind->fields)
      for (std::size_t i = field.offset; i < field.offset + field.width; ++i) ours[i] = true;
    // The places no field claims get bytes of some other use; the
    // postings' own fields keep their values.
    const std::pair<std::size_t, std::size_t> postings =
        kind == &kCustomerKind ? std::pair<std::size_t, std::size_t>{192, 209} : std::pair<std::size_t, std::size_t>{155, 160};
    // The postings' range has an exclusive end: for customers 192 to 208 hold two six-byte dates
    // and the five-byte balance at 204, for payees 155 to 159 hold the balance. For payees the
    // fill also stops before byte 180, though the comparison below runs over the whole record.
    for (std::size_t i = 36; i < size; ++i)
      if (!ours[i] && (i < postings.first || i >= postings.second) && (kind == &kCustomerKind || i < 180))
        before[i] = static_cast<std::uint8_t>(i * 13 + 5);
    client.WriteRecord(kind->layout.masterName, size, 1, before);
    // One list serves both kinds. A field added to either kind without a value here makes at()
    // throw, so it cannot go untested unnoticed.
    const std::map<std::string, std::string> values = {
        {"address1", "1 Main St"}, {"address2", "Suite 4"}, {"address3", "Springfield IL 62701"},
        {"phone", "(555) 010-0100"}, {"contact", "Ann Lee"}, {"terms", "Net 30"},
        {"account", "5000"}, {"default_code", "I"}, {"tax_id", "12-3456789"}, {"form_1099", "yes"}};
    // The balance given is 0 while the records hold 12345 and 999; both must still be there
    // afterwards.
    PartyFields party{kind == &kCustomerKind ? "SMITH" : "ACME", "New name", 0};
    for (const PartyField& field : kind->fields) party.more[field.column] = values.at(field.column);
    PartyBooks books(access, *kind);
    ChangeResult r = books.Change(party);
    ASSERT_TRUE(r.Made()) << r.Message();
    const std::vector<std::uint8_t> after = RecordBytes(std::string("ACME\\") + kind->layout.masterName, size, 1);
    for (std::size_t i = 0; i < size; ++i)
      if (!ours[i]) {
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
      }
    EXPECT_EQ(GetText(after.data() + 6, 30), FixedText("New name", 30));
    for (const PartyField& field : kind->fields) {
      EXPECT_EQ(PartyFieldValue(field, after.data()), values.at(field.column)) << field.column;
      // Text and phone are stored as typed and padded with blanks, so their bytes can be compared
      // directly. Other rules may store a different form: the yes of form_1099 becomes a single Y.
      if (field.rule == PartyFieldRule::Text || field.rule == PartyFieldRule::Phone) {
        EXPECT_EQ(GetText(after.data() + field.offset, field.width), FixedText(values.at(field.column), field.width));
      }
    }
    // What the postings and the lookups read of the record is as before.
    if (kind == &kCustomerKind) {
      const CustomerRecord c = CustomerRecord::Decode(after.data());
      EXPECT_EQ(c.balance, 12345);
      EXPECT_EQ(c.lastInvoiceDate + c.lastPaymentDate, "010226011526");
    } else {
      const PayeeRecord p = PayeeRecord::Decode(after.data());
      // The account and the default code were 4000 and 7 before the change, so these checks show
      // that the postings' own decoding sees the new values, while the balance of 999 is the old
      // one.
      EXPECT_EQ(p.account, "5000  ");
      EXPECT_EQ(p.defaultCode, 'I');
      EXPECT_EQ(p.balance, 999);
      EXPECT_EQ(after[136], 'Y');
    }
  }
}

TEST_F(PartyBooksTest, OpeningBalanceIsKeptAndTheRecordAppended) {
  // ZED takes record 1 first, so that ABE sorts before it but is appended after it. Index order
  // and record order then differ, and the checks below can tell them apart.
  client.AddCustomer({"ZED", "Zed"});
  ChangeResult r = customers.Add({"ABE", "Abe", -1234});
  ASSERT_TRUE(r.Made()) << r.Message();
  EXPECT_EQ(r.recordNumber, 2);
  std::vector<std::uint8_t> record = RecordBytes("ACME\\ARCUST.Fil", 275, 2);
  // The balance lies at byte 204 of the customer record. A negative opening balance, here -12.34,
  // must keep its sign.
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
  // Of 1000 invoiced 400 is paid, so 600 is open. The customer is given no balance of its own, so
  // the invoice alone must block the delete.
  InvoiceRecord open;
  open.invoiced = 1000;
  open.paid = 400;
  client.AddInvoice(true, "OPEN", "101", open);
  // Paid and discount together make up the invoice: 900 and 100 against 1000. A check that ignored
  // the discount would take it for open and refuse the delete.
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
    // The reason alone would not show a delete that stopped halfway, so the files are compared
    // after each refusal.
    EXPECT_EQ(Files(), before);
  }
  ASSERT_TRUE(customers.Delete("PAID").Made());
  EXPECT_EQ(Found("ARCUST.IDX", "PAID"), 0);
  // OPEN keeps record number 2 although an index entry has gone, because deleting does not move
  // the records.
  EXPECT_EQ(Found("ARCUST.IDX", "OPEN"), 2);
  EXPECT_EQ(customers.Parties().size(), 2u);
}

}  // namespace
