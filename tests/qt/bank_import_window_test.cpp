// File > Import Bank Statement on the real window: a CSV chosen, its
// columns set, a rule added with the chart's chooser, a preview that shows
// a refused row with its reason, the map saved and the lines posted; the
// client's files are then those journal-books import makes of the same
// file with the saved map, and the window's list and totals show the new
// lines. Set JP_SCREENSHOTS to a directory to keep pictures of the dialog
// over a 500-row statement at 800x600 and 1280x1024.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <string>

#include "books/books_command.h"
#include "qt/dialogs/selection_list_dialog.h"
#include "qt/main_window.h"
#include "qt/modules/bank_import_dialog.h"
#include "store/start_up.h"
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/real_window.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "ui/commands/commands.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A statement of June 2024: a rent, a coffee no rule knows, a deposit.
constexpr const char* kStatement =
    "Date,Check,Description,Amount\n"
    "2024-06-03,101,Rent for June,-1200.00\n"
    "2024-06-04,,Coffee beans,-12.50\n"
    "2024-06-05,,Deposit,300.00\n";

struct BankImportWindow : RealWindowTest {
  TempDir dir;
  PostingSession session;

  void SetUp() override {
    ClientFixture client("DEMO");
    ClientSetup setup;
    setup.periodEnd = "063024";
    setup.timeLogFlag = 'N';
    client.WriteClient(setup);
    client.AddAccounts({{"1010", "CASH", true, "", 0, 0, 0, 0, AccountKind::Asset},
                        {"4010", "SALES", true, "", 0, 0, 0, 0, AccountKind::Income},
                        {"5000", "RENT EXPENSE", true, "", 0, 0, 0, 0, AccountKind::Expense},
                        {"5100", "SUPPLIES", true, "", 0, 0, 0, 0, AccountKind::Expense}});
    StartTestSession(session, "DEMO");
    OpenWindow(session, false);
  }
  void TearDown() override {
    CloseWindow();
    EndSessionCore(session);
  }
  void Trigger() {
    for (QAction* title : window->MenuBar()->actions())
      if (title->menu())
        for (QAction* a : title->menu()->actions())
          if (a->data().toInt() == IdOf(CommandId::ImportBankStatement)) {
            a->trigger();
            return;
          }
    ADD_FAILURE() << "no Import Bank Statement in the menus";
  }
  std::string Label(int id) { return static_cast<QLabel*>(window->Control(id))->text().toStdString(); }
};

// The preview table's rows as "line|what|text", one a line.
std::string PreviewRows(const BankImportDialog* d) {
  std::string rows;
  const QTableWidget* t = d->PreviewTable();
  for (int r = 0; r < t->rowCount(); ++r)
    rows += t->item(r, 0)->text().toStdString() + "|" + t->item(r, 1)->text().toStdString() + "|" +
            t->item(r, 2)->text().toStdString() + "\n";
  return rows;
}

// Picks the line of the chart's list that starts with the account.
void PickFromChart(const std::string& account) {
  WhenShown<SelectionListDialog>([account](SelectionListDialog* list) {
    for (int i = 0; i < list->List()->count(); ++i)
      if (list->List()->item(i)->text().trimmed().startsWith(QString::fromStdString(account))) {
        list->List()->setCurrentRow(i);
        break;
      }
    list->Button(602)->click();
  });
}

