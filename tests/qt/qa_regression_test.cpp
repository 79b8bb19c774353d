// Faults seen while using the real window: each case drives the window as a
// user does, with the mouse and keys, and checks what the user would see.

#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"
#include "ui/commands/help_texts.h"
#include "ui/commands/posting_controller.h"
#include "ui/startup.h"
#include "ui/ui_context.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

#include "qt/dialogs/qt_dialogs.h"
#include "qt/info_box.h"
#include "qt/main_window.h"
#include "qt/payroll_dialog.h"
#include "support/real_window.h"
#include "support/test_session.h"

namespace {

struct QaClient {
  TempDir dir;
  PostingSession session;

  explicit QaClient(int lines) {
    ClientFixture client("QA");
    ClientSetup setup;
    setup.periodEnd = "063024";
    setup.timeLogFlag = 'N';
    client.WriteClient(setup);
    client.AddAccounts({{"1000", "CASH IN BANK"}, {"5000", "RENT EXPENSE"}});
    client.AddTransactions(fixture::NumberedLines(lines, "061524"));
    StartTestSession(session, "QA");
  }
  ~QaClient() { EndSessionCore(session); }
};

class QaWindow : public RealWindowTest {
 protected:
  std::unique_ptr<QaClient> client;

  void StartWith(int lines) {
    client = std::make_unique<QaClient>(lines);
    OpenWindow(client->session);
  }
};

// Highlighting a menu item with the mouse puts its text into the status
// bar, and it stays there while the item is highlighted.
TEST_F(QaWindow, MenuItemTextStaysInTheStatusBarWhileHighlighted) {
  StartWith(3);
  const struct {
    int id;
    const char* text;
  } cases[] = {{401, "Display Chart of Accounts"}, {409, "Insert a new Record within current records"},
               {456, "About the program"}};
  QMenuBar* bar = window->MenuBar();
  for (const auto& c : cases) {
    QAction* title = nullptr;
    QAction* item = nullptr;
    for (QAction* t : bar->actions())
      if (t->menu())
        for (QAction* a : t->menu()->actions())
          if (a->data().toInt() == c.id) title = t, item = a;
    ASSERT_NE(item, nullptr);
    QMenu* menu = title->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QPoint at = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, at + QPoint(0, -2));
    QTest::mouseMove(menu, at);
    QTest::qWait(50);
    EXPECT_EQ(menu->activeAction(), item);
    EXPECT_EQ(window->Text(200), c.text);
    menu->close();
    QTest::qWait(20);
  }
}

// The box is sized for n lines of text (n = the line breaks, at least 5).
// Word wrapping may use those lines, but when it makes more lines than the
// box holds and the text has, the last ones end up under the OK button.
TEST(QaInfoBox, WrappedTextFitsTheLinesOfTheBox) {
  const struct {
    const char* title;
    std::string text;
  } cases[] = {{kAboutTitle, AboutText()},       {kDeleteHelpTitle, DeleteHelpText()},
               {kInsertHelpTitle, InsertHelpText()}, {kEditHelpTitle, EditHelpText()},
               {kKeysHelpTitle, KeysHelpText()}};
  for (const auto& c : cases) {
    std::unique_ptr<QDialog> box(CreateInfoBox(c.text, c.title));
    auto* label = box->findChild<QLabel*>(QStringLiteral("id101"));
    ASSERT_NE(label, nullptr);
    const int textLines = static_cast<int>(QString::fromLatin1(c.text).split(QStringLiteral("\r\n")).size());
    const int allowed = std::max(InfoBoxLines(c.text), textLines);
    const int shown = label->heightForWidth(label->width()) / QFontMetrics(label->font()).lineSpacing();
    EXPECT_LE(shown, allowed) << c.title;
  }
}

}  // namespace
