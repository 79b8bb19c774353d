// The program's entry: the argument text, start-up, the main window's run
// and shutdown.

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <string>

#include "qt/client_run.h"
#include "qt/end_signals.h"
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
    "File > Open Client... lists the clients of the client folder and opens\n"
    "another; with no argument text and no DEMO directory the list comes first.\n"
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

  ScreenSize size;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    size.width = screen->geometry().width();
    size.height = screen->geometry().height();
    size.depth = screen->depth();
  }
  const int code = RunClients(argumentText, size);
  endSignals.IgnoreFromNowOn();
  return code;
}
