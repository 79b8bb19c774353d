#include "ledger/delete_insert.h"

#include <gtest/gtest.h>

#include "ledger/posting_fixture.h"
#include "support/journal_files.h"

namespace {

class DeleteInsertTest : public PostingFixture {
 protected:
  // Posts lines through PostTransaction so that the chart and the
  // subledgers hold their effects.
  void Post(const std::string& journal, const std::string& reference, const std::string& description,
            const std::string& account, const std::string& amount) {
    SetNewEntry(journal, "112526", reference, description, account, amount);
    ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  }
  void PostFive() {
    OpenStore();
    Post("GEN", "1", "One", "5000", "1.00");
    Post("GEN", "2", "Two", "6000", "2.00");
    Post("GEN", "3", "Three", "1000", "-3.00");
    Post("GEN", "4", "Four", "4000", "4.00");
    Post("GEN", "5", "Five", "5000", "5.00");
  }
  std::vector<std::string> Descriptions() const {
    std::vector<std::string> out;
    for (const PostedLine& l : session.lines) out.push_back(TrimRightBlanks(l.Description()));
    return out;
  }
};

// Line 3 moves to place 2 and is renumbered; the old third record stays in
// the file beyond the count.
TEST_F(DeleteInsertTest, DeletingMovesTheLaterLinesDown) {
  OpenStore();
  Post("GEN", "1", "One", "5000", "1.00");
  Post("GEN", "2", "Two", "6000", "2.00");
  Post("GEN", "3", "Three", "1000", "-3.00");
  const auto third = RecordBytes(client.Path("GLTRAN."), GlTranRecord::kSize, 3);

  const LineChange c = DeletePostedLine(session, "   2");
  ASSERT_EQ(c.status, PostStatus::Stored);
  EXPECT_EQ(c.line, 2);
  EXPECT_EQ(c.oldCount, 3);
  EXPECT_EQ(Control().count, 2);
  EXPECT_EQ(CentsFromDouble(Control().total), -200);
  EXPECT_EQ(session.recordCount, 2);
  EXPECT_EQ(session.ListLine(2).substr(0, 6), "0002  ");
  EXPECT_EQ(TrimRightBlanks(session.Line(2).Description()), "Three");
  EXPECT_EQ(JournalBytes().size(), 3 * GlTranRecord::kSize);
  EXPECT_EQ(RecordBytes(client.Path("GLTRAN."), GlTranRecord::kSize, 2), third);
  EXPECT_EQ(RecordBytes(client.Path("GLTRAN."), GlTranRecord::kSize, 3), third);
  EXPECT_EQ(Account(kRent).periodDebits, 0);
  EXPECT_EQ(session.referenceTotal, -300);
  ExpectMemoryMatchesFiles(true);

  // The next append overwrites the stale copy.
  Post("GEN", "4", "Four", "4000", "4.00");
  EXPECT_EQ(TrimRightBlanks(Stored(3).description), "Four");
}

TEST_F(DeleteInsertTest, DeletingTheOnlyLineEmptiesTheJournal) {
  OpenStore();
  Post("GEN", "1", "Only", "5000", "12.50");
  ASSERT_EQ(DeletePostedLine(session, "   1").status, PostStatus::Stored);
  EXPECT_EQ(Control().count, 0);
  EXPECT_EQ(Control().total, 0.0);
  EXPECT_EQ(session.recordCount, 0);
  EXPECT_TRUE(session.lines.empty());
  EXPECT_EQ(session.journalTotal, 0);
  EXPECT_EQ(session.referenceTotal, 0);
  EXPECT_EQ(Account(kSupplies).periodDebits, 0);
}

TEST_F(DeleteInsertTest, DeletingOutsideTheJournalChangesNothing) {
  OpenStore();
  Post("GEN", "1", "One", "5000", "1.00");
  Post("GEN", "2", "Two", "6000", "2.00");
  const auto journal = JournalBytes();
  const auto control = ControlBytes();
  for (const char* n : {"   0", "   3", "  -1", "", "x"})
    EXPECT_EQ(DeletePostedLine(session, n).status, PostStatus::BadLineNumber) << n;
  EXPECT_EQ(JournalBytes(), journal);
  EXPECT_EQ(ControlBytes(), control);
  EXPECT_EQ(session.recordCount, 2);
  EXPECT_EQ(Account(kSupplies).periodDebits, 100);
}

// What a delete takes back is what the posting applied: a receivables
// invoice, a "padj" journal code typed in lower case, and nothing at all
// for a memo line.
TEST_F(DeleteInsertTest, DeletingTakesBackWhatWasPosted) {
  client.AddCustomer({"SMITH", "Smith Hardware", 10000});
  OpenStore();
  Post("GEN", "1001", "$SMITH Shop fittings I", "1200", "-250.00");
  Post("padj", "7", "Correction", "6000", "-25.00");
  Post("GEN", "8", "Memo with amount", "*", "40.00");
  EXPECT_EQ(Account(kRent).priorPeriodAdjustments, -2500);
  EXPECT_EQ(CentsFromDouble(Control().total), -27500);

  DeletePostedLine(session, "   3");
  EXPECT_EQ(CentsFromDouble(Control().total), -27500);
  DeletePostedLine(session, "   2");
  EXPECT_EQ(Account(kRent).priorPeriodAdjustments, 0);
  EXPECT_EQ(Account(kRent).periodCredits, 0);
  EXPECT_EQ(Account(kRent).periodDebits, 0);
  DeletePostedLine(session, "   1");
  EXPECT_EQ(Invoice(true, 1).invoiced, 0);
  EXPECT_EQ(Customer(1).balance, 10000);
  EXPECT_EQ(Account(kReceivables).periodCredits, 0);
  EXPECT_EQ(CentsFromDouble(Control().total), 0);
}

// A key listed twice in COA.NDX: whatever a line does to the chart is
// undone through the same record, so posting, editing and deleting it
// leave GLCOA byte for byte as it was.
TEST_F(DeleteInsertTest, DuplicateChartKeyTakesBackFromTheRecordPostedTo) {
  client.AddIndexEntry("COA.NDX", "5000", kRent);
  const std::vector<std::uint8_t> chart = ReadFileBytes(client.Path("GLCOA"));
  OpenStore();
  Post("GEN", "1", "Supplies", "5000", "10.00");
  EXPECT_EQ(Account(kSupplies).periodDebits, 1000);
  EXPECT_EQ(Account(kRent).periodDebits, 0);
  SetEntry("1", "GEN", "112526", "1", "Supplies", "5000", "-4.00");
  ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  EXPECT_EQ(Account(kSupplies).periodCredits, -400);
  EXPECT_EQ(Account(kSupplies).periodDebits, 0);
  SetEntry("0", "GEN", "112526", "2", "Inserted", "5000", "7.00");
  ASSERT_EQ(Insert("1").status, PostStatus::Stored);
  ASSERT_EQ(DeletePostedLine(session, "   2").status, PostStatus::Stored);
  ASSERT_EQ(DeletePostedLine(session, "   1").status, PostStatus::Stored);
  EXPECT_EQ(ReadFileBytes(client.Path("GLCOA")), chart);
}

// Editing an older payment into a plain line, or deleting an older
// invoice, takes the line back without stamping its date on the customer:
// the dates of the last invoice and the last payment stay those of the
// latest postings.
TEST_F(DeleteInsertTest, TakingBackAReceivablesLineSetsNoDate) {
  client.AddCustomer({"SMITH", "Smith Hardware", 0, "100126", "100226"});
  OpenStore();
  SetNewEntry("GEN", "111026", "1001", "$SMITH Older payment P", "1200", "20.00");
  ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  SetNewEntry("GEN", "111226", "1002", "$SMITH Invoice I", "1200", "-90.00");
  ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  SetNewEntry("GEN", "112026", "1002", "$SMITH Later payment P", "1200", "30.00");
  ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  SetNewEntry("GEN", "112226", "1003", "$SMITH Later invoice I", "1200", "-10.00");
  ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  auto dates = [&] {
    const auto bytes = RecordBytes(client.Path("ARCUST.Fil"), CustomerRecord::kSize, 1);
    return std::string(bytes.begin() + 192, bytes.begin() + 204);
  };
  ASSERT_EQ(dates(), "112226112026");

  SetEntry("1", "GEN", "111026", "1001", "Bank fee", "6000", "20.00");
  ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  EXPECT_EQ(dates(), "112226112026");
  ASSERT_EQ(DeletePostedLine(session, "   2").status, PostStatus::Stored);
  EXPECT_EQ(dates(), "112226112026");
  EXPECT_EQ(Invoice(true, 1).paid, 0);
  EXPECT_EQ(Invoice(true, 2).invoiced, 0);
  EXPECT_EQ(Customer(1).balance, 1000 - 3000);
}

TEST_F(DeleteInsertTest, InsertingAtOneMovesEveryLineUp) {
  PostFive();
  SetEntry("0", "ADJ", "112626", "0", "Inserted", "6000", "9.99");
  const LineChange c = Insert("1");
  ASSERT_EQ(c.status, PostStatus::Stored);
  EXPECT_EQ(c.line, 1);
  EXPECT_EQ(c.oldCount, 5);
  EXPECT_EQ(Control().count, 6);
  EXPECT_EQ(CentsFromDouble(Control().total), 900 + 999);
  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Inserted", "One", "Two", "Three", "Four", "Five"}));
  const GlTranRecord first = Stored(1);
  EXPECT_EQ(first.journal, "ADJ ");
  EXPECT_EQ(first.date, "112626");
  EXPECT_EQ(first.account, "6000  ");
  EXPECT_EQ(TrimRightBlanks(Stored(6).description), "Five");
  EXPECT_EQ(Account(kRent).periodDebits, 200 + 999);
  EXPECT_EQ(session.ListLine(6).substr(0, 4), "0006");
  ExpectMemoryMatchesFiles(true);
}

TEST_F(DeleteInsertTest, InsertingOutsideTheJournalIsRefused) {
  PostFive();
  const auto journal = JournalBytes();
  const auto control = ControlBytes();
  SetEntry("0", "ADJ", "112626", "0", "Refused", "6000", "1.00");
  for (const char* position : {"6", "0", "-1", "", "ABC", "0.4"})
    EXPECT_EQ(Insert(position).status, PostStatus::BadLineNumber) << position;
  EXPECT_EQ(JournalBytes(), journal);
  EXPECT_EQ(ControlBytes(), control);
  EXPECT_EQ(session.recordCount, 5);
  EXPECT_EQ(Account(kRent).periodDebits, 200);
}

// The insert's reference total: the run at the end sharing the last line's
// stored reference. Q, R, R (5, 10, 20) with R 30 inserted at 3 gives 60.
TEST_F(DeleteInsertTest, InsertedReferenceTotalCountsTheLastRun) {
  OpenStore();
  Post("GEN", "Q", "Q line", "5000", "5.00");
  Post("GEN", "R", "R line", "5000", "10.00");
  Post("GEN", "R", "R line", "5000", "20.00");
  SetEntry("0", "GEN", "112526", "R", "Inserted R", "5000", "30.00");
  Insert("3");
  EXPECT_EQ(session.referenceTotal, 6000);
  EXPECT_EQ(Account(kSupplies).periodDebits, 6500);

  // A memo line in the run adds nothing; a reference stored with a
  // trailing blank differs from one without.
  SetEntry("0", "GEN", "112526", "R", "Memo R", "*", "99.00");
  Insert("2");
  EXPECT_EQ(session.referenceTotal, 6000);
}

// An inserted line is stored byte for byte as the same line appended by a
// posting: the amount in whole cents, a tab in the description as a blank.
// A memo line with a "$" description is never routed.
TEST_F(DeleteInsertTest, InsertedLinesAreStoredAsPosted) {
  client.AddCustomer({"SMITH", "Smith Hardware"});
  PostFive();
  SetEntry("0", "GEN", "112526", "77", "Tab\there", "5000", "10.005");
  ASSERT_EQ(Insert("2").status, PostStatus::Stored);
  const MoneyCents cents = CentsFromDouble(10.005);
  EXPECT_EQ(Stored(2).amount, DoubleFromCents(cents));
  EXPECT_EQ(Stored(2).description, FixedText("Tab here", 25));
  EXPECT_EQ(session.Line(2).Cents(), cents);
  EXPECT_EQ(CentsFromDouble(Control().total), 900 + cents);
  ExpectMemoryMatchesFiles(true);
  SetNewEntry("GEN", "112526", "77", "Tab\there", "5000", "10.005");
  ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  EXPECT_EQ(RecordBytes(client.Path("GLTRAN."), GlTranRecord::kSize, 2),
            RecordBytes(client.Path("GLTRAN."), GlTranRecord::kSize, 7));
  ASSERT_EQ(DeletePostedLine(session, "   7").status, PostStatus::Stored);

  SetEntry("0", "GEN", "112526", "78", "$SMITH Memo only I", "*", "-50.00");
  Insert("1");
  EXPECT_TRUE(ReadFileBytes(client.Path("arinvi.fil")).empty());
  EXPECT_EQ(Customer(1).balance, 0);
  EXPECT_EQ(CentsFromDouble(Control().total), 900 + cents);

  // Deleting the inserted line takes the same cents back out.
  DeletePostedLine(session, "   3");
  EXPECT_EQ(CentsFromDouble(Control().total), 900);
  EXPECT_EQ(Account(kSupplies).periodDebits, 600);
  ExpectMemoryMatchesFiles(true);
}

// One memo test for post, insert and delete: the account with blanks
// trimmed is "*". "1*" and "5*" are accounts, " *" a memo line; what each
// line put in, its delete takes out again.
TEST_F(DeleteInsertTest, OneMemoRuleForPostInsertAndDelete) {
  client.AddAccounts({{"1*", "Star one"}, {"5*", "Star five"}});
  const std::vector<std::uint8_t> chart = ReadFileBytes(client.Path("GLCOA"));
  OpenStore();
  Post("GEN", "1", "Posted", "1*", "10.00");
  SetEntry("0", "GEN", "112526", "2", "Inserted", "5*", "5.00");
  ASSERT_EQ(Insert("1").status, PostStatus::Stored);
  SetEntry("0", "GEN", "112526", "3", "Inserted memo", " *", "8.00");
  ASSERT_EQ(Insert("1").status, PostStatus::Stored);
  EXPECT_EQ(CentsFromDouble(Control().total), 1500);
  EXPECT_EQ(session.journalTotal, 1500);
  EXPECT_EQ(Account(7).periodDebits, 1000);
  EXPECT_EQ(Account(8).periodDebits, 500);
  ExpectMemoryMatchesFiles(true);

  for (int i = 0; i < 3; ++i) ASSERT_EQ(DeletePostedLine(session, "   1").status, PostStatus::Stored);
  EXPECT_EQ(Control().count, 0);
  EXPECT_EQ(Control().total, 0.0);
  EXPECT_EQ(session.journalTotal, 0);
  EXPECT_EQ(ReadFileBytes(client.Path("GLCOA")), chart);
}

// The reference total after a delete follows the totals rule and after an
// insert the insert's own; both are worked out while the lines move, from
// either end, and must be what the file gives at every position.
TEST_F(DeleteInsertTest, ReferenceTotalsMatchTheFileAtEveryPosition) {
  auto line = [](const char* reference, const char* account, double amount) {
    return Line("GEN", "112526", reference, "Line", account, amount);
  };
  const std::vector<std::vector<GlTranRecord>> journals = {
      {line("A", "5000", 1), line("A", "5000", 2), line("B", "5000", 4), line("B", "*", 8), line("C", "*", 16),
       line("B", "5000", 32), line("B  ", "5000", 64), line("D", "5000", 128), line("D", "5000", 256),
       line("D", "*", 512)},
      // One group from the first line to the last.
      {line("R", "5000", 1), line("R", "5000", 2), line("R", "*", 4), line("R", "5000", 8), line("R", "5000", 16),
       line("R", "5000", 32), line("R", "5000", 64)},
  };
  auto fileTotals = [&] {
    PostingSession fresh;
    fresh.clientDirectory = "ACME";
    OpenJournalStore(fresh);
    LoadPostedLines(fresh);
    MoneyCents run = 0;
    for (auto it = fresh.lines.rbegin(); it != fresh.lines.rend() && it->Reference() == fresh.lines.back().Reference();
         ++it)
      if (!IsMemoAccount(it->Account())) run += it->Cents();
    return std::make_pair(fresh.referenceTotal, run);
  };
  for (const auto& journal : journals) {
    const int count = static_cast<int>(journal.size());
    for (int n = 1; n <= count; ++n) {
      WriteJournalFiles("ACME", journal);
      OpenStore();
      ASSERT_EQ(DeletePostedLine(session, std::to_string(n)).status, PostStatus::Stored);
      EXPECT_EQ(session.referenceTotal, fileTotals().first) << count << " lines, delete " << n;
    }
    for (const char* reference : {"D", "R", "Z"}) {
      for (int n = 1; n <= count; ++n) {
        WriteJournalFiles("ACME", journal);
        OpenStore();
        SetEntry("0", "GEN", "112526", reference, "Inserted", "5000", "10.24");
        ASSERT_EQ(Insert(std::to_string(n)).status, PostStatus::Stored);
        EXPECT_EQ(session.referenceTotal, fileTotals().second) << count << " lines, insert " << reference << " at " << n;
      }
    }
  }
}

TEST_F(DeleteInsertTest, InsertingIntoAFullJournalIsRefused) {
  GlTranControl control;
  control.count = kMaxJournalLines;
  WriteControlFile("ACME", control);
  OpenStore();
  SetEntry("0", "GEN", "112526", "1", "No room", "5000", "1.00");
  EXPECT_EQ(Insert("1").status, PostStatus::JournalFull);
  EXPECT_EQ(Control().count, kMaxJournalLines);
  EXPECT_TRUE(JournalBytes().empty());
}

// Beyond 9,999 lines the line number takes five places; renumbering in
// memory must still give what a reload gives.
TEST_F(DeleteInsertTest, RenumberingAcrossTenThousandLinesMatchesAReload) {
  std::vector<GlTranRecord> lines;
  for (int i = 1; i <= 10001; ++i)
    lines.push_back(Line("GEN", "112526", std::to_string(i % 7), "Line " + std::to_string(i), "5000", i % 5));
  WriteJournalFiles("ACME", lines);
  OpenStore();
  ASSERT_EQ(DeletePostedLine(session, "   1").status, PostStatus::Stored);
  ExpectMemoryMatchesFiles(true);
  SetEntry("0", "GEN", "112526", "3", "Back in", "5000", "1.00");
  ASSERT_EQ(Insert("1").status, PostStatus::Stored);
  ExpectMemoryMatchesFiles(true);
  EXPECT_EQ(session.ListLine(10001).substr(0, 7), "10001  ");
  EXPECT_EQ(session.ListLine(9999).substr(0, 6), "9999  ");
}

}  // namespace
