// Whole jobs from the keyboard on the real main window, wired as the program
// wires it, driven by key and mouse events; the client's files are checked
// afterwards. Set JP_SCREENSHOTS to a directory to keep a picture after each
// flow.

#include "store/gltran_record.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"
#include "ui/commands/posting_controller.h"
#include "ui/startup.h"
#include "ui/ui_context.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "ledger/coa_record.h"
#include "qt/dialogs/ask_text_dialog.h"
#include "qt/modules/chart_dialog.h"
#include "qt/modules/employee_dialog.h"
#include "qt/modules/party_dialog.h"
#include "payroll/employee_record.h"
#include "ledger/subledger_records.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/dialogs/selection_list_dialog.h"
#include "qt/main_window.h"
#include "qt/payroll_dialog.h"
#include "qt/posted_list_view.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "support/real_window.h"
#include "support/test_session.h"

namespace {

std::string Padded(const std::string& text, std::size_t width) { return FixedText(text, width); }

// A client with a chart, one employee and numbered lines, started the way
// the program starts it.
struct E2EClient {
  TempDir dir;
  PostingSession session;

  // adjust may change the client's settings and add to its files.
  explicit E2EClient(int lines, const std::function<void(ClientFixture&, ClientSetup&)>& adjust = {}) {
    ClientFixture client("E2E");
    ClientSetup setup;
    setup.periodEnd = "063024";
    setup.timeLogFlag = 'N';
    setup.payablesFlag = 'N';
    if (adjust) adjust(client, setup);
    client.WriteClient(setup);
    client.AddAccounts({{"1000", "CASH IN BANK"}, {"2100", "FICA PAYABLE"}, {"2110", "FEDERAL WH PAYABLE"},
                        {"2120", "STATE WH PAYABLE"}, {"5000", "RENT EXPENSE"}, {"5100", "WAGES"}});
    client.AddEmployee(fixture::Smith());
    ClientFixture::WriteFicaRates("6.2", "100000", "1.45");
    client.AddTransactions(fixture::NumberedLines(lines, "061524"));
    StartTestSession(session, "E2E");
  }
  ~E2EClient() { EndSessionCore(session); }

  GlTranRecord Stored(int n) { return StoredLine("E2E", n); }
  int StoredCount() { return ::StoredCount("E2E"); }
};

// Runs `act` on the next modal dialog of type T as soon as it is up; with
// `every`, on each one until the returned timer is deleted.
template <class T>
QTimer* WhenModal(std::function<void(T*)> act, bool every = false) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act, every] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      if (!every) {
        timer->stop();
        timer->deleteLater();
      }
      act(dialog);
    }
  });
  timer->start();
  return timer;
}

class EntryEndToEnd : public RealWindowTest {
 protected:
  std::unique_ptr<E2EClient> client;

  void StartWith(int lines, const std::function<void(ClientFixture&, ClientSetup&)>& adjust = {}) {
    client = std::make_unique<E2EClient>(lines, adjust);
    OpenWindow(client->session);
  }
  // Ends the run and starts the program again on the same client.
  void Restart() {
    CloseWindow();
    EndSessionCore(client->session);
    StartTestSession(client->session, "E2E");
    OpenWindow(client->session);
  }

  QWidget* Field(int id) { return window->Control(id); }
  // After a nested dialog the window takes the keyboard back once it is
  // active again.
  void Settle() {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Keys go where the focus is, as for a user.
  QWidget* Focused() {
    QWidget* w = QApplication::focusWidget();
    EXPECT_EQ(w, Field(window->FocusedControl()));
    return w;
  }
  void Type(const char* text) { QTest::keyClicks(Focused(), text); }
  void Key(Qt::Key key) { QTest::keyClick(Focused(), key); }
  void Enter() { Key(Qt::Key_Return); }
  // Tab moves the focus on the press; the release reaches the field the
  // focus arrived in, as it does from a keyboard.
  void Tab() {
    QTest::keyPress(Focused(), Qt::Key_Tab);
    QTest::keyRelease(Focused(), Qt::Key_Tab);
  }
  void TypeAndEnter(const char* text) {
    Type(text);
    Enter();
  }
  // Selects what the focused field holds so that typing replaces it.
  void SelectAll() { QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier); }

  QAction* MenuAction(int id) {
    for (QAction* title : window->MenuBar()->actions())
      if (title->menu())
        for (QAction* a : title->menu()->actions())
          if (a->data().toInt() == id) return a;
    return nullptr;
  }

  QPoint ListRowCenter(int row) {
    auto* view = window->ListView();
    view->scrollTo(view->model()->index(row, 0));
    return view->visualRect(view->model()->index(row, 0)).center();
  }

  void Screenshot(const char* name) {
    const char* dirName = std::getenv("JP_SCREENSHOTS");
    if (!dirName) return;
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(QString::fromLatin1(dirName) + "/" + name + ".png"));
  }
};

TEST_F(EntryEndToEnd, NewLineTypedFromTheDateToTheAmountIsPosted) {
  StartWith(3);
  ASSERT_EQ(window->FocusedControl(), kDateField);
  TypeAndEnter("18");
  EXPECT_EQ(window->Text(kDateField), "061824");
  TypeAndEnter("77");
  TypeAndEnter("Office chair");
  TypeAndEnter("5000");
  EXPECT_NE(window->Text(kInfoLine1).find("RENT EXPENSE"), std::string::npos);
  TypeAndEnter("1234");

  ASSERT_EQ(client->StoredCount(), 4);
  GlTranRecord r = client->Stored(4);
  EXPECT_EQ(r.journal, "GEN ");
  EXPECT_EQ(r.date, "061824");
  EXPECT_EQ(r.reference, "77   ");
  EXPECT_EQ(r.description, Padded("Office chair", 25));
  EXPECT_EQ(r.account, "5000  ");
  EXPECT_DOUBLE_EQ(r.amount, 12.34);
  EXPECT_EQ(window->ListCount(), 4);
  EXPECT_EQ(window->Text(kRecordNumberField), "   5");
  EXPECT_EQ(window->Text(kAmountField), "");
  EXPECT_EQ(window->FocusedControl(), kDateField);
  EXPECT_EQ(QApplication::focusWidget(), Field(kDateField));
  Screenshot("entry-new-line");
}

