// journal-books reconcile and report reconciliation: a statement marked
// from the bank's file and by hand, refused at a difference, finished at
// 0.00, and its report.

#include <gtest/gtest.h>

#include "books/books_command.h"
#include "run_books.h"
#include "support/file_contents.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

class BooksReconcile : public ::testing::Test {
 protected:
  // The checks stop at the first failure, and a fatal failure in SetUp keeps the test body from
  // running on a half-made client.
  void SetUp() override {
    ASSERT_EQ(Books({"new", "ACME", "--name", "Acme", "--period-end", "013127", "--fiscal-year-end", "1231"}).code,
              kBooksOk);
    // The map names 1010 as the bank's side of each row, which is why the tests reconcile that
    // account. The rules choose the other side from the description, and default covers rows such
    // as Supplies and Paper.
    WriteFileBytes("bank.map",
                   "date = Date\ndate-format = MM/DD/YYYY\nreference = Check\ndescription = Description\n"
                   "amount = Amount\nbank-account = 1010\nrule = rent -> 6010\nrule = deposit -> 4010\n"
                   "default = 6040\n");
    // Posted as lines 1-10: each row's bank line second, the even numbers.
    WriteFileBytes("jan.csv",
                   "Date,Check,Description,Amount\n"
                   "01/03/2027,,Deposit client A,1500.00\n"
                   "01/05/2027,101,Office rent,-800.00\n"
                   "01/12/2027,102,Supplies,-45.10\n"
                   "01/20/2027,,Deposit client B,700.00\n"
                   "01/29/2027,103,Paper,-60.00\n");
    BooksRun imported = Books({"import", "ACME", "jan.csv", "--map", "bank.map"});
    ASSERT_EQ(imported.code, kBooksOk) << imported.err;
  }
  TempDir dir;
};

TEST_F(BooksReconcile, MatchedFromTheStatementFileThenFinishedByHand) {
  // The bank's statement to 01/25: the first deposit, the rent and one row no line has.
  WriteFileBytes("statement.csv",
                 "Date,Check,Description,Amount\n"
                 "01/04/2027,,DEPOSIT,1500.00\n"
                 "01/08/2027,101,CHECK 101,-800.00\n"
                 "01/22/2027,,SERVICE CHARGE,-5.00\n");
  // The balance is the sum of the first three bank lines: 1500.00 - 800.00 - 45.10 = 654.90. The
  // statement and its marks are stored with the client, so the later runs go on with it without
  // repeating the date or balance.
  BooksRun matched = Books({"reconcile", "ACME", "1010", "--statement-date", "012527", "--balance", "654.90",
                            "--match", "statement.csv", "--map", "bank.map"});
  ASSERT_EQ(matched.code, kBooksOk) << matched.err;
  EXPECT_NE(matched.out.find("2 lines marked from the statement file.\nNo line for: line 4: 01/22/27 -5.00\n"),
            std::string::npos)
      << matched.out;
  EXPECT_NE(matched.out.find("  [x] 2     01/03/27"), std::string::npos) << matched.out;
  EXPECT_NE(matched.out.find("  [ ] 6     01/12/27  102"), std::string::npos) << matched.out;
  EXPECT_EQ(matched.out.find("01/29/27"), std::string::npos);  // after the statement date
  EXPECT_NE(matched.out.find("Difference                   -45.10"), std::string::npos) << matched.out;

  BooksRun early = Books({"reconcile", "ACME", "1010", "--finish"});
  EXPECT_EQ(early.code, kBooksFailed);
  EXPECT_NE(early.err.find("the difference is -45.10, and a statement finishes at 0.00"), std::string::npos)
      << early.err;

  BooksRun unknown = Books({"reconcile", "ACME", "1010", "--clear", "9"});
  EXPECT_EQ(unknown.code, kBooksFailed);
  EXPECT_NE(unknown.err.find("there is no uncleared line 9 of account 1010 up to 01/25/27"), std::string::npos);

  // A mark taken off and put back.
  BooksRun off = Books({"reconcile", "ACME", "1010", "--clear", "6", "-2"});
  ASSERT_EQ(off.code, kBooksOk) << off.err;
  EXPECT_NE(off.out.find("  [ ] 2     01/03/27"), std::string::npos) << off.out;
  EXPECT_NE(off.out.find("Difference                 1,500.00"), std::string::npos) << off.out;
  BooksRun finished = Books({"reconcile", "ACME", "1010", "--clear", "2", "--finish"});
  ASSERT_EQ(finished.code, kBooksOk) << finished.err;
  EXPECT_NE(finished.out.find("The statement of 01/25/27 is finished."), std::string::npos);

  BooksRun text = Books({"report", "reconciliation", "ACME", "1010", "--period", "012527", "--cleared"});
  ASSERT_EQ(text.code, kBooksOk) << text.err;
  for (const char* row : {"Statement balance                                  654.90",
                          "Plus deposits in transit                           700.00",
                          "Book balance                                     1,354.90",
                          "Difference                                           0.00",
                          "8      01/20/27       Deposit client B", "Cleared on this statement"})
    EXPECT_NE(text.out.find(row), std::string::npos) << row << "\n" << text.out;

  // A finished statement closes the account up to its date, so one dated earlier, 01/20, cannot be
  // begun.
  BooksRun again = Books({"reconcile", "ACME", "1010", "--statement-date", "012027", "--balance", "0"});
  EXPECT_EQ(again.code, kBooksFailed);
  EXPECT_NE(again.err.find("The statement of 01/25/27 of account 1010 is finished"), std::string::npos);
  EXPECT_EQ(Books({"check", "ACME"}).code, kBooksOk);
}

