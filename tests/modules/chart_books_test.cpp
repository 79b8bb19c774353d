/*
 * Runs ChartBooks against real client files in a temporary directory and reads the bytes back, so
 * the tests judge what lands in GLCOA, COA.NDX and SYNONYM.NDX as well as the ChangeResult. The
 * fixture seeds accounts, synonyms and journal lines directly, past the checks of ChartBooks,
 * which lets a test start from a state the chart itself would refuse to make. Refusals are
 * compared by their full message, and a snapshot taken beforehand shows that the files stayed as
 * they were. The client lock must be held or taken through ClientAccess before a ChartBooks can
 * change anything.
 */
#include "records/client_lock_file.h"
#include "modules/chart/chart_books.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ledger/chart.h"
#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

const char* const kClient = "ACME";

// The 6-byte keys of an 8- or 12-byte sorted file, in file order, and the
// record numbers of COA.NDX by key.
std::vector<std::string> Keys(const std::string& file, std::size_t size) {
  books::Bytes bytes = books::Read(std::string(kClient) + "/" + file);
  std::vector<std::string> keys;
  // A tail shorter than one record is left out, and an empty file gives an empty list. A file of
  // 20 bytes read with size 8 yields the keys at offsets 0 and 8.
  for (std::size_t off = 0; off + size <= bytes.size(); off += size)
    keys.emplace_back(reinterpret_cast<const char*>(bytes.data()) + off, 6);
  return keys;
}
std::map<std::string, int> RecordNumbers() {
  books::Bytes bytes = books::Read(std::string(kClient) + "/COA.NDX");
  // A key held twice collapses to its last record number here, so this map cannot show duplicates;
  // the strict comparison of neighbours from Keys does that.
  std::map<std::string, int> numbers;
  for (std::size_t off = 0; off + 8 <= bytes.size(); off += 8)
    numbers[std::string(reinterpret_cast<const char*>(bytes.data()) + off, 6)] = GetInt16(bytes.data() + off + 6);
  return numbers;
}
// Keys are stored blank-padded, so "9" has to become "9" and five blanks before it equals a key
// read from the index.
std::string Pad(const std::string& key) { return FixedText(key, 6); }

class ChartBooksTest : public ::testing::Test {
 protected:
  // The client's files are written in the body, after access and chart have been constructed.
  // LockHeldByCaller takes the test itself as the holder of the lock, so most tests need no lock
  // file.
  ChartBooksTest() : client(kClient), access(ClientAccess::LockHeldByCaller(kClient)), chart(access) {
    client.WriteClient({});
  }
  books::Snapshot Files() {
    books::Snapshot s = books::Take(kClient);
    // The journal is left out, so equal snapshots say nothing about POSTING.JNL.
    s.erase("POSTING.JNL");
    return s;
  }

  // Members are built in this order: the temporary directory has to exist before the client is
  // placed in it, and chart is built on access. Reordering them would break the constructor.
  TempDir temp;
  ClientFixture client;
  ClientAccess access;
  ChartBooks chart;
};

// The balance forward is 0, because an account with a balance forward cannot be deleted and the
// delete steps below rely on these accounts.
AccountFields Account(std::string number, std::string description = "Some account", bool postable = true) {
  return {std::move(number), std::move(description), AccountKind::Asset, postable, 0};
}