// Tab works almost like Enter: the defaults come from the line before and a
// non-zero amount is posted when it is tabbed out of.
TEST_F(EntryEndToEnd, LineTabbedThroughIsPosted) {
  StartWith(3);
  Type("17");
  Tab();
  EXPECT_EQ(window->Text(kDateField), "061724");
  ASSERT_EQ(window->FocusedControl(), kReferenceField);
  Tab();  // empty: the reference of the line before, as it is
  EXPECT_EQ(window->Text(kReferenceField), "3    ");
  Type("Tabbed");
  Tab();
  Tab();  // empty: the account of the line before
  ASSERT_EQ(window->FocusedControl(), kAmountField);
  Type("250");
  Tab();
  ASSERT_EQ(client->StoredCount(), 4);
  GlTranRecord r = client->Stored(4);
  EXPECT_EQ(r.date, "061724");
  EXPECT_EQ(r.reference, "3    ");
  EXPECT_EQ(r.description, Padded("Tabbed", 25));
  EXPECT_EQ(r.account, "5000  ");
  EXPECT_DOUBLE_EQ(r.amount, 2.50);
  EXPECT_EQ(window->FocusedControl(), kDateField);
  Screenshot("entry-tabbed");
}

TEST_F(EntryEndToEnd, RecordLoadedByNumberIsChangedAndRewritten) {
  StartWith(3);
  QTest::mouseClick(Field(kRecordNumberField), Qt::LeftButton);
  SelectAll();
  TypeAndEnter("2");
  EXPECT_EQ(window->FocusedControl(), kJournalField);
  EXPECT_EQ(window->Text(kDescriptionField), Padded("Line 2", 25));
  for (int i = 0; i < 4; ++i) Enter();  // journal, date, reference, description
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  TypeAndEnter("5100");
  SelectAll();
  TypeAndEnter("999");
  ASSERT_EQ(client->StoredCount(), 3);
  GlTranRecord r = client->Stored(2);
  EXPECT_EQ(r.description, Padded("Line 2", 25));
  EXPECT_EQ(r.account, "5100  ");
  EXPECT_DOUBLE_EQ(r.amount, 9.99);
  EXPECT_EQ(client->Stored(3).description, Padded("Line 3", 25));
  EXPECT_EQ(window->Text(kRecordNumberField), "   4");
  Screenshot("entry-rewritten");
}

// A rewrite rebuilds the list with its first line at the top; the end of the
// list is brought back into view at once, so a click lands on the line the
// user sees under the mouse.
TEST_F(EntryEndToEnd, ListShowsItsEndRightAfterARewriteAndAClickSelectsTheLineUnderTheMouse) {
  StartWith(16);
  QTest::mouseClick(Field(kRecordNumberField), Qt::LeftButton);
  SelectAll();
  TypeAndEnter("16");
  for (int i = 0; i < 5; ++i) Enter();  // journal, date, reference, description, account
  ASSERT_EQ(window->FocusedControl(), kAmountField);
  SelectAll();
  TypeAndEnter("300");
  ASSERT_DOUBLE_EQ(client->Stored(16).amount, 3.00);
  QTest::qWait(20);
  // Record count - 12 at the top, as far as the list can scroll.
  auto* view = window->ListView();
  EXPECT_EQ(window->ListTopIndex(), std::min(16 - 13, view->verticalScrollBar()->maximum()));
  EXPECT_GT(window->ListTopIndex(), 0);
  Screenshot("entry-rewritten-list-end");

  const QPoint line10 = view->visualRect(view->model()->index(9, 0)).center();
  ASSERT_TRUE(view->viewport()->rect().contains(line10));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line10);
  EXPECT_EQ(window->ListSelectedText().substr(0, 4), "0010");
}

TEST_F(EntryEndToEnd, DoubleClickDeleteAnsweredYes) {
  StartWith(20);
  int questions = 0;
  std::string question;
  // Every box is answered and counted, so a second question would show.
  std::unique_ptr<QTimer> answering(WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        question = box->text().toStdString();
        box->button(++questions == 1 ? QMessageBox::Yes : QMessageBox::No)->click();
      },
      true));
  auto* view = window->ListView();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, ListRowCenter(11));
  QTest::qWait(50);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(question, "Delete record   12 ?");
  ASSERT_EQ(client->StoredCount(), 19);
  EXPECT_EQ(client->Stored(12).description, Padded("Line 13", 25));
  EXPECT_EQ(window->ListCount(), 19);
  EXPECT_EQ(window->Text(kRecordNumberField), "  20");
  EXPECT_EQ(window->FocusedControl(), kDateField);
  Screenshot("entry-deleted");
}

// A click on a line and then into a field asks once; No keeps the line and
// drops the selection.
TEST_F(EntryEndToEnd, ClickThenClickIntoAFieldAnsweredNo) {
  StartWith(20);
  int questions = 0;
  std::string question;
  std::unique_ptr<QTimer> answering(WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        ++questions;
        question = box->text().toStdString();
        box->button(QMessageBox::No)->click();
      },
      true));
  auto* view = window->ListView();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ListRowCenter(11));
  EXPECT_EQ(window->ListSelectedText().substr(0, 4), "0012");
  QTest::mouseClick(Field(kDescriptionField), Qt::LeftButton);
  QTest::qWait(50);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(question, "Delete record   12 ?");
  EXPECT_EQ(client->StoredCount(), 20);
  EXPECT_EQ(window->ListCount(), 20);
  EXPECT_EQ(window->ListLine(11).substr(0, 4), "0012");
  EXPECT_EQ(window->ListSelectedText(), "");
  EXPECT_EQ(window->FocusedControl(), kDateField);
  Screenshot("entry-delete-no");
}

