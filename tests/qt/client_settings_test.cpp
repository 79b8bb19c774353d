// The client settings dialog on the real window: opened from the Books
// menu, typed into from the keyboard, checked, saved and taken up by the
// running session; and the new-client questions at start-up on a client
// directory that is not there. Set JP_SCREENSHOTS to a directory to keep
// pictures of the dialog and the questions.

#include <dirent.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "modules/check/client_check.h"
#include "modules/client/client_creation.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/main_window.h"
#include "qt/modules/client_settings_dialog.h"
#include "session/client_file.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/faulty_file_system.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"
#include "ui/commands/commands.h"
#include "ui/commands/posting_controller.h"
#include "ui/startup.h"
#include "ui/ui_context.h"
#include "support/real_window.h"
#include "support/test_session.h"

namespace {

// True for a file or a directory alike, and false whenever stat fails, whatever the cause.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Replaces what a line edit holds, from the keyboard.
void Retype(QLineEdit* edit, const char* text) {
  // Works through key events so that the field's own typing limits apply to the new text. An empty
  // text leaves the field blank, since the old content is already deleted.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Drives the dialog alone, without a session: four fields are filled with poor input, the save is
// refused, and the values are then corrected until Enter is accepted.
TEST(ClientSettingsDialog, WrongValuesKeepItOpenWithTheReasons) {
  // The values are positional: name, period end (MMDDYY), fiscal year end (MMDD), first income
  // account, then the switches for payables, advanced payroll and the time log.
  ClientFields initial{"Acme", "013127", "1231", "4000", false, false, false};
  ClientSettingsDialog dialog(initial, QStringLiteral("Client Settings (ACME)"));
  dialog.show();
  // Keyboard focus is only reported for an active window, so the focus checks below would be
  // unreliable without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(QApplication::focusWidget(), dialog.NameEdit());

  // Typing limits: digits only in the dates, capitals in the account.
  Retype(dialog.PeriodEndEdit(), "02a3027x");
  // The letters a and x are dropped while typing, which leaves 023027: a well-formed entry that is
  // not a real date.
  EXPECT_EQ(dialog.PeriodEndEdit()->text(), QStringLiteral("023027"));
  Retype(dialog.FirstIncomeEdit(), "ab1234567");
  // Capitalised and cut off at six characters, so the digits 567 are lost.
  EXPECT_EQ(dialog.FirstIncomeEdit()->text(), QStringLiteral("AB1234"));
  // December 15 is a real date but not the end of a month, so it passes the typing limits and is
  // caught only on saving.
  Retype(dialog.FiscalYearEndEdit(), "1215");
  Retype(dialog.NameEdit(), "");

  QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);  // Enter saves, when it can
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_TRUE(dialog.ErrorLabel()->isVisible());
  // One refused save lists all the reasons together in a single label, so each is searched for as
  // a part of its text.
  const std::string errors = dialog.ErrorLabel()->text().toStdString();
  EXPECT_NE(errors.find("The client name is empty."), std::string::npos) << errors;
  // 023027 stands for February 30, 2027, and 2027 is not a leap year.
  EXPECT_NE(errors.find("February has 28 days."), std::string::npos) << errors;
  EXPECT_NE(errors.find("The fiscal year end 1215 is not the last day of a month"), std::string::npos) << errors;
  EXPECT_EQ(QApplication::focusWidget(), dialog.NameEdit());  // the first wrong field
  Picture(&dialog, "client-settings-errors");

  QTest::keyClicks(dialog.NameEdit(), "Acme Consulting");
  // A corrected value loses its reason as it is typed.
  EXPECT_EQ(dialog.ErrorLabel()->text().toStdString().find("client name"), std::string::npos);
  // The label stays because the two date fields are still wrong; only the reason for the name has
  // gone.
  EXPECT_TRUE(dialog.ErrorLabel()->isVisible());
  Retype(dialog.PeriodEndEdit(), "022928");  // 2028 is a leap year
  Retype(dialog.FiscalYearEndEdit(), "0630");
  // Correcting the last wrong field hides the label straight away, without another attempt to
  // save.
  EXPECT_FALSE(dialog.ErrorLabel()->isVisible());
  // Tab walks the fields, then the switches: Space turns one on.
  dialog.FirstIncomeEdit()->setFocus();
  QTest::keyClick(dialog.FirstIncomeEdit(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.RetainedEarningsEdit());
  QTest::keyClick(dialog.RetainedEarningsEdit(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.PayablesBox());
  QTest::keyClick(dialog.PayablesBox(), Qt::Key_Space);
  QTest::keyClick(dialog.PayablesBox(), Qt::Key_Tab);
  // Tab passes over advanced payroll without Space, so it stays off. That gives true, false, true
  // for the switches in the final comparison.
  QTest::keyClick(dialog.AdvancedPayrollBox(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.TimeLogBox());
  QTest::keyClick(dialog.TimeLogBox(), Qt::Key_Space);
  Picture(&dialog, "client-settings");
  // Enter saves from a check box as well, not only from the text fields.
  QTest::keyClick(dialog.TimeLogBox(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Fields(), (ClientFields{"Acme Consulting", "022928", "0630", "AB1234", true, false, true}));
}

// A client started as the program starts it, with its window.
struct RunningClient : RealWindowTest {
  // Declared before the session, so it is destroyed after it and the directory outlives the
  // session that uses it.
  TempDir dir;
  PostingSession session;

  void SetUp() override {
    ClientFixture client("SET");
    ClientSetup setup;
    setup.name = "SETTINGS TEST";
    setup.periodEnd = "113026";
    // With the time log off, the sessions of these tests write no entries to it.
    setup.timeLogFlag = 'N';
    client.WriteClient(setup);
    // The flag after the name tells a postable account from a heading. 3000 is the only heading
    // here, and the retained earnings test relies on that.
    client.AddAccounts({{"1010", "CASH", true, "", 0, 0, 0, 0, AccountKind::Asset},
                        {"3000", "EQUITY", false, "", 0, 0, 0, 0, AccountKind::Equity},
                        {"3900", "RETAINED EARNINGS", true, "", 0, 0, 0, 0, AccountKind::Equity},
                        {"4010", "SALES", true, "", 0, 0, 0, 0, AccountKind::Income}});
    StartTestSession(session, "SET");
    OpenWindow(session, false);
  }
  void TearDown() override {
    // The window works on the session, so it has to close before the session is ended.
    CloseWindow();
    EndSessionCore(session);
  }
  // Searches the actions directly inside each menu of the menu bar, not submenus, by the command
  // id stored as the action's data. Returns null when none carries it, so callers check before
  // use.
  QAction* MenuAction(int id) {
    for (QAction* title : window->MenuBar()->actions())
      if (title->menu())
        for (QAction* a : title->menu()->actions())
          if (a->data().toInt() == id) return a;
    return nullptr;
  }
  // The cast is unchecked and relies on the heading control being a QLabel.
  std::string Heading() { return static_cast<QLabel*>(window->Control(kHeading))->text().toStdString(); }
};

// Follows one change to the three places it must reach: the running session, the heading on the
// window and the CLIENT file. A cancelled change must reach none of them.
TEST_F(RunningClient, BooksMenuSettingsAreSavedAndTakenUpAtOnce) {
  EXPECT_EQ(Heading(), "Current Period Postings for period ending: 11/30/26");
  const std::vector<std::uint8_t> before = FileBytes("SET/CLIENT");
  QAction* item = MenuAction(IdOf(CommandId::ClientSettings));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "&Client Settings...");

  // Armed before the menu item is triggered, because trigger() does not return until the dialog
  // has closed.
  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Client Settings (SET)");
    EXPECT_EQ(d->NameEdit()->text().toStdString(), "SETTINGS TEST");
    EXPECT_EQ(d->PeriodEndEdit()->text().toStdString(), "113026");
    EXPECT_EQ(d->FiscalYearEndEdit()->text().toStdString(), "1231");
    EXPECT_EQ(d->FirstIncomeEdit()->text().toStdString(), "4000");
    EXPECT_TRUE(d->PayablesBox()->isChecked());
    Retype(d->PeriodEndEdit(), "123126");
    Retype(d->FirstIncomeEdit(), "4010");
    QTest::keyClick(d->FirstIncomeEdit(), Qt::Key_Return);
  });
  item->trigger();

  EXPECT_EQ(session.client.periodEnd, "123126");
  // The session keeps account numbers padded with blanks to six characters, while the dialog shows
  // and takes them without the padding.
  EXPECT_EQ(session.client.firstIncomeAccount, "4010  ");
  // With a fiscal year ending 1231, a period ending in December is the twelfth.
  EXPECT_EQ(session.client.periodInYear, 12);
  EXPECT_EQ(Heading(), "Current Period Postings for period ending: 12/31/26");
  ClientFields stored;
  ASSERT_TRUE(ReadClientFields("SET", stored));
  EXPECT_EQ(stored.periodEnd, "123126");
  EXPECT_EQ(stored.name, "SETTINGS TEST");
  // Only the two fields changed.
  std::vector<std::uint8_t> after = FileBytes("SET/CLIENT");
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  // Adds one for each byte that differs, so a save that rewrote unrelated parts of the file would
  // push the total above the expected three.
  for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 2 + 1);  // 113026 -> 123126 in the date, 4000 -> 4010 in the account

  // Cancel (Esc) changes nothing.
  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) {
    Retype(d->PeriodEndEdit(), "013127");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  item->trigger();
  EXPECT_EQ(session.client.periodEnd, "123126");
  // The whole file is compared with its state after the first save, so the discarded 013127 must
  // have left no trace.
  EXPECT_EQ(FileBytes("SET/CLIENT"), after);
}

// Guards against a client whose fiscal year can never close: the dialog
// shows the retained earnings account, keeps it through a save, and sets
// it only to a postable equity account of the chart.
TEST_F(RunningClient, BooksMenuSettingsShowAndSetTheRetainedEarningsAccount) {
  // Set directly in the file after the session has started. The dialog showing 3900 below
  // therefore means it fills its fields from the file.
  ClientFields fields;
  ASSERT_TRUE(ReadClientFields("SET", fields));
  fields.retainedEarningsAccount = "3900";
  // False is the good result here: the call reports failure as true.
  ASSERT_FALSE(WriteClientFields("SET", fields));
  QAction* item = MenuAction(IdOf(CommandId::ClientSettings));
  ASSERT_NE(item, nullptr);

  // A save of another field keeps the account.
  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) {
    EXPECT_EQ(d->RetainedEarningsEdit()->text().toStdString(), "3900");
    Retype(d->NameEdit(), "RENAMED");
    QTest::keyClick(d->NameEdit(), Qt::Key_Return);
  });
  item->trigger();
  ASSERT_TRUE(ReadClientFields("SET", fields));
  EXPECT_EQ(fields.name, "RENAMED");
  EXPECT_EQ(fields.retainedEarningsAccount, "3900");

  const std::vector<std::uint8_t> before = FileBytes("SET/CLIENT");
  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) {
    // One entry for each way to be refused: an asset account, an equity heading and a number
    // missing from the chart. 3000 is of the right kind, so only its being a heading rules it out.
    struct Refusal {
      const char* typed;
      const char* reason;
    } refusals[] = {
        {"1010", "The retained earnings account 1010 is an asset account; it must be an equity account."},
        {"3000", "The retained earnings account 3000 is a heading; the year's net income needs an account that "
                 "accepts postings."},
        {"3950", "The retained earnings account 3950 is not in the chart of accounts."},
    };
    // All three are tried in the same open dialog. The exact text comparison also shows that the
    // reason for the previous account does not linger beside the new one.
    for (const Refusal& r : refusals) {
      Retype(d->RetainedEarningsEdit(), r.typed);
      QTest::keyClick(d->RetainedEarningsEdit(), Qt::Key_Return);
      EXPECT_TRUE(d->isVisible());
      EXPECT_EQ(d->ErrorLabel()->text().toStdString(), r.reason);
      EXPECT_EQ(QApplication::focusWidget(), d->RetainedEarningsEdit());
    }
    // Brings back the first refusal for the picture, since the loop ended on 3950.
    Retype(d->RetainedEarningsEdit(), "1010");
    QTest::keyClick(d->RetainedEarningsEdit(), Qt::Key_Return);
    Picture(d, "client-settings-retained-earnings");
    d->reject();
  });
  item->trigger();
  EXPECT_EQ(FileBytes("SET/CLIENT"), before);

  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) {
    Retype(d->RetainedEarningsEdit(), "");
    QTest::keyClick(d->RetainedEarningsEdit(), Qt::Key_Return);  // blank: none
  });
  item->trigger();
  ASSERT_TRUE(ReadClientFields("SET", fields));
  EXPECT_EQ(fields.retainedEarningsAccount, "");
}

