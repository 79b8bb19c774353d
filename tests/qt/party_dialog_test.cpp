// The customer and payee dialog on its own: every field of the form goes to
// its bytes, a field left alone keeps its bytes, and a refused value leaves
// the files as they were with the reason shown.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "qt/modules/party_dialog.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

void Screenshot(QWidget* w, const char* name) {
  QString dir = qEnvironmentVariable("JP_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  w->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
}

// The payee form's fields, in the order the dialog gives them.
enum PayeeField {
  kCode, kName, kContact, kPhone, kTerms, kAccount, kDefaultCode, kBalance,
  kAddress1, kAddress2, kAddress3, kTaxId, kForm1099, kInvoiced, kBoxes,
};

class PartyDialogTest : public ::testing::Test {
 protected:
  PartyDialogTest() : client("ACME"), access(ClientAccess::LockHeldByCaller("ACME")), payees(access, kPayeeKind) {
    client.WriteClient({});
    client.AddAccount({"5000", "Rent"});
    client.AddPayee({"RENT", "Landlord", "5000", '1', 4200});
    // Bytes of other uses in the payee's free places, and 1099 amounts.
    record = RecordBytes("ACME\\PAYEE.Fil", 290, 1);
    for (std::size_t i : {40, 70, 124, 185, 189}) record[i] = static_cast<std::uint8_t>(0x80 + i % 100);
    EncodePackedAmount(record.data() + 190 + 6 * 5, 120000);
    EncodePackedAmount(record.data() + 180, 150000);
    client.WriteRecord("PAYEE.Fil", 290, 1, record);
    dialog = std::make_unique<PartyDialog>(payees);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->Page(0)->List()->setCurrentItem(dialog->Page(0)->List()->topLevelItem(0));
  }
  ~PartyDialogTest() override { dialog.reset(); }

  QLineEdit* Edit(int i) { return qobject_cast<QLineEdit*>(dialog->Page(0)->Field(i)); }
  void Retype(int i, const char* text) {
    QLineEdit* edit = Edit(i);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  void Save() { QTest::keyClick(Edit(kName), Qt::Key_Return); }
  std::vector<std::uint8_t> Stored() { return RecordBytes("ACME\\PAYEE.Fil", 290, 1); }

  TempDir temp;
  ClientFixture client;
  ClientAccess access;
  PartyBooks payees;
  std::vector<std::uint8_t> record;
  std::unique_ptr<PartyDialog> dialog;
};

// The figures the postings keep are shown; typing a field writes that
// field's bytes only, and the bytes of other uses stay, even where they are
// not text the form could write.
TEST_F(PartyDialogTest, AChangedFieldWritesOnlyItsBytes) {
  EXPECT_EQ(Edit(kName)->text().toStdString(), "Landlord");
  EXPECT_EQ(Edit(kBalance)->text().toStdString(), "42.00");
  EXPECT_EQ(Edit(kInvoiced)->text().toStdString(), "1,500.00");
  EXPECT_EQ(Edit(kBoxes)->text().toStdString(), "7: 1,200.00 / 0.00");
  EXPECT_TRUE(Edit(kInvoiced)->isReadOnly());
  EXPECT_EQ(qobject_cast<QComboBox*>(dialog->Page(0)->Field(kDefaultCode))->currentText().toStdString(), "1 Rents");
  Screenshot(dialog.get(), "payee-dialog-chosen");

  Retype(kPhone, "(555) 010-0100");
  Save();
  ASSERT_EQ(dialog->Page(0)->Message().toStdString(), "The payee RENT was changed.");
  std::vector<std::uint8_t> after = Stored();
  EXPECT_EQ(GetText(after.data() + 111, 14), "(555) 010-0100");
  for (std::size_t i = 0; i < 290; ++i)
    if (i < 111 || i >= 125) {
      EXPECT_EQ(after[i], record[i]) << "byte " << i;
    }

  // The rest of the form, then each byte where the file notes put it.
  Retype(kContact, "Ann Lee");
  Retype(kTerms, "Net 30");
  Retype(kAddress1, "1 Main St");
  Retype(kAddress3, "Springfield IL");
  Retype(kTaxId, "12-3456789");
  qobject_cast<QComboBox*>(dialog->Page(0)->Field(kDefaultCode))->setCurrentIndex(1);  // 7
  qobject_cast<QCheckBox*>(dialog->Page(0)->Field(kForm1099))->setChecked(true);
  Save();
  ASSERT_EQ(dialog->Page(0)->Message().toStdString(), "The payee RENT was changed.");
  after = Stored();
  EXPECT_EQ(GetText(after.data() + 160, 20), FixedText("Ann Lee", 20));
  EXPECT_EQ(GetText(after.data() + 137, 11), FixedText("Net 30", 11));
  EXPECT_EQ(GetText(after.data() + 36, 25), FixedText("1 Main St", 25));
  EXPECT_EQ(GetText(after.data() + 86, 25), FixedText("Springfield IL", 25));
  EXPECT_EQ(GetText(after.data() + 125, 11), FixedText("12-3456789", 11));
  EXPECT_EQ(after[136], 'Y');
  EXPECT_EQ(after[154], '7');
  EXPECT_EQ(after[70], record[70]) << "the second address line was not typed";
  for (std::size_t i : {185, 189}) EXPECT_EQ(after[i], record[i]) << "byte " << i;
  EXPECT_TRUE(std::equal(after.begin() + 148, after.begin() + 154, record.begin() + 148));
  EXPECT_TRUE(std::equal(after.begin() + 155, after.begin() + 160, record.begin() + 155));
  EXPECT_TRUE(std::equal(after.begin() + 180, after.end(), record.begin() + 180));
}

// A new payee's form offers the default code an import gives a payee it
// adds, and adding keeps it.
TEST_F(PartyDialogTest, ANewPayeeIsOfferedAndGivenTheDefaultCodeOfTheImport) {
  dialog = std::make_unique<PartyDialog>(payees);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  auto* code = qobject_cast<QComboBox*>(dialog->Page(0)->Field(kDefaultCode));
  EXPECT_EQ(code->currentText().toStdString().substr(0, 2), std::string(1, kNewPayeeDefaultCode) + " ");
  Retype(kCode, "NEW");
  Retype(kName, "New payee");
  Screenshot(dialog.get(), "payee-dialog-new");
  QTest::keyClick(dialog->Page(0)->AddButton(), Qt::Key_Space);
  ASSERT_EQ(dialog->Page(0)->Message().toStdString(), "The payee NEW was added.");
  EXPECT_EQ(RecordBytes("ACME\\PAYEE.Fil", 290, 2)[154], kNewPayeeDefaultCode);
}

TEST_F(PartyDialogTest, BadValuesAreRefusedWithTheReasonAndNothingWritten) {
  const books::Snapshot before = books::Take("ACME");
  struct Case {
    int field;
    const char* text;
    const char* reason;
  } cases[] = {
      {kPhone, "CALL ME", "The phone number CALL ME holds the character C; use digits, blanks and ( ) + - . / x only."},
      {kTaxId, "12 345", "The tax id 12 345 holds the character  ; use digits and - only."},
      {kAccount, "7777", "The account 7777 cannot take postings: 7777 is neither an account nor a synonym."},
      {kName, "", "The name is empty."},
      {kBalance, "99.00", "The balance changes only by postings; an opening balance is typed only when the payee is added."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dialog->Page(0)->List()->setCurrentItem(nullptr);
    dialog->Page(0)->List()->setCurrentItem(dialog->Page(0)->List()->topLevelItem(0));
    Retype(c.field, c.text);
    if (c.text[0] == '\0') Edit(c.field)->clear();
    Save();
    EXPECT_EQ(dialog->Page(0)->Message().toStdString(), c.reason);
    EXPECT_EQ(books::Take("ACME"), before);
  }
}

}  // namespace
