#pragma once
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "ui/dialogs/payroll_dialog_port.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The advanced payroll dialog: 270 x 220 dialog units of the window font,
// centred, with the boxes of one pay check. Over more than 8 bits per pixel
// the picture "B2" is its background and the captions are white.
class PayrollDialogWindow : public QDialog {
  Q_OBJECT
 public:
  PayrollDialogWindow(const PayrollDialogStart& start, QWidget* parent = nullptr);

  // Notifications go here from now on (nullptr: none).
  void SetEvents(PayrollDialogEvents* events) { events_ = events; }
  // How it ended: Done, Cancel, or Closed for the close button and Esc.
  PayrollDialogResult Result() const { return result_; }

  QLineEdit* Box(int id) const;       // 203-214, 199 and the FICA box 197
  QLabel* Label(int id) const;        // 101-116, 201, 202 (116 is the net check)
  QPushButton* DoneButton() const { return done_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Build(const PayrollDialogStart& start);
  QLabel* AddLabel(int id, const char* text, int x, int y, int w, int h);
  QLineEdit* AddBox(int id, const std::string& text, int x, int y, int w, int h);
  void AddRule(int x, int y, int w);
  void Finish(PayrollDialogResult result);

  PayrollDialogEvents* events_ = nullptr;
  PayrollDialogResult result_ = PayrollDialogResult::Closed;
  bool colours_ = true;
  int selectedBox_ = 0;  // focused with its text selected when shown
  std::map<int, QLineEdit*> boxes_;
  std::map<int, QLabel*> labels_;
  QPushButton* done_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The port over the Qt dialog. Each Show builds a fresh dialog; the last one
// stays until the next Show so that its texts can still be read.
class QtPayrollDialog : public PayrollDialogPort {
 public:
  explicit QtPayrollDialog(QWidget* parent = nullptr) : parent_(parent) {}
  ~QtPayrollDialog() override;

  PayrollDialogResult Show(const PayrollDialogStart& start, PayrollDialogEvents& events) override;
  void SetText(int id, const std::string& text) override;
  std::string Text(int id) const override;
  void SetFocus(int id) override;
  void EnableDone() override;
  bool DoneEnabled() const override;

  // The dialog of the current or last showing (null before the first).
  PayrollDialogWindow* Window() const { return window_.get(); }

 private:
  QWidget* parent_;
  std::unique_ptr<PayrollDialogWindow> window_;
};
