/*
 * Reconciles a bank account against a statement: the user picks an account, date and ending
 * balance, marks lines as cleared, then finishes or keeps the marks for later. The dialog holds
 * only widgets; rows, marks and figures come from work_, and the tables and labels are refreshed
 * from it after a change. A statement must be open before Match, Later and Print are enabled, and
 * Finish waits for CanFinish. Marks change by click, by Space or by matching a bank file, whose
 * unmatched rows can then be posted. Leaving or opening another statement first asks about marks
 * not yet kept.
 */
#include "qt/modules/reconcile_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qt/dialog_units.h"
#include "qt/modules/report_preview.h"
#include "render/report_document.h"
#include "render/stored_text.h"

namespace {

constexpr const char* kTitle = "Reconcile Bank Account";

// Holds the function that asks for a file. It is returned by reference so that SetFileAsker can
// replace it, and being static, a replacement applies to every dialog from then on. An empty path
// from it means the user cancelled.
ReconcileDialog::FileAsker& Asker() {
  static ReconcileDialog::FileAsker asker = [](QWidget* parent, const QString& title) {
    return QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("All files (*)"));
  };
  return asker;
}

// Same arrangement for showing a report. The standard one runs the preview modally, so the call
// returns only when the preview is closed; the client directory is set before exec() so that it is
// there while the preview is open.
ReconcileDialog::ReportShower& Shower() {
  static ReconcileDialog::ReportShower shower = [](const Report& report, const std::string& client, QWidget* parent) {
    ReportPreviewDialog dialog(ReportDocument(report, PrintedDateToday()), parent);
    dialog.SetClientDirectory(client);
    dialog.exec();
  };
  return shower;
}

// Both lists use this layout, and FillLists fills its five columns by number, so a change of
// column order must be made in both places. Editing is off because marks change only through
// Toggle.
QTableWidget* LineTable(QWidget* parent) {
  auto* table = new QTableWidget(0, 5, parent);
  table->setHorizontalHeaderLabels({QStringLiteral("Cleared"), QStringLiteral("Date"), QStringLiteral("Ref"),
                                    QStringLiteral("Description"), QStringLiteral("Amount")});
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  table->setColumnWidth(0, 60);
  table->setColumnWidth(1, 80);
  table->setColumnWidth(2, 60);
  table->setColumnWidth(4, 110);
  // Tab then moves on to the next widget instead of stepping through the cells.
  table->setTabKeyNavigation(false);
  return table;
}

// Reads the bytes as they are, without translating line ends. False means the file could not be
// opened, and text is then left unchanged; an empty file gives an empty text and true.
bool ReadWholeText(const QString& path, std::string& text) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

}  // namespace

void ReconcileDialog::SetFileAsker(FileAsker asker) { Asker() = std::move(asker); }
void ReconcileDialog::SetReportShower(ReportShower shower) { Shower() = std::move(shower); }

