// Bank reconciliation over three periods: statements finished, the checks
// not yet cashed carried through two closes and cleared in the third; the
// reopen; the report's figures; the check of a state that disagrees.

#include "modules/reconcile/reconciliation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ledger/post_transaction.h"
#include "modules/check/client_check.h"
#include "modules/close/period_archive.h"
#include "modules/close/period_close.h"
#include "modules/reconcile/statement_match.h"
#include "session/client_file.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {

// Takes a client from posted journal lines to a finished bank statement, and on through closes, a
// reopen and the client check. The fixture writes a small client into a temporary directory; a
// test posts lines, opens a reconciliation, marks what the bank shows and saves it, and a close
// then moves the period on. The steps share their state only through the client's files, so books
// and bank state are loaded again after a save, close or reopen changes them. The statement
// matching and amount parsing tests at the end work in memory and need no client.
constexpr const char* kClient = "BANK";

struct Line {
  const char *date, *reference, *description, *account, *amount;
};

// Amounts are signed text, debits positive, and the callers pass both sides of an entry. The
// ASSERT inside ends only Post, not the test that called it.
void Post(const std::vector<Line>& lines) {
  PostingSession s;
  StartTestSession(s, kClient);
  for (const Line& l : lines) {
    // The record number is one past the session's count, taken afresh for each line because
    // storing a line raises the count. These numbers later serve as the line names "1", "3" and so
    // on.
    const LineToPost line{std::to_string(s.recordCount + 1), "GJ", l.date, l.reference, l.description, l.account,
                          l.amount};
    ASSERT_EQ(PostTransaction(s, line).status, PostStatus::Stored) << l.description;
  }
  EndSessionCore(s);
}

// Whole files are compared, so a difference of one byte in the state shows. The argument may also
// be an archive's directory.
std::vector<std::uint8_t> StateBytes(const std::string& client = kClient) {
  return ReadFileBytes(client + "\\BANKREC");
}

class ReconciliationTest : public ::testing::Test {
 protected:
  // The period starts at November with a fiscal year ending 12/31, so the second close in the long
  // test is a year end.
  void SetUp() override {
    ClientFixture c(kClient);
    ClientSetup setup;
    setup.periodEnd = "113026";
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    setup.payablesFlag = 'N';
    setup.timeLogFlag = 'N';
    c.WriteClient(setup);
    ClientFields fields;
    ASSERT_TRUE(ReadClientFields(kClient, fields));
    fields.retainedEarningsAccount = "3900";
    // Set-up goes on only if this result tests false, the reverse of the read above.
    ASSERT_FALSE(WriteClientFields(kClient, fields));
    // The last figure is the balance forward in cents: 1,000.00 in checking against the same
    // credit in retained earnings, so the chart starts in balance.
    c.AddAccounts({AccountSetup{"1010", "Checking", true, "RA", 0, 0, 0, 100000},
                   AccountSetup{"1500", "Equipment", true, "RA", 0, 0, 0, 0},
                   AccountSetup{"3900", "Retained Earnings", true, "RE", 0, 0, 0, -100000},
                   AccountSetup{"4010", "Sales", true, "RI", 0, 0, 0, 0},
                   AccountSetup{"5010", "Rent", true, "RX", 0, 0, 0, 0}});
  }