TEST_F(BooksReconcile, ALineAFinishedStatementClearedIsDeletedOnlyWithForce) {
  ASSERT_EQ(Books({"reconcile", "ACME", "1010", "--statement-date", "011027", "--balance", "700.00", "--clear", "2",
                   "4", "--finish"})
                .code,
            kBooksOk);
  BooksRun refused = Books({"delete-line", "ACME", "4"});
  EXPECT_EQ(refused.code, kBooksFailed);
  EXPECT_NE(refused.err.find("line 4 was cleared on the bank statement of 01/10/27; it is deleted only with --force"),
            std::string::npos)
      << refused.err;
  BooksRun other = Books({"delete-line", "ACME", "3"});  // the rent's offsetting line: not cleared
  ASSERT_EQ(other.code, kBooksOk) << other.err;
  EXPECT_EQ(other.out, "Line 3 deleted; the journal has 9 lines.\n");
  // The cleared rent line is line 3 now.
  BooksRun forced = Books({"delete-line", "ACME", "3", "--force"});
  ASSERT_EQ(forced.code, kBooksOk) << forced.err;
  // A forced delete also removes the line from the finished statement, and says so, so that the
  // statement does not go on pointing at a line that is gone.
  EXPECT_EQ(forced.out,
            "Line 3 deleted; the journal has 8 lines.\n"
            "Line 3 was taken off the statement of 01/10/27 of account 1010.\n");
  // The check has to pass even though a finished statement has lost one of its lines.
  EXPECT_EQ(Books({"check", "ACME"}).code, kBooksOk);
  BooksRun report = Books({"report", "reconciliation", "ACME", "1010", "--cleared", "--csv", "-"});
  ASSERT_EQ(report.code, kBooksOk) << report.err;
  // The deposit was ahead of both deleted lines, so it is still number 2 and still cleared.
  EXPECT_NE(report.out.find("2,01/03/27,,Deposit client A,1500.00"), std::string::npos) << report.out;
  EXPECT_EQ(report.out.find("Office rent"), std::string::npos) << report.out;
}

// An overdrawn account's statement ends below zero: the balance's minus
// sign is the amount's, however the option is written, and no mark is
// taken off by it.
TEST_F(BooksReconcile, ANegativeStatementBalanceIsTheBalance) {
  // Written as a separate argument, -100.00 looks like an option, or like the minus that takes off
  // a mark under --clear. Both spellings must reach the same balance.
  for (const std::vector<std::string>& balance :
       {std::vector<std::string>{"--balance", "-100.00"}, std::vector<std::string>{"--balance=-100.00"}}) {
    std::vector<std::string> args = {"reconcile", "ACME", "1010", "--statement-date", "011027"};
    args.insert(args.end(), balance.begin(), balance.end());
    // The second pass finds the statement the first one began, and giving the same date and
    // balance again is accepted.
    BooksRun run = Books(args);
    ASSERT_EQ(run.code, kBooksOk) << balance[0] << "\n" << run.err;
    EXPECT_NE(run.out.find("Statement balance           -100.00"), std::string::npos) << run.out;
  }
}