// Every step leaves COA.NDX strictly ascending with each key once, the
// accounts still there keep their record numbers, and a delete leaves the
// mark in the account's record.
TEST_F(ChartBooksTest, IndexStaysSortedAndUniqueAndRecordsNeverMove) {
  enum Op { Add, Change, Delete };
  struct Step {
    Op op;
    const char* number;
    bool made;
  } steps[] = {
      {Add, "5000", true},    {Add, "1000", true},   {Add, "9", true},       {Add, "10000", true},
      {Add, "1000", false},   {Add, "A1", true},     {Add, "100", true},     {Delete, "1000", true},
      {Delete, "1000", false}, {Add, "1000", true},  {Change, "9", true},    {Change, "7777", false},
      {Delete, "ZZZZZZ", false}, {Add, "ZZZZZZ", true}, {Delete, "100", true}, {Add, "0", true},
      {Delete, "ZZZZZZ", true}, {Delete, "0", true},  {Add, "05", true},
  };
  // A second bookkeeping of the index, kept by the test and compared as a whole after each step,
  // so a refused step must leave the index equal to it as well.
  std::map<std::string, int> expected;  // key -> record number
  int records = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.op == Add ? "add " : step.op == Change ? "change " : "delete ") + step.number);
    ChangeResult r = step.op == Add      ? chart.AddAccount(Account(step.number))
                     : step.op == Change ? chart.ChangeAccount(Account(step.number, "Changed"))
                                         : chart.DeleteAccount(step.number);
    ASSERT_EQ(r.Made(), step.made) << r.Message();
    // Record numbers count up from 1 and a deleted record is not used again: 1000 is first given
    // record 2, and after its deletion the new 1000 gets record 7.
    if (r.Made() && step.op == Add) expected[Pad(step.number)] = ++records;
    if (r.Made() && step.op == Delete) {
      // The number is fetched before the key is erased, since the record still has to be read to
      // find the mark in its description, bytes 6 to 35.
      const int n = expected[Pad(step.number)];
      expected.erase(Pad(step.number));
      EXPECT_EQ(GetText(RecordBytes("ACME\\GLCOA", 213, n).data() + 6, 30), FixedText("***DELETED***", 30));
    }
    std::vector<std::string> keys = Keys("COA.NDX", 8);
    // Strictly less covers both order and uniqueness. The comparison is on padded text, so "1000"
    // comes before "10000", a blank being lower than a digit.
    for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
    EXPECT_EQ(RecordNumbers(), expected);
    // Adds lengthen the file by 213 bytes; changes, deletes and refused steps leave its length
    // alone. After the last step ten adds have succeeded, which makes 2130 bytes.
    EXPECT_EQ(books::Read("ACME/GLCOA").size(), 213u * records);
  }
  // The listing follows the text order of the keys and not their numeric value: "5000" stands
  // before "9", and "A1" comes last because letters sort after digits.
  std::vector<std::string> listed;
  for (const AccountRow& row : chart.Accounts()) listed.push_back(row.fields.number);
  EXPECT_EQ(listed, (std::vector<std::string>{"05", "1000", "10000", "5000", "9", "A1"}));
}

// The dialog defines the description, characters 1, 2 (and 12 for a
// heading) of the codes and the balance forward; every other byte of the
// record, the period totals among them, belongs to someone else.
TEST_F(ChartBooksTest, ChangeKeepsEveryByteTheDialogDoesNotDefine) {
  std::string codes = "RAbcdefghijRklmnopqrstuvwxy";  // "R" in characters 1 and 12
  client.AddAccount({"1000", "Cash", true, codes, 12345, -678, 9, 0});
  std::vector<std::uint8_t> before = RecordBytes("ACME\\GLCOA", 213, 1);
  // Gives the bytes behind the decoded fields a varying pattern, for instance 69 at byte 83 (581
  // modulo 256), so that a change which clears or shifts them is caught below.
  for (std::size_t i = 83; i < 213; ++i) before[i] = static_cast<std::uint8_t>(i * 7);
  client.WriteRecord("GLCOA", 213, 1, before);

  ASSERT_TRUE(chart.ChangeAccount({"1000", "Cash at bank", AccountKind::Liability, false, 0}).Made());
  std::vector<std::uint8_t> after = RecordBytes("ACME\\GLCOA", 213, 1);
  // The codes start at byte 36, so characters 1, 2 and 12 are bytes 36, 37 and 47. The balance
  // forward is not skipped although the dialog sets it: it is 0 before and after, so its bytes
  // must agree too.
  for (std::size_t i = 0; i < 213; ++i) {
    if (i >= 6 && i < 36) continue;  // description
    if (i == 36 || i == 37 || i == 47) continue;  // postable, kind, second postable place
    EXPECT_EQ(after[i], before[i]) << "byte " << i;
  }
  EXPECT_EQ(GetText(after.data() + 6, 30), FixedText("Cash at bank", 30));
  EXPECT_EQ(after[36], 'H');
  EXPECT_EQ(after[37], 'L');
  EXPECT_EQ(after[47], ' ');  // an "R" there would keep a heading postable
  CoaRecord record = CoaRecord::Decode(after.data());
  EXPECT_FALSE(IsPostable(record));
  EXPECT_EQ(record.periodDebits, 12345);
  EXPECT_EQ(record.periodCredits, -678);
  EXPECT_EQ(record.priorPeriodAdjustments, 9);
}