// The question that follows a click on a line and a click into a field
// has No as its default, so a reflex Enter keeps the line; the list stays
// where it was, its last line in view.
TEST_F(EntryEndToEnd, ReflexEnterOnTheDeleteQuestionKeepsTheLineAndTheListsEnd) {
  StartWith(20);
  QTest::qWait(20);  // the first event has brought the end of the list into view
  auto* view = window->ListView();
  const int top = window->ListTopIndex();
  ASSERT_GT(top, 0);
  int questions = 0;
  std::string defaultButton;
  std::unique_ptr<QTimer> answering(WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        ++questions;
        if (box->defaultButton()) defaultButton = box->defaultButton()->text().remove(QLatin1Char('&')).toStdString();
        // Enter goes to the box itself, active or not on a busy machine.
        QTest::keyClick(box, Qt::Key_Return);
      },
      true));
  const QPoint line12 = view->visualRect(view->model()->index(11, 0)).center();
  ASSERT_TRUE(view->viewport()->rect().contains(line12));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line12);
  ASSERT_EQ(window->ListSelectedText().substr(0, 4), "0012");
  QTest::mouseClick(Field(kDescriptionField), Qt::LeftButton);
  QTest::qWait(50);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(defaultButton, "No");
  EXPECT_EQ(client->StoredCount(), 20);
  EXPECT_EQ(window->ListCount(), 20);
  EXPECT_EQ(window->ListLine(11).substr(0, 4), "0012");
  EXPECT_EQ(window->ListTopIndex(), top);
  // Rows are wider than the viewport (the list scrolls sideways); only the
  // rows' heights are compared.
  const QRect last = view->visualRect(view->model()->index(19, 0));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), view->viewport()->rect().bottom());
  Screenshot("entry-delete-reflex-enter");
}

// Insert Record can be left with Esc: no insert starts and nothing is
// refused. (A dialog that ignored Esc is closed with OK after a while, so
// the test fails instead of hanging.)
TEST_F(EntryEndToEnd, InsertQuestionLeftWithEscStartsNoInsert) {
  StartWith(20);
  int boxes = 0;
  std::unique_ptr<QTimer> answering(WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        ++boxes;
        box->button(QMessageBox::Ok)->click();
      },
      true));
  bool escapeIgnored = false;
  WhenModal<AskTextDialog>([&](AskTextDialog* d) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QTest::keyClicks(d->TextBox(), "5");
    QTest::keyClick(d->TextBox(), Qt::Key_Escape);
    if (d->isVisible()) {
      escapeIgnored = true;
      d->OkButton()->click();
    }
  });
  QAction* insert = MenuAction(409);
  ASSERT_NE(insert, nullptr);
  insert->trigger();
  Settle();
  EXPECT_FALSE(escapeIgnored);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(window->Text(kEntryCaption), "Add / Edit Postings");
  EXPECT_EQ(window->Text(kRecordNumberField), "  21");
  EXPECT_EQ(window->FocusedControl(), kDateField);
  TypeAndEnter("0610");
  TypeAndEnter("500");
  TypeAndEnter("After Esc");
  TypeAndEnter("5100");
  TypeAndEnter("100");
  ASSERT_EQ(client->StoredCount(), 21);
  EXPECT_EQ(client->Stored(21).description, Padded("After Esc", 25));
  EXPECT_EQ(client->Stored(5).description, Padded("Line 5", 25));
}

// Esc with a typed line asks first; a reflex Enter answers No (the default)
// and the line stays, the focus where it was. The close box asks the same,
// and Yes ends the run with nothing posted.
TEST_F(EntryEndToEnd, ClosingWithATypedLineAsksFirst) {
  StartWith(3);
  TypeAndEnter("18");
  Type("77");
  std::vector<std::string> questions;
  std::string defaultButton;
  std::unique_ptr<QTimer> answering(WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        questions.push_back(box->text().toStdString());
        if (box->defaultButton())
          defaultButton = box->defaultButton()->text().remove(QLatin1Char('&')).toStdString();
        if (questions.size() == 1) {
          if (const char* dir = std::getenv("JP_SCREENSHOTS")) {
            EXPECT_TRUE(box->grab().save(QString::fromLatin1(dir) + "/close-question.png"));
          }
          // Enter goes to the box itself, active or not on a busy machine.
          QTest::keyClick(box, Qt::Key_Return);
        } else {
          box->button(QMessageBox::Yes)->click();
        }
      },
      true));
  Key(Qt::Key_Escape);
  Settle();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("has not been posted"), std::string::npos) << questions[0];
  EXPECT_EQ(defaultButton, "No");
  EXPECT_FALSE(window->IsClosed());
  EXPECT_EQ(window->Text(kDateField), "061824");
  EXPECT_EQ(window->Text(kReferenceField), "77");
  EXPECT_EQ(window->FocusedControl(), kReferenceField);

  int closed = 0;
  QObject::connect(window.get(), &QtMainWindow::closed, [&] { ++closed; });
  window->close();
  QTest::qWait(20);
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_TRUE(window->IsClosed());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(client->StoredCount(), 3);
}

// With nothing typed the run ends at once, as before.
TEST_F(EntryEndToEnd, ClosingWithNothingTypedAsksNothing) {
  StartWith(3);
  int questions = 0;
  std::unique_ptr<QTimer> answering(WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        ++questions;
        box->button(QMessageBox::Yes)->click();
      },
      true));
  MenuAction(429)->trigger();
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(window->IsClosed());
}

TEST_F(EntryEndToEnd, LineInsertedBeforeRecordFive) {
  StartWith(20);
  WhenModal<AskTextDialog>([](AskTextDialog* d) {
    QTest::keyClicks(d->TextBox(), "5");
    QTest::keyClick(d->TextBox(), Qt::Key_Return);
  });
  QAction* insert = MenuAction(409);
  ASSERT_NE(insert, nullptr);
  insert->trigger();
  Settle();
  EXPECT_EQ(window->Text(kEntryCaption), "Insert Record 5");
  ASSERT_EQ(window->FocusedControl(), kDateField);
  TypeAndEnter("0610");
  TypeAndEnter("500");
  TypeAndEnter("Inserted line");
  TypeAndEnter("5100");
  Screenshot("entry-insert-mode");
  TypeAndEnter("5555");
  ASSERT_EQ(client->StoredCount(), 21);
  EXPECT_EQ(client->Stored(5).description, Padded("Inserted line", 25));
  EXPECT_EQ(client->Stored(5).date, "061024");
  EXPECT_DOUBLE_EQ(client->Stored(5).amount, 55.55);
  EXPECT_EQ(client->Stored(6).description, Padded("Line 5", 25));
  EXPECT_EQ(client->Stored(21).description, Padded("Line 20", 25));
  EXPECT_EQ(window->Text(kEntryCaption), "Add / Edit Postings");
  EXPECT_EQ(window->ListCount(), 21);
  Screenshot("entry-inserted");
}

