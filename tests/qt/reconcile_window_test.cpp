// Books > Reconcile Bank Account... on the real window: a small statement
// reconciled from the keyboard to 0.00, finished and its report printed to
// PDF; the dialog with 300 lines carried in. Set JP_SCREENSHOTS to a
// directory to keep pictures of the dialog (and the report's PDF).

#include <QAction>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "ledger/bank_state.h"
#include "ledger/post_transaction.h"
#include "qt/modules/reconcile_dialog.h"
#include "render/report_document.h"
#include "support/client_fixture.h"
#include "support/journal_files.h"
#include "support/real_window.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "ui/commands/commands.h"

namespace {

// Column names and the date format must agree with the heading and dates of kStatement below. A
// row the journal lacks is posted between the two accounts named here, 1010 for the bank side and
// 5010 for the other.
constexpr char kMap[] =
    "date = Date\ndate-format = MM/DD/YYYY\nreference = Check\ndescription = Description\namount = Amount\n"
    "bank-account = 1010\ndefault = 5010\n";
constexpr char kStatement[] =
    "Date,Check,Description,Amount\n11/04/2026,,DEPOSIT,500.00\n11/12/2026,101,CHECK 101,-200.00\n"
    "11/28/2026,,SERVICE CHARGE,-5.00\n";

// Space on a row of a list, from the keyboard.
void SpaceOn(QTableWidget* list, int row) {
  // Space acts on the current row, so the row is made current before the key is sent. Pressing it
  // on a marked row takes the mark off again.
  list->setFocus();
  list->setCurrentCell(row, 0);
  QTest::keyClick(list, Qt::Key_Space);
}

// Closes the next message box with Enter, keeping its text.
void AnswerMessage(std::string& text) {
  // This only arranges the answer; the box comes later. It must therefore be called before the
  // action that opens the box, and text must still exist when the callback writes to it.
  WhenShown<QMessageBox>([&text](QMessageBox* box) {
    text = box->text().toStdString();
    QTest::keyClick(box, Qt::Key_Return);
  });
}

// A client with one bank account and six journal lines, shared by the tests. SetUp writes the
// files but starts no session, so a test can put a statement file or a saved bank state in place
// before it calls Start.
struct ReconcileWindow : RealWindowTest {
  TempDir dir;
  PostingSession session;

  void SetUp() override {
    ClientFixture client("BANK");
    ClientSetup setup;
    setup.name = "FIRST COUNTY TRADING";
    setup.periodEnd = "113026";
    setup.timeLogFlag = 'N';
    client.WriteClient(setup);
    // Amounts are in cents: account 1010 begins at 100000, the 1,000.00 that the dialog shows as
    // cleared before any mark. The two RA accounts are the ones the account box offers; the RI and
    // RX accounts are there for the other side of the entries.
    client.AddAccounts({AccountSetup{"1010", "Checking", true, "RA", 0, 0, 0, 100000},
                        AccountSetup{"1500", "Equipment", true, "RA", 0, 0, 0, 0},
                        AccountSetup{"4010", "Sales", true, "RI", 0, 0, 0, 0},
                        AccountSetup{"5010", "Rent", true, "RX", 0, 0, 0, 0}});
    // The order fixes the record numbers the tests check. The lines on 1010 are record 1 (500.00),
    // record 3 (-200.00) and record 5 (-50.00), so the book balance is 1,000.00 + 500.00 - 200.00
    // - 50.00 = 1,250.00.
    client.AddTransactions({{"GJ", "110326", "D1", "Deposit", "1010", 50000},
                            {"GJ", "110326", "D1", "Deposit", "4010", -50000},
                            {"GJ", "111026", "101", "Rent November", "1010", -20000},
                            {"GJ", "111026", "101", "Rent November", "5010", 20000},
                            {"GJ", "112026", "102", "Rent extra", "1010", -5000},
                            {"GJ", "112026", "102", "Rent extra", "5010", 5000}});
  }
  void Start() {
    StartTestSession(session, "BANK");
    OpenWindow(session, false);
  }
  // The window works on the session, so it is closed before the session ends. The two callbacks
  // belong to the dialog class, not to one dialog, and a test's own may refer to its local
  // variables; they are replaced here before another test can call them.
  void TearDown() override {
    CloseWindow();
    EndSessionCore(session);
    // Nothing a test put in place outlives it.
    ReconcileDialog::SetReportShower([](const Report&, const std::string&, QWidget*) {});
    ReconcileDialog::SetFileAsker([](QWidget*, const QString&) { return QString(); });
  }
  // Looks through the direct entries of each menu for the command number kept in the action's
  // data. Entries of nested submenus are not searched, and the result is null when no entry has
  // the number.
  QAction* MenuAction(int id) {
    for (QAction* title : window->MenuBar()->actions())
      if (title->menu())
        for (QAction* a : title->menu()->actions())
          if (a->data().toInt() == id) return a;
    return nullptr;
  }
};

TEST_F(ReconcileWindow, ASmallStatementReconciledFromTheKeyboardFinishedAndPrinted) {
  Start();
  QAction* item = MenuAction(IdOf(CommandId::ReconcileBank));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "Reconcile &Bank Account...");
  Report printed;
  ReconcileDialog::SetReportShower([&printed](const Report& r, const std::string&, QWidget*) { printed = r; });
  std::string finishedText;