TEST_F(ChartBooksTest, DeleteIsRefusedWithTheReasonAndChangesNothing) {
  client.AddAccount({"1000", "Has debits", true, "", 100, 0, 0, 0});
  client.AddAccount({"1100", "Has credits", true, "", 0, -100, 0, 0});
  client.AddAccount({"1200", "Has adjustments", true, "", 0, 0, 5, 0});
  client.AddAccount({"1300", "Has balance forward", true, "", 0, 0, 0, 250});
  client.AddAccount({"1400", "Posted to"});
  client.AddAccount({"1500", "Has synonym"});
  client.AddAccount({"1600", "Free"});
  client.AddSynonym("BANK", "1500");
  client.AddTransactions({{"GJ", "110126", "1", "Opening", "1600", 0}, {"GJ", "110126", "2", "Line", "1400", 0}});
  struct Case {
    const char* number;
    const char* reason;
  } cases[] = {
      {"1000", "The account 1000 has totals in this period; it cannot be deleted."},
      {"1100", "The account 1100 has totals in this period; it cannot be deleted."},
      {"1200", "The account 1200 has totals in this period; it cannot be deleted."},
      {"1300", "The account 1300 has a balance forward; it cannot be deleted."},
      {"1400", "Line 2 of the journal is posted to account 1400; it cannot be deleted."},
      {"1500", "The synonym BANK stands for account 1500; it cannot be deleted."},
      {"1600", "Line 1 of the journal is posted to account 1600; it cannot be deleted."},
      {"1700", "The account 1700 is not in the chart."},
  };
  // Taken once, before the loop: a change slipped in by one case would also show in the cases
  // after it.
  const books::Snapshot before = Files();
  for (const Case& c : cases) {
    ChangeResult r = chart.DeleteAccount(c.number);
    EXPECT_EQ(r.status, ChangeResult::Status::Refused) << c.number;
    EXPECT_EQ(r.Message(), c.reason);
    EXPECT_EQ(Files(), before) << c.number;
  }
}

TEST_F(ChartBooksTest, AccountAndSynonymChecks) {
  ASSERT_TRUE(chart.AddAccount(Account("1000", "Cash")).Made());
  ASSERT_TRUE(chart.AddAccount(Account("1900", "Assets", false)).Made());
  ASSERT_TRUE(chart.AddSynonym("CASH", "1000").Made());
  // Builds the chain TILL to CASH to 1000, which the cases about a circle, a heading and a synonym
  // led through depend on.
  ASSERT_TRUE(chart.AddSynonym("TILL", "CASH").Made());  // a synonym of a synonym
  struct Case {
    const char* what;
    ChangeResult result;
    const char* reason;
  };
  const books::Snapshot before = Files();
  // The calls run here, in the order written, while the array is being filled; the loop afterwards
  // looks at stored results. The snapshot therefore has to be taken before this line.
  Case cases[] = {
      {"lower case", chart.AddAccount(Account("a100")), "The account number a100 holds small letters; use capitals."},
      {"seven characters", chart.AddAccount(Account("1234567")),
       "The account number 1234567 is longer than 6 characters."},
      {"leading blank", chart.AddAccount(Account(" 100")), "The account number starts with a blank."},
      {"empty", chart.AddAccount(Account("")), "The account number is empty."},
      {"entry-line command", chart.AddAccount(Account("ADD")),
       "The account number ADD is reserved by the entry line."},
      {"account twice", chart.AddAccount(Account("1000")), "The account 1000 is in the chart already."},
      {"account as synonym", chart.AddAccount(Account("CASH")), "CASH is a synonym already."},
      {"description too long", chart.AddAccount(Account("2000", std::string(31, 'x'))),
       "The description is longer than 30 characters."},
      {"deleted mark", chart.AddAccount(Account("2000", "***DELETED***")),
       "The description ***DELETED*** marks deleted accounts."},
      {"synonym twice", chart.AddSynonym("CASH", "1000"), "The synonym CASH is there already."},
      {"synonym as account", chart.AddSynonym("1000", "1000"),
       "1000 is an account number; a synonym must differ from every account."},
      {"synonym of heading", chart.AddSynonym("ASSETS", "1900"),
       "The account 1900 is a heading, not a postable account."},
      {"synonym of nothing", chart.AddSynonym("NONE", "8888"), "8888 is neither an account nor a synonym."},
      {"synonym cycle", chart.ChangeSynonym("CASH", "TILL"),
       "The synonym CASH would lead round in a circle through CASH."},
      {"synonym lower case", chart.AddSynonym("bank", "1000"),
       "The synonym code bank holds small letters; use capitals."},
      {"heading with synonym", chart.ChangeAccount(Account("1000", "Cash", false)),
       "The synonym CASH leads to account 1000, which must stay postable."},
      {"synonym led through", chart.DeleteSynonym("CASH"),
       "The synonym TILL leads through CASH; it cannot be deleted."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.status, ChangeResult::Status::Refused) << c.what;
    EXPECT_EQ(c.result.Message(), c.reason) << c.what;
  }
  EXPECT_EQ(Files(), before);

  std::vector<SynonymRow> synonyms = chart.Synonyms();
  ASSERT_EQ(synonyms.size(), 2u);
  // The row shows the direct target, CASH, while the description is found by following the chain
  // to account 1000.
  EXPECT_EQ(synonyms[1].code, "TILL");
  EXPECT_EQ(synonyms[1].account, "CASH");
  EXPECT_EQ(synonyms[1].accountDescription, "Cash");
}