// work_ is built before the body runs, since the account choices are read from it. Signals are
// connected only after the account box is filled, so the index change caused by the first item
// does not reach TakeUpStatementInProgress; the call near the end does that once all fields exist.
ReconcileDialog::ReconcileDialog(const std::string& clientDirectory, QWidget* parent)
    : QDialog(parent), client_(clientDirectory), work_(clientDirectory) {
  setWindowTitle(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kTitle), QString::fromStdString(clientDirectory)));
  auto* layout = new QVBoxLayout(this);

  auto* ask = new QGridLayout;
  account_ = new QComboBox(this);
  account_->setEditable(true);
  // An account typed by hand is used as typed but does not become a new entry in the list.
  account_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& choice : work_.AccountChoices()) account_->addItem(StoredQString(choice));
  account_->setMinimumContentsLength(30);
  date_ = new QLineEdit(this);
  date_->setMaxLength(6);
  date_->setPlaceholderText(QStringLiteral("mmddyy"));
  balance_ = new QLineEdit(this);
  open_ = new QPushButton(QStringLiteral("&Open"), this);
  auto* accountLabel = new QLabel(QStringLiteral("&Account:"), this);
  accountLabel->setBuddy(account_);
  auto* dateLabel = new QLabel(QStringLiteral("Statement &date:"), this);
  dateLabel->setBuddy(date_);
  auto* balanceLabel = new QLabel(QStringLiteral("Ending &balance:"), this);
  balanceLabel->setBuddy(balance_);
  ask->addWidget(accountLabel, 0, 0);
  ask->addWidget(account_, 0, 1);
  ask->addWidget(dateLabel, 0, 2);
  ask->addWidget(date_, 0, 3);
  ask->addWidget(balanceLabel, 0, 4);
  ask->addWidget(balance_, 0, 5);
  ask->addWidget(open_, 0, 6);
  layout->addLayout(ask);

  title_ = new QLabel(this);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  layout->addWidget(title_);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  deposits_ = LineTable(this);
  payments_ = LineTable(this);
  auto* depositsLabel = new QLabel(QStringLiteral("De&posits"), this);
  depositsLabel->setBuddy(deposits_);
  auto* paymentsLabel = new QLabel(QStringLiteral("Pa&yments"), this);
  paymentsLabel->setBuddy(payments_);
  left->addWidget(depositsLabel);
  left->addWidget(deposits_);
  right->addWidget(paymentsLabel);
  right->addWidget(payments_);
  lists->addLayout(left);
  lists->addLayout(right);
  layout->addLayout(lists, 1);

  auto* figures = new QHBoxLayout;
  cleared_ = new QLabel(this);
  statement_ = new QLabel(this);
  difference_ = new QLabel(this);
  for (QLabel* l : {cleared_, statement_, difference_}) {
    l->setFont(bold);
    figures->addWidget(l);
  }
  layout->addLayout(figures);

  auto* buttons = new QHBoxLayout;
  match_ = new QPushButton(QStringLiteral("&Match from statement file..."), this);
  print_ = new QPushButton(QStringLiteral("P&rint..."), this);
  later_ = new QPushButton(QStringLiteral("&Later"), this);
  finish_ = new QPushButton(QStringLiteral("&Finish"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(match_);
  buttons->addWidget(print_);
  buttons->addStretch(1);
  buttons->addWidget(later_);
  buttons->addWidget(finish_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Otherwise Enter in a field would also press one of these buttons; the date and balance fields
  // open the statement through returnPressed instead.
  for (QPushButton* b : {open_, match_, print_, later_, finish_, cancel}) b->setAutoDefault(false);

  connect(open_, &QPushButton::clicked, this, &ReconcileDialog::OpenStatement);
  connect(date_, &QLineEdit::returnPressed, this, &ReconcileDialog::OpenStatement);
  connect(balance_, &QLineEdit::returnPressed, this, &ReconcileDialog::OpenStatement);
  connect(account_, &QComboBox::currentIndexChanged, this, [this] { TakeUpStatementInProgress(); });
  connect(match_, &QPushButton::clicked, this, &ReconcileDialog::MatchFromFile);
  connect(print_, &QPushButton::clicked, this, &ReconcileDialog::PrintReport);
  connect(later_, &QPushButton::clicked, this, &ReconcileDialog::Later);
  connect(finish_, &QPushButton::clicked, this, &ReconcileDialog::Finish);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(deposits_, &QTableWidget::cellClicked, this, [this](int row, int) { Toggle(true, row); });
  connect(payments_, &QTableWidget::cellClicked, this, [this](int row, int) { Toggle(false, row); });
  // The filter goes on these two tables and nothing else; eventFilter relies on that when it casts
  // the watched object.
  deposits_->installEventFilter(this);
  payments_->installEventFilter(this);

  ResizeWithinScreen(this, QSize(1000, 620));
  TakeUpStatementInProgress();
  ShowFigures();
  account_->setFocus();
}

// Offers the date and balance of a statement already begun for the chosen account. An empty date
// means there is none, and whatever the user has typed stays in the fields. Nothing is opened
// here; that still takes Open.
void ReconcileDialog::TakeUpStatementInProgress() {
  std::string balance;
  const std::string date = work_.StatementInProgress(ReconcileWork::AccountOfChoice(account_->currentText().toStdString()), balance);
  if (date.empty()) return;
  date_->setText(QString::fromStdString(date));
  balance_->setText(QString::fromStdString(balance));
}

// Space toggles the current row, as a click does. The key is swallowed even when no row is
// current, so the table never acts on it itself.
bool ReconcileDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    auto* table = static_cast<QTableWidget*>(watched);
    if (table->currentRow() >= 0) Toggle(table == deposits_, table->currentRow());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// True means the caller may go on. With no unkept marks nothing is asked. Yes saves them without
// finishing, and a save that fails returns false so that the marks are not lost; No goes on
// without saving; Cancel stops the caller.
bool ReconcileDialog::KeepOrDropMarks() {
  if (!work_.MarksUnkept()) return true;
  const QMessageBox::StandardButton answer = QMessageBox::question(
      this, QString::fromLatin1(kTitle), QStringLiteral("Keep the marks made for later?"),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  const ChangeResult result = work_.Save(false);
  if (!result.Made()) {
    QMessageBox::warning(this, QString::fromLatin1(kTitle), StoredQString(result.Message()));
    return false;
  }
  return true;
}

// Cancel, Esc and closing the window all come through here, so each of them asks about unkept
// marks first.
void ReconcileDialog::reject() {
  if (KeepOrDropMarks()) QDialog::reject();
}

// The question about marks comes before Open, so a Cancel leaves the present statement as it is. A
// refusal is shown and the lists are not refilled.
void ReconcileDialog::OpenStatement() {
  if (!KeepOrDropMarks()) return;
  std::string refusal;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool opened = work_.Open(account_->currentText().toStdString(), date_->text().toStdString(),
                                 balance_->text().toStdString(), refusal);
  // Restored before any message box, which would otherwise appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!opened) {
    QMessageBox::warning(this, QString::fromLatin1(kTitle), StoredQString(refusal));
    return;
  }
  // Must come before the focus is set, because the row count decides which table gets it: deposits
  // when it has rows, otherwise payments.
  FillLists();
  (deposits_->rowCount() > 0 ? deposits_ : payments_)->setFocus();
}

void ReconcileDialog::FillLists() {
  title_->setText(StoredQString(work_.IsOpen() ? work_.Title() : ""));
  for (bool deposits : {true, false}) {
    QTableWidget* table = deposits ? deposits_ : payments_;
    const std::vector<ReconcileWork::Row> rows = work_.Rows(deposits);
    // Read before setRowCount, since shrinking the table can move the current row.
    const int current = table->currentRow();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const ReconcileWork::Row& row = rows[static_cast<std::size_t>(i)];
      const QString texts[] = {StoredQString(row.mark), StoredQString(row.date), StoredQString(row.reference),
                               StoredQString(row.description), StoredQString(row.amount)};
      for (int c = 0; c < 5; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c == 0) item->setTextAlignment(Qt::AlignCenter);
        if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns the item and deletes the one it replaces, so refilling leaks nothing.
        table->setItem(i, c, item);
      }
    }
    // Keeps the user's place: with row 4 current and 6 rows now, row 4 stays current. A table that
    // had no current row starts at row 0, so Space works at once.
    if (current >= 0 && current < table->rowCount()) table->setCurrentCell(current, 0);
    else if (table->rowCount() > 0 && current < 0) table->setCurrentCell(0, 0);
  }
  ShowFigures();
}

