#include "qt/client_run.h"

#include <QApplication>
#include <QMessageBox>

#include "qt/dialogs/client_chooser_dialog.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/main_window.h"
#include "qt/modules/client_settings_dialog.h"
#include "qt/payroll_dialog.h"
#include "qt/resources.h"
#include "modules/client/client_creation.h"
#include "records/change_recovery.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/record_file.h"
#include "session/client_lock.h"
#include "store/start_up.h"
#include "ui/commands/guarded_suite_modules.h"
#include "ui/commands/posting_controller.h"
#include "ui/effects/file_notices.h"
#include "ui/effects/recovery_notice.h"
#include "ui/startup.h"
#include "ui/ui_context.h"

namespace {

std::string Trimmed(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Start-up could not get the journal store for writing: say why and end
// without touching the client.
void ReportUnwritableClient(const PostingSession& session, const StartStatus& status) {
  const QString text = QString::fromLatin1(UnwritableClientMessage(session.clientDirectory, status));
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Journal Posting"), text, QMessageBox::Ok);
  box.setWindowIcon(ProgramIcon());
  box.exec();
}

// A refusal before start-up: the client is open in another session, or an
// interrupted change to its files could not be undone.
void ReportRefusedClient(const char* title, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(title), QString::fromLatin1(text), QMessageBox::Ok);
  box.setWindowIcon(ProgramIcon());
  box.exec();
}

// One client's run. lock is held already when the client was chosen in the
// window before; next says which client the user chose to go on with.
int RunOneClient(const std::string& argumentText, ClientLock lock, const ScreenSize& screen, ClientSwitch& next) {
  // One writer per client, held until the run ends; then any change that
  // an earlier run left half made is undone, before anything reads the
  // client's files.
  const std::string clientDirectory = ParseArgumentText(argumentText).clientDirectory;
  if (!lock.Held()) {
    // A client directory that is not there may become a new client.
    const NewClientOutcome newClient = OfferNewClient(clientDirectory);
    if (newClient == NewClientOutcome::Declined || newClient == NewClientOutcome::Failed) return 1;
    if (!AcquireClientLock(lock, clientDirectory)) {
      ReportRefusedClient(kClientInUseTitle, ClientInUseMessage(Trimmed(clientDirectory), lock.Holder()));
      return 1;
    }
  }
  RecoveryNotice recovery;
  if (lock.Held()) recovery = RecoverInterruptedChange(clientDirectory);
  if (recovery.result == RecoveryResult::Failed) {
    std::string text = ClientRecoveryFailedMessage(Trimmed(clientDirectory));
    for (const FileNotice& notice : TakeFileNotices()) text += "\n\n" + FileNoticeMessage(notice);
    ReportRefusedClient(kClientRecoveryFailedTitle, text);
    return 1;
  }

  PostingSession session;
  const StartStatus status = StartSessionCore(session, argumentText);
  if (!status.journalWritable) {
    EndSessionCore(session);  // closes what was opened; writes nothing
    ReportUnwritableClient(session, status);
    return 1;
  }

  const DisplayMode display{screen.width, screen.height, screen.depth};
  QtMainWindow window(session, display);
  QtDialogs dialogs;
  QtSuiteModules modules;
  GuardedSuiteModules suite(modules, session.clientDirectory);
  QtPayrollDialog payrollDialog(&window);
  UiContext ui{session, window, dialogs, suite, &payrollDialog};
  ui.state.display = display;
  ui.clientSwitch = &next;
  PostingController controller(ui);
  window.Attach(&controller);
  ShowStartUpContents(ui);
  SetInitialEntryState(ui);
  ReportFileNotices(ui);  // what start-up refused or recovery removed

  // Closing the window ends the run; nothing typed and not posted is kept.
  QObject::connect(&window, &QtMainWindow::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  // Said once, over the window: an interrupted change undone or completed.
  ShowRecoveryNotice(window, recovery);
  QApplication::exec();
  window.Attach(nullptr);
  EndSessionCore(session);
  return 0;  // the lock goes with this run
}


}  // namespace

std::string ArgumentTextFor(const std::string& startingText, const std::string& clientDirectory) {
  return (startingText.size() >= 2 ? startingText.substr(0, 2) : std::string("00")) + clientDirectory;
}

int RunClients(const std::string& argumentText, const ScreenSize& screen) {
  std::string text = argumentText;
  ClientSwitch start;
  // Without argument text the client is DEMO, as always, where there is
  // one; where there is none, the chooser offers the clients there are (and
  // New Client...) instead of a new empty DEMO.
  if (text.empty() && !ClientDirectoryPresent("DEMO")) {
    for (;;) {
      const std::string chosen = ChooseClient("");
      if (chosen.empty()) return 0;
      if (start.lock.Acquire(chosen) != ClientLockStatus::HeldByOtherSession) {
        text = ArgumentTextFor("", chosen);
        // A directory the lock could not be taken on (not there) goes
        // through the start-up's own new-client question.
        if (!start.lock.Held()) start.lock = ClientLock();
        break;
      }
      ReportRefusedClient(kClientInUseTitle, ChosenClientInUseMessage(Trimmed(chosen), start.lock.Holder()));
    }
  }
  ClientLock lock = std::move(start.lock);
  for (;;) {
    ClientSwitch next;
    const int code = RunOneClient(text, std::move(lock), screen, next);
    if (!next.requested || SameClientDirectory(next.directory, ParseArgumentText(text).clientDirectory)) return code;
    text = ArgumentTextFor(text, next.directory);
    lock = std::move(next.lock);
  }
}