// Goes through the start-up path for a directory that does not exist: the question, the settings,
// the choice of chart and the creation, then opens a session on the result.
TEST(NewClientAtStartUp, AskedSetUpAndWrittenWithTheStandardChart) {
  TempDir dir;
  WhenShown<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle().toStdString(), kNewClientTitle);
    EXPECT_EQ(box->text().toStdString(), NewClientQuestion("NEWCO"));
    Picture(box, "new-client-question");
    box->button(QMessageBox::Yes)->click();
  });
  auto settings = [](ClientSettingsDialog* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "New Client (NEWCO)");
    EXPECT_EQ(d->FiscalYearEndEdit()->text().toStdString(), "1231");
    EXPECT_EQ(d->PeriodEndEdit()->text().size(), 6);  // this month's end
    QTest::keyClicks(d->NameEdit(), "New Company");
    Retype(d->PeriodEndEdit(), "033127");
    // The wait for the chart question can follow the key here, because that question appears only
    // once the settings dialog has closed and this handler has returned. Armed at the start of the
    // test, it would have taken the first message box instead.
    QTest::keyClick(d->PeriodEndEdit(), Qt::Key_Return);
    WhenShown<QMessageBox>([](QMessageBox* box) {
      EXPECT_EQ(box->text().toStdString(), StarterChartQuestion("New Company"));
      Picture(box, "starter-chart-question");
      box->findChild<QPushButton*>(QStringLiteral("standardChart"))->click();
    });
  };
  WhenShown<ClientSettingsDialog>(settings);

  EXPECT_EQ(OfferNewClient("NEWCO"), NewClientOutcome::Created);
  ClientFields fields;
  ASSERT_TRUE(ReadClientFields("NEWCO", fields));
  EXPECT_EQ(fields.name, "New Company");
  EXPECT_EQ(fields.periodEnd, "033127");
  // Neither account was typed in the dialog; both come with the standard chart.
  EXPECT_EQ(fields.firstIncomeAccount, kStandardFirstIncomeAccount);
  EXPECT_EQ(fields.retainedEarningsAccount, kStandardRetainedEarningsAccount);
  // The chart file holds one record of 213 bytes per account and nothing else, so its size follows
  // from the number of accounts.
  EXPECT_EQ(FileBytes("NEWCO/GLCOA").size(), StandardChart().size() * 213);
  EXPECT_TRUE(CheckClient("NEWCO").empty());
  // Creating a client makes no posting journal.
  EXPECT_FALSE(Exists("NEWCO/POSTING.JNL"));

  // The session then opens on it as on any client.
  PostingSession session;
  StartStatus status = StartTestSession(session, "NEWCO");
  EXPECT_TRUE(status.journalWritable);
  EXPECT_EQ(session.client.periodEnd, "033127");
  EndSessionCore(session);

  // An existing directory is not asked about.
  EXPECT_EQ(OfferNewClient("newco"), NewClientOutcome::Exists);
}

