/*
 * Shows the report of a check in a read-only page and records whether the user asked for the
 * repair; the dialog itself changes no client data. Its Repair button is made only when the
 * request lists changes, so RepairButton() can be null. Leaving by Close or Esc keeps repair_
 * false.
 */
#include "qt/dialogs/check_repair_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/stored_text.h"
#include "ui/dialogs/check_repair.h"

CheckRepairDialog::CheckRepairDialog(const CheckRepairRequest& request, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kCheckRepairTitle));
  auto* layout = new QVBoxLayout(this);
  // Changes decide first, whatever the findings are. Without changes, no findings means the files
  // agree, and findings alone mean that nothing can be repaired.
  auto* heading = new QLabel(
      !request.changes.empty()
          ? QStringLiteral("Repair makes the changes below as one change: all of them, or none if anything fails.")
      : request.findings.empty() ? QStringLiteral("Nothing to repair: the client's files agree with each other.")
                                 : QStringLiteral("Nothing here can be repaired from the journal's lines."),
      this);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  page_ = new QPlainTextEdit(this);
  page_->setReadOnly(true);
  page_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  page_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  page_->setPlainText(StoredQString(CheckRepairText(request)));
  const QFontMetrics metrics(page_->font());
  // Room for 104 characters by 18 lines, measured in the page's own fixed font, so setFont has to
  // come before.
  page_->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('x')) * 104, metrics.lineSpacing() * 18);
  layout->addWidget(page_);
  auto* buttons = new QDialogButtonBox(this);
  if (!request.changes.empty()) {
    repairButton_ = buttons->addButton(QStringLiteral("&Repair"), QDialogButtonBox::AcceptRole);
    connect(repairButton_, &QPushButton::clicked, this, [this] {
      // Set before accept, so that code run by the dialog's finishing signals already sees the
      // choice.
      repair_ = true;
      accept();
    });
  }
  closeButton_ = buttons->addButton(QDialogButtonBox::Close);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
  // Enter answers no: a repair is chosen by its own button only.
  closeButton_->setDefault(true);
  closeButton_->setFocus();
  layout->addWidget(buttons);
}