// The pay-code question left with Esc makes no payroll line: the typed
// description stays and the user is back in it.
TEST_F(EntryEndToEnd, PayCodeQuestionLeftWithEscKeepsTheDescription) {
  StartWith(3);
  TypeAndEnter("20");
  TypeAndEnter("900");
  bool left = false;
  WhenModal<AskTextDialog>([&](AskTextDialog* d) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    left = !d->isVisible();
    if (!left) d->OkButton()->click();
  });
  TypeAndEnter("/smith");
  Settle();
  EXPECT_TRUE(left);
  EXPECT_EQ(window->Text(kDescriptionField), "/SMITH");
  EXPECT_EQ(window->Text(kAccountField), "");
  EXPECT_EQ(window->FocusedControl(), kDescriptionField);
  EXPECT_EQ(client->StoredCount(), 3);
}

TEST_F(EntryEndToEnd, PayrollGrossPayLineAndItsFicaLine) {
  StartWith(3);
  TypeAndEnter("20");
  TypeAndEnter("900");
  std::string title;
  WhenModal<AskTextDialog>([&](AskTextDialog* d) {
    title = d->windowTitle().toStdString();
    QTest::keyClick(d, Qt::Key_Return);  // the first choice: gross pay
  });
  TypeAndEnter("/smith");
  Settle();
  EXPECT_EQ(title, "Payroll Pay code ");
  EXPECT_EQ(window->Text(kDescriptionField), Padded("/SMITH JOHN SMITH", 22) + " GP");
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  EXPECT_EQ(window->Text(kAccountField), "5100");
  Enter();
  TypeAndEnter("100000");
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(client->Stored(4).description, Padded("/SMITH JOHN SMITH", 22) + " GP");
  EXPECT_DOUBLE_EQ(client->Stored(4).amount, 1000.00);

  // The FICA line waits, pre-filled, in the account field.
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  EXPECT_EQ(window->Text(kDescriptionField), Padded("/SMITH JOHN SMITH", 22) + " FI");
  Screenshot("entry-payroll-fica");
  Enter();
  Enter();
  ASSERT_EQ(client->StoredCount(), 5);
  GlTranRecord fica = client->Stored(5);
  EXPECT_EQ(fica.description, Padded("/SMITH JOHN SMITH", 22) + " FI");
  EXPECT_EQ(fica.account, "2100  ");
  EXPECT_EQ(fica.date, "062024");
  EXPECT_EQ(fica.reference, "900  ");
  EXPECT_DOUBLE_EQ(fica.amount, -76.50);
  Screenshot("entry-payroll-posted");
}

// Message boxes answered as they come, their texts kept in order.
struct MessageLog {
  std::vector<std::string> texts;
  std::unique_ptr<QTimer> answering{WhenModal<QMessageBox>(
      [this](QMessageBox* box) {
        texts.push_back(box->text().toStdString());
        if (const char* dirName = std::getenv("JP_SCREENSHOTS"))
          box->grab().save(QString::fromLatin1(dirName) + "/message-" + box->windowTitle().replace(' ', '-') + ".png");
        box->button(QMessageBox::Ok)->click();
      },
      true)};
};

// Amounts typed as the list writes them post their whole value; other texts
// are refused and stay in the field.
TEST_F(EntryEndToEnd, AmountsAreTakenWholeOrRefused) {
  StartWith(3);
  MessageLog messages;
  TypeAndEnter("18");
  TypeAndEnter("77");
  TypeAndEnter("Separators");
  TypeAndEnter("5000");
  TypeAndEnter("12abc");
  Settle();
  ASSERT_EQ(messages.texts, std::vector<std::string>{"Invalid Amount"});
  EXPECT_EQ(window->FocusedControl(), kAmountField);
  EXPECT_EQ(window->Text(kAmountField), "12abc");
  EXPECT_EQ(client->StoredCount(), 3);
  Screenshot("entry-invalid-amount");
  SelectAll();
  TypeAndEnter("1,250.00");
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_DOUBLE_EQ(client->Stored(4).amount, 1250.00);
  EXPECT_EQ(messages.texts.size(), 1u);
}

// A seven-digit date is refused in the date field, not lost with the line.
TEST_F(EntryEndToEnd, SevenDigitDateIsRefused) {
  StartWith(3);
  MessageLog messages;
  TypeAndEnter("1215261");
  Settle();
  ASSERT_EQ(messages.texts, std::vector<std::string>{"Invalid Date"});
  EXPECT_EQ(window->FocusedControl(), kDateField);
  EXPECT_EQ(window->Text(kDateField), "1215261");
  // Past the date step with the mouse, the amount step refuses it.
  Key(Qt::Key_Backspace);
  TypeAndEnter("");
  TypeAndEnter("5");
  TypeAndEnter("Mouse date");
  TypeAndEnter("5000");
  QTest::mouseClick(Field(kDateField), Qt::LeftButton);
  SelectAll();
  Type("1215261");
  QTest::mouseClick(Field(kAmountField), Qt::LeftButton);
  TypeAndEnter("100");
  Settle();
  ASSERT_EQ(messages.texts, (std::vector<std::string>{"Invalid Date", "Invalid Date"}));
  EXPECT_EQ(window->FocusedControl(), kDateField);
  EXPECT_EQ(client->StoredCount(), 3);
  EXPECT_EQ(window->Text(kDescriptionField), Padded("Mouse date", 10));
  EXPECT_EQ(window->Text(kAmountField), "100");
}

