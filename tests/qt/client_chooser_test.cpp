// The client chooser in the real window: File > Open Client... over three
// clients, one of them open in another process. Set JP_SCREENSHOTS to a
// directory to keep a picture of the chooser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "qt/client_run.h"
#include "qt/dialogs/client_chooser_dialog.h"
#include "qt/main_window.h"
#include "qt/modules/client_settings_dialog.h"
#include "records/client_lock_file.h"
#include "session/client_file.h"
#include "session/client_lock.h"
#include "session/posting_session.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/real_window.h"
#include "support/temp_dir.h"

namespace {

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// is found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs act once a widget that match accepts is up and active (the active
// modal widget, else the active window); gives up after some seconds so a
// broken run cannot hang the suite.
void When(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> act, const char* what) {
  // The timer has no parent and deletes itself with deleteLater on both ways out, because it
  // cannot be destroyed while its own timeout handler is still running.
  auto* timer = new QTimer;
  // Held by shared pointer because the handler's captures are constant inside it, yet the count
  // must carry over from one tick to the next.
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, match, act, tries, what] {
    // A modal dialog takes precedence over the window beneath it, so a wait for a main window does
    // not match while a dialog covers that window.
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    if (w && match(w)) {
      // The timer stops before act runs. act may open another dialog with its own event loop, and
      // a timer still running would fire in there and call act a second time.
      timer->stop();
      timer->deleteLater();
      act(w);
    } else if (++*tries > 1000) {
      // At 10 ms a tick, the limit of 1000 tries comes to about ten seconds. The modal widget and
      // the main windows are then closed so that the event loops waiting on them can end and the
      // test can report the failure.
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "never shown: " << what;
      if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QtMainWindow*>(top)) window->close();
    }
  });
  timer->start(10);
}

// The title test is a case-sensitive substring match, so the client names used in one test must
// not contain one another. A widget of another class gives false.
bool MainWindowOf(QWidget* w, const char* client) {
  return qobject_cast<QtMainWindow*>(w) && w->windowTitle().contains(QString::fromLatin1(client));
}

// The caption must match in full, including the & that marks the shortcut letter. Only the first
// match is triggered, and the call may not return until a dialog opened by that action is closed.
void TriggerMenuItem(QWidget* window, const QString& caption) {
  for (QAction* action : window->findChildren<QAction*>())
    if (action->text() == caption) {
      action->trigger();
      return;
    }
  ADD_FAILURE() << "no menu item " << caption.toStdString();
}

