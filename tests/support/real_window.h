#pragma once
// The real Qt window over a started session, wired as the program wires it,
// for the tests that need real widget behaviour. Header only: it is built
// into the window tests alone, which link the Qt layer.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "qt/dialogs/qt_dialogs.h"
#include "qt/main_window.h"
#include "qt/payroll_dialog.h"
#include "session/posting_session.h"
#include "ui/commands/posting_controller.h"
#include "ui/startup.h"
#include "ui/ui_context.h"

// Saves a picture of the widget as NAME.png in the directory JP_SCREENSHOTS
// names, when it is set.
inline void Picture(QWidget* w, const char* name) {
  const char* dir = std::getenv("JP_SCREENSHOTS");
  if (!dir) return;
  QTest::qWait(20);
  EXPECT_TRUE(w->grab().save(QString::fromLatin1(dir) + "/" + name + ".png"));
}

// Runs act on the next modal dialog of type T once it is up and active; a
// dialog the answer leaves open is closed so a failing test cannot hang.
template <class T>
inline void WhenShown(std::function<void(T*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      EXPECT_TRUE(QTest::qWaitForWindowActive(d));
      act(d);
      if (d->isVisible()) {
        ADD_FAILURE() << "the answer left the dialog open";
        d->done(0);
      }
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no dialog appeared";
    }
  });
  timer->start(10);
}

class RealWindowTest : public ::testing::Test {
 protected:
  QtDialogs dialogs;
  QtSuiteModules suite;
  std::unique_ptr<QtMainWindow> window;
  std::unique_ptr<QtPayrollDialog> payrollDialog;
  std::unique_ptr<UiContext> ui;
  std::unique_ptr<PostingController> controller;

  // The window, its payroll dialog (unless withoutPayrollDialog), the
  // controller attached, the start-up contents and the first entry state;
  // shown, and active before it returns.
  void OpenWindow(PostingSession& session, bool withPayrollDialog = true) {
    window = std::make_unique<QtMainWindow>(session);
    if (withPayrollDialog) payrollDialog = std::make_unique<QtPayrollDialog>(window.get());
    ui = std::unique_ptr<UiContext>(new UiContext{session, *window, dialogs, suite, payrollDialog.get()});
    controller = std::make_unique<PostingController>(*ui);
    window->Attach(controller.get());
    ShowStartUpContents(*ui);
    SetInitialEntryState(*ui);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Detaches and closes the window and lets go of it, before the session
  // it shows goes.
  void CloseWindow() {
    if (window) {
      window->Attach(nullptr);
      window->close();
    }
    controller.reset();
    ui.reset();
    payrollDialog.reset();
    window.reset();
  }

  void TearDown() override { CloseWindow(); }
};
