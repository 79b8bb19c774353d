#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QMessageBox>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/dialog_units.h"
#include "qt/dialogs/ask_text_dialog.h"
#include "qt/dialogs/calculator_dialog.h"
#include "qt/dialogs/help_viewer.h"
#include "qt/dialogs/notes_editor.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/dialogs/selection_list_dialog.h"
#include "qt/window_title.h"
#include "qt/main_window.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "ui/dialogs/journal_notes.h"
#include "ui/commands/posting_controller.h"
#include "ui/dialogs/selection_lists.h"
#include "ui/startup.h"
#include "support/real_window.h"
#include "support/test_session.h"

namespace {

// Saves a picture of a dialog when JP_SCREENSHOT_DIR names a directory.
void Screenshot(QWidget* w, const char* name) {
  QString dir = qEnvironmentVariable("JP_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  w->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
}

AskTextRequest PayeeCodes() {
  AskTextRequest r;
  r.title = "Payee 1099 type (1-9)";
  r.prompt2 = "Click the Payee 1099 type (1-9)";
  r.width = 155;
  r.choiceWidth = 105;
  r.listSlots = 10;
  r.choices = {"7 Non-Employee compensation", "1 Rents", "2 Royalties", "3 Other income",
               "4 Fed. Inc. Tax", "5 Fishing boat proceeds", "6 Health care payments",
               "8 Substitute payments", "9 Direct sales"};
  return r;
}

AskTextRequest InsertPosition() {
  AskTextRequest r;
  r.title = "Insert Record Number";
  r.prompt2 = "Enter Record number to be inserted";
  r.width = 130;
  return r;
}

// ---- AskText ---------------------------------------------------------------

TEST(AskTextDialogTest, DropDownLayoutAndEnterReturnsTheFirstChoiceInCapitals) {
  QtDialogs dialogs;
  WhenShown<AskTextDialog>([](AskTextDialog* d) {
    DialogUnits du(d->font());
    EXPECT_EQ(d->windowTitle(), "Payee 1099 type (1-9)");
    EXPECT_EQ(d->size(), QSize(du.X(155), du.Y(60)));
    EXPECT_EQ(d->Prompt()->objectName(), "703");
    EXPECT_EQ(d->Prompt()->text(), " Click the Payee 1099 type (1-9)");
    EXPECT_EQ(d->Prompt()->geometry(), du.Rect(5, 5, 145, 16));
    // B = 155 / 3 = 52 (rounded); the button stands at (155 - 52) / 2 = 52.
    EXPECT_EQ(d->OkButton()->geometry(), du.Rect(52, 20, 52, 14));
    EXPECT_EQ(d->OkButton()->text(), "OK");
    ASSERT_NE(d->Choices(), nullptr);
    EXPECT_EQ(d->TextBox(), nullptr);
    QComboBox* combo = d->Choices();
    EXPECT_EQ(combo->objectName(), "701");
    EXPECT_EQ(combo->geometry().topLeft(), du.Rect(25, 40, 105, 12).topLeft());
    EXPECT_EQ(combo->width(), du.X(105));
    EXPECT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->itemText(8), "9 Direct sales");  // given order, not sorted
    EXPECT_EQ(combo->maxVisibleItems(), 10);
    EXPECT_EQ(combo->currentText(), "7 Non-Employee compensation");
    EXPECT_TRUE(combo->hasFocus() || combo->lineEdit()->hasFocus());
    Screenshot(d, "ask_text_dropdown");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.AskText(PayeeCodes()), "7 NON-EMPLOYEE COMPENSATION");
}

TEST(AskTextDialogTest, TypedAndPickedTextsAreKeptInCapitals) {
  AskTextRequest customer;
  customer.title = "Invoicing Code:";
  customer.prompt1 = "Click the applicable Code";
  customer.choices = {"I=Invoice", "P=Payment", "D=Discount", "A=Adjustment"};

  struct Case {
    std::function<void(QWidget*)> act;
    std::string answer;
  };
  const Case cases[] = {
      {[](QWidget* f) { QTest::keyClick(f, Qt::Key_Down); }, "P=PAYMENT"},
      {[](QWidget* f) {
         QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(f, "x");  // not offered, and not completed from the list
       },
       "X"},
      {[](QWidget* f) {
         QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(f, "d");
       },
       "D"},
  };
  for (const Case& c : cases) {
    AskTextDialog d(customer);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    c.act(focus);
    EXPECT_EQ(d.Answer(), c.answer);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Choices()->count(), 4);  // nothing typed was added to the list
  }
}

TEST(AskTextDialogTest, TextBoxWhenTheFirstChoiceIsBlank) {
  AskTextRequest blankFirst = InsertPosition();
  blankFirst.choices = {"  ", "1"};
  for (const AskTextRequest& request : {InsertPosition(), blankFirst}) {
    AskTextDialog d(request);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    DialogUnits du(d.font());
    EXPECT_EQ(d.Choices(), nullptr);
    ASSERT_NE(d.TextBox(), nullptr);
    EXPECT_EQ(d.TextBox()->objectName(), "711");
    EXPECT_EQ(d.TextBox()->geometry(), du.Rect(45, 40, 40, 12));
    // B = 130 / 3 = 43; x = (130 - 43) / 2 = 43.5, to even 44.
    EXPECT_EQ(d.OkButton()->geometry(), du.Rect(44, 20, 43, 14));
    EXPECT_TRUE(d.TextBox()->hasFocus());
    EXPECT_EQ(d.TextBox()->text(), "");
    EXPECT_EQ(d.Answer(), "");
    Screenshot(&d, "ask_text_textbox");
    QTest::keyClicks(d.TextBox(), "5a");
    EXPECT_EQ(d.Answer(), "5A");
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
}

// The question has no Cancel button, but Esc and the close box leave it
// without an answer, whatever was typed or picked.
TEST(AskTextDialogTest, EscOrTheCloseBoxLeavesItWithoutAnAnswer) {
  struct Case {
    const char* what;
    AskTextRequest request;
    std::function<void(AskTextDialog*)> leave;
  };
  const Case cases[] = {
      {"Esc in the text box", InsertPosition(),
       [](AskTextDialog* d) {
         QTest::keyClicks(d->TextBox(), "12");
         QTest::keyClick(d->TextBox(), Qt::Key_Escape);
       }},
      {"Esc in the drop-down", PayeeCodes(),
       [](AskTextDialog*) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
       }},
      {"the close box", InsertPosition(),
       [](AskTextDialog* d) {
         QTest::keyClicks(d->TextBox(), "12");
         d->close();
       }},
  };
  QtDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WhenShown<AskTextDialog>(c.leave);
    EXPECT_EQ(dialogs.AskText(c.request), std::nullopt);
  }
}