  // Arranged before the trigger below, which returns only when the dialog has closed. A failing
  // ASSERT inside leaves this callback but not the test, so the checks after the trigger still
  // run.
  WhenShown<ReconcileDialog>([&](ReconcileDialog* d) {
    // Only the postable asset accounts are offered.
    ASSERT_EQ(d->AccountBox()->count(), 2);
    EXPECT_EQ(d->AccountBox()->itemText(0).toStdString(), "1010    Checking");
    EXPECT_EQ(d->AccountBox()->itemText(1).toStdString(), "1500    Equipment");
    EXPECT_EQ(QApplication::focusWidget(), d->AccountBox());
    EXPECT_FALSE(d->FinishButton()->isEnabled());
    // The keys go to whichever widget has the focus, so this also checks the tab order: account,
    // date, ending balance. Enter in the balance field opens the statement.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "112526");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "1,300.00");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    EXPECT_EQ(d->TitleLabel()->text().toStdString(), "Account 1010 Checking, statement of 11/25/26");
    ASSERT_EQ(d->Deposits()->rowCount(), 1);
    ASSERT_EQ(d->Payments()->rowCount(), 2);
    // In these lists column 0 holds the mark, 2 the reference, 3 the description and 4 the amount.
    EXPECT_EQ(d->Payments()->item(0, 2)->text().toStdString(), "101");
    EXPECT_EQ(d->Payments()->item(0, 3)->text().toStdString(), "Rent November");
    EXPECT_EQ(d->Payments()->item(0, 4)->text().toStdString(), "-200.00");
    EXPECT_EQ(d->ClearedLabel()->text().toStdString(), "Cleared balance: 1,000.00");
    // The difference is the statement balance less the cleared balance: 1,300.00 - 1,000.00 =
    // 300.00. Marking the deposit clears 1,500.00 and leaves -200.00; marking check 101 brings the
    // cleared balance to 1,300.00 and the difference to 0.00.
    EXPECT_EQ(d->DifferenceLabel()->text().toStdString(), "Difference: 300.00");
    Picture(d, "reconcile-opened");

    // Space marks the deposit, then the first check; the focus starts on the deposits.
    EXPECT_EQ(QApplication::focusWidget(), d->Deposits());
    QTest::keyClick(d->Deposits(), Qt::Key_Space);
    EXPECT_EQ(d->Deposits()->item(0, 0)->text().toStdString(), "X");
    EXPECT_EQ(d->DifferenceLabel()->text().toStdString(), "Difference: -200.00");
    SpaceOn(d->Payments(), 0);
    EXPECT_EQ(d->ClearedLabel()->text().toStdString(), "Cleared balance: 1,300.00");
    EXPECT_EQ(d->StatementLabel()->text().toStdString(), "Statement balance: 1,300.00");
    EXPECT_EQ(d->DifferenceLabel()->text().toStdString(), "Difference: 0.00");
    // A second Space takes the mark off again, and puts it back.
    QTest::keyClick(d->Payments(), Qt::Key_Space);
    // Finish is enabled only while the difference is 0.00; without the check it is -200.00 again.
    EXPECT_FALSE(d->FinishButton()->isEnabled());
    QTest::keyClick(d->Payments(), Qt::Key_Space);
    ASSERT_TRUE(d->FinishButton()->isEnabled());
    Picture(d, "reconcile-balanced");

    // The answer is arranged first because finishing shows its message during the key press.
    // Afterwards Finish is disabled, while Print still works on the finished statement and Esc
    // closes the dialog.
    AnswerMessage(finishedText);
    d->FinishButton()->setFocus();
    QTest::keyClick(d->FinishButton(), Qt::Key_Space);
    EXPECT_FALSE(d->FinishButton()->isEnabled());
    d->PrintButton()->setFocus();
    QTest::keyClick(d->PrintButton(), Qt::Key_Space);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  item->trigger();
  EXPECT_EQ(finishedText, "The statement of 11/25/26 is finished.");

  bankrec::BankState state;
  std::string error;
  ASSERT_EQ(bankrec::ReadBankState("BANK", state, error), bankrec::StateRead::Read) << error;
  const bankrec::AccountState* cash = state.Find("1010");
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->statements, (std::vector<bankrec::Statement>{{"112526", 130000}}));
  // Only the marked lines are stored. Record 5, check 102, was left unmarked and so is absent
  // here, but appears as outstanding in the report.
  ASSERT_EQ(cash->lines.size(), 2u);
  EXPECT_EQ(cash->lines[0].record, 1);
  EXPECT_EQ(cash->lines[1].record, 3);

  // The report printed: the outstanding check and the balances.
  ASSERT_EQ(printed.title, "Bank Reconciliation");
  // Finds a row by its description and gives its amount. A fatal assertion cannot be used in a
  // lambda that returns a value, so a missing row is recorded as a failure and -1, which none of
  // the expected amounts equals, is returned.
  auto row = [&](const std::string& text) {
    for (const ReportRow& r : printed.rows)
      if (r.cells[3].text == text) return r.cells[4].cents;
    ADD_FAILURE() << "no row " << text;
    return MoneyCents{-1};
  };
  EXPECT_EQ(row("Statement balance"), 130000);
  // The summary states outstanding payments as a positive 50.00 to subtract, while the check's own
  // row keeps its sign. 1,300.00 - 50.00 gives 1,250.00, equal to the book balance.
  EXPECT_EQ(row("Less outstanding payments"), 5000);
  EXPECT_EQ(row("Adjusted balance"), 125000);
  EXPECT_EQ(row("Book balance"), 125000);
  EXPECT_EQ(row("Difference"), 0);
  EXPECT_EQ(row("Rent extra"), -5000);
  QString pdfError;
  // With no temporary directory the name stays empty, rather than becoming a file in the root
  // directory.
  const QString pdf = dir.path().empty() ? QString() : QString::fromStdString(dir.path()) + "/reconciliation.pdf";
  ASSERT_TRUE(WriteReportPdf(printed, pdf, QStringLiteral("11/30/2026"), &pdfError)) << pdfError.toStdString();
  if (const char* shots = std::getenv("JP_SCREENSHOTS"))
    QFile::copy(pdf, QString::fromLatin1(shots) + "/reconciliation.pdf");
}

TEST_F(ReconcileWindow, RowsTheStatementFileHasNoLineForArePostedThroughTheImportOnRequest) {
  // The size less one leaves out the terminating zero of the string, which would otherwise become
  // a byte of the file.
  WriteFileBytes("bank.map", std::vector<std::uint8_t>(kMap, kMap + sizeof kMap - 1));
  WriteFileBytes("statement.csv", std::vector<std::uint8_t>(kStatement, kStatement + sizeof kStatement - 1));
  // The dialog asks for the statement first and the map second, and the count tells the calls
  // apart. It is shared because the callback stays installed after the test body has ended, until
  // TearDown replaces it.
  auto asked = std::make_shared<int>(0);
  ReconcileDialog::SetFileAsker([asked](QWidget*, const QString&) {
    return QString::fromLatin1(++*asked == 1 ? "statement.csv" : "bank.map");
  });
  Start();
  std::string question, posted, keep;
  WhenShown<ReconcileDialog>([&](ReconcileDialog* d) {
    d->DateEdit()->setText("113026");
    // 1,295.00 is the opening 1,000.00 plus the deposit of 500.00, less check 101 for 200.00 and
    // the charge of 5.00. It balances only once the posted charge is marked too.
    d->BalanceEdit()->setText("1295.00");
    d->OpenButton()->click();
    // Both answers must be ready before Match is clicked. The message about the posted row follows
    // the Yes, so its answer is arranged inside the first one, ahead of that click.
    WhenShown<QMessageBox>([&](QMessageBox* q) {
      question = q->text().toStdString();
      AnswerMessage(posted);
      q->button(QMessageBox::Yes)->click();
    });
    d->MatchButton()->click();
    // The deposit and check 101 matched and marked; the charge posted, not marked.
    ASSERT_EQ(d->Payments()->rowCount(), 3);
    EXPECT_EQ(d->Payments()->item(0, 0)->text().toStdString(), "X");
    EXPECT_EQ(d->Payments()->item(2, 3)->text().toStdString(), "SERVICE CHARGE");
    EXPECT_EQ(d->Payments()->item(2, 0)->text().toStdString(), "");
    // The two matched lines clear 1,300.00, so 1,295.00 - 1,300.00 leaves -5.00 until the charge
    // is marked.
    EXPECT_EQ(d->DifferenceLabel()->text().toStdString(), "Difference: -5.00");
    SpaceOn(d->Payments(), 2);
    EXPECT_EQ(d->DifferenceLabel()->text().toStdString(), "Difference: 0.00");
    // That mark is not kept yet: Esc asks, and No leaves without it.
    WhenShown<QMessageBox>([&keep](QMessageBox* box) {
      keep = box->text().toStdString();
      box->button(QMessageBox::No)->click();
    });
    QTest::keyClick(d, Qt::Key_Escape);
  });
  MenuAction(IdOf(CommandId::ReconcileBank))->trigger();
  EXPECT_NE(question.find("2 lines marked from the statement file.\n\nNo line for these rows:\nline 4: 11/28/26 -5.00"),
            std::string::npos)
      << question;
  // One statement row becomes two journal lines, one for each account, so the six existing lines
  // are followed by 7 and 8. Answering No to the marks later does not take this posting back.
  EXPECT_EQ(posted, "1 row posted as lines 7 to 8.");
  EXPECT_EQ(keep, "Keep the marks made for later?");
  // The window shows the journal with the posted lines.
  EXPECT_EQ(session.recordCount, 8);
  EXPECT_EQ(StoredCount("BANK"), 8);
}

TEST_F(ReconcileWindow, LaterKeepsTheMarksAndThreeHundredCarriedLinesAreListed) {
  // The saved state stands for an earlier statement, ended at 1,000.00 in October, with 300 checks
  // still outstanding from it. It is written before Start, so the dialog finds it when it opens
  // the account.
  bankrec::BankState state;
  bankrec::AccountState& cash = state.Get("1010");
  cash.statements = {{"103126", 100000}};
  for (int k = 0; k < 300; ++k)
    cash.carried.push_back({"102026", std::string_view(std::to_string(2000 + k)),
                            std::string_view("Check to supplier " + std::to_string(k + 1)), -(1000 + k), "103126", "",
                            false});
  ASSERT_TRUE(bankrec::WriteBankState(nullptr, "BANK", state));
  Start();
  WhenShown<ReconcileDialog>([&](ReconcileDialog* d) {
    d->DateEdit()->setText("113026");
    d->BalanceEdit()->setText("0");
    QTest::mouseClick(d->OpenButton(), Qt::LeftButton);
    // The 300 carried checks plus checks 101 and 102 of the journal. The carried ones are dated
    // 10/20/26 and take rows 0 to 299, which puts check 101 at row 300.
    EXPECT_EQ(d->Payments()->rowCount(), 302);
    EXPECT_EQ(d->Deposits()->rowCount(), 1);
    // By date: the carried checks of October first.
    EXPECT_EQ(d->Payments()->item(0, 2)->text().toStdString(), "2000");
    EXPECT_EQ(d->Payments()->item(300, 2)->text().toStdString(), "101");
    // A click marks a line.
    d->Payments()->scrollToItem(d->Payments()->item(300, 3));
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // table. Row 300 is scrolled into view first; otherwise its rectangle would lie outside the
    // visible area.
    const QRect cell = d->Payments()->visualItemRect(d->Payments()->item(300, 3));
    QTest::mouseClick(d->Payments()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(d->Payments()->item(300, 0)->text().toStdString(), "X");
    Picture(d, "reconcile-300-carried");
    d->LaterButton()->setFocus();
    QTest::keyClick(d->LaterButton(), Qt::Key_Space);
  });
  MenuAction(IdOf(CommandId::ReconcileBank))->trigger();
  std::string error;
  ASSERT_EQ(bankrec::ReadBankState("BANK", state, error), bankrec::StateRead::Read) << error;
  // The account is looked up afresh because cash refers to the state as it was before this read.
  // The statement in progress is checked for before its date is used.
  ASSERT_TRUE(state.Find("1010")->inProgress);
  EXPECT_EQ(state.Find("1010")->inProgress->date, "113026");
  ASSERT_EQ(state.Find("1010")->lines.size(), 1u);
  EXPECT_EQ(state.Find("1010")->lines[0].record, 3);  // the first payment, marked
  // An empty statement date means the line is marked but belongs to no finished statement yet.
  EXPECT_EQ(state.Find("1010")->lines[0].statement, "");
}

// Marks not kept yet are not dropped by Esc, nor by opening the statement
// again (to mend a mistyped ending balance): the question comes first.
TEST_F(ReconcileWindow, EscAndOpeningAgainAskBeforeTheMarksMadeAreDropped) {
  Start();
  std::vector<std::string> asked;
  // The button is captured by value because the callback runs after this lambda has returned. Each
  // call answers one box, and the texts collected in asked show how many questions came up.
  auto answer = [&asked](QMessageBox::StandardButton button) {
    WhenShown<QMessageBox>([&asked, button](QMessageBox* box) {
      asked.push_back(box->text().toStdString());
      box->button(button)->click();
    });
  };
  WhenShown<ReconcileDialog>([&](ReconcileDialog* d) {
    d->DateEdit()->setText("113026");
    d->BalanceEdit()->setText("1300.00");
    QTest::keyClick(d->BalanceEdit(), Qt::Key_Return);
    ASSERT_EQ(d->Deposits()->rowCount(), 1);
    // Esc with nothing marked leaves no question; a mark made does.
    QTest::keyClick(d->Deposits(), Qt::Key_Space);
    ASSERT_EQ(d->Deposits()->item(0, 0)->text().toStdString(), "X");
    // Cancel must leave both the dialog and the mark as they were; the steps below go on in the
    // same dialog.
    answer(QMessageBox::Cancel);
    QTest::keyClick(d->Deposits(), Qt::Key_Escape);
    ASSERT_EQ(asked.size(), 1u) << "Esc dropped the mark without a question";
    EXPECT_EQ(asked[0], "Keep the marks made for later?");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Deposits()->item(0, 0)->text().toStdString(), "X");

    // The balance mistyped and opened again: the mark is kept and shown.
    d->BalanceEdit()->setText("1250.00");
    // Yes stores the marks before the statement is opened again with the new balance, and the
    // reopened lists show them from there.
    answer(QMessageBox::Yes);
    QTest::keyClick(d->BalanceEdit(), Qt::Key_Return);
    ASSERT_EQ(asked.size(), 2u) << "opening again dropped the mark without a question";
    EXPECT_EQ(d->StatementLabel()->text().toStdString(), "Statement balance: 1,250.00");
    EXPECT_EQ(d->Deposits()->item(0, 0)->text().toStdString(), "X");
    // Kept now: Esc leaves at once.
    QTest::keyClick(d->Deposits(), Qt::Key_Escape);
    EXPECT_EQ(asked.size(), 2u);
  });
  MenuAction(IdOf(CommandId::ReconcileBank))->trigger();
  bankrec::BankState state;
  std::string error;
  ASSERT_EQ(bankrec::ReadBankState("BANK", state, error), bankrec::StateRead::Read) << error;
  ASSERT_NE(state.Find("1010"), nullptr);
  // The mark was stored by the Yes given on reopening; the last Esc had nothing left to ask about.
  ASSERT_EQ(state.Find("1010")->lines.size(), 1u);
  EXPECT_EQ(state.Find("1010")->lines[0].record, 1);  // the deposit, marked
}

}  // namespace
