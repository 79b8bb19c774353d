#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/dialogs/payroll_dialog_port.h"

// A payroll dialog without a screen. Each Show plays the next script, which
// acts like the user (typing, Enter, looking at the boxes) and returns how
// the showing ends. It raises the notifications the Qt dialog raises: every
// text change of a box, the focus arriving in a box, and Enter.
class FakePayrollDialog : public PayrollDialogPort {
 public:
  using Script = std::function<PayrollDialogResult(FakePayrollDialog&)>;

  // One script per showing; when none is left the showing is cancelled.
  std::deque<Script> scripts;

  // What each showing started with and held when it ended.
  struct Showing {
    PayrollDialogStart start;
    bool doneEnabledAtOpen = false;
    int focusAtOpen = 0;     // the box that had the focus as the dialog appeared
    int selectedAtOpen = 0;  // the box whose whole text was selected then (0: none)
    std::map<int, std::string> textsAtClose;
    PayrollDialogResult result = PayrollDialogResult::Cancel;
  };
  std::vector<Showing> showings;

  // The user, during a showing.
  void Type(int id, const std::string& text);  // clicks into the box, clears it and types
  void PressEnter();
  int Focused() const { return focus_; }

  // PayrollDialogPort
  PayrollDialogResult Show(const PayrollDialogStart& start, PayrollDialogEvents& events) override;
  void SetText(int id, const std::string& text) override;
  std::string Text(int id) const override;
  void SetFocus(int id) override;
  void EnableDone() override { doneEnabled_ = true; }
  bool DoneEnabled() const override { return doneEnabled_; }

 private:
  static bool IsTextBox(int id);
  void Notify(int id);

  PayrollDialogEvents* events_ = nullptr;
  std::map<int, std::string> texts_;
  int focus_ = 0;
  bool doneEnabled_ = false;
};
