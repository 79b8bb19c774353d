/*
 * Evaluates the typed sum again at each change and hands its value back only on acceptance.
 * Evaluate keeps current_ in step with the text, empty while the sum has no value, and accept
 * copies it to result_. A cancelled dialog therefore leaves result_ empty even when a value was on
 * show.
 */
#include "qt/dialogs/calculator_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/calculator_expression.h"

CalculatorDialog::CalculatorDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Popup Calculator"));
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  expression_ = new QLineEdit(this);
  expression_->setFont(fixed);
  expression_->setPlaceholderText(QStringLiteral("e.g. (125.50 + 74.50) * 3"));
  value_ = new QLabel(this);
  value_->setFont(fixed);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value_->setMinimumWidth(260);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CalculatorDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(expression_, &QLineEdit::textChanged, this, &CalculatorDialog::Evaluate);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(expression_);
  layout->addWidget(value_);
  layout->addWidget(buttons);
  // The empty field has sent no textChanged yet, so this first call sets the label and the state
  // of OK.
  Evaluate();
  expression_->setFocus();
}

void CalculatorDialog::Evaluate() {
  CalculatorOutcome outcome = EvaluateExpression(expression_->text().toStdString());
  current_ = outcome.value ? FormatCalculatorResult(*outcome.value) : "";
  value_->setText(outcome.value ? QString::fromStdString("= " + current_)
                                : QString::fromStdString(outcome.error));
  ok_->setEnabled(outcome.value.has_value());
}

void CalculatorDialog::accept() {
  // An unfinished sum keeps the dialog open.
  if (current_.empty()) return;
  // Tested here as well as by disabling OK, because accept is public and can be called without the
  // button.
  result_ = current_;
  QDialog::accept();
}