// After 0.14 on R3, a description too long for one line on R4 is stored
// as a memo line and the line; the reference total under the list is R4's
// 7.00, and so it is when the program is started again. The first income
// account typed without its padding in the first period of the fiscal year
// shows its balance without the balance forward.
TEST_F(EntryEndToEnd, TotalsAfterASplitDescriptionAndTheFirstIncomeAccountTypedShort) {
  StartWith(3, [](ClientFixture& c, ClientSetup& setup) {
    setup.fiscalYearEnd = 531;  // June, the period of 063024, is the first of the year
    c.AddAccount({"4000", "SALES", true, "", 0, -5000, 0, -90000});
  });
  TypeAndEnter("18");
  TypeAndEnter("R3");
  TypeAndEnter("Small line");
  TypeAndEnter("5000");
  TypeAndEnter("14");
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(window->Text(kReferenceTotalLabel), FormatNumber("##,###,###.##", 0.14));

  TypeAndEnter("18");
  TypeAndEnter("R4");
  TypeAndEnter("Office rent for Dec quarterly supplies bought");
  TypeAndEnter("4000");
  EXPECT_EQ(window->Text(kInfoLine2), " Balance:  " + FormatNumber("###,###,###.##", -50.00));
  TypeAndEnter("700");
  ASSERT_EQ(client->StoredCount(), 6);
  EXPECT_EQ(client->Stored(5).description, Padded("Office rent for Dec ", 25));
  EXPECT_EQ(client->Stored(5).account, "*     ");
  EXPECT_EQ(client->Stored(6).description, Padded("quarterly supplies bought", 25));
  EXPECT_EQ(client->Stored(6).reference, "R4   ");
  EXPECT_DOUBLE_EQ(client->Stored(6).amount, 7.00);
  EXPECT_EQ(window->Text(kReferenceTotalLabel), FormatNumber("##,###,###.##", 7.00));
  Screenshot("totals-after-split");

  Restart();
  EXPECT_EQ(window->ListCount(), 6);
  EXPECT_EQ(window->Text(kReferenceTotalLabel), FormatNumber("##,###,###.##", 7.00));
}

// Loaded and pressed through with Enter, a posted line comes back as it was:
// a customer payment stays a payment (the invoicing picker starts on its
// own code), and a description that starts newer ones is not completed.
TEST_F(EntryEndToEnd, PostedLinePressedThroughWithEnterIsWrittenBackUnchanged) {
  StartWith(16);
  ClientFixture("E2E").AddCustomer({"C100", "Main Street Supply"});
  TypeAndEnter("18");
  TypeAndEnter("77");
  WhenModal<AskTextDialog>([](AskTextDialog* d) {
    d->Choices()->setCurrentIndex(1);  // P=Payment
    QTest::keyClick(d, Qt::Key_Return);
  });
  TypeAndEnter("$C100");
  Settle();
  TypeAndEnter("1000");
  TypeAndEnter("25000");
  ASSERT_EQ(client->StoredCount(), 17);
  const GlTranRecord payment = client->Stored(17);
  ASSERT_EQ(payment.description, Padded("$C100  Main Street Supp P", 25));

  for (int k : {17, 1}) {
    const GlTranRecord before = client->Stored(k);
    std::string offered = "(none)";
    if (k == 17) {
      WhenModal<AskTextDialog>([&](AskTextDialog* d) {
        offered = d->Choices()->currentText().toStdString();
        if (const char* dirName = std::getenv("JP_SCREENSHOTS")) {
          EXPECT_TRUE(d->grab().save(QString::fromLatin1(dirName) + "/invoicing-code-own-first.png"));
        }
        QTest::keyClick(d, Qt::Key_Return);
      });
    }
    QTest::mouseClick(Field(kRecordNumberField), Qt::LeftButton);
    SelectAll();
    TypeAndEnter(std::to_string(k).c_str());
    ASSERT_EQ(window->FocusedControl(), kJournalField);
    for (int field = kJournalField; field <= kAmountField; ++field) {
      Enter();
      if (field == kDescriptionField && k == 17) Settle();
    }
    const GlTranRecord after = client->Stored(k);
    EXPECT_EQ(after.description, before.description) << k;
    EXPECT_EQ(after.account, before.account) << k;
    EXPECT_EQ(after.reference, before.reference) << k;
    EXPECT_EQ(after.amount, before.amount) << k;
    if (k == 17) {
      EXPECT_EQ(offered, "P=Payment");
    }
  }
  EXPECT_EQ(client->StoredCount(), 17);
}

// What the description shows is posted: Tab out of "Line 2" posts Line 2
// although Line 25 starts with it, and a completion taken back with
// Backspace is not offered again.
TEST_F(EntryEndToEnd, DescriptionPostedIsTheOneTheFieldShows) {
  StartWith(25);
  TypeAndEnter("18");
  TypeAndEnter("77");
  Type("Line 2");
  EXPECT_EQ(window->Text(kPromptLine), "Enter Description of transaction <Enter>=" + Padded("Line 25", 25));
  Tab();
  EXPECT_EQ(window->Text(kDescriptionField), "Line 2");
  Type("5000");
  Tab();
  Type("100");
  Tab();
  ASSERT_EQ(client->StoredCount(), 26);
  EXPECT_EQ(client->Stored(26).description, Padded("Line 2", 25));

  TypeAndEnter("18");
  TypeAndEnter("78");
  Type("Line 18");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(window->Text(kPromptLine), "Enter Description of transaction");
  Enter();
  EXPECT_EQ(window->Text(kDescriptionField), "Line 1");
  TypeAndEnter("5000");
  TypeAndEnter("100");
  ASSERT_EQ(client->StoredCount(), 27);
  EXPECT_EQ(client->Stored(27).description, Padded("Line 1", 25));
  Screenshot("entry-description-as-shown");
}

