#pragma once
#include <string>

#include "session/client_lock.h"
#include "session/posting_session.h"
#include "suite/suite_modules.h"
#include "ui/dialogs/dialog_ports.h"
#include "ui/entry/entry_field_writer.h"
#include "ui/entry/entry_state.h"
#include "ui/ports.h"

class PayrollDialogPort;

// Another client chosen in the window (File > Open Client...): the run of
// this one ends as File > Close ends it, and the program starts the chosen
// one, whose lock was taken before this one was let go.
struct ClientSwitch {
  bool requested = false;
  std::string directory;  // as the argument text names it
  ClientLock lock;        // held on it
};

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
  // Where File > Open Client... leaves the client chosen; nullptr where
  // the run cannot go on to another client (the command then does nothing).
  ClientSwitch* clientSwitch = nullptr;
  // Every program write into the entry fields and their markers.
  EntryFieldWriter entryFields{window};
};
