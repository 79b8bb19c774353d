// Books > Financial Statements... in the real window: the dialog worked
// from the keyboard, the print preview, its PDF read back with pdftotext,
// and the choices kept for the client for the next time.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>

#include "ledger/account_totals.h"
#include "modules/close/period_close.h"
#include "modules/reports/statement_choices.h"
#include "qt/modules/report_preview.h"
#include "qt/modules/statement_dialog.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/real_window.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "ui/commands/commands.h"

namespace {

// Runs pdftotext through the shell and returns what it prints; the final - sends the text to
// standard output. The program's own messages are dropped, and if the pipe cannot be opened the
// result is empty, so the checks that look for text fail.
std::string PdfText(const std::string& path) {
  std::string text;
  if (FILE* p = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    ::pclose(p);
  }
  return text;
}

// A client of two periods: November closed (its archive), December open.
struct StatementWindow : RealWindowTest {
  TempDir dir;
  PostingSession session;

  // The order matters: the November sale is written and its period closed before any December line
  // exists, and the window is opened last, on finished files.
  void SetUp() override {
    ClientFixture client("FS");
    ClientSetup setup;
    setup.name = "STATEMENT WINDOW CO";
    setup.periodEnd = "113026";
    setup.timeLogFlag = 'N';
    client.WriteClient(setup);
    // Amounts are in cents, credits negative. The figures agree with the November sale written
    // next, 100000 against -100000, and the 500000 of Cash is matched by Capital, so the client
    // balances.
    client.AddAccounts({{"1010", "Cash", true, "", 100000, 0, 0, 500000, AccountKind::Asset},
                        {"3010", "Capital", true, "", 0, 0, 0, -500000, AccountKind::Equity},
                        {"4010", "Sales", true, "", 0, -100000, 0, 0, AccountKind::Income},
                        {"5010", "Rent", true, "", 0, 0, 0, 0, AccountKind::Expense}});
    client.AddTransactions({{"GJ", "111026", "1", "Sale", "1010", 100000}, {"GJ", "111026", "1", "Sale", "4010", -100000}});
    ASSERT_TRUE(ClosePeriod(ClientAccess::TakeLock("FS")).change.Made());
    const std::vector<TransactionSetup> december = {{"GJ", "120526", "2", "Sale", "1010", 250000},
                                                    {"GJ", "120526", "2", "Sale", "4010", -250000},
                                                    {"GJ", "120926", "3", "Rent", "5010", 40000},
                                                    {"GJ", "120926", "3", "Rent", "1010", -40000}};
    client.AddTransactions(december);
    // A session of its own, only to post the December lines to the account totals. AddAccounts was
    // given November's figures outright; these are added line by line.
    PostingSession posting;
    posting.clientDirectory = "FS";
    for (const TransactionSetup& line : december)
      UpdateAccountTotals(posting, line.journal, line.account, line.amount, false);
    posting.CloseAllFiles();

    StartTestSession(session, "FS");
    OpenWindow(session, false);
  }
  void TearDown() override {
    CloseWindow();
    EndSessionCore(session);
  }
  // Looks through the menus one level deep for the action whose data is id; submenus are not
  // entered. An action without data reads as 0, so 0 is no usable id.
  QAction* MenuAction(int id) {
    for (QAction* title : window->MenuBar()->actions())
      if (title->menu())
        for (QAction* a : title->menu()->actions())
          if (a->data().toInt() == id) return a;
    return nullptr;
  }
};

// Each WhenShown handler is set before the step that opens its window, because trigger() comes
// back only once the dialog has been worked.
TEST_F(StatementWindow, ChosenFromTheBooksMenuPreviewedSavedAsPdfAndKept) {
  QAction* item = MenuAction(IdOf(CommandId::FinancialStatements));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "&Financial Statements...");
  const QString pdf = QString::fromStdString(dir.path() + "/statement.pdf");
  // Answers the preview's question for a file name, so that no file dialog waits for a person.
  ReportPreviewDialog::SetPdfPathAsker([&](QWidget*, const QString&) { return pdf; });