// The retained earnings account typed for a new client is judged by the
// chart it starts with; a wrong one makes nothing and says why.
TEST(NewClientAtStartUp, ARetainedEarningsAccountTheStandardChartRefusesMakesNothing) {
  TempDir dir;
  WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) {
    // Unlike the dialog of an existing client, this one closes on 1010, because there is no chart
    // to judge it by until the next question is answered. The refusal comes as a separate warning.
    QTest::keyClicks(d->NameEdit(), "Wrong Equity");
    QTest::keyClicks(d->RetainedEarningsEdit(), "1010");
    QTest::keyClick(d->RetainedEarningsEdit(), Qt::Key_Return);
    WhenShown<QMessageBox>([](QMessageBox* box) {
      box->findChild<QPushButton*>(QStringLiteral("standardChart"))->click();
      WhenShown<QMessageBox>([](QMessageBox* warning) {
        EXPECT_EQ(warning->text().toStdString(),
                  "The retained earnings account 1010 is an asset account; it must be an equity account. "
                  "The client was not created.");
        Picture(warning, "new-client-retained-earnings-refused");
        warning->button(QMessageBox::Ok)->click();
      });
    });
  });
  EXPECT_EQ(OfferNewClient("WRONG"), NewClientOutcome::Failed);
  EXPECT_FALSE(Exists("WRONG"));
}

