// The notice of an interrupted change on the real window, offscreen: a
// message box over the shown main window that says the change was undone
// and names the files, closed with its OK button. Set JP_SCREENSHOTS to a
// directory to keep a picture of it.

// The logic's headers come before Qt's: Qt defines "slots" as a macro.
#include "ui/effects/recovery_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "qt/main_window.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/interrupted_change.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {


TEST(RecoveryNoticeWindow, AMessageBoxOverTheWindowSaysWhatWasUndone) {
  TempDir temp;
  ClientFixture client{"DEMO"};
  ClientSetup setup;
  setup.periodEnd = "063024";
  setup.timeLogFlag = 'N';
  client.WriteClient(setup);
  client.AddAccounts({fixture::Account("5000", "RENT EXPENSE")});
  client.AddTransactions({TransactionSetup{"GEN", "060124", "1", "Rent", "5000", 100}});
  LeaveInterruptedPosting("DEMO", false);

  const RecoveryNotice notice = RecoverInterruptedChange("DEMO");
  PostingSession session;
  StartTestSession(session, "DEMO", ZeroTime);
  QtMainWindow window(session);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  std::string text, title;
  QWidget* parent = nullptr;
  int boxes = 0;
  auto* timer = new QTimer;
  int tries = 0;
  QObject::connect(timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      if (++tries > 500) {
        timer->stop();
        ADD_FAILURE() << "no message box appeared";
      }
      return;
    }
    timer->stop();
    ++boxes;
    text = box->text().toStdString();
    title = box->windowTitle().toStdString();
    parent = box->parentWidget();
    if (const char* dir = std::getenv("JP_SCREENSHOTS")) {
      EXPECT_TRUE(box->grab().save(QString::fromLatin1(dir) + "/recovery-notice-undone.png"));
      EXPECT_TRUE(window.grab().save(QString::fromLatin1(dir) + "/recovery-notice-window.png"));
    }
    ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
    box->button(QMessageBox::Ok)->click();
  });
  timer->start(10);
  ShowRecoveryNotice(window, notice);
  delete timer;

  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(parent, &window);
  EXPECT_NE(title.find("Interrupted change"), std::string::npos) << title;
  EXPECT_NE(text.find("It has been undone"), std::string::npos) << text;
  EXPECT_NE(text.find("Files it touched: GLCOA, GLTRAN, GLTRAN.CTL."), std::string::npos) << text;
  EXPECT_EQ(session.recordCount, 1);
  EndSessionCore(session, ZeroTime);
}

}  // namespace