TEST_F(BankImportWindow, ChosenColumnsARuleAPreviewAndAPostGiveTheCommandsFiles) {
  WriteText("statement.csv", kStatement);
  bool ran = false;
  WhenShown<BankImportDialog>([&](BankImportDialog* d) {
    ran = true;
    ASSERT_TRUE(d->OpenFile("statement.csv"));
    // The first rows are shown; the date format is guessed from them.
    EXPECT_EQ(d->FirstRowsTable()->rowCount(), 3);
    EXPECT_EQ(d->FirstRowsTable()->item(1, 2)->text(), "Coffee beans");
    EXPECT_EQ(d->DateFormatEdit()->text(), "YYYY-MM-DD");
    // The columns, each from its chooser (index 0 is none).
    d->Chooser("date")->setCurrentIndex(1);
    d->Chooser("reference")->setCurrentIndex(2);
    d->Chooser("description")->setCurrentIndex(3);
    d->Chooser("amount")->setCurrentIndex(4);
    d->BankAccountEdit()->setText("1010");
    // A rule, its account from the chart's chooser.
    d->AddRule();
    QTableWidget* rules = d->RulesTable();
    ASSERT_EQ(rules->rowCount(), 1);
    rules->item(0, BankImportDialog::kPattern)->setText("^rent");
    PickFromChart("5000");
    d->ChooseRuleAccount(0);
    EXPECT_EQ(rules->item(0, BankImportDialog::kAccount)->text(), "5000");
    auto* sign = qobject_cast<QComboBox*>(rules->cellWidget(0, BankImportDialog::kSign));
    sign->setCurrentIndex(2);  // money out

    // No rule for the coffee and no default: refused, with the reason.
    d->PreviewButton()->click();
    const std::string refused = PreviewRows(d);
    EXPECT_NE(refused.find("3|refused|no rule matches the description \"Coffee beans\" and the map has no default."),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("2|posts|"), std::string::npos) << refused;
    EXPECT_FALSE(d->PostButton()->isEnabled());

    d->DefaultAccountEdit()->setText("5100");
    d->MapNameEdit()->setText("FIRSTBANK");
    d->SaveMap();
    d->PreviewButton()->click();
    const std::string clean = PreviewRows(d);
    EXPECT_EQ(clean.find("refused"), std::string::npos) << clean;
    EXPECT_EQ(d->SummaryLabel()->text(), "3 rows would be posted.");
    ASSERT_TRUE(d->PostButton()->isEnabled());
    // The client as it stands, for the command.
    fs::copy("DEMO", "BYCOMMAND", fs::copy_options::recursive);
    // The preview's lines are the command's dry run, line for line.
    std::ostringstream dryOut, dryErr;
    ASSERT_EQ(RunBooks({"import", "BYCOMMAND", "statement.csv", "--map", "BYCOMMAND/FIRSTBANK.map", "--dry-run"},
                       dryOut, dryErr),
              0)
        << dryErr.str();
    std::string previewed;
    for (int r = 0; r < d->PreviewTable()->rowCount(); ++r)
      previewed += d->PreviewTable()->item(r, 2)->text().toStdString() + "\n";
    EXPECT_EQ(previewed + "3 rows would be posted as lines 1 to 6. Nothing was written (dry run).\n", dryOut.str());
    d->PostButton()->click();
  });
  Trigger();
  ASSERT_TRUE(ran);

  // The list and totals show the six new lines at once.
  EXPECT_EQ(window->ListCount(), 6);
  EXPECT_EQ(Label(kEntryCountLabel), "   6");

  std::ostringstream out, err;
  ASSERT_EQ(RunBooks({"import", "BYCOMMAND", "statement.csv", "--map", "BYCOMMAND/FIRSTBANK.map"}, out, err), 0)
      << err.str();
  EXPECT_EQ(books::TakeBooks("DEMO"), books::TakeBooks("BYCOMMAND"));

  // Next time the map is offered by name, and every row is posted already.
  bool again = false;
  WhenShown<BankImportDialog>([&](BankImportDialog* d) {
    again = true;
    ASSERT_TRUE(d->OpenFile("statement.csv"));
    ASSERT_EQ(d->SavedMaps()->currentText(), "FIRSTBANK");
    d->LoadMap();
    EXPECT_EQ(d->RulesTable()->rowCount(), 1);
    d->PreviewButton()->click();
    const std::string rows = PreviewRows(d);
    EXPECT_NE(rows.find("2|already posted|as "), std::string::npos) << rows;
    EXPECT_NE(rows.find("4|already posted|as "), std::string::npos) << rows;
    EXPECT_FALSE(d->PostButton()->isEnabled());
    d->reject();
  });
  Trigger();
  EXPECT_TRUE(again);
}

// The dialog over a 500-row statement, at the two sizes users have.
TEST_F(BankImportWindow, FiveHundredRowsAtTwoSizes) {
  std::string csv = "Date,Check,Description,Amount,Balance\n";
  for (int i = 0; i < 500; ++i)
    csv += "06/" + std::string(i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1) + "/2024," +
           std::to_string(1000 + i) + ",Card payment at store number " + std::to_string(i) + "," +
           (i % 7 == 0 ? "" : "-") + std::to_string(i + 1) + ".25," + std::to_string(10000 - i) + ".00\n";
  WriteText("big.csv", csv);
  bool ran = false;
  WhenShown<BankImportDialog>([&](BankImportDialog* d) {
    ran = true;
    ASSERT_TRUE(d->OpenFile("big.csv"));
    EXPECT_EQ(d->DateFormatEdit()->text(), "MM/DD/YYYY");
    EXPECT_EQ(d->Chooser("amount")->currentIndex(), 4);  // the balance is no amount of the row
    d->BankAccountEdit()->setText("1010");
    d->DefaultAccountEdit()->setText("5100");
    d->AddRule();
    d->RulesTable()->item(0, BankImportDialog::kPattern)->setText("store number 1\\d\\b");
    d->RulesTable()->item(0, BankImportDialog::kAccount)->setText("9999");
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1280, 1024}}) {
      d->resize(w, h);
      d->Tabs()->setCurrentIndex(0);
      Picture(d, ("bank-import-columns-" + std::to_string(w)).c_str());
      d->Tabs()->setCurrentIndex(1);
      Picture(d, ("bank-import-rules-" + std::to_string(w)).c_str());
      d->PreviewButton()->click();
      Picture(d, ("bank-import-preview-" + std::to_string(w)).c_str());
    }
    // A second rule above the first: tried first, and named by its row.
    d->AddRule();
    d->RulesTable()->item(1, BankImportDialog::kPattern)->setText("store number 499$");
    d->RulesTable()->item(1, BankImportDialog::kAccount)->setText("4010");
    d->MoveRule(1, -1);
    EXPECT_EQ(d->RulesTable()->item(0, BankImportDialog::kAccount)->text(), "4010");
    EXPECT_EQ(d->RulesTable()->item(1, BankImportDialog::kPattern)->text(), "store number 1\\d\\b");
    d->PreviewButton()->click();
    // The unknown account of the rule is the map's problem, named once.
    const std::string rows = PreviewRows(d);
    EXPECT_NE(rows.find("|refused|rule 2 of the rules table: the account \"9999\" is not in the chart"),
              std::string::npos)
        << rows;
    d->RulesTable()->item(1, BankImportDialog::kAccount)->setText("5000");
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1280, 1024}}) {
      d->resize(w, h);
      d->PreviewButton()->click();
      EXPECT_EQ(d->SummaryLabel()->text(), "500 rows would be posted.");
      Picture(d, ("bank-import-posting-" + std::to_string(w)).c_str());
      EXPECT_LE(d->width(), w);
    }
    d->reject();
  });
  Trigger();
  EXPECT_TRUE(ran);
}

}  // namespace