  // A gtest ASSERT cannot stand in a function that returns a value, so a refusal is recorded by
  // EXPECT and the reconciliation is returned regardless.
  Reconciliation Open(const std::string& date, MoneyCents balance) {
    Reconciliation r;
    std::string refusal;
    EXPECT_TRUE(OpenReconciliation(kClient, {"1010", date, balance}, r, refusal)) << refusal;
    return r;
  }
  // Marks the lines named (ReconLine::Name) and finishes the statement.
  void Finish(Reconciliation& r, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // Find gives a pointer into r's own lines, so setting the mark changes the reconciliation
      // that is saved below.
      ReconLine* l = r.Find(name);
      ASSERT_NE(l, nullptr) << name;
      l->marked = true;
    }
    // A statement is finished only at a difference of zero. In November: 1,000.00 start + 500.00 -
    // 200.00 = 1,300.00, the bank's balance.
    ASSERT_EQ(r.Difference(), 0);
    // The last argument, true, finishes the statement; false would keep it open for later.
    ChangeResult saved = SaveReconciliation(ClientAccess::LockHeldByCaller(kClient), r, true);
    ASSERT_TRUE(saved.Made()) << saved.Message();
  }
  // One string per line, such as "3 CK101 -20000", lets a single comparison check order, name,
  // reference and cents together.
  static std::vector<std::string> Names(const Reconciliation& r) {
    std::vector<std::string> names;
    for (const ReconLine& l : r.lines) names.push_back(l.Name() + " " + l.Reference() + " " + std::to_string(l.cents));
    return names;
  }
  CloseResult Close() { return ClosePeriod(ClientAccess::LockHeldByCaller(kClient)); }

  TempDir dir;
};

