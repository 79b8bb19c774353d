// Keyboard letters: in every menu of the window and in every dialog the
// program shows, no two captions underline the same letter. A shared letter
// does not choose an item; it only moves between the items that share it.
// The walk opens every menu command of the real window on the demo client
// (every dialog, question and nested box it shows is looked at before it is
// closed), then the dialogs that typing or start-up open.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo/demo_client.h"
#include "qt/dialogs/ask_text_dialog.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/main_window.h"
#include "qt/modules/client_settings_dialog.h"
#include "qt/payroll_dialog.h"
#include "store/start_up.h"
#include "support/temp_dir.h"
#include "ui/effects/code_pickers.h"
#include "ui/commands/posting_controller.h"
#include "support/test_session.h"
#include "ui/startup.h"
#include "ui/ui_context.h"

namespace {

// The letter a caption underlines, in lower case; none for a caption
// without one ("&&" is an ampersand).
QChar LetterOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].toLower();
  }
  return QChar();
}

// "where: letter x in "A" and "B"" for every letter that more than one of
// the captions underlines.
std::vector<std::string> SharedLetters(const QString& where, const QStringList& captions) {
  std::map<QChar, QStringList> byLetter;
  for (const QString& c : captions)
    if (QChar letter = LetterOf(c); !letter.isNull()) byLetter[letter].push_back(c);
  std::vector<std::string> found;
  for (const auto& [letter, list] : byLetter)
    if (list.size() > 1)
      found.push_back((where + QStringLiteral(": letter %1 in \"%2\"").arg(letter).arg(list.join(QStringLiteral("\", \""))))
                          .toStdString());
  return found;
}

TEST(AcceleratorLetters, SharedLettersAreFound) {
  struct Case {
    QStringList captions;
    std::size_t shared;
  };
  const Case cases[] = {
      {{"&Payroll Register...", "Close the &Period..."}, 1},
      {{"&print", "&Print Journal", "Journal &Notes"}, 1},  // case does not matter
      {{"&Open", "&Save", "Save &As"}, 0},
      {{"Fish && &Chips", "&Cancel", "&&Ampersand"}, 1},      // "&&" underlines nothing
      {{"&Yes", "&No", "&Yes too", "&Not"}, 2},
      {{"Plain", "", "Trailing &"}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SharedLetters(QStringLiteral("test"), c.captions).size(), c.shared) << c.captions.join(',').toStdString();
}

QStringList MenuCaptions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible()) captions.push_back(a->text());
  return captions;
}

// The captions that work as keyboard letters in a window as it stands:
// buttons, labels that name a buddy, group box titles and tabs, only those
// the window shows (a tab's hidden page takes no letters).
QStringList WindowCaptions(const QWidget* window) {
  QStringList captions;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) captions.push_back(b->text());
    if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy()) captions.push_back(l->text());
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) captions.push_back(g->title());
    if (const auto* t = qobject_cast<const QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) captions.push_back(t->tabText(i));
  }
  return captions;
}

// Every page of the window's tabs in turn, the page it was on kept.
std::vector<std::string> WindowSharedLetters(QWidget* window) {
  const QString where = QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" \"") +
                        window->windowTitle() + QLatin1Char('"');
  QTabWidget* tabs = window->findChild<QTabWidget*>();
  if (!tabs) return SharedLetters(where, WindowCaptions(window));
  std::vector<std::string> found;
  const int shown = tabs->currentIndex();
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    for (std::string& f : SharedLetters(where + QStringLiteral(" page ") + tabs->tabText(i), WindowCaptions(window)))
      found.push_back(std::move(f));
  }
  tabs->setCurrentIndex(shown);
  return found;
}

// Looks at every modal window that comes up while it lives, then closes it
// as Esc or Cancel would (a selection list, which takes no Esc, by force).
class ModalWatch {
 public:
  ModalWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(15);
  }
  const std::vector<std::string>& Shared() const { return shared_; }
  const std::set<std::string>& Seen() const { return seen_; }

 private:
  void Look() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (w == last_ && ++waits_ < 50) return;  // closing takes an event round
    last_ = w;
    waits_ = 0;
    seen_.insert(w->metaObject()->className() + std::string(" ") + w->windowTitle().toStdString());
    for (std::string& f : WindowSharedLetters(w)) shared_.push_back(std::move(f));
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box && box->escapeButton()) box->escapeButton()->click();
    else if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->done(QDialog::Rejected);  // some ignore Esc
    else w->close();
  }

  QTimer timer_;
  QWidget* last_ = nullptr;
  int waits_ = 0;
  std::vector<std::string> shared_;
  std::set<std::string> seen_;
};

