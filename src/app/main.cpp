// The program's entry: the argument text, start-up, the main window's run
// and shutdown.

#include "records/change_recovery.h"
#include "session/client_lock.h"
#include "store/start_up.h"
#include "ui/effects/file_notices.h"
#include "ui/commands/guarded_suite_modules.h"
#include "ui/commands/posting_controller.h"
#include "ui/effects/recovery_notice.h"
#include "ui/startup.h"
#include "ui/ui_context.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <string>

#include "qt/dialogs/qt_dialogs.h"
#include "qt/end_signals.h"
#include "qt/main_window.h"
#include "qt/modules/client_settings_dialog.h"
#include "qt/payroll_dialog.h"
#include "qt/resources.h"

namespace {

constexpr const char* kVersion = "1.0.0";

constexpr const char* kUsage =
    "Usage: journal-posting [CCDIRECTORY]\n"
    "\n"
    "Posts the general-ledger transactions of one client's current period.\n"
    "\n"
    "The argument text is everything after the program name, arguments joined\n"
    "with single blanks. Its first two characters are the launch code, the\n"
    "rest is the client's data directory, relative to the working directory\n"
    "(DEMO when none is given). Example: journal-posting 01ACME\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the program's version and exit\n";

// The platform hands the arguments over split; the program takes them as
// one text again.
std::string ArgumentText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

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

}  // namespace

int main(int argc, char** argv) {
  // These two must work without a display.
  const std::string early = ArgumentText(argc, argv);
  if (early == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (early == "--version") {
    std::printf("journal-posting %s\n", kVersion);
    return 0;
  }

  QApplication app(argc, argv);
  QApplication::setWindowIcon(ProgramIcon());
  // A logout or shutdown (SIGTERM) or a hang-up (SIGHUP) ends the run as
  // File > Close does, but without a question nobody may be there to
  // answer: every event loop is left, nested dialogs' included, and the
  // shutdown after the main loop closes the files and writes the time
  // log's ending line, once. Set up before start-up, so a signal that
  // comes early is kept until the first event loop runs.
  EndSignals endSignals;
  QObject::connect(&endSignals, &EndSignals::received, &app, [] { QCoreApplication::exit(0); });
  // Qt has taken its own options (-platform and the like) out of argv.
  const std::string argumentText = ArgumentText(argc, argv);

  int width = 1024, height = 768, depth = 24;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    width = screen->geometry().width();
    height = screen->geometry().height();
    depth = screen->depth();
  }

  // One writer per client, held until the process ends; then any change
  // that an earlier run left half made is undone, before anything reads
  // the client's files.
  const std::string clientDirectory = ParseArgumentText(argumentText).clientDirectory;
  // A client directory that is not there may become a new client.
  const NewClientOutcome newClient = OfferNewClient(clientDirectory);
  if (newClient == NewClientOutcome::Declined || newClient == NewClientOutcome::Failed) return 1;
  ClientLock clientLock;
  if (!AcquireClientLock(clientLock, clientDirectory)) {
    ReportRefusedClient(kClientInUseTitle, ClientInUseMessage(Trimmed(clientDirectory)));
    return 1;
  }
  RecoveryNotice recovery;
  if (clientLock.Held()) recovery = RecoverInterruptedChange(clientDirectory);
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

  const DisplayMode display{width, height, depth};
  QtMainWindow window(session, display);
  QtDialogs dialogs;
  QtSuiteModules modules;
  GuardedSuiteModules suite(modules, session.clientDirectory);
  QtPayrollDialog payrollDialog(&window);
  UiContext ui{session, window, dialogs, suite, &payrollDialog};
  ui.state.display = display;
  PostingController controller(ui);
  window.Attach(&controller);
  ShowStartUpContents(ui);
  SetInitialEntryState(ui);
  ReportFileNotices(ui);  // what start-up refused or recovery removed

  // Closing the window ends the run; nothing typed and not posted is kept.
  QObject::connect(&window, &QtMainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  // Said once, over the window: an interrupted change undone or completed.
  ShowRecoveryNotice(window, recovery);
  app.exec();
  window.Attach(nullptr);
  EndSessionCore(session);
  endSignals.IgnoreFromNowOn();
  return 0;
}
