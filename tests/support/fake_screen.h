#pragma once
#include <gtest/gtest.h>

#include "session/posting_session.h"
#include "suite/suite_modules.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/ui_context.h"

// A fresh working directory with the client directory DEMO (empty until the
// test writes it), a session, and the fake window and dialogs, as the
// program's event handling sees them through its UiContext. A test of the
// payroll dialog passes its dialog, which it holds itself.
class FakeScreenTest : public ::testing::Test {
 protected:
  explicit FakeScreenTest(PayrollDialogPort* payrollDialog = nullptr)
      : ui{session, window, dialogs, suite, payrollDialog} {}

  TempDir temp;
  ClientFixture client{"DEMO"};
  PostingSession session;
  FakeWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui;
};