TEST(AskTextDialogTest, NarrowDialogKeepsAButtonOfTwentyUnits) {
  AskTextRequest r = InsertPosition();
  r.width = 45;
  AskTextDialog d(r);
  DialogUnits du(d.font());
  // B = max(45 / 3, 20) = 20; x = (45 - 20) / 2 = 12.5, to even 12.
  EXPECT_EQ(d.OkButton()->geometry(), du.Rect(12, 20, 20, 14));
}

// ---- Selection list --------------------------------------------------------

std::vector<std::string> ChartLines() {
  return {SelectionListLine("1000", "CASH IN BANK                  "),
          SelectionListLine("4010", "SALES                         "),
          SelectionListLine("5000", "COST OF GOODS SOLD            ")};
}

QPoint LineCentre(QListWidget* list, int row) {
  return list->visualItemRect(list->item(row)).center();
}

// A double-click as the mouse makes it: a click, then the second press.
void DoubleClickLine(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, LineCentre(list, row));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, LineCentre(list, row));
}

TEST(SelectionListDialogTest, LayoutOfTheChartListInSelectMode) {
  SelectionListRequest r = BuildSelectionListRequest(kChartList, ChartLines(), true);
  SelectionListDialog d(r);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  DialogUnits du(d.font());
  EXPECT_EQ(d.windowTitle(), "Chart of Accounts (select)");
  EXPECT_EQ(d.size(), QSize(du.X(150), du.Y(74)));
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(d.Heading()->Text(), "Number\t\tDesctiption");
  EXPECT_EQ(d.Heading()->geometry(), du.Rect(5, 3, 150, 10));
  EXPECT_EQ(d.List()->geometry(), du.Rect(5, 12, 140, 42));
  EXPECT_EQ(d.List()->count(), 3);
  EXPECT_EQ(d.List()->item(1)->text().toStdString(), ChartLines()[1]);
  EXPECT_EQ(d.List()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  ASSERT_NE(d.Button(602), nullptr);
  ASSERT_NE(d.Button(603), nullptr);
  EXPECT_EQ(d.Button(602)->text(), "&OK");
  EXPECT_EQ(d.Button(602)->geometry(), du.Rect(30, 58, 40, 14));
  EXPECT_EQ(d.Button(603)->geometry(), du.Rect(75, 58, 40, 14));
  EXPECT_TRUE(d.List()->selectedItems().isEmpty());
  Screenshot(&d, "selection_list_chart");
  d.Button(603)->click();
}

TEST(SelectionListDialogTest, ViewOnlySynonymListHasOnlyCancel) {
  SelectionListRequest r = BuildSelectionListRequest(kSynonymList, {"CASH   1000  "}, false);
  SelectionListDialog d(r);
  DialogUnits du(d.font());
  EXPECT_EQ(d.windowTitle(), "Synonyms view");
  EXPECT_EQ(d.Button(602), nullptr);
  ASSERT_NE(d.Button(603), nullptr);
  EXPECT_EQ(d.Button(603)->geometry(), du.Rect(25, 114, 40, 14));
  EXPECT_EQ(d.List()->geometry(), du.Rect(5, 12, 80, 104));
  EXPECT_EQ(d.List()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  Screenshot(&d, "selection_list_synonyms_view");
}

// The files' bytes 80-9F are the euro sign, dashes and quotes: a list line,
// a window title and an ask-text dialog's title and choices show them as
// such.
TEST(SelectionListDialogTest, StoredBytesShowAsTheirCharacters) {
  SelectionListRequest r = BuildSelectionListRequest(
      kCustomerList, {SelectionListLine("CAFE", std::string("CAF\xC9 \x80 \x93QUOTE\x94 \x97"))}, true);
  SelectionListDialog d(r);
  ASSERT_EQ(d.List()->count(), 1);
  EXPECT_TRUE(d.List()->item(0)->text().endsWith(QString::fromUtf8("CAFÉ € “QUOTE” —")))
      << d.List()->item(0)->text().toStdString();
  EXPECT_EQ(WindowTitleText(std::string("Sales \x80 [*]")), QString::fromUtf8("Sales € [*][*]"));

  AskTextRequest ask;
  ask.title = "Code \x80";
  ask.prompt1 = "Pick";
  ask.choices = {"\x80" "1", "B"};
  AskTextDialog a(ask);
  EXPECT_EQ(a.windowTitle(), QString::fromUtf8("Code €"));
  ASSERT_NE(a.Choices(), nullptr);
  EXPECT_EQ(a.Choices()->itemText(0), QString::fromUtf8("€1"));
}

// A name longer than the employee list is cut at the list's edge: the view
// shows its first characters as they are, never an ellipsis in their place.
TEST(SelectionListDialogTest, LongNamesAreClippedNotElided) {
  SelectionListRequest r = BuildSelectionListRequest(
      kEmployeeList, {SelectionListLine("E01", "JANE DOE WITH A VERY LONG FAMILY NAME AND MORE")}, true);
  SelectionListDialog d(r);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QListWidget* list = d.List();
  ASSERT_GT(QFontMetrics(list->font()).horizontalAdvance(list->item(0)->text()), list->viewport()->width());
  EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
  Screenshot(&d, "selection_list_employees_long_name");
  d.Button(603)->click();
}

// Answers the list by keyboard and mouse and checks which line comes back.
TEST(SelectionListDialogTest, ChoosingWithTheKeyboardAndMouse) {
  struct Case {
    const char* what;
    std::function<void(SelectionListDialog*)> act;
    int chosen;
  };
  const Case cases[] = {
      {"click the first line, arrow down to the second, OK",
       [](SelectionListDialog* d) {
         QTest::mouseClick(d->List()->viewport(), Qt::LeftButton, {}, LineCentre(d->List(), 0));
         QTest::keyClick(d->List(), Qt::Key_Down);
         QTest::mouseClick(d->Button(602), Qt::LeftButton);
       },
       1},
      {"double-click the third line",
       [](SelectionListDialog* d) {
         DoubleClickLine(d->List(), 2);
       },
       2},
      {"select, then Cancel",
       [](SelectionListDialog* d) {
         QTest::mouseClick(d->List()->viewport(), Qt::LeftButton, {}, LineCentre(d->List(), 0));
         QTest::mouseClick(d->Button(603), Qt::LeftButton);
       },
       -1},
      {"OK with nothing selected",
       [](SelectionListDialog* d) { QTest::mouseClick(d->Button(602), Qt::LeftButton); }, -1},
      {"Esc in the list does nothing; Enter on the focused OK button",
       [](SelectionListDialog* d) {
         QTest::mouseClick(d->List()->viewport(), Qt::LeftButton, {}, LineCentre(d->List(), 0));
         QTest::keyClick(d->List(), Qt::Key_Escape);
         EXPECT_TRUE(d->isVisible());
         d->Button(602)->setFocus();
         QTest::keyClick(d->Button(602), Qt::Key_Return);
       },
       0},
      {"Down from no selection selects the first line; Enter chooses it as OK does",
       [](SelectionListDialog* d) {
         QTest::keyClick(d->List(), Qt::Key_Down);
         EXPECT_EQ(d->List()->currentRow(), 0);
         Screenshot(d, "selection_list_first_down");
         QTest::keyClick(d->List(), Qt::Key_Return);
       },
       0},
      {"Down, Down, Enter: the second line",
       [](SelectionListDialog* d) {
         QTest::keyClick(d->List(), Qt::Key_Down);
         QTest::keyClick(d->List(), Qt::Key_Down);
         QTest::keyClick(d->List(), Qt::Key_Return);
       },
       1},
      {"a clicked line, then Enter",
       [](SelectionListDialog* d) {
         QTest::mouseClick(d->List()->viewport(), Qt::LeftButton, {}, LineCentre(d->List(), 2));
         QTest::keyClick(d->List(), Qt::Key_Enter);
       },
       2},
      {"Enter with nothing selected: OK with nothing",
       [](SelectionListDialog* d) { QTest::keyClick(d->List(), Qt::Key_Return); }, -1},
  };
  QtDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WhenShown<SelectionListDialog>(c.act);
    EXPECT_EQ(dialogs.ShowSelectionList(BuildSelectionListRequest(kChartList, ChartLines(), true)),
              c.chosen);
  }
}

// A list shown to look at only: the arrows move through it, Enter chooses
// nothing and leaves it open; Cancel closes it.
TEST(SelectionListDialogTest, EnterInAViewOnlyListChoosesNothing) {
  QtDialogs dialogs;
  WhenShown<SelectionListDialog>([](SelectionListDialog* d) {
    QTest::keyClick(d->List(), Qt::Key_Down);
    EXPECT_EQ(d->List()->currentRow(), 0);
    QTest::keyClick(d->List(), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(d->Button(603), Qt::LeftButton);
  });
  EXPECT_EQ(dialogs.ShowSelectionList(BuildSelectionListRequest(kChartList, ChartLines(), false)), -1);
}

// The whole road: the list built from the client's files, shown for real,
// answered with a double-click, and the code returned with its prefix.
TEST(SelectionListDialogTest, AccountChosenFromTheRealListComesBackWithItsPrefix) {
  TempDir temp;
  ClientFixture client("DEMO");
  AccountSetup cash, sales;
  cash.number = "1000";
  cash.description = "CASH IN BANK";
  sales.number = "4010";
  sales.description = "SALES";
  client.AddAccount(cash);
  client.AddAccount(sales);

  PostingSession session;
  session.clientDirectory = "DEMO";
  FakeWindow window;
  QtDialogs dialogs;
  SuiteModules suite;
  UiContext ui{session, window, dialogs, suite};
  WhenShown<SelectionListDialog>([](SelectionListDialog* d) {
    ASSERT_EQ(d->List()->count(), 2);
    DoubleClickLine(d->List(), 1);
  });
  EXPECT_EQ(ShowSelectionList(ui, kChartList, 106), "-14010  ");
}

// ---- Notes editor, help and calculator -------------------------------------

TEST(NotesEditorTest, OwnEditorSavesWithTheSuitesLineEnds) {
  TempDir temp;
  QFile("note.TXT").open(QIODevice::WriteOnly);  // created empty, as the command does
  NotesEditorDialog editor("note.TXT");
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  QTest::keyClicks(editor.Editor(), "Call the bank");
  QTest::keyClick(editor.Editor(), Qt::Key_Return);
  QTest::keyClicks(editor.Editor(), "Accrue rent");
  Screenshot(&editor, "notes_editor");
  QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
  QTest::mouseClick(editor.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(editor.isVisible());
  QFile saved("note.TXT");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("Call the bank\r\nAccrue rent"));

  NotesEditorDialog again("note.TXT");
  EXPECT_EQ(again.Editor()->toPlainText(), "Call the bank\nAccrue rent");
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The text of the next message box, which is then closed (its picture
// taken under the name given, when not null).
std::shared_ptr<QString> NextMessage(const char* screenshot = "notes_message") {
  auto text = std::make_shared<QString>();
  WhenShown<QMessageBox>([text, screenshot](QMessageBox* box) {
    *text = box->text();
    if (screenshot) Screenshot(box, screenshot);
    box->accept();
  });
  return text;
}

// A disk that fills up while the notes are saved: the old notes stay as
// they were, nothing is left beside them, the editor says what failed and
// still holds the text as unsaved. The file-size limit makes every write
// past 4 KB fail for real, whichever way the editor writes.
TEST(NotesEditorTest, AFullDiskKeepsTheOldNotesAndSaysWhatFailed) {
  TempDir temp;
  WriteBytes("note.TXT", "Old notes\r\n");
  NotesEditorDialog editor("note.TXT");
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  const QString typed = QString(6000, QLatin1Char('x'));
  editor.Editor()->moveCursor(QTextCursor::End);
  editor.Editor()->insertPlainText(typed);
  auto message = NextMessage(nullptr);  // no picture: it could not be written either

  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(FileBytes("note.TXT"), QByteArray("Old notes\r\n"));
  EXPECT_EQ(QDir(".").entryList(QDir::Files), QStringList{QStringLiteral("note.TXT")});
  EXPECT_TRUE(message->contains(QStringLiteral("The notes were not saved."))) << message->toStdString();
  EXPECT_TRUE(message->contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << message->toStdString();
  EXPECT_TRUE(message->contains(QStringLiteral("The note file was left as it was."))) << message->toStdString();
  EXPECT_TRUE(editor.Editor()->document()->isModified());
  EXPECT_EQ(editor.Editor()->toPlainText(), QStringLiteral("Old notes\n") + typed);
  editor.Editor()->document()->setModified(false);
  editor.reject();
}

// The same with the disk full at any one step of the save (ENOSPC at the
// write, an I/O error at the sync or the rename): the old file stays, the
// message names the cause; once the disk is back, Save writes the text.
TEST(NotesEditorTest, EachFailedStepOfASaveKeepsTheOldNotes) {
  TempDir temp;
  struct Case {
    FsCall call;
    int error;
    const char* said;
  } cases[] = {{FsCall::Write, ENOSPC, "could not be written"},
               {FsCall::Open, ENOSPC, "could not be written"},
               {FsCall::Sync, EIO, "could not be saved to disk"},
               {FsCall::Rename, EIO, "could not be written"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(FsCallName(c.call));
    WriteBytes("note.TXT", "Old notes\r\n");
    NotesEditorDialog editor("note.TXT");
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.Editor(), "Call the bank");
    FaultyFileSystem fs;
    fs.FailNth(c.call, 1, c.error);
    auto message = NextMessage();
    QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(fs.Fired());
    EXPECT_EQ(FileBytes("note.TXT"), QByteArray("Old notes\r\n"));
    EXPECT_EQ(QDir(".").entryList(QDir::Files), QStringList{QStringLiteral("note.TXT")});
    EXPECT_TRUE(message->contains(QString::fromLatin1(c.said))) << message->toStdString();
    EXPECT_TRUE(message->contains(QString::fromLocal8Bit(std::strerror(c.error)))) << message->toStdString();
    EXPECT_TRUE(editor.Editor()->document()->isModified());

    fs.Reset();
    QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(FileBytes("note.TXT"), QByteArray("Old notes\r\nCall the bank"));
    EXPECT_FALSE(editor.Editor()->document()->isModified());
    editor.reject();
  }
}

// Notes that cannot be read are reported, never opened as an empty text
// whose Save would put nothing in their place.
TEST(NotesEditorTest, NotesThatCannotBeReadAreNotOpenedEmpty) {
  TempDir temp;
  WriteBytes("note.TXT", "Old notes\r\n");
  bool editorShown = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<NotesEditorDialog*>(QApplication::activeModalWidget())) {
      editorShown = true;
      d->done(0);
    }
  });
  closer.start(10);
  FaultyFileSystem fs;
  fs.FailNth(FsCall::Read, 1, EIO);
  auto message = NextMessage("notes_not_opened");
  EditNotesFile("note.TXT");
  EXPECT_FALSE(editorShown);
  EXPECT_TRUE(message->contains(QStringLiteral("The notes could not be opened."))) << message->toStdString();
  EXPECT_TRUE(message->contains(QString::fromLocal8Bit(std::strerror(EIO)))) << message->toStdString();
  EXPECT_EQ(FileBytes("note.TXT"), QByteArray("Old notes\r\n"));
}

// Notes written by another program are single-byte text: "Café £" is shown
// as such, and every byte the user did not change is written back as it
// was: the accented letters, the line ends of each line, a no-break space,
// the bytes Windows-1252 leaves undefined. (They came back as EF BF BD.)
TEST(NotesEditorTest, SingleByteNotesComeBackByteForByte) {
  TempDir temp;
  QByteArray bytes("Caf\xE9 \xA3\r\nunix line\nold Mac line\rno-break\xA0space \x80 \x81\x8D\x8F\x90\x9D \x93quoted\x94\r\n");
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  WriteBytes("note.TXT", bytes);

  NotesEditorDialog editor("note.TXT");
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  EXPECT_EQ(editor.Editor()->document()->firstBlock().text(), QString::fromUtf8("Caf\u00e9 \u00a3"));
  EXPECT_EQ(editor.Editor()->document()->findBlockByNumber(3).text(),
            QString::fromUtf8("no-break\u00a0space \u20ac \u0081\u008d\u008f\u0090\u009d \u201cquoted\u201d"));
  Screenshot(&editor, "notes_editor_single_byte");

  QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(FileBytes("note.TXT"), bytes);

  // A word typed on the second line changes that line alone.
  QTextCursor cursor(editor.Editor()->document()->findBlockByNumber(1));
  cursor.movePosition(QTextCursor::EndOfBlock);
  editor.Editor()->setTextCursor(cursor);
  for (const QString& key : {QStringLiteral(" "), QString(QChar(0xE9)), QStringLiteral("t"), QString(QChar(0xE9))})
    QTest::sendKeyEvent(QTest::Click, editor.Editor(), Qt::Key_unknown, key, Qt::NoModifier);
  QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
  QByteArray expected = bytes;
  expected.insert(expected.indexOf("unix line") + 9, " \xE9t\xE9");
  EXPECT_EQ(FileBytes("note.TXT"), expected);
  editor.reject();
}

// An external editor gets the file as one argument and the program waits
// for it; nothing in the path is ever seen by a shell.
TEST(NotesEditorTest, ExternalEditorIsStartedWithAnArgumentVectorAndWaitedFor) {
  TempDir temp;
  QFile source("typed notes");
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("from the editor");
  source.close();
  const QString path = "note x;touch injected.TXT";
  qputenv("JP_NOTES_EDITOR", "cp \"typed notes\"");
  EditNotesFile(path);
  qunsetenv("JP_NOTES_EDITOR");

  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("from the editor"));
  EXPECT_FALSE(QFile::exists("injected.TXT"));
}

// A client directory named like an editor option or command ("+!touch X;"
// made vim run a shell command) reaches the editor only inside an absolute
// path, after "--" for an editor that takes it. A stand-in editor script
// records the arguments it was started with.
TEST(NotesEditorTest, ClientNamedLikeAnOptionReachesTheEditorAsAnAbsolutePath) {
  TempDir temp;
  const QString root = QDir::currentPath();
  QDir().mkdir(QStringLiteral("bin"));
  struct Case {
    const char *client, *editor;
    bool endOfOptions;
  } cases[] = {
      {"+!touch X;", "vim", true},       {"+!touch X;", "notes-pad", false},
      {"-c!touch Y", "nano", true},      {"--", "notes-pad", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.client) + " " + c.editor);
    ASSERT_TRUE(QDir().mkpath(QString::fromLatin1(c.client)));
    const QString script = root + QStringLiteral("/bin/") + QString::fromLatin1(c.editor);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > argv.txt\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(QStringLiteral("argv.txt"));

    PostingSession session;
    session.clientDirectory = c.client;
    FakeWindow window;
    QtDialogs dialogs;
    SuiteModules suite;
    UiContext ui{session, window, dialogs, suite};
    qputenv("JP_NOTES_EDITOR", ("\"" + script + "\" -n").toLocal8Bit());
    OpenJournalNotes(ui);
    qunsetenv("JP_NOTES_EDITOR");

    QFile argv(QStringLiteral("argv.txt"));
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly));
    QStringList args = QString::fromLocal8Bit(argv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString note = root + QLatin1Char('/') + QString::fromLatin1(c.client) + QStringLiteral("/note20.TXT");
    QStringList expected = {QStringLiteral("-n")};
    if (c.endOfOptions) expected << QStringLiteral("--");
    expected << note;
    EXPECT_EQ(args, expected);
    EXPECT_TRUE(QFile::exists(note));
  }
  EXPECT_FALSE(QFile::exists(QStringLiteral("X")));
  EXPECT_FALSE(QFile::exists(QStringLiteral("Y")));
}