// Without an open statement the amounts are blank and the buttons disabled. Call it after any
// change to work_, since Finish depends on the marks made so far.
void ReconcileDialog::ShowFigures() {
  const bool open = work_.IsOpen();
  cleared_->setText(QStringLiteral("Cleared balance: %1").arg(open ? QString::fromStdString(work_.ClearedText()) : QString()));
  statement_->setText(
      QStringLiteral("Statement balance: %1").arg(open ? QString::fromStdString(work_.StatementText()) : QString()));
  difference_->setText(QStringLiteral("Difference: %1").arg(open ? QString::fromStdString(work_.DifferenceText()) : QString()));
  finish_->setEnabled(work_.CanFinish());
  later_->setEnabled(open);
  match_->setEnabled(open);
  print_->setEnabled(open);
}

// Rewrites just the one mark cell, which keeps the selection and scroll position. The rows are
// read again because work_ decides what the mark looks like after the toggle.
void ReconcileDialog::Toggle(bool deposits, int row) {
  work_.Toggle(deposits, row);
  QTableWidget* table = deposits ? deposits_ : payments_;
  const std::vector<ReconcileWork::Row> rows = work_.Rows(deposits);
  if (row >= 0 && row < static_cast<int>(rows.size()) && table->item(row, 0))
    table->item(row, 0)->setText(StoredQString(rows[static_cast<std::size_t>(row)].mark));
  ShowFigures();
}

