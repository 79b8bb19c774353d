#include "qt/payroll_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <ctime>
#include <functional>
#include <memory>

#include "payroll/employee.h"
#include "qt/dialog_units.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/journal_store.h"
#include "store/start_up.h"
#include "support/fake_screen.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/dialogs/payroll_dialog.h"
#include "ui/commands/posting_controller.h"
#include "support/test_session.h"

namespace {

const LocalClock kClock = FixedClock(2026, 1, 1);

// Runs act on the payroll dialog once it is up and has the focus; a dialog
// still open after ten seconds is closed so that a failure cannot hang. The
// timers die with the object, so they never reach another test's dialog.
class WhenShown {
 public:
  explicit WhenShown(std::function<void(PayrollDialogWindow*)> act) : act_(std::move(act)) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<PayrollDialogWindow*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      poll_.stop();
      dialog->activateWindow();
      if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "the dialog never became active";
      act_(dialog);
    });
    poll_.start();
    safety_.setSingleShot(true);
    QObject::connect(&safety_, &QTimer::timeout, [] {
      ADD_FAILURE() << "the dialog was still open";
      if (auto* w = qobject_cast<PayrollDialogWindow*>(QApplication::activeModalWidget()))
        w->close();
    });
    safety_.start(10000);
  }

 private:
  std::function<void(PayrollDialogWindow*)> act_;
  QTimer poll_;
  QTimer safety_;
};

class QtPayrollDialogTest : public FakeScreenTest {
 protected:
  QtPayrollDialogTest() : FakeScreenTest(&payroll) {}

  QtPayrollDialog payroll;
  PostingController controller{ui};

  void SetUp() override {
    WriteAdvancedPayrollClient(client, {{.number = "2100", .description = "FICA PAYABLE"},
                                        {.number = "2110", .description = "FEDERAL WITHHOLDING"},
                                        {.number = "2120", .description = "STATE WITHHOLDING"},
                                        {.number = "5000", .description = "WAGES"}});
    StartTestSession(session, "DEMO", kClock);
    window.Attach(&controller);
    window.SetText(kRecordNumberField, FormatNumber("####", 1));
    window.SetText(kJournalField, "PR");
    window.SetText(kDateField, "120102");
    window.SetText(kReferenceField, "1001");
    window.SetText(kDescriptionField, "/AB");
    ASSERT_TRUE(LoadEmployee(session, "AB"));
  }
};