TEST_F(ReconciliationTest, OutstandingChecksGoThroughTwoClosesAndClearInTheThirdPeriod) {
  // November: a deposit and two checks; the bank shows the deposit and CK101.
  Post({{"111026", "D1", "Deposit", "1010", "500.00"},
        {"111026", "D1", "Deposit", "4010", "-500.00"},
        {"111526", "CK101", "Rent November", "1010", "-200.00"},
        {"111526", "CK101", "Rent November", "5010", "200.00"},
        {"112526", "CK102", "Rent extra", "1010", "-50.00"},
        {"112526", "CK102", "Rent extra", "5010", "50.00"}});
  // Only the 1010 side of each entry is listed, so the names are the odd record numbers 1, 3 and
  // 5.
  Reconciliation nov = Open("113026", 130000);
  EXPECT_EQ(nov.startBalance, 100000);  // the balance forward, taken as cleared
  EXPECT_EQ(Names(nov), (std::vector<std::string>{"1 D1 50000", "3 CK101 -20000", "5 CK102 -5000"}));
  // With nothing marked the start balance is 300.00 short of the statement, so finishing is
  // refused. The same object is then marked and finished, so the refused save must leave it
  // usable.
  EXPECT_FALSE(nov.CanFinish());
  EXPECT_FALSE(SaveReconciliation(ClientAccess::LockHeldByCaller(kClient), nov, true).Made());
  Finish(nov, {"1", "3"});

  ClientBooks books;
  std::string error;
  ASSERT_TRUE(LoadClientBooks(kClient, books, error));
  bankrec::BankState state;
  ASSERT_EQ(bankrec::ReadBankState(kClient, state, error), bankrec::StateRead::Read);
  Reconciliation reported;
  std::vector<ReconLine> cleared;
  // An empty date names no statement; the one finished statement is found.
  ASSERT_TRUE(OpenReportedStatement(books, state, "1010", "", reported, cleared, error)) << error;
  // 1,000.00 + 500.00 - 200.00 - 50.00 = 1,250.00: the books count CK102 although the bank has not
  // paid it.
  EXPECT_EQ(reported.bookBalance, 125000);
  EXPECT_EQ(cleared.size(), 2u);
  const Report report = ReconciliationReport(books, reported, false);
  // Looks a figure up by its label in the fourth cell and returns the amount in the fifth. A
  // missing label fails the test and gives -1, which equals none of the expected figures.
  auto figure = [&](const std::string& text) {
    for (const ReportRow& row : report.rows)
      if (row.cells[3].text == text) return row.cells[4].cents;
    ADD_FAILURE() << "no row " << text;
    return MoneyCents{-1};
  };
  EXPECT_EQ(figure("Statement balance"), 130000);
  EXPECT_EQ(figure("Plus deposits in transit"), 0);
  // Outstanding payments are shown as a positive figure and subtracted: 1,300.00 + 0.00 - 50.00 =
  // 1,250.00, the book balance.
  EXPECT_EQ(figure("Less outstanding payments"), 5000);
  EXPECT_EQ(figure("Adjusted balance"), 125000);
  EXPECT_EQ(figure("Book balance"), 125000);
  EXPECT_EQ(figure("Difference"), 0);

  // The close carries CK102; the cleared lines stay with the archive.
  const std::vector<std::uint8_t> novemberState = StateBytes();
  // The state's bytes must be taken before this call, since the close rewrites the client's own
  // copy and leaves the old one in the archive.
  ASSERT_TRUE(Close().change.Made());
  EXPECT_EQ(StateBytes(std::string(kClient) + "\\PERIOD-113026"), novemberState);
  ASSERT_EQ(bankrec::ReadBankState(kClient, state, error), bankrec::StateRead::Read);
  const bankrec::AccountState* cash = state.Find("1010");
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->statements, (std::vector<bankrec::Statement>{{"113026", 130000, "113026"}}));
  // Its report is the archive's.
  ASSERT_TRUE(LoadClientBooks(kClient, books, error));
  // The books are now December's, which lack the November lines the report needs, so it is refused
  // and the message names the archive.
  EXPECT_FALSE(OpenReportedStatement(books, state, "1010", "113026", reported, cleared, error));
  EXPECT_EQ(error, "The statement of 11/30/26 of account 1010 was finished in the period ending 11/30/26; its report "
                   "is made from that period's archive, PERIOD-113026.");
  const std::string archive = ArchiveClientDirectory(kClient, "113026");
  // An archive is loaded by the same calls as a client. Books and state must both come from it, as
  // the cleared records are numbered within that period.
  ASSERT_TRUE(LoadClientBooks(archive, books, error)) << error;
  ASSERT_EQ(bankrec::ReadBankState(archive, state, error), bankrec::StateRead::Read) << error;
  ASSERT_TRUE(OpenReportedStatement(books, state, "1010", "113026", reported, cleared, error)) << error;
  EXPECT_EQ(reported.bookBalance, 125000);
  EXPECT_EQ(cleared.size(), 2u);
  ASSERT_EQ(bankrec::ReadBankState(kClient, state, error), bankrec::StateRead::Read);
  // The state was overwritten by the archive's and then read again, so the earlier pointer into it
  // cannot be relied on and the account is looked up anew.
  cash = state.Find("1010");
  // D1 and CK101 cleared and are dropped from the live state; CK102 alone is carried, with its own
  // copy of date, reference, text and amount because its journal line stays in the closed period.
  EXPECT_TRUE(cash->lines.empty());
  ASSERT_EQ(cash->carried.size(), 1u);
  EXPECT_EQ(cash->carried[0].date, "112526");
  EXPECT_EQ(cash->carried[0].reference, "CK102");
  // The description keeps the trailing blanks of the journal's fixed-width field.
  EXPECT_EQ(cash->carried[0].description, "Rent extra               ");
  EXPECT_EQ(cash->carried[0].cents, -5000);
  EXPECT_EQ(cash->carried[0].period, "113026");

  // December: the deposit clears, both checks stay out.
  Post({{"121026", "CK103", "Rent December", "1010", "-75.00"},
        {"121026", "CK103", "Rent December", "5010", "75.00"},
        {"122026", "D2", "Deposit", "1010", "300.00"},
        {"122026", "D2", "Deposit", "4010", "-300.00"}});
  Reconciliation dec = Open("123126", 160000);
  EXPECT_EQ(dec.startBalance, 130000);  // the last finished statement
  // Record numbers start again at 1 in the new period. A carried line has a C before its number,
  // which keeps "C1" apart from record 1, and comes after the period's own lines.
  EXPECT_EQ(Names(dec), (std::vector<std::string>{"1 CK103 -7500", "3 D2 30000", "C1 CK102 -5000"}));
  Finish(dec, {"3"});
  // 1,250.00 - 75.00 + 300.00 = 1,475.00. The bank stands at 1,600.00, higher by the two checks
  // still out, 50.00 and 75.00.
  EXPECT_EQ(dec.bookBalance, 147500);

  // The reopen puts the state back byte for byte; closed again, it carries both checks.
  const std::vector<std::uint8_t> decemberState = StateBytes();
  ASSERT_TRUE(Close().change.Made());
  // Shows that the close did change the state, without which the comparison after the reopen would
  // prove nothing.
  EXPECT_NE(StateBytes(), decemberState);
  ChangeResult reopened = ReopenPeriod(ClientAccess::LockHeldByCaller(kClient));
  ASSERT_TRUE(reopened.Made()) << reopened.Message();
  EXPECT_EQ(StateBytes(), decemberState);
  ASSERT_TRUE(Close().change.Made());

  // January: both checks clear; nothing is left outstanding.
  Reconciliation jan = Open("013127", 147500);
  EXPECT_EQ(Names(jan), (std::vector<std::string>{"C1 CK102 -5000", "C2 CK103 -7500"}));
  Finish(jan, {"C1", "C2"});
  // Emptied so that the marks checked below come from the stored state and not from Finish.
  jan = Reconciliation{};
  ASSERT_TRUE(LoadClientBooks(kClient, books, error));
  ASSERT_EQ(bankrec::ReadBankState(kClient, state, error), bankrec::StateRead::Read);
  ASSERT_TRUE(OpenReportedStatement(books, state, "1010", "013127", jan, cleared, error)) << error;
  EXPECT_EQ(jan.bookBalance, 147500);
  EXPECT_EQ(cleared.size(), 2u);
  for (const ReconLine& l : jan.lines) EXPECT_TRUE(l.marked) << l.Name();
  EXPECT_TRUE(CheckClient(kClient).empty());
}