// A synonym added through the chart is what validation in the entry line
// resolves, and a new account is accepted there at once.
TEST_F(ChartBooksTest, ValidationSeesTheChangesAtOnce) {
  // One session serves all the validations, before and after the changes, so it must not go on
  // answering from an earlier state. Status 0 means accepted and 1 not found.
  PostingSession session;
  session.clientDirectory = kClient;
  EXPECT_EQ(ValidateAccount(session, "4010").status, 1);
  ASSERT_TRUE(chart.AddAccount({"4010", "Sales", AccountKind::Income, true, 0}).Made());
  ASSERT_TRUE(chart.AddSynonym("SALES", "4010").Made());
  EXPECT_EQ(ValidateAccount(session, "4010").status, 0);
  AccountCheck check = ValidateAccount(session, "SALES");
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.resolvedAccount, "4010  ");
  // The synonym goes first, since an account that a synonym stands for cannot be deleted.
  ASSERT_TRUE(chart.DeleteSynonym("SALES").Made());
  ASSERT_TRUE(chart.DeleteAccount("4010").Made());
  EXPECT_EQ(ValidateAccount(session, "4010").status, 1);
  EXPECT_EQ(ValidateAccount(session, "SALES").status, 1);
  session.CloseAllFiles();
  EXPECT_TRUE(Keys("SYNONYM.NDX", 12).empty());
}

// A standalone program is refused while a session holds the client.
TEST_F(ChartBooksTest, StandaloneChangesTakeTheClientLock) {
  // Takes the lock for real, unlike the fixture's access, which merely declares it held.
  ClientLock session;
  ASSERT_EQ(session.Acquire(kClient), ClientLockStatus::Acquired);
  ClientAccess standalone = ClientAccess::TakeLock(kClient);
  EXPECT_EQ(standalone.GetStatus(), ClientAccess::Status::InUse);
  // A ChartBooks can be built on an access that failed; the refusal comes with the first change
  // and carries the holder's description.
  ChartBooks refused(standalone);
  ChangeResult r = refused.AddAccount(Account("1000"));
  EXPECT_EQ(r.status, ChangeResult::Status::Refused);
  EXPECT_EQ(r.Message(), "The client ACME is open in another session by " +
                             DescribeClientLockHolder(ParseClientLockHolder(ClientLockHolderText())) +
                             "; close it there first.");
  EXPECT_TRUE(Keys("COA.NDX", 8).empty());
  session.Release();
  // A new access is taken after the release, because the earlier one was turned down while the
  // session held the lock.
  ClientAccess alone = ClientAccess::TakeLock(kClient);
  EXPECT_TRUE(alone.Ready());
  EXPECT_TRUE(ChartBooks(alone).AddAccount(Account("1000")).Made());
}

// An index that another program left out of order is sorted with the next
// change; one with a key twice refuses changes instead of guessing.
TEST_F(ChartBooksTest, DisorderedIndexIsRepairedAndDuplicatesRefused) {
  client.AddAccount({"3000", "C"});
  client.AddAccount({"1000", "A"});
  ASSERT_TRUE(chart.AddAccount(Account("2000")).Made());
  EXPECT_EQ(Keys("COA.NDX", 8), (std::vector<std::string>{Pad("1000"), Pad("2000"), Pad("3000")}));
  // The second entry points to record 2, the very record account 1000 already has. Even such a
  // harmless-looking duplicate stops the change.
  client.AddIndexEntry("COA.NDX", "1000", 2);
  const books::Snapshot before = Files();
  ChangeResult r = chart.AddAccount(Account("4000"));
  EXPECT_EQ(r.Message(), "The index COA.NDX holds the account 1000 twice; the chart cannot be changed until that is put right.");
  EXPECT_EQ(Files(), before);
}

}  // namespace