TEST(AcceleratorLetters, EveryMenuAndEveryDialogOfTheWindow) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  PostingSession session;
  StartTestSession(session, "DEMO");
  QtMainWindow window(session);
  QtDialogs dialogs;
  QtSuiteModules suite;
  UiContext ui{session, window, dialogs, suite, nullptr};
  PostingController controller(ui);
  window.Attach(&controller);
  ShowStartUpContents(ui);
  SetInitialEntryState(ui);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  std::vector<std::string> shared;
  QStringList titles;
  for (QAction* title : window.MenuBar()->actions()) titles.push_back(title->text());
  shared = SharedLetters(QStringLiteral("menu bar"), titles);
  std::vector<QAction*> commands;
  for (QAction* title : window.MenuBar()->actions()) {
    ASSERT_NE(title->menu(), nullptr);
    for (std::string& f : SharedLetters(QStringLiteral("menu ") + title->text(), MenuCaptions(title->menu())))
      shared.push_back(std::move(f));
    for (QAction* a : title->menu()->actions())
      if (!a->isSeparator() && a->data().toInt() != 429) commands.push_back(a);  // 429 ends the run
  }
  EXPECT_GE(commands.size(), 30u);

  ModalWatch watch;
  for (QAction* command : commands) command->trigger();
  for (const std::string& f : watch.Shared()) shared.push_back(f);
  // The walk reached the dialogs it is meant to look at.
  std::string seen;
  for (const std::string& s : watch.Seen()) seen += s + "\n";
  for (const char* wanted : {"SelectionListDialog", "NotesEditorDialog", "ReportPreviewDialog", "ChartDialog",
                             "PartyDialog", "EmployeeDialog", "ClientSettingsDialog", "CalculatorDialog",
                             "QMessageBox"})
    EXPECT_NE(seen.find(wanted), std::string::npos) << wanted << " not seen among\n" << seen;
  window.Attach(nullptr);
  EndSessionCore(session);

  for (const std::string& f : shared) ADD_FAILURE() << f;
}

// The dialogs that typing and start-up open: the pay-code and invoicing-code
// questions, the payroll dialog, and the new-client questions with the
// client settings and the chart question.
TEST(AcceleratorLetters, DialogsOfTypingAndStartUp) {
  TempDir dir;
  std::vector<std::string> shared;
  const auto look = [&](QWidget* w) {
    for (std::string& f : WindowSharedLetters(w)) shared.push_back(std::move(f));
  };
  for (const AskTextRequest& request : {PayrollCodeRequest(), InvoicingCodeRequest()}) {
    AskTextDialog d(request);
    look(&d);
  }
  PayrollDialogStart start;
  start.title = "Advanced Payroll Dialog (DEMO)";
  PayrollDialogWindow payroll(start);
  look(&payroll);

  // The new-client questions, each answered so that the next one comes, and
  // the last (the chart) left with Esc, which makes nothing.
  std::set<std::string> seen;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    const std::string name = w->metaObject()->className() + std::string(" ") + w->windowTitle().toStdString();
    if (!seen.insert(name + std::to_string(reinterpret_cast<std::uintptr_t>(w))).second) return;
    look(w);
    if (auto* settings = qobject_cast<ClientSettingsDialog*>(w)) {
      settings->NameEdit()->setText(QStringLiteral("Letters"));
      settings->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      else box->escapeButton()->click();
    }
  });
  timer.start(15);
  EXPECT_EQ(OfferNewClient("LETTERS"), NewClientOutcome::Declined);
  timer.stop();
  EXPECT_EQ(seen.size(), 3u);  // new client?, settings, chart

  for (const std::string& f : shared) ADD_FAILURE() << f;
}

}  // namespace