// Saving without finishing keeps an open statement, here with its one line marked.
TEST_F(ReconciliationTest, LaterKeepsTheMarksAndTheStatement) {
  Post({{"111026", "D1", "Deposit", "1010", "500.00"}, {"111026", "D1", "Deposit", "4010", "-500.00"}});
  Reconciliation r = Open("112026", 150000);
  r.Find("1")->marked = true;
  ASSERT_TRUE(SaveReconciliation(ClientAccess::LockHeldByCaller(kClient), r, false).Made());
  Reconciliation again;
  std::string refusal;
  // Neither date nor balance is given, so both must come from the saved statement. The difference
  // is again 1,000.00 + 500.00 - 1,500.00 = 0.
  ASSERT_TRUE(OpenReconciliation(kClient, {"1010", "", std::nullopt}, again, refusal)) << refusal;
  EXPECT_EQ(again.statementDate, "112026");
  EXPECT_EQ(again.statementBalance, 150000);
  ASSERT_EQ(again.lines.size(), 1u);
  EXPECT_TRUE(again.lines[0].marked);
  EXPECT_EQ(again.Difference(), 0);
}

TEST_F(ReconciliationTest, OnlyAPostableAssetAccountWithADateAfterTheLastStatementIsReconciled) {
  Post({{"111026", "D1", "Deposit", "1010", "500.00"}, {"111026", "D1", "Deposit", "4010", "-500.00"}});
  Reconciliation r = Open("111526", 150000);
  // Finishing 11/15 sets the date that the third case runs into: a statement of the same day is
  // refused, not just an earlier one.
  Finish(r, {"1"});
  struct Case {
    ReconciliationStart start;
    const char* refusal;
  };
  // The fourth date is November 31, which does not exist. The last case has a good date but no
  // balance, and no unfinished statement is stored to supply one.
  const std::vector<Case> cases = {
      {{"4010", "113026", 0}, "The account 4010 is not a postable asset account; only those are reconciled."},
      {{"9999", "113026", 0}, "The account 9999 is not in the chart."},
      {{"1010", "111526", 0}, "The statement of 11/15/26 of account 1010 is finished; the next statement is dated after it."},
      {{"1010", "113126", 0}, "The statement date 113126 is not a date mmddyy."},
      {{"1010", "113026", std::nullopt}, "Give the statement's ending balance."},
  };
  for (const Case& c : cases) {
    std::string refusal;
    EXPECT_FALSE(OpenReconciliation(kClient, c.start, r, refusal));
    EXPECT_EQ(refusal, c.refusal);
  }
}

