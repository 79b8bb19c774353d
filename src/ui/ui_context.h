#pragma once
#include "session/posting_session.h"
#include "suite/suite_modules.h"
#include "ui/dialogs/dialog_ports.h"
#include "ui/entry/entry_field_writer.h"
#include "ui/entry/entry_state.h"
#include "ui/ports.h"

class PayrollDialogPort;

// What the event handling works with: the session, the window, the nested
// dialogs, the suite's modules, the window's entry state and the entry
// fields' writer. Passed by reference, never global.
struct UiContext {
  PostingSession& session;
  MainWindowPort& window;
  DialogPorts& dialogs;
  SuiteModules& suite;
  PayrollDialogPort* payrollDialog = nullptr;
  // The focus, the switches and the entry line.
  EntryState state{};
  // Every program write into the entry fields and their markers.
  EntryFieldWriter entryFields{window};
};
