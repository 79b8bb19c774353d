#pragma once
#include <QDialog>
#include <string>

#include "ui/dialogs/dialog_ports.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The pick-or-type dialog: a prompt, an OK button and either an editable
// drop-down of the choices or, when the first choice is blank, a text box.
// Whatever the user picks or types is kept in capitals; Enter and OK close
// it with that text. Esc and the close box leave it without an answer
// (rejected), so a question the user did not mean to start can be left.
class AskTextDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AskTextDialog(const AskTextRequest& request, QWidget* parent = nullptr);

  // The text as last copied, in capitals.
  const std::string& Answer() const { return answer_; }

  QLabel* Prompt() const { return prompt_; }
  QPushButton* OkButton() const { return ok_; }
  QComboBox* Choices() const { return combo_; }  // null when a text box is shown
  QLineEdit* TextBox() const { return textBox_; }  // null when a drop-down is shown

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Copy(const QString& text);

  std::string answer_;
  QLabel* prompt_ = nullptr;
  QPushButton* ok_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* textBox_ = nullptr;
};