// The state refers to journal lines by number, so the check must notice when a number leads to
// changed bytes, to another account or past the end of the journal.
TEST_F(ReconciliationTest, CheckNamesEachLineTheStateNoLongerAgreesWith) {
  Post({{"111026", "D1", "Deposit", "1010", "500.00"},
        {"111026", "D1", "Deposit", "4010", "-500.00"},
        {"111226", "D2", "Deposit", "1010", "20.00"},
        {"111226", "D2", "Deposit", "4010", "-20.00"}});
  Reconciliation r = Open("111526", 152000);
  Finish(r, {"1", "3"});
  ASSERT_TRUE(CheckClient(kClient).empty());
  bankrec::BankState state;
  std::string error;
  ASSERT_EQ(bankrec::ReadBankState(kClient, state, error), bankrec::StateRead::Read);
  // A reference into the state, so the edits below are part of what WriteBankState stores.
  bankrec::AccountState& cash = *state.Find("1010");
  // Flipping one bit makes the stored check value disagree with the line, while its number and
  // account still fit.
  cash.lines[0].check ^= 1;  // line 1's bytes as another line's
  cash.lines[1].record = 2;  // the sales line
  // Record 9 is beyond the four lines posted, so the finding is about the journal's length and the
  // check value of 0 does not come into it.
  cash.lines.push_back({9, 0, "111526"});
  ASSERT_TRUE(bankrec::WriteBankState(nullptr, kClient, state));
  std::vector<std::string> found;
  for (const CheckFinding& f : CheckClient(kClient)) found.push_back(f.Line());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "BANKREC: account 1010 names line 1 as cleared on the statement of 11/15/26, but the line is "
                       "no longer the one it cleared (its bytes have changed).",
                       "BANKREC: account 1010 names line 2 as cleared on the statement of 11/15/26, but that line is "
                       "posted to 4010.",
                       "BANKREC: account 1010 names line 9 as cleared on the statement of 11/15/26, but the journal "
                       "has 4 lines."}));
  // A damaged file is named as such.
  std::vector<std::uint8_t> bytes = StateBytes();
  // One byte short, the file cannot be read as a state, and the three findings above give way to a
  // single one for the whole file.
  bytes.pop_back();
  WriteFileBytes(std::string(kClient) + "/BANKREC", bytes);
  ASSERT_EQ(CheckClient(kClient).size(), 1u);
  EXPECT_NE(CheckClient(kClient)[0].Line().find("the reconciliation state is damaged"), std::string::npos);
}

// A manifest with no entry for the state must not stop a reopen.
TEST_F(ReconciliationTest, AnArchiveMadeBeforeTheStateWasKeptStillReopens) {
  Post({{"111026", "D1", "Deposit", "1010", "500.00"}, {"111026", "D1", "Deposit", "4010", "-500.00"}});
  ASSERT_TRUE(Close().change.Made());
  // The archive as an earlier close made it: no BANKREC line in its manifest.
  const std::string archive = std::string(kClient) + "/PERIOD-113026";
  const std::string manifestPath = archive + "/MANIFEST";
  close_files::Manifest manifest;
  std::vector<std::uint8_t> bytes = ReadFileBytes(std::string(kClient) + "\\PERIOD-113026\\MANIFEST");
  ASSERT_TRUE(close_files::DecodeManifest(bytes, manifest));
  // The close lists the state even when the client has none, with the absent flag set. It is the
  // last entry, so removing the last one gives the older form of manifest.
  ASSERT_EQ(manifest.entries.back().name, "BANKREC");
  EXPECT_TRUE(manifest.entries.back().absent);  // the client had none
  manifest.entries.pop_back();
  bytes = close_files::EncodeManifest(manifest);
  ::chmod(manifestPath.c_str(), 0644);
  // The manifest is made writable just for this write and read-only again after it.
  WriteFileBytes(manifestPath, bytes);
  ::chmod(manifestPath.c_str(), 0444);
  ChangeResult reopened = ReopenPeriod(ClientAccess::LockHeldByCaller(kClient));
  EXPECT_TRUE(reopened.Made()) << reopened.Message();
  // A successful reopen also removes the archive it restored from.
  EXPECT_FALSE(std::filesystem::exists(archive));
}