// Leaves the set-up at each point where the user can back out: the first question, the settings
// dialog and the chart question. All count as declined, and none may leave a directory behind.
TEST(NewClientAtStartUp, DeclinedOrCancelledMakesNothing) {
  TempDir dir;
  WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  EXPECT_EQ(OfferNewClient("NOPE"), NewClientOutcome::Declined);
  EXPECT_FALSE(Exists("NOPE"));

  WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_EQ(OfferNewClient("NOPE"), NewClientOutcome::Declined);
  EXPECT_FALSE(Exists("NOPE"));

  // The chart question left with Esc or with Cancel: no directory, no file.
  using Leave = std::function<void(QMessageBox*)>;
  const Leave leaves[] = {
      [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
      [](QMessageBox* box) {
        // Without a Cancel button the box is still rejected after the failure is noted, so that
        // OfferNewClient can return.
        if (auto* cancel = box->findChild<QPushButton*>(QStringLiteral("cancelChart"))) return cancel->click();
        ADD_FAILURE() << "the chart question has no Cancel";
        box->reject();
      },
  };
  // Both passes use the name LEFT. A directory left over from the first would make the second
  // report that the client exists instead of asking.
  for (const Leave& leave : leaves) {
    WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    // The way of leaving is copied into both nested handlers, as they run later, from inside
    // OfferNewClient.
    WhenShown<ClientSettingsDialog>([leave](ClientSettingsDialog* d) {
      QTest::keyClicks(d->NameEdit(), "Left");
      QTest::keyClick(d->NameEdit(), Qt::Key_Return);
      WhenShown<QMessageBox>([leave](QMessageBox* box) {
        EXPECT_EQ(box->text().toStdString(), StarterChartQuestion("Left"));
        leave(box);
      });
    });
    EXPECT_EQ(OfferNewClient("LEFT"), NewClientOutcome::Declined);
    EXPECT_FALSE(Exists("LEFT"));
  }

  // The empty chart, chosen with its own button.
  WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  WhenShown<ClientSettingsDialog>([](ClientSettingsDialog* d) {
    QTest::keyClicks(d->NameEdit(), "Plain");
    QTest::keyClick(d->NameEdit(), Qt::Key_Return);
    WhenShown<QMessageBox>([](QMessageBox* box) {
      Picture(box, "starter-chart-question-with-cancel");
      box->findChild<QPushButton*>(QStringLiteral("emptyChart"))->click();
    });
  });
  EXPECT_EQ(OfferNewClient("PLAIN"), NewClientOutcome::Created);
  // An empty chart has no records, and with no accounts to point at, both account fields stay
  // blank.
  EXPECT_TRUE(FileBytes("PLAIN/GLCOA").empty());
  ClientFields fields;
  ASSERT_TRUE(ReadClientFields("PLAIN", fields));
  EXPECT_EQ(fields.firstIncomeAccount, "");
  EXPECT_EQ(fields.retainedEarningsAccount, "");
}

// Makes the last step of the set-up fail, after every question has been answered, and checks the
// message, the outcome and the directory.
TEST(NewClientAtStartUp, ASetUpThatFailsSaysWhyAndLeavesNoDirectory) {
  TempDir dir;
  std::string warning;
  WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  WhenShown<ClientSettingsDialog>([&warning](ClientSettingsDialog* d) {
    QTest::keyClicks(d->NameEdit(), "Failing");
    QTest::keyClick(d->NameEdit(), Qt::Key_Return);
    WhenShown<QMessageBox>([&warning](QMessageBox* chart) {
      // The warning follows the chart question.
      WhenShown<QMessageBox>([&warning](QMessageBox* box) {
        // The text is copied before the box is accepted, as the box may be gone by the time the
        // test compares it.
        warning = box->text().toStdString();
        Picture(box, "new-client-failed");
        box->accept();
      });
      chart->findChild<QPushButton*>(QStringLiteral("standardChart"))->click();
    });
  });
  NewClientOutcome outcome;
  {
    // The fault is confined to this block, so the file checks further down run on the ordinary
    // file system.
    FaultyFileSystem fs;
    fs.FailNth(FsCall::Rename, 1, EIO);  // putting the built client in place
    outcome = OfferNewClient("FAILCO");
    // Confirms that the planted fault was reached, so the failure cannot be put down to something
    // else.
    EXPECT_TRUE(fs.Fired());
  }
  EXPECT_EQ(outcome, NewClientOutcome::Failed);
  EXPECT_EQ(warning, "The client was not created. The client directory FAILCO could not be put in place "
                     "(Input/output error). Nothing was changed.");
  EXPECT_FALSE(Exists("FAILCO"));
  // Nothing of the attempt is left beside it.
  DIR* here = ::opendir(".");
  ASSERT_NE(here, nullptr);
  // Counts everything but the . and .. entries. Zero also rules out a partly built client under a
  // temporary name, which the check for FAILCO alone would miss.
  int entries = 0;
  while (dirent* e = ::readdir(here)) entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  ::closedir(here);
  EXPECT_EQ(entries, 0);
}

}  // namespace