// A process holding the client's lock as a session would, until killed.
pid_t HoldInAnotherProcess(const std::string& client) {
  // The pipe is the handshake: the parent waits for one byte from the child, so when this function
  // returns a process id the lock is already held.
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    // Taken after the fork, so the lock belongs to the child. The endless loop below keeps this
    // object alive until the process is killed.
    ClientLock lock;
    const char verdict = lock.Acquire(client) == ClientLockStatus::Acquired ? 'y' : 'n';
    // _exit leaves without running the exit handlers and static destructors that the child
    // inherited from the test program.
    if (::write(ready[1], &verdict, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char verdict = 'n';
  // With the parent's write end closed, a child that dies before reporting makes the read return 0
  // instead of blocking, and the verdict stays 'n'. A failed fork skips the read and also ends in
  // -1.
  if (child > 0 && ::read(ready[0], &verdict, 1) != 1) verdict = 'n';
  ::close(ready[0]);
  return verdict == 'y' ? child : -1;
}

// The steps are numbered in the order they happen on screen, but the handlers are nested: one arms
// the wait for the next window and then does what brings it up. Results are stored in locals and
// checked after the run.
TEST(ClientChooser, SwitchesClientsRefusingOneOpenElsewhere) {
  TempDir dir;
  ::setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);  // no folder remembered
  for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
    ClientFixture client(name);
    ClientSetup setup;
    // All three clients get the time log switched on, so the TIMESLIP checks at the end can tell
    // which of them had a session.
    setup.timeLogFlag = 'Y';
    client.WriteClient(setup);
    client.AddAccounts({{"1000", "CASH IN BANK"}, {"5000", "RENT EXPENSE"}});
    client.AddTransactions({{"GEN", "113026", "1", "Rent", "5000", 10000}});
  }
  // CHARLIE is locked before the program starts, so the first listing in the chooser already finds
  // it in use.
  const pid_t holder = HoldInAnotherProcess("CHARLIE");
  // The test must stop here on -1, because kill() further down would take -1 as every process it
  // is allowed to signal.
  ASSERT_GT(holder, 0);
  // The expected wording starts from this process's own holder details and replaces only the
  // process id, as the child differs from the test in nothing else here.
  ClientLockHolder other = ParseClientLockHolder(ClientLockHolderText());
  other.process = holder;
  const std::string otherText = DescribeClientLockHolder(other);

  std::vector<std::string> shownAtFirst, shownForChar;
  QString charlieOpen, alphaOpen, refusal, question;
  // 1. ALPHA's window: File > Open Client...
  When([](QWidget* w) { return MainWindowOf(w, "ALPHA"); },
       [&](QWidget* w) {
         // 2. The chooser: the three clients, CHARLIE shown open elsewhere.
         When([](QWidget* d) { return qobject_cast<ClientChooserDialog*>(d) != nullptr; },
              [&](QWidget* d) {
                auto* chooser = qobject_cast<ClientChooserDialog*>(d);
                shownAtFirst = chooser->ShownDirectories();
                // Column 0 holds the directory name and column 6 the open state. The rows are read
                // before anything is typed, while all three are still listed.
                for (int row = 0; row < chooser->List()->topLevelItemCount(); ++row) {
                  QTreeWidgetItem* item = chooser->List()->topLevelItem(row);
                  if (item->text(0) == "CHARLIE") charlieOpen = item->text(6);
                  if (item->text(0) == "ALPHA") alphaOpen = item->text(6);
                }
                Picture(chooser, "client-chooser");
                // 3. Typed to find, Enter: refused, naming who has it.
                QTest::keyClicks(chooser->FindEdit(), "char");
                // Lower-case "char" has to find CHARLIE, so the search is expected to ignore case.
                shownForChar = chooser->ShownDirectories();
                // Armed before the Return key at the end of this handler, because that key brings
                // up the refusal and may not come back until the box is dismissed.
                When([](QWidget* b) { return b->objectName() == "clientInUse"; },
                     [&](QWidget* b) {
                       refusal = qobject_cast<QMessageBox*>(b)->text();
                       Picture(b, "client-chooser-in-use");
                       qobject_cast<QMessageBox*>(b)->accept();
                       // 4. Still open: BRAVO, found and opened with Enter.
                       QTimer::singleShot(0, [chooser, &question] {
                         // Run from a zero-delay timer so that the refusal's handler has returned
                         // first. The chooser pointer is captured by value because the variable
                         // holding it belongs to a handler that may have ended by then.
                         chooser->FindEdit()->clear();
                         QTest::keyClicks(chooser->FindEdit(), "bra");
                         // 5. The line typed and not posted: asked about, as
                         // File > Close asks, and let go.
                         When([](QWidget* q) {
                                // The title is checked as well as the class, so another message
                                // box is not answered by mistake.
                                auto* box = qobject_cast<QMessageBox*>(q);
                                return box && box->windowTitle() == "Line not posted";
                              },
                              [&question](QWidget* q) {
                                question = qobject_cast<QMessageBox*>(q)->text();
                                qobject_cast<QMessageBox*>(q)->button(QMessageBox::Yes)->click();
                              },
                              "the typed-line question");
                         QTest::keyClick(chooser->FindEdit(), Qt::Key_Return);
                       });
                     },
                     "the refusal");
                QTest::keyClick(chooser->FindEdit(), Qt::Key_Return);
              },
              "the chooser");
         // Leaves unposted text in ALPHA's entry line before the chooser opens. Without it, step 5
         // would have nothing to ask about.
         qobject_cast<QtMainWindow*>(w)->SetText(kDescriptionField, "Half typed");
         TriggerMenuItem(w, QStringLiteral("&Open Client..."));
       },
       "ALPHA's window");
  // 6. BRAVO's window, started as its argument text would start it: closed.
  bool bravoShown = false;
  // Armed before the run, like the wait for ALPHA, so its ten seconds also have to cover
  // everything done in ALPHA's window and the chooser.
  When([](QWidget* w) { return MainWindowOf(w, "BRAVO"); },
       [&](QWidget* w) {
         bravoShown = true;
         TriggerMenuItem(w, QStringLiteral("&Close"));
       },
       "BRAVO's window");

  // Blocks until BRAVO's window has closed, so one call covers both clients. The handlers'
  // references to the locals above stay valid throughout.
  EXPECT_EQ(RunClients("01ALPHA", ScreenSize{}), 0);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);

  EXPECT_EQ(shownAtFirst, (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE"}));
  EXPECT_EQ(shownForChar, std::vector<std::string>{"CHARLIE"});
  EXPECT_EQ(alphaOpen.toStdString(), "open in this window");
  EXPECT_EQ(charlieOpen.toStdString(), "yes, by " + otherText);
  EXPECT_EQ(refusal.toStdString(), "The client CHARLIE is open in another session by " + otherText +
                                       ".\n\nClose it there first, or choose another client.");
  EXPECT_FALSE(question.isEmpty()) << "the typed line was asked about";
  EXPECT_TRUE(bravoShown);
  // Both runs began and ended in their time logs; CHARLIE was not touched.
  for (const char* client : {"ALPHA", "BRAVO"}) {
    const std::string log = FileContents(std::string(client) + "/TIMESLIP");
    EXPECT_EQ(Count(log, "Session Beginning:"), 1) << client << "\n" << log;
    EXPECT_EQ(Count(log, "Session Ending:"), 1) << client << "\n" << log;
    EXPECT_LT(log.find("Session Beginning:"), log.find("Session Ending:")) << client;
    // Acquiring the lock afresh shows that the run gave it up, both when switching away from ALPHA
    // and when closing BRAVO.
    ClientLock free;
    EXPECT_EQ(free.Acquire(client), ClientLockStatus::Acquired) << client << " left locked";
  }
  // CHARLIE also has its time log switched on, so a session opened on it by mistake would show up
  // here.
  EXPECT_EQ(FileContents("CHARLIE/TIMESLIP"), "");
  ::unsetenv("XDG_CONFIG_HOME");
}

// With no argument text the client is DEMO where there is one, and the
// chooser comes first only where there is none; left without a choice, the
// program ends having made nothing.
TEST(ClientChooser, NoArgumentTextOpensDemoOrShowsTheChooserWhereThereIsNone) {
  struct Case {
    bool demoThere;
    bool chooserShown;
  };
  // OTHER exists in both passes. The first adds DEMO and expects its window; the second leaves it
  // out and expects the chooser listing only OTHER.
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.demoThere ? "DEMO there" : "no DEMO");
    TempDir dir;
    ::setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
    ClientFixture other("OTHER");
    other.WriteClient(ClientSetup{});
    if (c.demoThere) ClientFixture("DEMO").WriteClient(ClientSetup{});
    bool chooser = false, demoWindow = false;
    // Accepts either window, so if the wrong one comes up the flags below report it at once
    // instead of the wait running out.
    When([](QWidget* w) { return qobject_cast<ClientChooserDialog*>(w) || MainWindowOf(w, "DEMO"); },
         [&](QWidget* w) {
           if (auto* d = qobject_cast<ClientChooserDialog*>(w)) {
             chooser = true;
             EXPECT_EQ(d->ShownDirectories(), (std::vector<std::string>{"OTHER"}));
             d->reject();
           } else {
             demoWindow = true;
             TriggerMenuItem(w, QStringLiteral("&Close"));
           }
         },
         "the chooser or DEMO's window");
    EXPECT_EQ(RunClients("", ScreenSize{}), 0);
    EXPECT_EQ(chooser, c.chooserShown);
    EXPECT_EQ(demoWindow, !c.chooserShown);
    struct stat st;
    // With DEMO set up beforehand the directory must still be there; without it, rejecting the
    // chooser must not have created one.
    EXPECT_EQ(::stat("DEMO", &st) == 0, c.demoThere) << "no DEMO is made";
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

// New Client... asks for the directory and runs the set-up: the new client
// is made and is the one chosen.
TEST(ClientChooser, NewClientRunsTheSetUpAndIsChosen) {
  TempDir dir;
  ClientFixture("ALPHA").WriteClient(ClientSetup{});
  ClientChooserDialog chooser(".", "");
  // Records the order in which the dialogs appear, so a step that is skipped, repeated or out of
  // turn fails the comparison at the end.
  std::vector<std::string> steps;
  When([](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; },
       [&](QWidget* w) {
         steps.push_back("directory asked");
         auto* ask = qobject_cast<QInputDialog*>(w);
         ask->setTextValue(QStringLiteral("DELTA"));
         When([](QWidget* q) { return qobject_cast<QMessageBox*>(q) != nullptr; },
              [&](QWidget* q) {
                steps.push_back("set-up offered");
                When([](QWidget* d) { return qobject_cast<ClientSettingsDialog*>(d) != nullptr; },
                     [&](QWidget* d) {
                       steps.push_back("settings");
                       auto* settings = qobject_cast<ClientSettingsDialog*>(d);
                       // Looks for the emptyChart button as well as the class, which tells the
                       // chart question apart from other message boxes.
                       When([](QWidget* c) {
                              return qobject_cast<QMessageBox*>(c) &&
                                     c->findChild<QPushButton*>(QStringLiteral("emptyChart"));
                            },
                            [&](QWidget* c) {
                              steps.push_back("chart");
                              c->findChild<QPushButton*>(QStringLiteral("emptyChart"))->click();
                            },
                            "the starter chart question");
                       QTest::keyClicks(settings->NameEdit(), "Delta Company");
                       QTest::keyClick(settings->NameEdit(), Qt::Key_Return);
                     },
                     "the settings dialog");
                qobject_cast<QMessageBox*>(q)->button(QMessageBox::Yes)->click();
              },
              "the new-client question");
         ask->accept();
       },
       "the directory question");
  // exec() blocks, so the click is queued first and runs once the dialog's event loop has started.
  // The whole chain of dialogs above then unfolds from that click.
  QTimer::singleShot(0, [&] { chooser.NewClientButton()->click(); });
  EXPECT_EQ(chooser.exec(), QDialog::Accepted);
  EXPECT_EQ(steps, (std::vector<std::string>{"directory asked", "set-up offered", "settings", "chart"}));
  EXPECT_EQ(chooser.Chosen(), "DELTA");
  // Read back from the directory, so the name typed in the settings dialog is shown to have
  // reached the disk, not just the chooser's result.
  ClientFields fields;
  ASSERT_TRUE(ReadClientFields("DELTA", fields));
  EXPECT_EQ(fields.name, "Delta Company");
}

}  // namespace
