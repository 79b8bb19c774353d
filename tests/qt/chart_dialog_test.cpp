// The chart of accounts dialog on its own: the two pages, the keyboard,
// the mouse, the refusals, and the files after each save.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "ledger/coa_record.h"
#include "qt/modules/chart_dialog.h"
#include "records/fixed_text.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Does nothing unless JP_SCREENSHOT_DIR names a directory, so an ordinary run writes no pictures.
// Otherwise the widget is drawn into an image and saved there as name.png.
void Screenshot(QWidget* w, const char* name) {
  QString dir = qEnvironmentVariable("JP_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  w->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
}

// Answers the next message box (the delete question) with a button.
void AnswerNextBox(QMessageBox::StandardButton answer) {
  // The box is shown from inside the click on Delete, which does not return until the box is
  // answered. So this must be called before that click: the timer outlives this function and ticks
  // in the box's own event loop until it finds a message box.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before the click, so that no later tick answers another box. The timer is running
      // this very lambda, hence deleteLater and not delete.
      timer->stop();
      timer->deleteLater();
      box->button(answer)->click();
    }
  });
  timer->start(10);
}

// Drives a real, shown ChartDialog over a small client, ACME, with three accounts and one synonym.
// Checks go two ways: through the pages' widgets, and through the bytes of GLCOA on disk. The
// members are built in the order declared, each from those before it, so that order must stay: the
// client, the access to it, the chart over that access. The dialog comes last, once the
// constructor's body has written the records it lists.
class ChartDialogTest : public ::testing::Test {
 protected:
  ChartDialogTest() : client("ACME"), access(ClientAccess::LockHeldByCaller("ACME")), chart(access) {
    client.WriteClient({});
    client.AddAccount({"1000", "Cash in bank", true, "RA", 12345, -345, 0, 50000});
    client.AddAccount({"1900", "ASSETS", false, "HA"});
    client.AddAccount({"4000", "Sales", true, "RI"});
    client.AddSynonym("BANK", "1000");
    dialog = std::make_unique<ChartDialog>(chart);
    dialog->show();
    // focusWidget() is null until a window of the program is active, and the keyboard test depends
    // on it. EXPECT because an ASSERT cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  ~ChartDialogTest() override { dialog.reset(); }

  RecordPage* Accounts() { return dialog->Page(0); }
  RecordPage* Synonyms() { return dialog->Page(1); }
  // Null for a field of another kind: fields 2 and 3 of the accounts page are a combo box and a
  // check box, which the tests cast themselves.
  QLineEdit* Edit(RecordPage* page, int i) { return qobject_cast<QLineEdit*>(page->Field(i)); }
  // A row that is not there gives an empty list, so a comparison fails instead of crashing.
  QStringList Row(RecordPage* page, int row) {
    QStringList texts;
    QTreeWidgetItem* item = page->List()->topLevelItem(row);
    for (int c = 0; item && c < item->columnCount(); ++c) texts << item->text(c);
    return texts;
  }
  // Sends key events rather than setting the text, so what the field does to typed letters is
  // tested too.
  void TypeInto(QWidget* w, const char* text) {
    w->setFocus();
    QTest::keyClicks(w, text);
  }
  // Record n of the file, counted from 1, at 213 bytes a record. It reads the file, not the
  // dialog, and so proves that a save reached the disk.
  CoaRecord Stored(int n) { return CoaRecord::Decode(RecordBytes("ACME\\GLCOA", 213, n).data()); }

  TempDir temp;
  ClientFixture client;
  ClientAccess access;
  ChartBooks chart;
  std::unique_ptr<ChartDialog> dialog;
};

TEST_F(ChartDialogTest, ListsAccountsAndSynonymsAndSavesFromTheKeyboard) {
  ASSERT_EQ(dialog->PageCount(), 2);
  EXPECT_EQ(dialog->windowTitle(), "Chart of Accounts");
  ASSERT_EQ(Accounts()->List()->topLevelItemCount(), 3);
  // The amounts are cents: 50000 brought forward is 500.00, and with the period's 12345 and -345
  // it comes to 62000, or 620.00.
  EXPECT_EQ(Row(Accounts(), 0), (QStringList{"1000", "Cash in bank", "asset", "postable", "500.00", "620.00"}));
  EXPECT_EQ(Row(Accounts(), 1), (QStringList{"1900", "ASSETS", "asset", "heading", "0.00", "0.00"}));
  EXPECT_EQ(Row(Synonyms(), 0), (QStringList{"BANK", "1000", "Cash in bank"}));
  Screenshot(dialog.get(), "chart_dialog_accounts");

  // A new account typed field by field, letters made capitals as typed;
  // Enter in the form saves it.
  QLineEdit* number = Edit(Accounts(), 0);
  TypeInto(number, "x100");
  EXPECT_EQ(number->text(), "X100");
  QTest::keyClick(number, Qt::Key_Tab);
  // An ASSERT, since the next keys go to whichever widget has the focus; a changed tab order would
  // put them in the wrong field.
  ASSERT_EQ(QApplication::focusWidget(), Accounts()->Field(1));
  QTest::keyClicks(QApplication::focusWidget(), "Petty cash");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Accounts()->Field(2));
  qobject_cast<QComboBox*>(Accounts()->Field(2))->setCurrentText("asset");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Accounts()->Field(3));
  EXPECT_TRUE(qobject_cast<QCheckBox*>(Accounts()->Field(3))->isChecked()) << "a new account is postable";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "-12.5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible()) << "Enter saves; it does not close the dialog";
  EXPECT_EQ(Accounts()->Message(), "The account X100 was added.");
  ASSERT_EQ(Accounts()->List()->topLevelItemCount(), 4);
  // With no period totals yet, both amounts are the -12.5 typed, stored as -1250 cents.
  EXPECT_EQ(Row(Accounts(), 3), (QStringList{"X100", "Petty cash", "asset", "postable", "-12.50", "-12.50"}));
  CoaRecord added = Stored(4);
  EXPECT_EQ(added.description, FixedText("Petty cash", 30));
  EXPECT_EQ(added.accountCodes.substr(0, 2), "RA");
  EXPECT_EQ(added.balanceForward, -1250);

  // The same number again is refused with the reason, nothing written.
  const auto glcoa = RecordBytes("ACME\\GLCOA", 213 * 4, 1);
  QTest::keyClick(Accounts()->AddButton(), Qt::Key_Space);
  EXPECT_EQ(Accounts()->Message(), "The account X100 is in the chart already.");
  EXPECT_EQ(RecordBytes("ACME\\GLCOA", 213 * 4, 1), glcoa);

  // A synonym for it on the second page, whose description follows.
  dialog->Tabs()->setCurrentIndex(1);
  // Both texts are typed in small letters and come back as capitals, PETTY and X100.
  TypeInto(Edit(Synonyms(), 0), "petty");
  QTest::keyClick(Edit(Synonyms(), 0), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "x100");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(Synonyms()->Message(), "The synonym PETTY was added.");
  EXPECT_EQ(Row(Synonyms(), 1), (QStringList{"PETTY", "X100", "Petty cash"}));
  Screenshot(dialog.get(), "chart_dialog_synonyms");

  // Esc closes.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ChartDialogTest, FindsChangesAndDeletesWithTheMouse) {
  // Typing in the find box goes to the first number from the text on.
  TypeInto(Accounts()->FindBox(), "2");
  // 1000 and 1900 sort before "2", so 4000 is the first from there on.
  ASSERT_NE(Accounts()->List()->currentItem(), nullptr);
  EXPECT_EQ(Accounts()->List()->currentItem()->text(0), "4000");
  EXPECT_EQ(Edit(Accounts(), 1)->text(), "Sales");

  // A changed description keeps the account's period totals.
  QTreeWidget* list = Accounts()->List();
  // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
  // list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  EXPECT_EQ(Edit(Accounts(), 0)->text(), "1000");
  Edit(Accounts(), 1)->setText("Main bank account");
  QTest::mouseClick(Accounts()->ChangeButton(), Qt::LeftButton);
  EXPECT_EQ(Accounts()->Message(), "The account 1000 was changed.");
  CoaRecord changed = Stored(1);
  EXPECT_EQ(changed.description, FixedText("Main bank account", 30));
  EXPECT_EQ(changed.periodDebits, 12345);
  EXPECT_EQ(changed.periodCredits, -345);
  EXPECT_EQ(Row(Synonyms(), 0).value(2), "Main bank account") << "the other page read again";

  // Delete asks first; No keeps the account, Yes on a refused one says why.
  AnswerNextBox(QMessageBox::No);
  QTest::mouseClick(Accounts()->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(list->topLevelItemCount(), 3);
  AnswerNextBox(QMessageBox::Yes);
  QTest::mouseClick(Accounts()->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(Accounts()->Message(), "The account 1000 has totals in this period; it cannot be deleted.");

  // Row 2 is 4000, which was added without totals, so nothing holds up its deletion.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(2)).center());
  AnswerNextBox(QMessageBox::Yes);
  QTest::mouseClick(Accounts()->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(Accounts()->Message(), "The account 4000 was deleted.");
  EXPECT_EQ(list->topLevelItemCount(), 2);
  // The row leaves the list, but record 3 stays in the file with its description overwritten, so
  // the records around it keep their places.
  EXPECT_EQ(Stored(3).description, FixedText("***DELETED***", 30));

  // A character no byte of the files stands for is refused, not stored as
  // something else.
  Edit(Accounts(), 0)->setText("5000");
  Edit(Accounts(), 1)->setText(QString::fromUtf8("Caf\xE2\x9C\x93"));
  QTest::mouseClick(Accounts()->AddButton(), Qt::LeftButton);
  EXPECT_EQ(Accounts()->Message(), "The description holds a control character or one the client's files cannot hold.");
  // One that has a byte is stored as it, the euro sign among them, and
  // the list shows it as typed.
  Edit(Accounts(), 1)->setText(QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94"));
  QTest::mouseClick(Accounts()->AddButton(), Qt::LeftButton);
  EXPECT_EQ(Accounts()->Message(), "The account 5000 was added.");
  // This local hides the fixture's chart member for the rest of the test.
  const std::vector<std::uint8_t> chart = ReadFileBytes("ACME\\GLCOA");
  // The file holds one byte a character, as in Windows-1252: E9 for the accented e, 80 for the
  // euro sign, 97 for the dash. The whole file is searched, so the test does not depend on which
  // record the new account took.
  EXPECT_NE(std::string(chart.begin(), chart.end()).find("5000  " + FixedText("Caf\xE9 \x80 \x97", 30)), std::string::npos);
  bool listed = false;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    listed |= list->topLevelItem(i)->text(1) == QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94");
  EXPECT_TRUE(listed);

  QTest::mouseClick(Accounts()->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
