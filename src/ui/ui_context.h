#pragma once
#include "session/posting_session.h"
#include "suite/suite_modules.h"
#include "ui/dialog_ports.h"
#include "ui/ports.h"

class PayrollDialogPort;

// What the event handling works with: the session, the window, the nested
// dialogs and the suite's modules. Passed by reference, never global.
struct UiContext {
  PostingSession& session;
  MainWindowPort& window;
  DialogPorts& dialogs;
  SuiteModules& suite;
  PayrollDialogPort* payrollDialog = nullptr;
};