// The real dialog driven by keys: Enter walks the boxes, typing updates the
// FICA and net check at once, and Done posts what was typed.
TEST_F(QtPayrollDialogTest, KeysFillTheCheckAndDonePostsIt) {
  WhenShown script([](PayrollDialogWindow* d) {
    DialogUnits du(WindowFont());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Advanced Payroll Dialog (DEMO)"));
    EXPECT_EQ(d->size(), du.Size(270, 220));
    EXPECT_EQ(d->Box(kPayGrossPay)->geometry(), du.Rect(120, 57, 60, 12));
    EXPECT_EQ(d->Label(kPayEmployeeName)->text(), QStringLiteral("ALICE BAKER"));
    EXPECT_EQ(d->Label(108)->text(), QStringLiteral("Federal W/H       "));
    EXPECT_NE(d->findChild<QLabel*>(QStringLiteral("picture21")), nullptr);
    EXPECT_EQ(d->Label(101)->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(d->Label(kPayNetCheck)->palette().color(QPalette::Window), QColor(68, 68, 128));
    EXPECT_TRUE(d->DoneButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d->Box(kPayCheckNumber));
    EXPECT_EQ(d->Box(kPayCheckNumber)->text(), QStringLiteral("1001"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->Box(kPayGrossPay));
    QTest::keyClicks(QApplication::focusWidget(), "1000.00");
    EXPECT_EQ(d->Box(kPayFica)->text(), QStringLiteral("-76.50"));
    EXPECT_EQ(d->Label(kPayNetCheck)->text(), QStringLiteral("923.50"));

    // The gross pay account is filled, so Enter skips it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->Box(kPayTips));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), d->Box(kPayFederal));
    QTest::keyClicks(QApplication::focusWidget(), "-120.00");
    EXPECT_EQ(d->Label(kPayNetCheck)->text(), QStringLiteral("803.50"));

    // Tab follows the layout, and the FICA box is not a stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d->Box(kPayFederalAccount));

    QByteArray shot = qgetenv("PAYROLL_DIALOG_SCREENSHOT");
    if (!shot.isEmpty()) d->grab().save(QString::fromLocal8Bit(shot));

    QTest::mouseClick(d->DoneButton(), Qt::LeftButton);
  });

  EXPECT_EQ(RunPayrollDialog(ui), "1");

  ASSERT_EQ(session.recordCount, 3);
  const std::string base = FixedText("/AB ALICE BAKER", 22);
  struct Expected {
    std::string description, account;
    MoneyCents cents;
  };
  const Expected lines[] = {{base + " GP", "5000  ", 100000},
                            {base + " FI", "2100  ", -7650},
                            {base + " FW", "2110  ", -12000}};
  for (int n = 1; n <= 3; ++n) {
    GlTranRecord r = ReadTransaction(session, n);
    EXPECT_EQ(r.description, lines[n - 1].description);
    EXPECT_EQ(r.account, lines[n - 1].account);
    EXPECT_EQ(CentsFromDouble(r.amount), lines[n - 1].cents);
    EXPECT_EQ(r.reference, "1001 ");
  }
  EXPECT_EQ(window.Text(kRecordNumberField), "   4");
}

// A refused account brings the real dialog back with everything typed and
// the refused account's text selected, so the correction is typed over it.
TEST_F(QtPayrollDialogTest, RefusedAccountComesBackSelectedWithEverythingTyped) {
  PayrollDialogWindow* first = nullptr;
  WhenShown typeTheCheck([&](PayrollDialogWindow* d) {
    first = d;
    QTest::keyClicks(d->Box(kPayGrossPay), "1000.00");
    QTest::keyClicks(d->Box(kPayFederal), "-120.00");
    d->Box(kPayFicaAccount)->selectAll();
    QTest::keyClicks(d->Box(kPayFicaAccount), "2111");
    QTest::keyClicks(d->Box(kPayState), "-35");
    QTest::mouseClick(d->DoneButton(), Qt::LeftButton);
  });
  std::unique_ptr<WhenShown> correct;
  // The second showing is a new dialog; wait for it once the first is gone.
  QTimer next;
  next.setInterval(10);
  QObject::connect(&next, &QTimer::timeout, [&] {
    auto* d = qobject_cast<PayrollDialogWindow*>(QApplication::activeModalWidget());
    if (!first || !d || d == first || correct) return;
    next.stop();
    correct = std::make_unique<WhenShown>([](PayrollDialogWindow* again) {
      EXPECT_EQ(again->Box(kPayGrossPay)->text(), QStringLiteral("1000.00"));
      EXPECT_EQ(again->Box(kPayFederal)->text(), QStringLiteral("-120.00"));
      EXPECT_EQ(again->Box(kPayState)->text(), QStringLiteral("-35"));
      EXPECT_EQ(again->Box(kPayFica)->text(), QStringLiteral("-76.50"));
      EXPECT_EQ(again->Label(kPayNetCheck)->text(), QStringLiteral("768.50"));
      EXPECT_EQ(QApplication::focusWidget(), again->Box(kPayFicaAccount));
      EXPECT_EQ(again->Box(kPayFicaAccount)->selectedText(), QStringLiteral("2111"));
      QByteArray shot = qgetenv("PAYROLL_DIALOG_SCREENSHOT");
      if (!shot.isEmpty()) again->grab().save(QString::fromLocal8Bit(shot));
      QTest::keyClicks(QApplication::focusWidget(), "2100");
      EXPECT_EQ(again->Box(kPayFicaAccount)->text(), QStringLiteral("2100"));
      QTest::mouseClick(again->DoneButton(), Qt::LeftButton);
    });
  });
  next.start();

  EXPECT_EQ(RunPayrollDialog(ui), "1");

  ASSERT_EQ(window.Messages().size(), 1u);
  EXPECT_EQ(window.Messages()[0].text, "2111 is not a valid account for Fica Payable. Please Correct");
  ASSERT_EQ(session.recordCount, 4);
  const MoneyCents cents[] = {100000, -7650, -12000, -3500};
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(CentsFromDouble(ReadTransaction(session, n).amount), cents[n - 1]) << n;
  EXPECT_EQ(ReadTransaction(session, 2).account, "2100  ");
}

// Every caption of the dialog as written, trailing blanks kept; the
// employee's code and name come from the employee file and are shown as
// stored, never read as markup (a name such as "<b>ANN</b> & CO" drew bold
// "ANN" without the tags).
// The label's own drawing, without any background.
QImage Drawn(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

TEST(PayrollDialogTexts, CaptionsAndEmployeeTextsAsWritten) {
  PayrollDialogStart start;
  start.title = "Advanced Payroll Dialog (DEMO)";
  start.employeeCode = "<i>X";
  start.employeeName = "<b>ANN</b> & CO";
  PayrollDialogWindow d(start);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Advanced Payroll Dialog (DEMO)"));

  struct Case {
    int id;
    const char* text;
  } cases[] = {{101, "Employee Code"},
               {102, "Employee Name"},
               {103, "Check Number "},
               {104, "Gross Pay "},
               {105, "Tips"},
               {106, "*"},
               {107, "Fica/Medicare"},
               {108, "Federal W/H       "},
               {110, "State W/H "},
               {113, "Misc Ded (1,2, or 3)"},
               {115, "Net Check    "},
               {kPayEmployeeCode, "<i>X"},
               {kPayEmployeeName, "<b>ANN</b> & CO"}};
  for (const Case& c : cases) {
    QLabel* label = d.Label(c.id);
    ASSERT_NE(label, nullptr) << c.id;
    EXPECT_EQ(label->text(), QString::fromLatin1(c.text)) << c.id;
    // Drawn exactly like a plain-text label with the same looks.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setText(label->text());
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setAlignment(label->alignment());
    plain.resize(label->size());
    EXPECT_EQ(Drawn(*label), Drawn(plain)) << c.id << " " << c.text;
  }

  QStringList headings;
  for (QLabel* heading : d.findChildren<QLabel*>(QStringLiteral("label198"))) headings << heading->text();
  EXPECT_EQ(headings, (QStringList{QStringLiteral("Amount"), QStringLiteral("Account")}));
  EXPECT_EQ(d.DoneButton()->text(), QStringLiteral("Done"));
  EXPECT_EQ(d.CancelButton()->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(d.Box(kPayDeductionNumber)->text(), QStringLiteral("1"));
}

// The title carries the client directory as given; Qt takes "[*]" in a
// title for its modified mark and would drop it from the title bar.
TEST(PayrollDialogTexts, TitleShowsTheClientDirectoryAsGiven) {
  for (const char* title : {"Advanced Payroll Dialog (DEMO)", "Advanced Payroll Dialog (A[*]B)",
                            "Advanced Payroll Dialog ([*][*])"}) {
    PayrollDialogStart start;
    start.title = title;
    PayrollDialogWindow d(start);
    d.winId();  // the title bar's window
    ASSERT_NE(d.windowHandle(), nullptr);
    EXPECT_EQ(d.windowHandle()->title().toStdString(), title);
  }
}

// Esc and the close button end the dialog like Cancel: nothing is posted.
// On an 8-bit display the dialog has neither the picture nor the colours.
TEST_F(QtPayrollDialogTest, EscapeAndCloseButtonCancel) {
  ui.state.display.depth = 8;
  for (bool escape : {true, false}) {
    WhenShown script([escape](PayrollDialogWindow* d) {
      EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("picture21")), nullptr);
      EXPECT_NE(d->Label(101)->palette().color(QPalette::WindowText), QColor(Qt::white));
      QTest::keyClicks(d->Box(kPayGrossPay), "50");
      if (escape) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      else d->close();
    });
    EXPECT_EQ(RunPayrollDialog(ui), "0");
    EXPECT_EQ(payroll.Window()->Result(), PayrollDialogResult::Closed);
    EXPECT_EQ(session.recordCount, 0);
    EXPECT_EQ(ui.state.currentField, kDateField);
  }
}

}  // namespace
