#pragma once
#include "session/posting_session.h"
#include "suite/suite_modules.h"
#include "ui/dialogs/dialog_ports.h"
#include "ui/entry/entry_field_writer.h"
#include "ui/ports.h"

class PayrollDialogPort;

// What the event handling works with: the session, the window, the nested
// dialogs, the suite's modules and the entry fields' writer. Passed by reference, never global.
struct UiContext {
  PostingSession& session;
  MainWindowPort& window;
  DialogPorts& dialogs;
  SuiteModules& suite;
  PayrollDialogPort* payrollDialog = nullptr;
  // Every program write into the entry fields and their markers.
  EntryFieldWriter entryFields{window};
};
