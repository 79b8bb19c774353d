#pragma once
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// The popup calculator: the user types a sum (numbers, + - * /, brackets)
// and sees its value as it is typed; Enter or OK hands the value back.
class CalculatorDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CalculatorDialog(QWidget* parent = nullptr);

  // The value as the amount field takes it, "" when the dialog was cancelled
  // or the sum is not complete.
  const std::string& Result() const { return result_; }

  QLineEdit* Expression() const { return expression_; }
  QLabel* Value() const { return value_; }
  QPushButton* OkButton() const { return ok_; }

  void accept() override;

 private:
  void Evaluate();

  std::string current_;
  std::string result_;
  QLineEdit* expression_ = nullptr;
  QLabel* value_ = nullptr;
  QPushButton* ok_ = nullptr;
};
