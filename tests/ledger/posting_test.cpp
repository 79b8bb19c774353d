#include "ledger/post_transaction.h"

#include <gtest/gtest.h>

#include "ledger/delete_insert.h"
#include "ledger/posting_fixture.h"
#include "payroll/employee.h"
#include "records/format_number.h"
#include "support/journal_files.h"

namespace {

using PostingTest = PostingFixture;

std::string Padded(const std::string& text, std::size_t width) { return FixedText(text, width); }

// A long description on a new line is cut into memo lines at the last blank
// among the first 25 characters, or after 25 when there is none.
TEST_F(PostingTest, AppendedLongDescriptionsAreSplitIntoMemoLines) {
  struct Case {
    std::string description;
    std::vector<std::string> stored;  // memo pieces first, the posted line last
  } cases[] = {
      {"Office supplies for quarterly order of paper.", {"Office supplies for", "quarterly order of paper."}},
      {std::string(60, 'X'), {std::string(25, 'X'), std::string(25, 'X'), std::string(10, 'X')}},
      {"Exactly twenty-five char.", {"Exactly twenty-five char."}},
      {"Rent " + std::string(30, 'R'), {"Rent", std::string(25, 'R'), std::string(5, 'R')}},
  };
  OpenStore();
  MoneyCents expectedTotal = 0;
  for (const Case& c : cases) {
    const int first = session.recordCount + 1;
    SetNewEntry("GEN", "112526", std::string("R\0" "7", 3), c.description, "5000", "12.34");
    const PostResult r = Post();
    ASSERT_EQ(r.status, PostStatus::Stored) << c.description;
    const int pieces = static_cast<int>(c.stored.size());
    EXPECT_EQ(session.recordCount, first + pieces - 1) << c.description;
    EXPECT_EQ(r.line, first + pieces - 1);
    EXPECT_TRUE(r.appended);
    ASSERT_EQ(static_cast<int>(r.memoLines.size()), pieces - 1);
    for (int i = 0; i < pieces; ++i) {
      const GlTranRecord line = Stored(first + i);
      const bool memo = i + 1 < pieces;
      EXPECT_EQ(line.description, Padded(c.stored[static_cast<std::size_t>(i)], 25)) << c.description;
      EXPECT_EQ(line.account, memo ? "*     " : "5000  ");
      EXPECT_EQ(line.amount, memo ? 0.0 : 12.34);
      EXPECT_EQ(line.journal, "GEN ");
      EXPECT_EQ(line.date, "112526");
      EXPECT_EQ(line.reference, "R 7  ");
      if (memo) {
        EXPECT_EQ(r.memoLines[static_cast<std::size_t>(i)], first + i);
      }
    }
    expectedTotal += 1234;
  }
  EXPECT_EQ(Control().count, session.recordCount);
  EXPECT_EQ(CentsFromDouble(Control().total), expectedTotal);
  EXPECT_EQ(Account(kSupplies).periodDebits, expectedTotal);
  ExpectMemoryMatchesFiles();
}

// An edit never splits: the description is cut to 25 characters in place.
TEST_F(PostingTest, ReplacingALineCutsTheDescriptionWithoutSplitting) {
  OpenStore();
  SetNewEntry("GEN", "112526", "1", "Short", "5000", "10.00");
  Post();
  SetNewEntry("GEN", "112526", "2", "Second", "6000", "5.00");
  Post();
  SetEntry("1", "GEN", "112526", "1", "A description of forty characters long..", "5000", "10.00");
  const PostResult r = Post();
  EXPECT_TRUE(r.replaced);
  EXPECT_TRUE(r.memoLines.empty());
  EXPECT_EQ(session.recordCount, 2);
  EXPECT_EQ(Stored(1).description, "A description of forty ch");
  EXPECT_EQ(Stored(2).description, Padded("Second", 25));
  EXPECT_EQ(JournalBytes().size(), 2 * GlTranRecord::kSize);
  ExpectMemoryMatchesFiles();
}

// Rewriting a line takes the old amount back from its account and the
// journal total before the new amount is posted.
TEST_F(PostingTest, RewritingALineMovesOnlyTheDifference) {
  OpenStore();
  for (const char* account : {"1000", "4000", "6000"}) {
    SetNewEntry("GEN", "112526", "7", "Other", account, "1.00");
    Post();
  }
  SetNewEntry("GEN", "112526", "7", "Paper", "5000", "100.00");
  Post();
  EXPECT_EQ(Account(kSupplies).periodDebits, 10000);
  EXPECT_EQ(CentsFromDouble(Control().total), 10300);

  SetEntry("4", "GEN", "112526", "7", "Paper", "5000", "120.00");
  const PostResult r = Post();
  ASSERT_EQ(r.status, PostStatus::Stored);
  EXPECT_EQ(Account(kSupplies).periodDebits, 12000);
  EXPECT_EQ(Account(kSupplies).periodCredits, 0);
  EXPECT_EQ(CentsFromDouble(Control().total), 12300);
  EXPECT_EQ(session.journalTotal, 12300);
  EXPECT_EQ(Control().count, 4);
  EXPECT_EQ(Stored(4).amount, 120.0);

  // A credit rewritten to another account: the old credit leaves the old
  // account's credits, the new debit goes to the new account.
  SetEntry("2", "GEN", "112526", "7", "Other", "1000", "-40.00");
  Post();
  SetEntry("2", "GEN", "112526", "7", "Other", "6000", "60.00");
  Post();
  EXPECT_EQ(Account(kCash).periodDebits, 100);
  EXPECT_EQ(Account(kCash).periodCredits, 0);
  EXPECT_EQ(Account(kSales).periodDebits, 0);
  EXPECT_EQ(Account(kRent).periodDebits, 6100);
  ExpectMemoryMatchesFiles();
}

// A memo line posts nothing, and replacing a real line by one takes the old
// line's amount out of everything it was in.
TEST_F(PostingTest, MemoLinesPostNothing) {
  OpenStore();
  SetNewEntry("GEN", "112526", "1", "Paper", "5000", "75.00");
  Post();
  SetNewEntry("GEN", "112526", "1", "Note with an amount", "*", "33.00");
  Post();
  EXPECT_EQ(CentsFromDouble(Control().total), 7500);
  EXPECT_EQ(Stored(2).amount, 33.0);

  SetEntry("1", "GEN", "112526", "1", "Paper (moved)", "*", "75.00");
  Post();
  EXPECT_EQ(CentsFromDouble(Control().total), 0);
  EXPECT_EQ(Account(kSupplies).periodDebits, 0);
  EXPECT_EQ(Stored(1).account, "*     ");
  ExpectMemoryMatchesFiles();
}

// A "$" invoice line raises the invoice and the customer's balance, and a
// rewrite of a typed (shorter than 25 characters) line takes back exactly
// what it applied.
TEST_F(PostingTest, ReceivablesLineUpdatesInvoiceAndCustomer) {
  client.AddCustomer({"SMITH", "Smith Hardware", 10000});
  OpenStore();
  SetNewEntry("GEN", "112526", "1001", "$SMITH Shop fittings I", "1200", "-250.00");
  ASSERT_EQ(Post().status, PostStatus::Stored);
  InvoiceRecord invoice = Invoice(true, 1);
  EXPECT_EQ(invoice.invoiced, 25000);
  EXPECT_EQ(invoice.key, "SMITH       1001  ");
  EXPECT_EQ(invoice.date, "112526");
  EXPECT_EQ(Customer(1).balance, 35000);
  EXPECT_EQ(Account(kReceivables).periodCredits, -25000);

  SetEntry("1", "GEN", "112526", "1001", "$SMITH Shop fittings I", "1200", "-300.00");
  Post();
  invoice = Invoice(true, 1);
  EXPECT_EQ(invoice.invoiced, 30000);
  EXPECT_EQ(Customer(1).balance, 40000);
  EXPECT_EQ(Account(kReceivables).periodCredits, -30000);
  EXPECT_EQ(ReadFileBytes(client.Path("arinvi.fil")).size(), InvoiceRecord::kSize);
}

// A long "$" description is split first; the last piece no longer starts
// with "$" and is not routed.
TEST_F(PostingTest, SplitReceivablesLineIsNotRouted) {
  client.AddCustomer({"SMITH", "Smith Hardware"});
  OpenStore();
  SetNewEntry("GEN", "112526", "1002", "$SMITH Shop fittings for the back room I", "1200", "-80.00");
  Post();
  EXPECT_EQ(session.recordCount, 2);
  EXPECT_TRUE(ReadFileBytes(client.Path("arinvi.fil")).empty());
  EXPECT_EQ(Customer(1).balance, 0);
}

// A "." line goes to payables only while the client's payables flag is "Y".
TEST_F(PostingTest, PayeeLinesFollowThePayablesFlag) {
  OpenStore();
  session.client.payablesFlag = "N";
  SetNewEntry("GEN", "112526", "501", ".ACE Paper supplies 7", "5000", "40.00");
  Post();
  EXPECT_EQ(Account(kSupplies).periodDebits, 4000);
  EXPECT_TRUE(ReadFileBytes(client.Path("apinvi.fil")).empty());

  session.client.payablesFlag = "Y";
  SetNewEntry("GEN", "112526", "502", ".ACE Paper supplies 7", "5000", "40.00");
  Post();
  EXPECT_EQ(Invoice(false, 1).paid, -4000);
}

// Missing journal, date of other than 6 characters or missing account:
// nothing is stored, the entry line is cleared all the same.
TEST_F(PostingTest, FailedPreconditionsStoreNothingButClear) {
  OpenStore();
  SetNewEntry("GEN", "112526", "1", "Kept", "5000", "1.00");
  Post();
  const auto journal = JournalBytes();
  const auto control = ControlBytes();
  struct Case {
    const char *journal, *date, *account;
  } cases[] = {{"GEN", "11252", "5000"}, {"GEN", "1125260", "5000"}, {"", "112526", "5000"},
               {"   ", "112526", "5000"}, {"GEN", "112526", ""},      {"GEN", "112526", "  "}};
  for (const Case& c : cases) {
    SetNewEntry(c.journal, c.date, "9", "Not stored", c.account, "5.00");
    const PostResult r = Post();
    EXPECT_EQ(r.status, PostStatus::NotStored) << c.journal << "/" << c.date << "/" << c.account;
    EXPECT_TRUE(r.entryCleared);
    EXPECT_FALSE(r.followUp);
  }
  EXPECT_EQ(JournalBytes(), journal);
  EXPECT_EQ(ControlBytes(), control);
  EXPECT_EQ(session.recordCount, 1);
}

// A line number of 0 or beyond count + 1 changes nothing, not even the
// entry line.
TEST_F(PostingTest, LineNumbersOutsideTheJournalChangeNothing) {
  OpenStore();
  SetNewEntry("GEN", "112526", "1", "One", "5000", "1.00");
  Post();
  const auto journal = JournalBytes();
  const auto control = ControlBytes();
  for (const char* number : {"0", "3", "-1", "", "abc", "40000"}) {
    SetEntry(number, "GEN", "112526", "1", "Refused", "5000", "9.00");
    const PostResult r = Post();
    EXPECT_EQ(r.status, PostStatus::BadLineNumber) << number;
    EXPECT_FALSE(r.entryCleared) << number;
  }
  EXPECT_EQ(JournalBytes(), journal);
  EXPECT_EQ(ControlBytes(), control);
  EXPECT_EQ(Account(kSupplies).periodDebits, 100);
}

// Posting clears characters 1-9 and 20 of the control text, keeps the rest
// and the reserved figure byte for byte.
TEST_F(PostingTest, ControlTextAndReservedFigureAreKept) {
  GlTranControl control;
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  std::copy(text.begin(), text.end(), control.controlText.begin());
  control.reserved = {0x12, 0x34, 0x56, 0x78};
  WriteControlFile("ACME", control);
  OpenStore();
  SetNewEntry("GEN", "112526", "1", "One", "5000", "1.00");
  Post();
  const GlTranControl after = Control();
  EXPECT_EQ(std::string(after.controlText.begin(), after.controlText.end()), "         JKLMNOPQRS UVWXY");
  EXPECT_EQ(after.reserved, control.reserved);
  EXPECT_EQ(after.count, 1);
}

// Control characters in the description and NULs in the reference would
// break the fixed columns; they are stored as blanks.
TEST_F(PostingTest, ControlCharactersAreStoredAsBlanks) {
  OpenStore();
  SetNewEntry("GEN", "112526", std::string("A\0B", 3), "Tab\there\x7f" "and\x01", "5000", "1.00");
  Post();
  EXPECT_EQ(Stored(1).description, Padded("Tab here and ", 25));
  EXPECT_EQ(Stored(1).reference, "A B  ");
}

// The 16-bit count holds 32,767 lines: a posting that would go beyond it,
// memo lines included, is refused and writes nothing; an edit still works.
TEST_F(PostingTest, FullJournalRefusesNewLines) {
  GlTranControl control;
  control.count = kMaxJournalLines - 1;
  WriteControlFile("ACME", control);
  OpenStore();
  SetNewEntry("GEN", "112526", "1", "Needs one memo line: " + std::string(20, 'x'), "5000", "1.00");
  const PostResult full = Post();
  EXPECT_EQ(full.status, PostStatus::JournalFull);
  EXPECT_FALSE(full.entryCleared);
  EXPECT_EQ(Control().count, kMaxJournalLines - 1);
  EXPECT_TRUE(JournalBytes().empty());

  SetNewEntry("GEN", "112526", "1", "Last one", "5000", "1.00");
  EXPECT_EQ(Post().status, PostStatus::Stored);
  EXPECT_EQ(Control().count, kMaxJournalLines);

  SetNewEntry("GEN", "112526", "1", "One too many", "5000", "1.00");
  EXPECT_EQ(Post().status, PostStatus::JournalFull);
  EXPECT_EQ(Control().count, kMaxJournalLines);
  EXPECT_EQ(session.recordCount, kMaxJournalLines);
  EXPECT_EQ(Account(kSupplies).periodDebits, 100);

  SetEntry("1", "GEN", "112526", "1", "Edited", "5000", "2.00");
  EXPECT_EQ(Post().status, PostStatus::Stored);
  EXPECT_EQ(Stored(1).description, Padded("Edited", 25));
}

// The reference total is taken from the lines in memory; it must be what
// reading the file gives.
TEST_F(PostingTest, ReferenceTotalMatchesTheFile) {
  OpenStore();
  struct Step {
    const char *reference, *account, *amount;
  } steps[] = {{"A", "5000", "10.00"}, {"A", "1000", "-10.00"}, {"B", "5000", "5.00"}, {"B", "*", "99.00"},
               {"B", "6000", "7.00"},  {"C", "*", "1.00"},      {"B", "5000", "3.00"}, {"B", "1000", "0.015"}};
  for (const Step& step : steps) {
    SetNewEntry("GEN", "112526", step.reference, "Line", step.account, step.amount);
    Post();
    PostingSession fresh;
    fresh.clientDirectory = "ACME";
    OpenJournalStore(fresh);
    RecomputeTotals(fresh);
    EXPECT_EQ(session.referenceTotal, fresh.referenceTotal) << "after " << step.reference << " " << step.amount;
    EXPECT_EQ(session.journalTotal, fresh.journalTotal);
  }
  EXPECT_EQ(session.referenceTotal, 300 + CentsFromDouble(0.015));
}

// After an insert the total shown follows the insert's own rule; the next
// posting must go back to the rule of the totals display, not add to it.
TEST_F(PostingTest, PostingAfterAnInsertRecomputesTheReferenceTotal) {
  OpenStore();
  SetNewEntry("GEN", "112526", "R", "R line", "5000", "5.00");
  Post();
  SetNewEntry("GEN", "112526", "R", "R line", "5000", "7.00");
  Post();
  SetNewEntry("GEN", "112526", "Q", "Memo Q", "*", "0");
  Post();
  EXPECT_EQ(session.referenceTotal, 1200);

  SetEntry("0", "GEN", "112526", "A", "Inserted first", "6000", "1.00");
  ASSERT_EQ(Insert("1").status, PostStatus::Stored);
  EXPECT_EQ(session.referenceTotal, 0);  // the run of "Q" at the end is the memo line

  auto expectFileTotal = [&](const char* after) {
    PostingSession fresh;
    fresh.clientDirectory = "ACME";
    OpenJournalStore(fresh);
    RecomputeTotals(fresh);
    EXPECT_EQ(session.referenceTotal, fresh.referenceTotal) << after;
  };
  SetNewEntry("GEN", "11252", "Q", "Not stored", "5000", "1.00");
  Post();
  expectFileTotal("a line that was not stored");

  SetEntry("0", "GEN", "112526", "A", "Inserted again", "6000", "1.00");
  Insert("1");
  SetNewEntry("GEN", "112526", "Q", "Q line", "5000", "3.00");
  Post();
  expectFileTotal("an append");
  EXPECT_EQ(session.referenceTotal, 300);  // the memo line began the group of "Q"; R's lines are not in it
}

TEST(TrailingReferenceTotal, AgreesWithTheForwardRule) {
  using namespace std::string_literals;
  struct Line {
    std::string reference, account;
    MoneyCents cents;
  };
  const std::vector<std::vector<Line>> journals = {
      {},
      {{"A", "1", 10}, {"A", "1", -10}, {"B", "1", 5}, {"B", "1", 7}},
      {{"A", "1", 10}, {"A", "1", 20}, {"B", "*", 0}},
      {{"A", "1", 10}, {"A", "1", 20}, {"B", "*", 0}, {"A", "1", 4}},
      {{"", "1", 10}, {"", "1", 20}},
      {{"A", "*", 10}},
      {{" A\0"s, "1", 10}, {"A  ", "1", 20}, {"A", " * ", 30}},
      {{"X", "1", 1}, {"Y", "*", 2}, {"Y", "1", 3}, {"Y", "1", 4}},
      {{"R3", "1", 14}, {"R4", "*", 0}, {"R4", "1", 700}},
      {{"A", "1", 1}, {"B", "*", 0}, {"A", "*", 0}, {"A", "1", 2}},
      {{"A", "1", 1}, {"A", "*", 0}, {"A", "*", 0}, {"A", "1", 2}},
      {{"A", "1", 1}, {"B", "*", 0}, {"B", "*", 0}},
  };
  for (const auto& journal : journals) {
    std::vector<PostedLine> lines;
    for (const Line& l : journal) {
      GlTranRecord r;
      r.reference = l.reference;
      r.account = l.account;
      r.amount = DoubleFromCents(l.cents);
      lines.push_back(PostedLineOf(r));
    }
    const int count = static_cast<int>(lines.size());
    EXPECT_EQ(TrailingReferenceTotal(lines, count), TotalsOfLines(lines, count).reference) << count << " lines";
    // Line by line, as postings append them.
    MoneyCents appended = 0;
    for (int n = 1; n <= count; ++n) {
      appended = AppendToGroup(appended, lines, n);
      EXPECT_EQ(appended, TotalsOfLines(lines, n).reference) << n << " of " << count << " lines";
    }
  }
}

// A description too long for one line is stored as memo lines and the line
// itself, all under its reference: the reference total shown after it is
// that reference's alone, in memory and as read back at start-up.
TEST_F(PostingTest, ReferenceTotalAfterASplitDescription) {
  OpenStore();
  SetNewEntry("GEN", "112526", "R3", "Small line", "5000", "0.14");
  ASSERT_EQ(Post().status, PostStatus::Stored);
  EXPECT_EQ(session.referenceTotal, 14);
  const std::string longText = "Office rent for Dec quarterly supplies bought";  // 45 characters, a memo line of 20
  SetNewEntry("GEN", "112526", "R4", longText, "5000", "7.00");
  const PostResult r = Post();
  ASSERT_EQ(r.status, PostStatus::Stored);
  ASSERT_EQ(r.memoLines, (std::vector<int>{2}));
  EXPECT_EQ(Stored(2).account, "*     ");
  EXPECT_EQ(Stored(3).reference, "R4   ");
  EXPECT_EQ(session.referenceTotal, 700);

  PostingSession fresh;
  fresh.clientDirectory = "ACME";
  OpenJournalStore(fresh);
  LoadPostedLines(fresh);
  EXPECT_EQ(fresh.referenceTotal, 700);
  RecomputeTotals(fresh);
  EXPECT_EQ(fresh.referenceTotal, 700);
}

class PayrollPostingTest : public PostingFixture {
 protected:
  PayrollPostingTest() {
    client.AddAccounts({{"2100", "FICA payable"}, {"2200", "Federal withholding"}, {"2300", "State withholding"}});
    EmployeeSetup e;
    e.code = "AB";
    e.name = "Alice Baker";
    e.grossPayAccount = "6000";
    e.ficaAccount = "2100";
    e.federalAccount = "2200";
    e.stateAccount = "2300";
    e.payFrequency = 'M';
    client.AddEmployee(e);
    session.rates.socialSecurityRate = DecimalRate::FromText("0.062");
    session.rates.medicareRate = DecimalRate::FromText("0.0145");
    session.rates.socialSecurityWageBase = 100000;
    OpenStore();
    LoadEmployee(session, "AB");
  }
  std::string Description(const std::string& code) { return PayrollDescription(session.employee, code); }
};

// A gross-pay line from the entry line prepares the FICA line with the
// journal, date and reference of the posted line.
TEST_F(PayrollPostingTest, GrossPayLinePreparesTheFicaLine) {
  SetNewEntry("PAY", "112526", "3001", Description("GP"), "6000", "1000.00");
  const PostResult r = Post();
  ASSERT_TRUE(r.followUp);
  EXPECT_EQ(r.resumeAt, LineField::Account);
  EXPECT_EQ(session.checkGross, 100000);
  EXPECT_EQ(*r.followUp, (LineToPost{"", "PAY", "112526", "3001", Description("GP").substr(0, 23) + "FI", "2100",
                                     FormatNumber("#########.##", -76.50)}));

  // FI leads to FW; monthly pay gets the account but no computed amount.
  entry = *r.followUp;
  entry.number = "2";
  const PostResult fica = Post();
  ASSERT_TRUE(fica.followUp);
  EXPECT_EQ(fica.followUp->description, Description("GP").substr(0, 23) + "FW");
  EXPECT_EQ(fica.followUp->account, "2200");
  EXPECT_EQ(fica.followUp->amount, "");
  EXPECT_EQ(Stored(2).amount, -76.5);
  EXPECT_EQ(session.checkGross, 100000);

  // SW has no follow-up: the focus goes back to the date.
  SetNewEntry("PAY", "112526", "3001", Description("SW"), "2300", "-10.00");
  const PostResult last = Post();
  EXPECT_FALSE(last.followUp);
  EXPECT_EQ(last.resumeAt, LineField::Date);
  EXPECT_TRUE(last.entryCleared);
}

// The check gross lives only while payroll lines are appended; any other
// line resets it, and the payroll dialog's own lines get no follow-up.
TEST_F(PayrollPostingTest, CheckGrossResetsAndTheDialogGetsNoFollowUp) {
  SetNewEntry("PAY", "112526", "3001", Description("GP"), "6000", "500.00");
  Post();
  EXPECT_EQ(session.checkGross, 50000);
  session.federalCarried = 1234;
  SetNewEntry("GEN", "112526", "3002", "Plain line", "5000", "1.00");
  const PostResult plain = Post();
  EXPECT_EQ(plain.resumeAt, LineField::None);
  EXPECT_EQ(session.checkGross, 0);
  EXPECT_EQ(session.federalCarried, 0);

  // Replacing an earlier payroll line is not the last line: no follow-up.
  SetEntry("1", "PAY", "112526", "3001", Description("GP"), "6000", "600.00");
  EXPECT_FALSE(Post().followUp);
  EXPECT_EQ(session.checkGross, 0);

  session.checkGross = 777;
  SetNewEntry("PAY", "112526", "3003", Description("GP"), "6000", "500.00");
  entry.fromPayrollDialog = true;
  const PostResult dialog = Post();
  EXPECT_FALSE(dialog.followUp);
  EXPECT_EQ(dialog.resumeAt, LineField::None);
  EXPECT_EQ(session.checkGross, 777);
  EXPECT_TRUE(dialog.entryCleared);
}

}  // namespace