  bool dialogSeen = false;
  WhenShown<StatementDialog>([&](StatementDialog* d) {
    dialogSeen = true;
    EXPECT_EQ(d->windowTitle().toStdString(), "Financial Statements");
    EXPECT_EQ(d->PeriodBox()->count(), 2);
    EXPECT_EQ(d->PeriodBox()->itemText(0).toStdString(), "12/31/26 (current)");
    EXPECT_EQ(d->PeriodBox()->itemText(1).toStdString(), "11/30/26");
    EXPECT_TRUE(d->StatementBox()->hasFocus());
    // The income statement, from the keyboard: the year to date and its per
    // cent of income, the period not.
    QTest::keyClick(d->StatementBox(), Qt::Key_Down);
    EXPECT_EQ(d->StatementBox()->currentText().toStdString(), "Income Statement");
    EXPECT_TRUE(d->ColumnBox(0)->isChecked());
    // Tab goes to the period, then down the columns; Space ticks.
    auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k)); };
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d->PeriodBox());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d->ColumnBox(0));
    key(Qt::Key_Space);
    // Six steps lead from column 0 to column 6, the per cent column.
    for (int i = 0; i < 6; ++i) key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d->ColumnBox(6));
    key(Qt::Key_Space);
    EXPECT_FALSE(d->ColumnBox(0)->isChecked());
    EXPECT_TRUE(d->ColumnBox(1)->isChecked());
    EXPECT_TRUE(d->ColumnBox(6)->isChecked());
    Picture(d, "financial-statements-dialog");
    WhenShown<ReportPreviewDialog>([&](ReportPreviewDialog* preview) {
      QTest::qWait(50);
      auto* pages = preview->findChild<QPrintPreviewWidget*>();
      ASSERT_NE(pages, nullptr);
      EXPECT_EQ(pages->pageCount(), 2);  // the statement, then its chart
      Picture(preview, "financial-statements-preview");
      preview->findChild<QAction*>(QStringLiteral("saveAsPdf"))->trigger();
      preview->reject();
    });
    key(Qt::Key_Return);
  });
  item->trigger();
  // Had the dialog not come up, the checks inside the handler would have been skipped without a
  // failure.
  ASSERT_TRUE(dialogSeen);

  ASSERT_TRUE(QFileInfo::exists(pdf));
  // The figures looked for below: 1,000.00 + 2,500.00 = 3,500.00 income, less 400.00 is 3,100.00,
  // and 3,100.00 / 3,500.00 = 0.8857, printed as 88.6%.
  const std::string text = PdfText(pdf.toStdString());
  EXPECT_NE(text.find("Income Statement for the period ending 12/31/26"), std::string::npos) << text;
  EXPECT_NE(text.find("YTD 12/31/26"), std::string::npos);
  // Year to date: sales 1,000.00 in November and 2,500.00 now, rent 400.00.
  for (const char* line : {"Total Income", "3,500.00", "Net Income", "3,100.00", "88.6%", "Nov", "Dec",
                           "Income and expenses by month, fiscal year to 12/31/26"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("Period 12/31/26"), std::string::npos);  // not chosen

  // Kept for the client, and offered again.
  StatementChoices kept = ReadStatementChoices("FS");
  EXPECT_EQ(kept.kind, StatementKind::IncomeStatement);
  EXPECT_EQ(StatementColumnList(kept.columns), "ytd,percent");
  EXPECT_EQ(FileContents("FS/STATEMNT.SET"), std::string("I      NYNNNNY  "));
  WhenShown<StatementDialog>([&](StatementDialog* d) {
    EXPECT_EQ(d->StatementBox()->currentText().toStdString(), "Income Statement");
    EXPECT_FALSE(d->ColumnBox(0)->isChecked());
    EXPECT_TRUE(d->ColumnBox(6)->isChecked());
    // No column of figures: the dialog says so and stays.
    d->ColumnBox(1)->setChecked(false);
    // Only the per cent column is still ticked here, and it does not count as a column of figures.
    d->PreviewButton()->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->ErrorLabel()->isHidden());
    d->reject();
  });
  item->trigger();
  // Box 1 was unticked before the dialog was left, yet its flag is still Y: neither a refused
  // preview nor a cancelled dialog is kept.
  EXPECT_EQ(FileContents("FS/STATEMNT.SET"), std::string("I      NYNNNNY  "));
}

}  // namespace