// Characters of the bytes 80-9F typed into the window are stored as those
// bytes (they were "?" before) and the list shows them as typed.
TEST_F(EntryEndToEnd, TypedEuroDashAndQuotesAreStoredAsTheirBytesAndShown) {
  StartWith(3);
  TypeAndEnter("18");
  TypeAndEnter("77");
  // A keyboard sends such a character as a key event with its text.
  for (const QChar ch : QString::fromUtf8("\xE2\x82\xAC" "5 caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x94")) {
    if (ch.unicode() < 0x80) {
      QTest::keyClick(Focused(), static_cast<char>(ch.unicode()));
      continue;
    }
    QTest::sendKeyEvent(QTest::Press, Focused(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, Focused(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  Enter();
  TypeAndEnter("5000");
  TypeAndEnter("12");
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(client->Stored(4).description, Padded("\x80" "5 caf\xE9 \x93x\x94 \x97", 25));
  auto* view = window->ListView();
  const QString shown = view->model()->index(3, 0).data().toString();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("\xE2\x82\xAC" "5 caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x94")))
      << shown.toStdString();
  Screenshot("entry-euro-dash-quotes");
}

// F2 leaves the employee code and one blank with the cursor after them, and
// blanks at the end of a loaded field do not count toward its typing limit.
TEST_F(EntryEndToEnd, FetchedCodeAndPaddedFieldsLeaveRoomForTyping) {
  StartWith(3);
  TypeAndEnter("18");
  TypeAndEnter("77");
  WhenModal<SelectionListDialog>([](SelectionListDialog* d) {
    QTest::mouseClick(d->List()->viewport(), Qt::LeftButton, {},
                      d->List()->visualItemRect(d->List()->item(0)).center());
    QTest::mouseClick(d->Button(602), Qt::LeftButton);
  });
  Key(Qt::Key_F2);
  Settle();
  auto* description = static_cast<QLineEdit*>(Field(kDescriptionField));
  EXPECT_EQ(window->Text(kDescriptionField), "/SMITH ");
  EXPECT_EQ(description->cursorPosition(), 7);
  Type("x");
  EXPECT_EQ(window->Text(kDescriptionField), "/SMITH x");
  Screenshot("entry-fetched-code");

  // Record 1's reference is "1" and four blanks.
  QTest::mouseClick(Field(kRecordNumberField), Qt::LeftButton);
  SelectAll();
  TypeAndEnter("1");
  auto* reference = static_cast<QLineEdit*>(Field(kReferenceField));
  ASSERT_EQ(window->Text(kReferenceField), "1    ");
  QTest::mouseClick(reference, Qt::LeftButton);
  reference->setCursorPosition(1);
  Type("234");
  EXPECT_EQ(window->Text(kReferenceField).substr(0, 4), "1234");
}

}  // namespace

namespace {

// Adds an account in the chart dialog from the keyboard and closes it with
// Esc, as a user in the middle of a line would.
void AddAccountInChartDialog(ChartDialog* d, const char* number, const char* description) {
  EXPECT_TRUE(QTest::qWaitForWindowActive(d));
  QWidget* field = d->Page(0)->Field(0);
  field->setFocus();
  QTest::keyClicks(field, number);
  QTest::keyClick(field, Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), description);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(d->Page(0)->Message().toStdString(), std::string("The account ") + number + " was added.");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

}  // namespace

// ADD in the account field opens the chart; the account added there is
// accepted and posted to on the same line, without a restart.
TEST_F(EntryEndToEnd, AccountAddedFromTheAccountFieldIsPostedToAtOnce) {
  StartWith(3);
  TypeAndEnter("18");
  TypeAndEnter("7");
  TypeAndEnter("Storage unit");
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  bool shown = false;
  WhenModal<ChartDialog>([&](ChartDialog* d) {
    shown = true;
    AddAccountInChartDialog(d, "7000", "STORAGE RENT");
  });
  TypeAndEnter("add");
  ASSERT_TRUE(shown) << "ADD with Enter opens the chart";
  Settle();
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  EXPECT_EQ(window->Text(kAccountField), "");
  TypeAndEnter("7000");
  EXPECT_NE(window->Text(kInfoLine1).find("STORAGE RENT"), std::string::npos) << window->Text(kInfoLine1);
  ASSERT_EQ(window->FocusedControl(), kAmountField);
  TypeAndEnter("4500");
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(client->Stored(4).account, "7000  ");
  EXPECT_DOUBLE_EQ(client->Stored(4).amount, 45.00);
  CoaRecord account = CoaRecord::Decode(RecordBytes("E2E\\GLCOA", 213, 7).data());
  EXPECT_EQ(account.description, Padded("STORAGE RENT", 30));
  EXPECT_EQ(account.periodDebits, 4500);
  Screenshot("entry-account-added-and-posted");
}

// The same with Tab out of the account field, and from the Books menu.
TEST_F(EntryEndToEnd, ChartDialogFromTabAndFromTheBooksMenu) {
  StartWith(3);
  TypeAndEnter("18");
  TypeAndEnter("8");
  TypeAndEnter("Tabbed");
  int shown = 0;
  WhenModal<ChartDialog>([&](ChartDialog* d) {
    ++shown;
    AddAccountInChartDialog(d, "7100", "PARKING");
  });
  Type("ADD");
  Tab();
  ASSERT_EQ(shown, 1) << "ADD with Tab opens the chart";
  Settle();
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  Type("7100");
  Tab();
  ASSERT_EQ(window->FocusedControl(), kAmountField);
  Type("300");
  Tab();
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(client->Stored(4).account, "7100  ");

  QAction* item = MenuAction(601);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "Chart of &Accounts...");
  WhenModal<ChartDialog>([&](ChartDialog* d) {
    ++shown;
    AddAccountInChartDialog(d, "7200", "TOLLS");
  });
  item->trigger();
  ASSERT_EQ(shown, 2) << "the menu item opens the chart";
  Settle();
  TypeAndEnter("19");
  TypeAndEnter("9");
  TypeAndEnter("From the menu");
  TypeAndEnter("7200");
  EXPECT_NE(window->Text(kInfoLine1).find("TOLLS"), std::string::npos);
  TypeAndEnter("100");
  ASSERT_EQ(client->StoredCount(), 5);
  EXPECT_EQ(client->Stored(5).account, "7200  ");
}

