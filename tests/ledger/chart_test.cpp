/*
 * Checks the way from a typed account number to an accepted account. The text is looked up as a
 * six-byte key in COA.NDX, whose entry gives the record in GLCOA; text that is no account is
 * followed through the synonyms. ValidateAccount then refuses non-posting accounts and otherwise
 * returns description and balance, and ValidateAccountOnScreen carries the outcome into the
 * window. The tests write the client's files first and then let the session open them, either
 * through OpenChartFiles or through the validation itself.
 */
#include "ledger/chart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "records/fixed_text.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/entry/account_validation.h"

namespace {

class ChartTest : public ::testing::Test {
 protected:
  ChartTest() : client("ACME") { session.clientDirectory = "ACME"; }
  // This body runs before the members are destroyed, so the files are closed while the client and
  // the temporary directory still exist.
  ~ChartTest() override { session.CloseAllFiles(); }

  TempDir temp;
  ClientFixture client;
  PostingSession session;
};

// Shorter text is filled with blanks and longer text is cut to six bytes: 1010009 becomes 101000
// and finds record 3, while 10100 becomes "10100 " and finds nothing. A leading blank or a small
// letter makes a different key.
TEST_F(ChartTest, LookupComparesTheSixKeyBytesExactly) {
  client.AddAccount({"1000", "Cash"});
  client.AddAccount({"A100", "Upper case key"});
  client.AddAccount({"101000", "Six digit account"});
  OpenChartFiles(session, false);
  struct Case {
    const char* text;
    int record;
  } cases[] = {
      {"1000", 1},   {"1000  ", 1},  {" 1000", 0}, {"a100", 0},
      {"A100", 2},   {"1010009", 3}, {"10100", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAccountRecord(session, c.text), c.record) << '"' << c.text << '"';
}

TEST_F(ChartTest, FirstOrLastMatchingEntryCounts) {
  client.AddAccount({"1000", "First copy"});
  client.AddAccount({"2000", "Other"});
  // The second entry for 1000 points at the record of account 2000. The lookup goes by the index
  // alone and does not compare the number inside the record.
  client.AddIndexEntry("COA.NDX", "1000", 2);
  OpenChartFiles(session, false);
  EXPECT_EQ(FindAccountRecord(session, "1000", IndexMatch::First), 1);
  EXPECT_EQ(FindAccountRecord(session, "1000", IndexMatch::Last), 2);
}

// The chart's check of its index names every key listed more than once,
// and the lookup of one account says whether its key is one of them.
TEST_F(ChartTest, DuplicateKeysAreReported) {
  client.AddAccount({"1000", "Cash"});
  client.AddAccount({"2000", "Payables"});
  client.AddAccount({"3000", "Equity"});
  client.AddIndexEntry("COA.NDX", "2000", 3);
  client.AddIndexEntry("COA.NDX", "1000", 2);
  client.AddIndexEntry("COA.NDX", "2000", 1);
  client.AddIndexEntry("COA.NDX", "3000", 9);  // names no account: not a second entry
  OpenChartFiles(session, false);

  const std::vector<DuplicateAccountKey> duplicates = DuplicateAccountKeys(session);
  ASSERT_EQ(duplicates.size(), 2u);
  EXPECT_EQ(duplicates[0].key, "1000  ");
  EXPECT_EQ(duplicates[0].recordNumbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(duplicates[1].key, "2000  ");
  // Record numbers keep the order of the index entries and are not sorted: 2 from the account
  // itself, then 3 and 1 from the entries added later.
  EXPECT_EQ(duplicates[1].recordNumbers, (std::vector<int>{2, 3, 1}));

  struct Case {
    const char* account;
    int record, entries;
  } cases[] = {{"1000", 1, 2}, {"2000  ", 2, 3}, {"3000", 3, 1}, {"4000", 0, 0}};
  for (const Case& c : cases) {
    const AccountEntries e = FindAccountEntries(session, c.account);
    EXPECT_EQ(e.recordNumber, c.record) << c.account;
    EXPECT_EQ(e.entries, c.entries) << c.account;
    EXPECT_EQ(e.Duplicated(), c.entries > 1) << c.account;
    EXPECT_EQ(e.recordNumber, FindAccountRecord(session, c.account)) << c.account;
  }

  client.AddIndexEntry("COA.NDX", "5000", 0);
  OpenChartFiles(session, false);
  EXPECT_EQ(DuplicateAccountKeys(session).size(), 2u);
}

// An index entry pointing outside GLCOA must not be read as an account.
TEST_F(ChartTest, EntriesOutsideTheMasterFileAreIgnored) {
  client.AddAccount({"1000", "Cash"});
  client.AddIndexEntry("COA.NDX", "2000", 0);
  client.AddIndexEntry("COA.NDX", "3000", -4);
  client.AddIndexEntry("COA.NDX", "4000", 2);
  // The first entry for 5000 names record 0 and is passed over, so the search has to go on to the
  // second, which names record 1. With one account in the file, record 2 is already outside.
  client.AddIndexEntry("COA.NDX", "5000", 0);
  client.AddIndexEntry("COA.NDX", "5000", 1);
  OpenChartFiles(session, false);
  EXPECT_EQ(FindAccountRecord(session, "2000"), 0);
  EXPECT_EQ(FindAccountRecord(session, "3000"), 0);
  EXPECT_EQ(FindAccountRecord(session, "4000"), 0);
  EXPECT_EQ(FindAccountRecord(session, "5000"), 1);
  EXPECT_EQ(ValidateAccount(session, "4000").status, 1);
}

// Large charts are read in pieces; matches on either side of a piece
// boundary and at the very end must be found, first or last as asked.
TEST_F(ChartTest, LookupAcrossALargeIndex) {
  const int count = 16390;
  std::vector<AccountSetup> accounts;
  for (int k = 1; k <= count; ++k) {
    AccountSetup a;
    a.number = std::to_string(100000 + k);
    a.description = "Account";
    accounts.push_back(a);
  }
  accounts[16384].number = accounts[16383].number;  // one key twice, across the boundary
  accounts[9].number = accounts[8].number;          // and twice inside one block of entries
  client.AddAccounts(accounts);
  OpenChartFiles(session, false);
  // Records 10 and 16385 are left out because their keys were overwritten above. Asked without a
  // match argument, the lookup gives the first entry, so 100009 is found at 9 and 116384 at 16384.
  for (int k : {1, 2, 7, 8, 9, 16383, 16384, 16386, 16389, 16390})
    EXPECT_EQ(FindAccountRecord(session, std::to_string(100000 + k)), k) << k;
  EXPECT_EQ(FindAccountRecord(session, "116384", IndexMatch::First), 16384);
  EXPECT_EQ(FindAccountRecord(session, "116384", IndexMatch::Last), 16385);
  EXPECT_EQ(FindAccountRecord(session, "100009", IndexMatch::Last), 10);
  // Position 16384 in the vector is record 16385, which now carries the key 116384, so its former
  // number is no longer in the index.
  EXPECT_EQ(FindAccountRecord(session, "116385"), 0);
  AccountCheck last = ValidateAccount(session, "116390");
  EXPECT_EQ(last.status, 0);
  EXPECT_EQ(last.recordNumber, count);
}

// The blanks in the table place the letter: eleven before it put R in character 12, which counts,
// while ten put it in character 11, which does not. A small r is refused in both places.
TEST(PostableRule, OnlyCapitalRInCharacterOneOrTwelve) {
  struct Case {
    std::string codes;
    bool postable;
  } cases[] = {
      {"R", true},
      {"           R", true},
      {"r          r", false},
      {"A          X", false},
      {" R         ", false},
      {"          R ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    CoaRecord r;
    r.accountCodes = FixedText(c.codes, 27);
    EXPECT_EQ(IsPostable(r), c.postable) << '"' << c.codes << '"';
  }
}

// An account is an income account when its six bytes are not below those of the first one. "40"
// filled with blanks falls below "4000  " because a blank sorts before 0, and "4000001" is cut to
// 400000 and so equals it. Bytes compare unsigned, which puts E9 above z, and a null byte sorts
// below the blank.
TEST(IncomeStatementRule, NumbersCutOrBlankFilledThenComparedByteForByte) {
  struct Case {
    const char* first;
    std::string account;
    bool income;
  } cases[] = {
      {"4000", "4000", true},       {"4000", "4000  ", true},   {"4000", "3999", false},
      {"4000", "40", false},        {"4000", "4000000", true},  {"400000", "4000001", true},
      {"4000", "a", true},          {"4000", "\xE9", true},     {"\xE9", "z", false},
      {"", "", true},               {"", "\x1F", false},        {"4000", std::string("4000\0", 5), false},
  };
  for (const Case& c : cases) {
    ClientSettings client;
    client.firstIncomeAccount = c.first;
    EXPECT_EQ(IsIncomeStatementAccount(client, c.account), c.income) << '"' << c.first << "\" \"" << c.account << '"';
  }
}

// Debits, credits and adjustments give 10000 - 2500 + 100 = 7600, and the balance forward makes it
// 57600. It is left out only when the period is 1 and the account is not below 4000; periods 0 and
// 2 keep it.
TEST_F(ChartTest, FirstPeriodDropsTheBalanceForwardOfIncomeAccounts) {
  CoaRecord r;
  r.periodDebits = 10000;
  r.periodCredits = -2500;
  r.priorPeriodAdjustments = 100;
  r.balanceForward = 50000;
  session.client.firstIncomeAccount = "4000  ";
  struct Case {
    int period;
    const char* account;
    MoneyCents balance;
  } cases[] = {
      {1, "4010  ", 7600},  {1, "4000  ", 7600},  {1, "1000  ", 57600}, {2, "4010  ", 57600},
      {0, "4010  ", 57600}, {1, "9", 7600},
      // Typed without its padding the first income account is still that
      // account; so are the numbers around it.
      {1, "4000", 7600}, {1, "4000 ", 7600}, {1, "3999", 57600}, {1, "400", 57600},
  };
  for (const Case& c : cases) {
    session.client.periodInYear = static_cast<std::int16_t>(c.period);
    EXPECT_EQ(AccountBalance(session, r, c.account), c.balance) << c.period << " " << c.account;
  }
}

TEST_F(ChartTest, AcceptedAccountGivesDescriptionAndBalanceLines) {
  client.AddAccount({"1010", "Cash - Operating", true, "", 0, -1250, 0, 0});
  AccountCheck check = ValidateAccount(session, "1010");
  EXPECT_EQ(check.status, 0);
  EXPECT_FALSE(check.synonymResolved);
  EXPECT_EQ(check.infoLine1, " Account Description:  Cash - Operating              ");
  // The amount is right-aligned in a fixed width. It comes from the period's credits with no
  // balance forward, so the period in the year makes no difference here.
  EXPECT_EQ(check.infoLine2, " Balance:          -12.50");
  EXPECT_EQ(check.balance, -1250);
}

// Status 0 accepts and 1 refuses, and the resolutions list each step taken, even when the last
// leads nowhere. PC reaches 1030 by way of PETTY. A chain that returns to its start ends refused:
// SELF after one step, LOOPA after two. Synonyms are matched with their capitals, so "cash" finds
// none.
TEST_F(ChartTest, SynonymCases) {
  client.AddAccount({"1010", "Cash - Operating"});
  client.AddAccount({"1030", "Petty Cash"});
  client.AddSynonym("CASH", "1010");
  client.AddSynonym("PC", "PETTY");
  client.AddSynonym("PETTY", "1030");
  client.AddSynonym("DEAD", "9999");
  client.AddSynonym("LOOPA", "LOOPB");
  client.AddSynonym("LOOPB", "LOOPA");
  client.AddSynonym("SELF", "SELF");
  client.AddSynonym("1010", "1030");  // an account number is never taken as a synonym
  struct Case {
    const char* text;
    int status;
    std::vector<std::string> resolutions;
  } cases[] = {
      {"CASH", 0, {"1010  "}},
      {"CASH  ", 0, {"1010  "}},
      {"PC", 0, {"PETTY ", "1030  "}},
      {"DEAD", 1, {"9999  "}},
      {"LOOPA", 1, {"LOOPB ", "LOOPA "}},
      {"SELF", 1, {"SELF  "}},
      {"1010", 0, {}},
      {"cash", 1, {}},
      {"NOSUCH", 1, {}},
  };
  for (const Case& c : cases) {
    AccountCheck check = ValidateAccount(session, c.text);
    EXPECT_EQ(check.status, c.status) << c.text;
    EXPECT_EQ(check.resolutions, c.resolutions) << c.text;
    EXPECT_EQ(check.synonymResolved, !c.resolutions.empty()) << c.text;
  }
}

TEST_F(ChartTest, NonPostingAndNoAccountMarker) {
  client.AddAccount({"1000", "ASSETS", false});
  AccountCheck header = ValidateAccount(session, "1000");
  EXPECT_EQ(header.status, 1);
  EXPECT_TRUE(header.nonPosting);
  EXPECT_TRUE(header.infoLine1.empty());
  // Blanks on either side of the star do not matter, and it is accepted without an account having
  // to exist.
  for (const char* marker : {"*", "*   ", " *", "  *   "}) {
    AccountCheck memo = ValidateAccount(session, marker);
    EXPECT_EQ(memo.status, 0);
    EXPECT_TRUE(memo.noAccount);
    EXPECT_TRUE(memo.infoLine1.empty());
  }
}

// Validation opens the chart by itself, so no OpenChartFiles call is needed. This session is
// local, and the fixture's destructor does not close it, hence the explicit close before the files
// are looked for.
TEST_F(ChartTest, MissingChartIsCreatedEmptyAndRejectsEverything) {
  ::mkdir("NEW", 0777);
  PostingSession fresh;
  fresh.clientDirectory = "NEW";
  EXPECT_EQ(ValidateAccount(fresh, "1000").status, 1);
  EXPECT_EQ(ValidateAccount(fresh, "*").status, 0);
  fresh.CloseAllFiles();
  for (const char* name : {"GLCOA", "COA.NDX", "SYNONYM.NDX"}) {
    struct stat st;
    EXPECT_EQ(::stat((std::string("NEW/") + name).c_str(), &st), 0) << name;
  }
}

// Adds a window to the chart tests. ui is declared last because members are built in that order
// and it is set up from the three before it. The old info lines let a test see whether validation
// wrote to them.
class AccountOnScreenTest : public ChartTest {
 protected:
  AccountOnScreenTest() : ui{session, window, dialogs, suite} {
    client.AddAccount({"1010", "Cash - Operating", true, "", 123456, 0, 0, 0});
    client.AddAccount({"1000", "ASSETS", false});
    client.AddSynonym("CASH", "1010");
    client.AddSynonym("DEAD", "9999");
    window.SetText(kInfoLine1, "old line 1");
    window.SetText(kInfoLine2, "old line 2");
  }
  FakeWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui;
};

TEST_F(AccountOnScreenTest, SynonymReplacesTheAccountEverywhere) {
  std::string account = "CASH";
  EXPECT_EQ(ValidateAccountOnScreen(ui, account), 0);
  EXPECT_EQ(account, "1010  ");
  // The replaced number has to reach three places: the caller's string, the stored entry and the
  // field in the window. Each gets the six-byte form with its blanks.
  EXPECT_EQ(ui.state.entry[6], "1010  ");
  EXPECT_EQ(window.Text(kAccountField), "1010  ");
  EXPECT_EQ(window.Text(kInfoLine1), " Account Description:  Cash - Operating              ");
  EXPECT_EQ(window.Text(kInfoLine2), " Balance:        1,234.56");
  EXPECT_TRUE(window.Messages().empty());
}

// A synonym leading nowhere has already changed the field when it is rejected.
TEST_F(AccountOnScreenTest, DeadEndSynonymStillChangesTheField) {
  std::string account = "DEAD";
  EXPECT_EQ(ValidateAccountOnScreen(ui, account), 1);
  EXPECT_EQ(window.Text(kAccountField), "9999  ");
  EXPECT_EQ(account, "9999  ");
  EXPECT_EQ(window.Text(kInfoLine1), "old line 1");
  EXPECT_TRUE(window.Messages().empty());
}

// The account exists but takes no postings, so this refusal brings a message, unlike that of an
// unknown number. No synonym was followed, so the text is not even filled with blanks.
TEST_F(AccountOnScreenTest, NonPostingShowsTheMessageAndKeepsTheText) {
  std::string account = "1000";
  EXPECT_EQ(ValidateAccountOnScreen(ui, account), 1);
  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, "NON-POSTING ACCOUNT");
  EXPECT_EQ(window.Messages()[0].title, "Error");
  EXPECT_EQ(window.Messages()[0].style, kMbOk);
  EXPECT_EQ(account, "1000");
  EXPECT_EQ(window.Text(kInfoLine2), "old line 2");
}

TEST_F(AccountOnScreenTest, MemoMarkerShowsNothing) {
  std::string account = "*";
  EXPECT_EQ(ValidateAccountOnScreen(ui, account), 0);
  EXPECT_EQ(window.Text(kInfoLine1), "old line 1");
  // The field was empty before the call, so this shows that an accepted marker is not written back
  // to it.
  EXPECT_EQ(window.Text(kAccountField), "");
}

}  // namespace
