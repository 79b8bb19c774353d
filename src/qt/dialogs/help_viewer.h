#pragma once
#include <QDialog>
#include <string>

class QPlainTextEdit;

// The program's help, shown in a modal window of its own.
class HelpViewerDialog : public QDialog {
  Q_OBJECT
 public:
  explicit HelpViewerDialog(const std::string& topic, QWidget* parent = nullptr);
  QPlainTextEdit* Page() const { return page_; }

 private:
  QPlainTextEdit* page_ = nullptr;
};
