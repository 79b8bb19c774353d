// The larger dialogs on a small screen (the offscreen screen is 800x600):
// each opens inside it, its buttons within reach, as it would under a
// window manager on an 800x600 display.

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "qt/dialogs/client_chooser_dialog.h"
#include "qt/modules/bank_import_dialog.h"
#include "qt/modules/reconcile_dialog.h"
#include "qt/modules/report_preview.h"
#include "render/report_document.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "ui/dialogs/bank_import.h"

namespace {

// Puts a table of dialog factories through one geometry check, one dialog at a time. SetUp writes
// the client "BANK" first, because the factories that open a client refer to it by that name. Only
// the bank import case starts a session; the fixture owns that session and the import object, so
// both outlive the dialog built on them. TearDown takes a non-null import as the sign that there
// is a session to end.
struct ScreenFit : ::testing::Test {
  TempDir dir;
  PostingSession session;
  // Declared after session, so it is destroyed before the session it was built from.
  std::unique_ptr<BankImport> import;

  void SetUp() override {
    ClientFixture client("BANK");
    ClientSetup setup;
    setup.name = "FIRST COUNTY TRADING";
    setup.periodEnd = "113026";
    setup.timeLogFlag = 'N';
    client.WriteClient(setup);
    client.AddAccounts({AccountSetup{"1010", "Checking", true, "RA", 0, 0, 0, 100000},
                        AccountSetup{"5010", "Rent", true, "RX", 0, 0, 0, 0}});
    // The two lines sum to zero (-20000 + 20000), so the entry balances.
    client.AddTransactions({{"GJ", "111026", "101", "Rent November", "1010", -20000},
                            {"GJ", "111026", "101", "Rent November", "5010", 20000}});
  }
  void TearDown() override {
    if (import) EndSessionCore(session);
  }
};

// Opens the dialog and checks that its frame and every button lie on the screen.
void ExpectOnScreen(QWidget* dialog, const char* what) {
  dialog->show();
  // A failed ASSERT leaves only this function; the caller's loop still goes on to the next dialog.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)) << what;
  const QRect screen = dialog->screen()->availableGeometry();
  // On a wider screen the checks below could pass without proving anything, so the check stops
  // here.
  ASSERT_LE(screen.width(), 800) << "the test needs the small offscreen screen";
  EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << what << " opens " << dialog->frameGeometry().width()
                                                          << "x" << dialog->frameGeometry().height() << " on "
                                                          << screen.width() << "x" << screen.height();
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    // Skips buttons that stay hidden even with the dialog shown, such as those on a page not in
    // front.
    if (!b->isVisibleTo(dialog)) continue;
    // A button's position is relative to its parent, so it is mapped to global coordinates to
    // compare with the screen.
    const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
    EXPECT_TRUE(screen.contains(at)) << what << ": \"" << b->text().toStdString() << "\" is off the screen";
  }
  dialog->close();
}

TEST_F(ScreenFit, TheLargerDialogsOpenInsideASmallScreen) {
  const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> cases[] = {
      {"Reconcile Bank Account", [] { return std::make_unique<ReconcileDialog>("BANK"); }},
      {"Import Bank Statement",
       [this] {
         // ASSERT_TRUE would not compile here, as it returns void and this lambda returns a
         // widget.
         EXPECT_TRUE(StartTestSession(session, "BANK").journalWritable);
         import = std::make_unique<BankImport>(session, [] {});
         return std::make_unique<BankImportDialog>(*import);
       }},
      {"Open Client", [] { return std::make_unique<ClientChooserDialog>(".", "BANK"); }},
      {"report preview",
       [] {
         Report report;
         report.title = "Trial Balance";
         report.clientName = "FIRST COUNTY TRADING";
         return std::make_unique<ReportPreviewDialog>(ReportDocument(report, QStringLiteral("11/30/2026")));
       }},
  };
  for (const auto& [what, make] : cases) {
    // Each dialog is destroyed at the end of its pass, before the next is built and before
    // TearDown.
    std::unique_ptr<QWidget> dialog = make();
    ExpectOnScreen(dialog.get(), what);
  }
}

}  // namespace
