/*
 * Lets the user pick the period a report covers and hands back its period end. ChooseReportPeriod
 * lists the client's periods and opens the dialog only when there are at least two. The dialog
 * fills list_ and ends_ in one loop, so a row number indexes both. An empty string stands for the
 * current period, so callers must tell it apart from nullopt, which means a cancel or a failed
 * listing.
 */
#include "qt/modules/period_chooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "render/stored_text.h"

PeriodChooserDialog::PeriodChooserDialog(const std::vector<BookPeriod>& periods, const QString& reportTitle,
                                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(reportTitle);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("&Period ending:"), this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("periods"));
  label->setBuddy(list_);
  // Walks the periods backwards, so the last one given becomes row 0, the row chosen at the start.
  for (auto p = periods.rbegin(); p != periods.rend(); ++p) {
    QString text = QString::fromLatin1(ShownDate(p->periodEnd).c_str());
    if (p->current) text += QStringLiteral("  (current period)");
    list_->addItem(text);
    ends_.push_back(p->current ? "" : p->periodEnd);
  }
  list_->setCurrentRow(0);
  list_->setMinimumWidth(list_->sizeHintForColumn(0) + 60);
  // Room for a year of periods and the current one; more scroll.
  const int rows = std::min(list_->count(), 13);
  list_->setFixedHeight(rows * list_->sizeHintForRow(0) + 2 * list_->frameWidth() + 4);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Activating a row, such as by a double click, takes the choice just as OK does.
  connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  list_->setFocus();
}

std::string PeriodChooserDialog::ChosenPeriodEnd() const {
  const int row = list_->currentRow();
  // currentRow() is -1 when no row is current; that gives "", the same answer as the current
  // period.
  return row >= 0 && static_cast<std::size_t>(row) < ends_.size() ? ends_[static_cast<std::size_t>(row)] : "";
}

std::optional<std::string> ChooseReportPeriod(const std::string& clientDirectory, const QString& reportTitle,
                                              QWidget* parent) {
  std::vector<BookPeriod> periods;
  std::string error;
  if (!ListBookPeriods(clientDirectory, periods, error)) {
    QMessageBox::warning(parent, QStringLiteral("Reports"),
                         QStringLiteral("The report could not be made: %1.").arg(QString::fromLatin1(error.c_str())));
    return std::nullopt;
  }
  if (periods.size() <= 1) return std::string();
  PeriodChooserDialog dialog(periods, reportTitle, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.ChosenPeriodEnd();
}
