/*
 * Builds a window around one help topic: a read-only page that fills it and a Close button
 * underneath.
 */
#include "qt/dialogs/help_viewer.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/commands/help_texts.h"

HelpViewerDialog::HelpViewerDialog(const std::string& topic, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(HelpTopicTitle(topic)));
  page_ = new QPlainTextEdit(this);
  page_->setReadOnly(true);
  page_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The page is laid out in columns.
  page_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  page_->setPlainText(QString::fromStdString(HelpTopicText(topic)));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so the box emits rejected, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(page_);
  layout->addWidget(buttons);
  QFontMetrics fm(page_->font());
  // Wide enough for 84 characters plus 40 pixels; at 9 pixels a character that is 796.
  resize(fm.horizontalAdvance(QLatin1Char('x')) * 84 + 40, 560);
}