// "$ADD" with Tab opens the customers; the customer added there is posted
// to on the next line: its invoice, invoice index and balance are written.
TEST_F(EntryEndToEnd, CustomerAddedFromTheDescriptionIsInvoicedAtOnce) {
  StartWith(3);
  TypeAndEnter("18");
  TypeAndEnter("77");
  ASSERT_EQ(window->FocusedControl(), kDescriptionField);
  bool shown = false;
  WhenModal<PartyDialog>([this, &shown](PartyDialog* d) {
    shown = true;
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    EXPECT_EQ(d->windowTitle().toStdString(), "Customers");
    QWidget* field = d->Page(0)->Field(0);
    field->setFocus();
    QTest::keyClicks(field, "NEW01");
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "NEW CUSTOMER");
    // Tab goes down the form's first column: contact, then phone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "Ann Lee");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "555-0100");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(d->Page(0)->Message().toStdString(), "The customer NEW01 was added.");
    if (const char* dirName = std::getenv("JP_SCREENSHOTS"))
      d->grab().save(QString::fromLatin1(dirName) + "/customer-dialog.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  Type("$ADD");
  Tab();
  Settle();
  ASSERT_TRUE(shown);
  ASSERT_EQ(window->FocusedControl(), kDescriptionField);
  SelectAll();
  WhenModal<AskTextDialog>([](AskTextDialog* d) {
    d->Choices()->setCurrentIndex(0);  // I=Invoice
    QTest::keyClick(d, Qt::Key_Return);
  });
  TypeAndEnter("$NEW01");
  Settle();
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  TypeAndEnter("1000");
  TypeAndEnter("25000");
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(client->Stored(4).description, Padded("$NEW01 NEW CUSTOMER     I", 25));
  const CustomerRecord customer = CustomerRecord::Decode(RecordBytes("E2E\\ARCUST.Fil", CustomerRecord::kSize, 1).data());
  EXPECT_EQ(customer.code, "NEW01 ");
  EXPECT_EQ(GetText(customer.raw.data() + 160, 20), Padded("Ann Lee", 20));
  EXPECT_EQ(GetText(customer.raw.data() + 111, 14), Padded("555-0100", 14));
  const InvoiceIndexEntry entry = InvoiceIndexEntry::Decode(RecordBytes("E2E\\NEW01.Rdx", InvoiceIndexEntry::kSize, 1).data());
  EXPECT_EQ(entry.reference, InvoiceIndexEntry::KeyOf("77"));
  ASSERT_EQ(entry.recordNumber, 1);
  const InvoiceRecord invoice = InvoiceRecord::Decode(RecordBytes("E2E\\arinvi.fil", InvoiceRecord::kSize, 1).data());
  EXPECT_EQ(invoice.key.substr(0, 6), "NEW01 ");
  // A debit of 250.00 to the receivables line is, as for every customer
  // posting, the ledger amount with its sign: the invoice and the balance
  // both carry it.
  EXPECT_EQ(client->Stored(4).amount, 250.00);
  EXPECT_EQ(invoice.invoiced, -25000);
  EXPECT_EQ(customer.balance, invoice.invoiced);

  // The Books menu opens the same dialog, and it shows the posted balance.
  QAction* item = MenuAction(603);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "C&ustomers...");
  std::vector<std::string> listed;
  WhenModal<PartyDialog>([&listed](PartyDialog* d) {
    QTreeWidget* list = d->Page(0)->List();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      listed.push_back((list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(2)).toStdString());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  item->trigger();
  Settle();
  EXPECT_EQ(listed, (std::vector<std::string>{"NEW01 -250.00"}));
  QAction* payees = MenuAction(604);
  ASSERT_NE(payees, nullptr);
  std::string title;
  WhenModal<PartyDialog>([&title](PartyDialog* d) {
    title = d->windowTitle().toStdString();
    if (const char* dirName = std::getenv("JP_SCREENSHOTS"))
      d->grab().save(QString::fromLatin1(dirName) + "/payee-dialog.png");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  payees->trigger();
  Settle();
  EXPECT_EQ(title, "Payees");
}

// "/ADD" opens the employees; the employee added there is paid on the next
// line: the pay-code question, the gross pay account from the new record,
// and the FICA line after it.
TEST_F(EntryEndToEnd, EmployeeAddedFromTheDescriptionIsPaidAtOnce) {
  StartWith(3);
  TypeAndEnter("18");
  TypeAndEnter("77");
  ASSERT_EQ(window->FocusedControl(), kDescriptionField);
  bool shown = false;
  std::string note;
  WhenModal<EmployeeDialog>([&](EmployeeDialog* d) {
    shown = true;
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    EXPECT_EQ(d->windowTitle().toStdString(), "Employees");
    RecordPage* page = d->Page(0);
    page->Field(EmployeeDialog::kCode)->setFocus();
    // Each field in turn, as typed, with Tab to the next; a chooser takes
    // the first letter of its choice.
    for (const char* text : {"NEW1", "MARY JONES", "5100", "2100", "2110", "2120", "M", "2", "B", "KS", "", "", ""}) {
      QWidget* w = QApplication::focusWidget();
      if (qobject_cast<QLineEdit*>(w)) QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(w, text);
      if (w == page->Field(EmployeeDialog::kGrossPayAccount)) note = page->Note(EmployeeDialog::kGrossPayAccount)->text().toStdString();
      if (w != page->Field(EmployeeDialog::kFixedState)) QTest::keyClick(w, Qt::Key_Tab);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The client has no withholding tables: the save is made and says so.
    EXPECT_EQ(page->Message().toStdString(),
              "The employee NEW1 was added. "
              "The federal withholding table FEDM.tbl is missing; its withholding will be 0. "
              "The state withholding table STATEKSM.tbl is missing; its withholding will be 0.");
    if (const char* dirName = std::getenv("JP_SCREENSHOTS"))
      d->grab().save(QString::fromLatin1(dirName) + "/employee-dialog.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  Type("/ADD");
  Enter();
  Settle();
  ASSERT_TRUE(shown);
  EXPECT_EQ(note, "WAGES");
  const EmployeeRecord added = EmployeeRecord::Decode(RecordBytes("E2E\\EMPLOYEE.FIL", EmployeeRecord::kSize, 2).data());
  EXPECT_EQ(added.code + added.filingStatus + added.payFrequency + added.stateCode, "NEW1  MBKS");
  EXPECT_EQ(added.allowancesByte, '2');
  ASSERT_EQ(window->FocusedControl(), kDescriptionField);
  EXPECT_EQ(window->Text(kDescriptionField), "");

  WhenModal<AskTextDialog>([](AskTextDialog* d) { QTest::keyClick(d, Qt::Key_Return); });  // gross pay
  auto log = std::make_unique<MessageLog>();
  TypeAndEnter("/new1");
  Settle();
  // The payroll line names the missing tables too, and is made.
  EXPECT_EQ(log->texts, (std::vector<std::string>{
                            "The federal withholding table FEDM.tbl is missing; its withholding will be 0.\n\n"
                            "The state withholding table STATEKSM.tbl is missing; its withholding will be 0."}));
  log.reset();
  EXPECT_EQ(window->Text(kDescriptionField), Padded("/NEW1 MARY JONES", 22) + " GP");
  ASSERT_EQ(window->FocusedControl(), kAccountField);
  EXPECT_EQ(window->Text(kAccountField), "5100");
  Enter();
  TypeAndEnter("200000");
  ASSERT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(client->Stored(4).description, Padded("/NEW1 MARY JONES", 22) + " GP");
  EXPECT_EQ(client->Stored(4).account, "5100  ");
  EXPECT_DOUBLE_EQ(client->Stored(4).amount, 2000.00);
  // The FICA line waits with the new employee's FICA account.
  EXPECT_EQ(window->Text(kDescriptionField), Padded("/NEW1 MARY JONES", 22) + " FI");
  EXPECT_EQ(window->Text(kAccountField), "2100");

  // The Books menu opens the same dialog, listing both employees.
  QAction* item = MenuAction(605);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "&Employees...");
  std::vector<std::string> listed;
  WhenModal<EmployeeDialog>([&listed](EmployeeDialog* d) {
    QTreeWidget* list = d->Page(0)->List();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList row;
      for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(i)->text(c);
      listed.push_back(row.join(QLatin1Char('|')).toStdString());
    }
    list->setCurrentItem(list->topLevelItem(1));
    if (const char* dirName = std::getenv("JP_SCREENSHOTS"))
      d->grab().save(QString::fromLatin1(dirName) + "/employee-dialog-chosen.png");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  item->trigger();
  Settle();
  EXPECT_EQ(listed, (std::vector<std::string>{"NEW1|MARY JONES|B=Biweekly|M=Married|2|KS|0.00|0.00",
                                              "SMITH|JOHN SMITH|M=Monthly|S=Single|0|KS|0.00|0.00"}));
}

// A FICA.RAT that is missing, empty or gives no rate makes every FICA line
// 0.00: the first payroll line of the run names it in a message, the line
// is made all the same, and later payroll lines of the run do not name it
// again.
TEST_F(EntryEndToEnd, APayrollLineNamesAMissingOrEmptyRateFileOnce) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* message;  // "" when none is wanted
  };
  const Case cases[] = {
      {"missing", [] { ASSERT_EQ(::unlink("FICA.RAT"), 0); },
       "The FICA rate file FICA.RAT is missing; the FICA lines will be 0.00."},
      {"empty", [] { WriteFileBytes("FICA.RAT", {}); }, "The FICA rate file FICA.RAT is empty; the FICA lines will be 0.00."},
      {"blank", [] { WriteFileBytes("FICA.RAT", std::vector<std::uint8_t>(40, ' ')); },
       "The FICA rate file FICA.RAT gives no social security or medicare rate; the FICA lines will be 0.00."},
      {"sound", [] {}, ""},
  };
  for (const Case& c : cases) {
    StartWith(3);
    c.spoil();
    Restart();  // the rates are read at start-up
    auto log = std::make_unique<MessageLog>();
    // Two local-withholding lines: no account or amount is filled in and no
    // follow-up line is prepared, so each goes straight on to the next.
    std::unique_ptr<QTimer> picker(WhenModal<AskTextDialog>(
        [](AskTextDialog* d) {
          d->Choices()->setCurrentIndex(4);  // CW=Local WH
          d->OkButton()->click();
        },
        true));
    for (const char* reference : {"900", "901"}) {
      ASSERT_EQ(window->FocusedControl(), kDateField) << c.name;
      TypeAndEnter("20");
      TypeAndEnter(reference);
      TypeAndEnter("/smith");
      Settle();
      ASSERT_EQ(window->FocusedControl(), kAccountField) << c.name;
      EXPECT_EQ(window->Text(kDescriptionField), Padded("/SMITH JOHN SMITH", 22) + " CW") << c.name;
      TypeAndEnter("2120");
      TypeAndEnter("-5");
    }
    picker.reset();
    EXPECT_EQ(client->StoredCount(), 5) << c.name;
    EXPECT_EQ(log->texts, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
    log.reset();
    CloseWindow();
    client.reset();
  }
}

// With the payroll dialog the missing rate file is named before the dialog
// comes up (its FICA box would show 0.00); the withholdings are typed
// there, so no table is named.
TEST_F(EntryEndToEnd, ThePayrollDialogIsPrecededByTheMissingRateFile) {
  StartWith(3, [](ClientFixture& c, ClientSetup& setup) {
    setup.advancedPayrollFlag = 'Y';
    EmployeeSetup weekly = fixture::Employee("WEEK", "WILMA WEEKS");
    weekly.payFrequency = 'W';  // would read FEDS.tbl and STATEKSS.tbl line by line
    c.AddEmployee(weekly);
  });
  ASSERT_EQ(::unlink("FICA.RAT"), 0);
  Restart();
  auto log = std::make_unique<MessageLog>();
  std::size_t namedBefore = 99;
  WhenModal<PayrollDialogWindow>([&](PayrollDialogWindow* d) {
    namedBefore = log->texts.size();
    d->CancelButton()->click();
  });
  TypeAndEnter("20");
  TypeAndEnter("900");
  TypeAndEnter("/week");
  Settle();
  EXPECT_EQ(namedBefore, 1u);
  EXPECT_EQ(log->texts,
            std::vector<std::string>{"The FICA rate file FICA.RAT is missing; the FICA lines will be 0.00."});
}

// A 64 GB synonym file met at the account's Enter: one message names it,
// and the line is validated against what the format can hold and posted.
TEST_F(EntryEndToEnd, AHugeSynonymFileIsToldOnceAndTheLineStillPosts) {
  StartWith(3);
  const int fd = ::open("E2E/SYNONYM.NDX", O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
  ::close(fd);
  std::vector<std::string> told;
  std::unique_ptr<QTimer> answering(WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        told.push_back(box->text().toStdString());
        box->button(QMessageBox::Ok)->click();
      },
      true));
  TypeAndEnter("18");
  TypeAndEnter("78");
  TypeAndEnter("Desk lamp");
  TypeAndEnter("5000");
  Settle();
  EXPECT_NE(window->Text(kInfoLine1).find("RENT EXPENSE"), std::string::npos);
  TypeAndEnter("2500");
  answering.reset();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("The file E2E/SYNONYM.NDX is damaged"), std::string::npos) << told[0];
  EXPECT_EQ(client->StoredCount(), 4);
  EXPECT_EQ(client->Stored(4).account, "5000  ");
}