TEST(HelpViewerTest, ShowsTheProgramsHelpUntilClosed) {
  QtDialogs dialogs;
  WhenShown<HelpViewerDialog>([](HelpViewerDialog* d) {
    QString page = d->Page()->toPlainText();
    for (const char* topic : {".ADD", "/ADD", "$ADD", "ADD", "INSERTING A RECORD", "DELETING A RECORD",
                              "EDITING A POSTED RECORD", "Up arrow", "F1"})
      EXPECT_TRUE(page.contains(QString::fromLatin1(topic))) << topic;
    EXPECT_TRUE(d->Page()->isReadOnly());
    Screenshot(d, "help_viewer");
    d->reject();
  });
  dialogs.ShowHelp("JournalPosting");
}

TEST(CalculatorDialogTest, EnterHandsBackTheValueOfTheSum) {
  QtSuiteModules suite;
  WhenShown<CalculatorDialog>([](CalculatorDialog* d) {
    QTest::keyClicks(d->Expression(), "(100+25)/10");
    EXPECT_EQ(d->Value()->text(), "= 12.50");
    Screenshot(d, "calculator");
    QTest::keyClick(d->Expression(), Qt::Key_Return);
  });
  std::int32_t option = 0;
  EXPECT_EQ(suite.CALCIT(option), "12.50");
}

