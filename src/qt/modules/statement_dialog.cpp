/*
 * Asks for a statement, a book period and a set of columns, then builds that statement and shows
 * it in the print preview. RunFinancialStatements lists the periods, opens the dialog on the kept
 * choices and, once it is accepted, reads them back, saves them, builds the report and hands it to
 * the preview. While the dialog is open its widgets hold the choices: the constructor fills them
 * and Choices() reads them. Both reach the column flags through Flag, which keeps box i and flag i
 * paired.
 */
#include "qt/modules/statement_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "modules/reports/statement_books.h"
#include "qt/modules/report_preview.h"
#include "render/stored_text.h"

namespace {

// The boxes' captions, in the order of StatementColumnNames.
constexpr const char* kColumnCaptions[StatementDialog::kColumnBoxes] = {
    "The &period", "The &year to date", "The same period &last year", "Last year &to date",
    "The &difference from last year", "The &change in per cent", "Per cent of total &income"};

// The order here must match kColumnCaptions, or a box would set another column's flag; index 6 is
// percentOfIncome, the box that StatementChanged enables and disables. The index is not checked,
// so it must stay below kColumnBoxes, and the pointer leads into c and lives no longer than it.
bool* Flag(StatementColumns& c, std::size_t i) {
  bool* flags[] = {&c.period, &c.yearToDate, &c.lastYear, &c.lastYearToDate, &c.difference, &c.change,
                   &c.percentOfIncome};
  return flags[i];
}

}  // namespace

StatementDialog::StatementDialog(const StatementChoices& initial, const std::vector<BookPeriod>& periods,
                                 QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Financial Statements"));
  auto* form = new QFormLayout;
  statement_ = new QComboBox(this);
  statement_->addItem(QStringLiteral("Balance Sheet"));
  statement_->addItem(QStringLiteral("Income Statement"));
  statement_->setCurrentIndex(initial.kind == StatementKind::BalanceSheet ? 0 : 1);
  auto* statementLabel = new QLabel(QStringLiteral("&Statement:"), this);
  statementLabel->setBuddy(statement_);
  form->addRow(statementLabel, statement_);

  period_ = new QComboBox(this);
  for (auto p = periods.rbegin(); p != periods.rend(); ++p) {
    const QString shown = StoredQString(ShownDate(p->periodEnd));
    // The item's data is what Choices() returns as periodEnd: a closed period carries its stored
    // date, the current one an empty string, whatever date it shows.
    period_->addItem(p->current ? shown + QStringLiteral(" (current)") : shown,
                     p->current ? QString() : QString::fromStdString(p->periodEnd));
  }
  if (period_->count() == 0) period_->addItem(QStringLiteral("The current period"), QString());
  // An empty periodEnd stands for the current period and is not looked up. A kept period that is
  // no longer listed gives -1 from findData, and both cases select entry 0.
  const int kept = initial.periodEnd.empty() ? -1 : period_->findData(QString::fromStdString(initial.periodEnd));
  period_->setCurrentIndex(kept >= 0 ? kept : 0);
  auto* periodLabel = new QLabel(QStringLiteral("Pe&riod ending:"), this);
  periodLabel->setBuddy(period_);
  form->addRow(periodLabel, period_);

  auto* group = new QGroupBox(QStringLiteral("Columns"), this);
  auto* boxes = new QVBoxLayout(group);
  StatementColumns columns = initial.columns;
  for (std::size_t i = 0; i < kColumnBoxes; ++i) {
    columns_[i] = new QCheckBox(QString::fromLatin1(kColumnCaptions[i]), group);
    columns_[i]->setChecked(*Flag(columns, i));
    boxes->addWidget(columns_[i]);
  }

  error_ = new QLabel(this);
  error_->setStyleSheet(QStringLiteral("color: #b00020"));
  error_->setVisible(false);

  auto* buttons = new QDialogButtonBox(this);
  preview_ = buttons->addButton(QStringLiteral("Pre&view"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  preview_->setDefault(true);
  // accept is virtual, so this reaches the override below and its check of the columns.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(statement_, &QComboBox::currentIndexChanged, this, [this] { StatementChanged(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(error_);
  layout->addWidget(buttons);
  // The index was set before the connect, so the first state of the per cent of income box is set
  // by hand; columns_ must be filled by now.
  StatementChanged();
  statement_->setFocus();
}

void StatementDialog::StatementChanged() {
  // A balance is the same for the period and to date; per cent of income
  // is the income statement's.
  const bool income = statement_->currentIndex() == 1;
  // Disabled, not cleared: the tick survives a change to the balance sheet and back.
  columns_[6]->setEnabled(income);
}

StatementChoices StatementDialog::Choices() const {
  StatementChoices c;
  c.kind = statement_->currentIndex() == 0 ? StatementKind::BalanceSheet : StatementKind::IncomeStatement;
  c.periodEnd = period_->currentData().toString().toStdString();
  for (std::size_t i = 0; i < kColumnBoxes; ++i) *Flag(c.columns, i) = columns_[i]->isChecked();
  return c;
}

void StatementDialog::accept() {
  const StatementColumns c = Choices().columns;
  if (!c.period && !c.yearToDate && !c.NeedsLastYear()) {
    error_->setText(QStringLiteral("Choose the period, the year to date or one of last year's columns."));
    error_->setVisible(true);
    columns_[0]->setFocus();
    return;
  }
  QDialog::accept();
}

void RunFinancialStatements(const std::string& clientDirectory, QWidget* parent) {
  std::vector<BookPeriod> periods;
  std::string error;
  if (!ListBookPeriods(clientDirectory, periods, error)) {
    QMessageBox::warning(parent, QStringLiteral("Financial Statements"), StoredQString(error));
    return;
  }
  StatementDialog dialog(ReadStatementChoices(clientDirectory), periods, parent);
  if (dialog.exec() != QDialog::Accepted) return;
  // A failed save only warns; the statement is still built from the choices in hand.
  const StatementChoices choices = dialog.Choices();
  // The window's session holds the client; the choices are kept under it.
  if (ChangeResult kept = SaveStatementChoices(ClientAccess::LockHeldByCaller(clientDirectory), choices); !kept.Made())
    QMessageBox::warning(parent, QStringLiteral("Financial Statements"),
                         QStringLiteral("The choices could not be kept for the client: %1")
                             .arg(StoredQString(kept.Message())));
  Report report;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool built = BuildStatement(clientDirectory, choices.kind, choices.periodEnd, choices.columns, report, error);
  // Restored before either outcome is handled, so no message box or preview opens under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (!built) {
    QMessageBox::warning(parent, QStringLiteral("Financial Statements"),
                         QStringLiteral("The statement could not be made: %1.").arg(StoredQString(error)));
    return;
  }
  ReportPreviewDialog preview(ReportDocument(std::move(report), PrintedDateToday()), parent);
  preview.SetClientDirectory(clientDirectory);
  preview.exec();
}