// Save(true) finishes the statement, where Save(false) elsewhere only keeps the marks. A failed
// save leaves the dialog as it was, to try again.
void ReconcileDialog::Finish() {
  if (!work_.CanFinish()) return;
  const ChangeResult result = work_.Save(true);
  if (!result.Made()) {
    QMessageBox::warning(this, QString::fromLatin1(kTitle), StoredQString(result.Message()));
    return;
  }
  QMessageBox::information(this, QString::fromLatin1(kTitle),
                           QStringLiteral("The statement of %1 is finished.")
                               .arg(QString::fromStdString(ShownDate(work_.Current().statementDate))));
  // The dialog stays open with Print still enabled, so the finished statement can be printed.
  finish_->setEnabled(false);
  later_->setEnabled(false);
  match_->setEnabled(false);
}

void ReconcileDialog::Later() {
  const ChangeResult result = work_.Save(false);
  if (!result.Made()) {
    QMessageBox::warning(this, QString::fromLatin1(kTitle), StoredQString(result.Message()));
    return;
  }
  // Closes through accept(), not reject(), so the question about keeping marks is not asked after
  // they were saved.
  accept();
}

// Marks lines from a bank's file in stages: ask for the file and its map, match, report, then
// offer to post the rows that found no line. Cancelling either file question ends it before any
// mark is made.
void ReconcileDialog::MatchFromFile() {
  const QString csvPath = Asker()(this, QStringLiteral("The bank's statement file (CSV)"));
  if (csvPath.isEmpty()) return;
  const QString mapPath = Asker()(this, QStringLiteral("The import map of that bank"));
  if (mapPath.isEmpty()) return;
  std::string csv, map;
  // Both files are read before matching, so one that cannot be opened leaves the marks alone.
  if (!ReadWholeText(csvPath, csv) || !ReadWholeText(mapPath, map)) {
    QMessageBox::warning(this, QString::fromLatin1(kTitle), QStringLiteral("The file could not be read."));
    return;
  }
  // The map goes first, although the user was asked for it second. Both are plain strings, so
  // swapping them would still compile.
  const StatementMatch m = work_.Match(map, csv);
  QString text;
  if (!m.problems.empty()) {
    text = QStringLiteral("Nothing was marked:");
    for (const std::string& p : m.problems) text += QStringLiteral("\n") + QString::fromStdString(p);
    QMessageBox::warning(this, QString::fromLatin1(kTitle), text);
    return;
  }
  text = QStringLiteral("%1 marked from the statement file.")
             .arg(m.marked == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(m.marked));
  // Refilled before the message, so the new marks already show behind it.
  FillLists();
  if (m.unmatched.empty()) {
    QMessageBox::information(this, QString::fromLatin1(kTitle), text);
    return;
  }
  text += QStringLiteral("\n\nNo line for these rows:");
  for (const std::string& row : m.unmatched) text += QStringLiteral("\n") + QString::fromStdString(row);
  text += QStringLiteral("\n\nPost them through the import, with the same map?");
  // No is the default button, so a quick Enter does not post anything.
  if (QMessageBox::question(this, QString::fromLatin1(kTitle), text, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ImportOutcome posted = work_.PostUnmatched(map, m);
  QApplication::restoreOverrideCursor();
  // Done whatever the outcome, before the status is looked at, so the lists match work_ again.
  FillLists();
  if (posted.status == ImportOutcome::Status::Imported) {
    QMessageBox::information(this, QString::fromLatin1(kTitle),
                             QStringLiteral("%1 posted as lines %2 to %3.")
                                 .arg(posted.rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(posted.rows))
                                 .arg(posted.firstLine)
                                 .arg(posted.lastLine));
    return;
  }
  QString why = StoredQString(posted.failure);
  for (const ImportProblem& p : posted.problems)
    why += QStringLiteral("\n") + (p.line > 0 ? QStringLiteral("line %1: ").arg(p.line) : QString()) +
           QString::fromStdString(p.reason);
  QMessageBox::warning(this, QString::fromLatin1(kTitle), QStringLiteral("The rows were not posted.") + why);
}

void ReconcileDialog::PrintReport() {
  if (!work_.IsOpen()) return;
  Shower()(work_.ReportOfStatement(true), client_, this);
}
