/*
 * Plays a payroll dialog in memory. Show loads the box texts, lets the events object prepare, then
 * hands the dialog to a script whose typing and focus moves flow back through Notify. Script and
 * handler work on the same texts, focus and Done state, so each sees the other's changes at once.
 * Outside Show there is no events object, and changes raise nothing.
 */
#include "support/fake_payroll_dialog.h"

#include <gtest/gtest.h>

bool FakePayrollDialog::IsTextBox(int id) {
  return id == kPayFica || id == kPayDeductionNumber ||
         (id >= kPayCheckNumber && id <= kPayStateAccount) || id == kPayDeduction ||
         id == kPayDeductionAccount;
}

void FakePayrollDialog::Notify(int id) {
  if (events_ && IsTextBox(id)) events_->BoxNotified(id);
}

PayrollDialogResult FakePayrollDialog::Show(const PayrollDialogStart& start,
                                            PayrollDialogEvents& events) {
  texts_.clear();
  texts_[kPayEmployeeCode] = start.employeeCode;
  texts_[kPayEmployeeName] = start.employeeName;
  texts_[kPayCheckNumber] = start.checkNumber;
  texts_[kPayGrossPayAccount] = start.grossPayAccount;
  texts_[kPayFicaAccount] = start.ficaAccount;
  texts_[kPayFederalAccount] = start.federalAccount;
  texts_[kPayStateAccount] = start.stateAccount;
  texts_[kPayDeductionNumber] = std::string(1, '1');  // a literal trips a false -Wrestrict in GCC 12
  doneEnabled_ = false;
  focus_ = 0;
  // Must be set before Opened, so that texts the handler fills in there already raise their
  // notifications.
  events_ = &events;

  Showing showing;
  showing.start = start;
  events.Opened();
  showing.doneEnabledAtOpen = doneEnabled_;
  // The first box, or the one asked for with its text selected, takes the
  // focus as the dialog appears.
  focus_ = start.selectedBox != 0 ? start.selectedBox : kPayCheckNumber;
  showing.focusAtOpen = focus_;
  showing.selectedAtOpen = start.selectedBox;
  // Called directly because SetFocus would stay silent for a box that already holds the focus.
  Notify(focus_);

  PayrollDialogResult result = PayrollDialogResult::Cancel;
  if (!scripts.empty()) {
    Script script = std::move(scripts.front());
    // Removed before it runs, so a script may itself change the queue.
    scripts.pop_front();
    result = script(*this);
  }
  if (result == PayrollDialogResult::Done && !doneEnabled_) {
    ADD_FAILURE() << "Done pressed while it is disabled";
    result = PayrollDialogResult::Closed;
  }
  events_ = nullptr;
  showing.textsAtClose = texts_;
  showing.result = result;
  showings.push_back(showing);
  return result;
}

void FakePayrollDialog::Type(int id, const std::string& text) {
  SetFocus(id);
  texts_[id].clear();
  Notify(id);
  // Typing "12" over "7" notifies with "", "1" and "12". Each character is added to whatever the
  // handler left in the box.
  for (char c : text) {
    texts_[id] += c;
    Notify(id);
  }
}

void FakePayrollDialog::PressEnter() {
  if (events_) events_->EnterPressed();
}

void FakePayrollDialog::SetText(int id, const std::string& text) {
  texts_[id] = text;
  Notify(id);
}

std::string FakePayrollDialog::Text(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? "" : it->second;
}

void FakePayrollDialog::SetFocus(int id) {
  if (focus_ == id) return;
  focus_ = id;
  Notify(id);
}