// Matching sets the marks in r itself and returns the statement rows that found no line.
TEST(StatementMatchTest, MarksByAmountDateAndReferenceAndListsTheRest) {
  Reconciliation r;
  r.lines = {ReconLine(1, 0, "011027", "", "Deposit", 50000, false),
             ReconLine(3, 0, "011227", "101", "Rent", -80000, false),
             ReconLine(5, 0, "011527", "102", "Rent again", -80000, false),
             ReconLine(0, 1, "122826", "99", "Old check", -1500, false)};
  // The map ties each field to a column heading of the CSV text and gives the date format.
  const std::string map = "date = Date\ndate-format = MM/DD/YYYY\nreference = Check\namount = Amount\n"
                          "description = Text\nbank-account = 1010\ndefault = 5010\n";
  const std::string csv = "Date,Check,Text,Amount\n"
                          "01/12/2027,,Deposit,500.00\n"        // two days off: line 1
                          "01/16/2027,102,Check,-800.00\n"       // reference 102: line 5, not 3
                          "01/03/2027,99,Check,-15.00\n"         // the carried check, cashed late
                          "01/20/2027,104,Check,-800.00\n"       // 104 matches no reference
                          "01/30/2027,,Deposit,500.00\n";        // line 1 is taken; too far from any other
  const StatementMatch m = MatchStatement(r, map, csv);
  // The streamed text is evaluated only if the assertion fails, so problems[0] is not touched when
  // the list is empty.
  ASSERT_TRUE(m.problems.empty()) << m.problems[0];
  EXPECT_EQ(m.marked, 3);
  std::vector<bool> marks;
  for (const ReconLine& l : r.lines) marks.push_back(l.marked);
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(m.unmatched, (std::vector<std::string>{"line 5: 01/20/27 104 -800.00", "line 6: 01/30/27 500.00"}));
  // What the import is offered: the header and those two rows as written.
  EXPECT_EQ(m.unmatchedText, "Date,Check,Text,Amount\n01/20/2027,104,Check,-800.00\n01/30/2027,,Deposit,500.00\n");
}

}  // namespace

namespace {

// An empty cents value means the text must be refused, which is different from an amount of zero.
struct BalanceCase {
  const char* text;
  std::optional<MoneyCents> cents;
};

// A statement balance is read as the bank prints it; commas stand only
// between groups of three digits, so "12,34" (twelve thirty-four where the
// comma is the decimal mark) is refused rather than read as 1,234.00.
TEST(StatementBalanceTest, CommasOnlyBetweenGroupsOfThree) {
  // Whole numbers are units, so "12" is 1200 cents, and one decimal is tenths, so "0.5" is 50.
  // Three decimals, an exponent, a doubled sign, empty text and a fourteen-digit amount are
  // refused.
  const std::vector<BalanceCase> cases = {
      {"1,234.50", 123450}, {"-1,234,567.00", -123456700}, {"0.5", 50}, {"12", 1200}, {"+3.10", 310},
      {"12,34", std::nullopt}, {"1,2", std::nullopt}, {"1,2,3", std::nullopt}, {",5", std::nullopt},
      {"5,", std::nullopt}, {"1,234,5", std::nullopt}, {"1.234", std::nullopt}, {"--5", std::nullopt},
      {"1e5", std::nullopt}, {"", std::nullopt}, {"99999999999999", std::nullopt},
  };
  for (const BalanceCase& c : cases) {
    // Names the text in a failure message, since the compared values alone do not tell which case
    // failed.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseAmount(c.text), c.cents);
  }
}

}  // namespace