TEST(CalculatorDialogTest, UnfinishedSumStaysOpenAndCancelReturnsNothing) {
  QtSuiteModules suite;
  WhenShown<CalculatorDialog>([](CalculatorDialog* d) {
    QTest::keyClicks(d->Expression(), "5/0");
    EXPECT_EQ(d->Value()->text(), "Division by zero");
    EXPECT_FALSE(d->OkButton()->isEnabled());
    QTest::keyClick(d->Expression(), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(d->Expression(), Qt::Key_Escape);
  });
  std::int32_t option = 0;
  EXPECT_EQ(suite.CALCIT(option), "");
}

// ---- In the program's window -----------------------------------------------

// F1 in the account field of the real window opens the chart for choosing;
// the double-clicked account lands in the field and the focus stays there.
TEST(ProgramDialogsTest, HelpKeyInTheAccountFieldPicksFromTheChart) {
  TempDir temp;
  ClientFixture client("DEMO");
  ClientSetup settings;
  settings.timeLogFlag = 'N';
  client.WriteClient(settings);
  AccountSetup cash, sales;
  cash.number = "1000";
  cash.description = "CASH IN BANK";
  sales.number = "4010";
  sales.description = "SALES";
  client.AddAccount(cash);
  client.AddAccount(sales);

  PostingSession session;
  ASSERT_TRUE(StartTestSession(session, "DEMO").journalWritable);
  {
    QtMainWindow window(session);
    QtDialogs dialogs;
    QtSuiteModules suite;
    UiContext ui{session, window, dialogs, suite};
    PostingController controller(ui);
    window.Attach(&controller);
    ShowStartUpContents(ui);
    SetInitialEntryState(ui);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    window.SetFocus(106);
    ASSERT_EQ(ui.state.currentField, 106);
    WhenShown<SelectionListDialog>([](SelectionListDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Chart of Accounts (select)");
      Screenshot(d, "selection_list_from_f1");
      DoubleClickLine(d->List(), 1);
    });
    QTest::keyClick(window.Control(106), Qt::Key_F1);
    EXPECT_EQ(window.Text(106), "4010  ");
    EXPECT_EQ(window.FocusedControl(), 106);

    // The same from the keyboard alone: the first Down selects the first
    // account, Enter takes it.
    WhenShown<SelectionListDialog>([](SelectionListDialog* d) {
      QTest::keyClick(d->List(), Qt::Key_Down);
      QTest::keyClick(d->List(), Qt::Key_Return);
    });
    QTest::keyClick(window.Control(106), Qt::Key_F1);
    EXPECT_EQ(window.Text(106), "1000  ");
    EXPECT_EQ(window.FocusedControl(), 106);

    // F1 elsewhere opens the program's help.
    window.SetFocus(104);
    WhenShown<HelpViewerDialog>([](HelpViewerDialog* d) { d->reject(); });
    QTest::keyClick(window.Control(104), Qt::Key_F1);
    EXPECT_EQ(window.FocusedControl(), 103);  // rule A: ResumeField was not set
    window.Attach(nullptr);
  }
  EndSessionCore(session);
}

}  // namespace
