// The employee dialog on its own: the account notes follow the typing, a
// stored code the choosers do not offer survives a save, type-to-find, and
// a refused delete leaves the files as they were with the reason shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "qt/modules/employee_dialog.h"
#include "records/fixed_text.h"
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Runs an employee dialog against client files written afresh for each test. The constructor
// writes a small chart and two employees, JONES and SMITH, then opens the dialog over an
// EmployeeBooks and waits until its window is active, because the tests send real key events. The
// helpers reach page 0's fields by the dialog's own field numbers. The tests judge the result both
// on screen (notes, message, list) and in the bytes of the stored files.
class EmployeeDialogTest : public ::testing::Test {
 protected:
  EmployeeDialogTest() : client("ACME"), access(ClientAccess::LockHeldByCaller("ACME")), employees(access) {
    client.WriteClient({});
    client.AddAccounts({fixture::Account("2000", "LIABILITIES", false), fixture::Account("2110", "FICA PAYABLE"),
                        fixture::Account("5100", "WAGES")});
    EmployeeSetup jones{"JONES", "ANN JONES", "5100", "2110", "2110", "", 'J', '2', 'M', "KS"};
    // In cents: 250000 is the 2500.00 that the refused delete quotes. SMITH is added without this
    // line.
    jones.yearToDateGross = 250000;
    client.AddEmployee(jones);
    client.AddEmployee({"SMITH", "JOHN SMITH", "5100", "2110", "2110", "", 'S', '0', 'M', "KS"});
    dialog = std::make_unique<EmployeeDialog>(employees);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  ~EmployeeDialogTest() override { dialog.reset(); }

  RecordPage* Page() { return dialog->Page(0); }
  // The cast gives null when field i is not a line edit, and callers use the result unchecked, so
  // i must name a field of the right kind.
  QLineEdit* Edit(int i) { return qobject_cast<QLineEdit*>(Page()->Field(i)); }
  QComboBox* Combo(int i) { return qobject_cast<QComboBox*>(Page()->Field(i)); }
  // Typing replaces the selected text. An empty text sends no key, so the old content would stay;
  // the caller has to clear the field itself.
  void Retype(int i, const char* text) {
    Edit(i)->setFocus();
    Edit(i)->selectAll();
    QTest::keyClicks(Edit(i), text);
  }

  // Members are built in this order and destroyed in reverse, so the directory outlasts everything
  // below it, and employees can be built from access.
  TempDir temp;
  ClientFixture client;
  ClientAccess access;
  EmployeeBooks employees;
  std::unique_ptr<EmployeeDialog> dialog;
};

TEST_F(EmployeeDialogTest, FindChangeAndTheNotesBesideTheAccounts) {
  // Type-to-find goes to the first code from the typed text on.
  Page()->FindBox()->setFocus();
  QTest::keyClicks(Page()->FindBox(), "s");
  ASSERT_NE(Page()->List()->currentItem(), nullptr);
  EXPECT_EQ(Page()->List()->currentItem()->text(0).toStdString(), "SMITH");
  // Empties the box first, or the search would be for "sJ".
  QTest::keyClick(Page()->FindBox(), Qt::Key_Backspace);
  QTest::keyClicks(Page()->FindBox(), "J");
  EXPECT_EQ(Edit(EmployeeDialog::kName)->text().toStdString(), "ANN JONES");
  EXPECT_EQ(Page()->Note(EmployeeDialog::kGrossPayAccount)->text().toStdString(), "WAGES");
  EXPECT_EQ(Page()->Note(EmployeeDialog::kName), nullptr);

  struct Typed {
    const char* account;
    const char* note;
  } notes[] = {{"9999", "(not in the chart of accounts)"},
               {"2000", "LIABILITIES (a heading: takes no postings)"},
               {"", ""},
               {"2110", "FICA PAYABLE"}};
  // The last row leaves 2110 in the field, which is what it holds when the record is saved below.
  for (const Typed& t : notes) {
    Retype(EmployeeDialog::kStateAccount, t.account);
    if (!*t.account) Edit(EmployeeDialog::kStateAccount)->clear();
    EXPECT_EQ(Page()->Note(EmployeeDialog::kStateAccount)->text().toStdString(), t.note) << t.account;
  }

  // Filing status J is no choice of the list; it is shown and kept.
  EXPECT_EQ(Combo(EmployeeDialog::kFilingStatus)->currentText().toStdString(), "J");
  Retype(EmployeeDialog::kName, "ANN JONES-LEE");
  QTest::keyClick(Edit(EmployeeDialog::kName), Qt::Key_Return);
  EXPECT_EQ(Page()->Message().toStdString(), "The employee JONES was changed.");
  // Record 1 is JONES, 332 bytes long; the offsets below count from 0, so the name fills bytes 6
  // to 35.
  const std::vector<std::uint8_t> stored = RecordBytes("ACME\\EMPLOYEE.FIL", 332, 1);
  EXPECT_EQ(GetText(stored.data() + 6, 30), FixedText("ANN JONES-LEE", 30));
  EXPECT_EQ(stored[175], 'J');
  EXPECT_EQ(GetText(stored.data() + 148, 6), "2110  ");

  // A value the form cannot read is refused as typed.
  Retype(EmployeeDialog::kStandardGrossPay, "12x");
  QTest::keyClick(Edit(EmployeeDialog::kStandardGrossPay), Qt::Key_Return);
  EXPECT_EQ(Page()->Message().toStdString(), "The standard gross pay 12x is not an amount like 1234.56.");
}

TEST_F(EmployeeDialogTest, DeleteOfAnEmployeeWithPayIsRefusedWithTheReason) {
  Page()->List()->setCurrentItem(Page()->List()->topLevelItem(0));
  const books::Snapshot before = books::Take("ACME");
  // Armed before the click because the question box runs its own event loop inside mouseClick; the
  // timer fires there and answers Yes. Set afterwards, it would never be reached.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Delete the employee JONES?");
    box->button(QMessageBox::Yes)->click();
  });
  QTest::mouseClick(Page()->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(Page()->Message().toStdString(),
            "Employee JONES has year-to-date gross pay of 2500.00; it cannot be deleted.");
  books::Snapshot after = books::Take("ACME");
  // The journal is left out of both snapshots, so the refused delete may touch it, but a
  // difference in another captured file fails the test.
  after.erase("POSTING.JNL");
  books::Snapshot was = before;
  was.erase("POSTING.JNL");
  EXPECT_EQ(after, was);
  EXPECT_EQ(Page()->List()->topLevelItemCount(), 2);
}

}  // namespace