// A statement begun in the new period (its marks kept for later) is a
// change the reopen would lose, so the reopen waits; discarding it gives
// back the state the close wrote, and the reopen puts January's back
// byte for byte.
TEST_F(BooksReconcile, AStatementBegunAfterACloseIsDiscardedAndThePeriodReopens) {
  // Marking 2, 4 and 6 adds up to 654.90, so January's statement is finished before the period is
  // closed.
  ASSERT_EQ(Books({"reconcile", "ACME", "1010", "--statement-date", "012527", "--balance", "654.90", "--clear", "2",
                   "4", "6", "--finish"})
                .code,
            kBooksOk);
  // Two states of the file are kept: this one, which the reopen must restore, and the one after
  // the close, which the discard must restore.
  const std::vector<std::uint8_t> january = FileBytes("ACME/BANKREC");
  BooksRun closed = Books({"close", "ACME"});
  ASSERT_EQ(closed.code, kBooksOk) << closed.err;
  const std::vector<std::uint8_t> february = FileBytes("ACME/BANKREC");
  // Without --finish the statement is only begun, and that alone is enough to hold back the
  // reopen.
  ASSERT_EQ(Books({"reconcile", "ACME", "1010", "--statement-date", "022527", "--balance", "0", "--clear", "C1"}).code,
            kBooksOk);
  EXPECT_EQ(Books({"reopen", "ACME"}).code, kBooksFailed);

  BooksRun discarded = Books({"reconcile", "ACME", "1010", "--discard"});
  ASSERT_EQ(discarded.code, kBooksOk) << discarded.err;
  EXPECT_EQ(discarded.out, "The statement begun for account 1010 and its marks are discarded.\n");
  // Equal bytes, not just an equal balance, are required: no trace of the begun statement may
  // remain to be taken for a change since the close.
  EXPECT_EQ(FileBytes("ACME/BANKREC"), february);
  // A second discard finds nothing begun and fails rather than reporting a success that did
  // nothing.
  BooksRun again = Books({"reconcile", "ACME", "1010", "--discard"});
  EXPECT_EQ(again.code, kBooksFailed);
  EXPECT_NE(again.err.find("No statement of account 1010 is begun, so there is none to discard"), std::string::npos)
      << again.err;
  BooksRun reopened = Books({"reopen", "ACME"});
  ASSERT_EQ(reopened.code, kBooksOk) << reopened.err;
  EXPECT_EQ(FileBytes("ACME/BANKREC"), january);
  EXPECT_EQ(Books({"check", "ACME"}).code, kBooksOk);
}

TEST_F(BooksReconcile, BadCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each element is spelled out as Case so that the braces form a list the loop can walk. The two
  // bad amounts fail differently: 12.345 has a third decimal, and 12,34 has a comma that does not
  // set off thousands.
  for (const Case& c : {Case{{"reconcile", "ACME"}, "give a client directory and an account"},
                        Case{{"reconcile", "ACME", "1010", "7"}, "unexpected '7'"},
                        Case{{"reconcile", "ACME", "1010", "--balance", "12.345"}, "the balance '12.345' is not an amount"},
                        Case{{"reconcile", "ACME", "1010", "--balance", "12,34"}, "the balance '12,34' is not an amount"},
                        Case{{"reconcile", "ACME", "1010", "--discard", "--finish"}, "--discard takes only a client directory and an account"},
                        Case{{"reconcile", "ACME", "1010", "--match", "x.csv"}, "give --match and --map together"},
                        Case{{"report", "reconciliation", "ACME"}, "give reconciliation, a client directory and an account"}}) {
    BooksRun run = Books(c.args);
    // These must give the usage code, not the kBooksFailed of the tests above, where the command
    // line was sound but the books refused the work.
    EXPECT_EQ(run.code, kBooksUsage) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

}  // namespace
