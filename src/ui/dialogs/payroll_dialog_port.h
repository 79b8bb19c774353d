#pragma once
#include <string>

// The advanced payroll dialog as the logic sees it: one whole pay check in
// one modal dialog. The Qt dialog and the tests' fake implement it.

// Control ids of the dialog.
enum PayrollDialogControl : int {
  kPayEmployeeCode = 201,     // label
  kPayEmployeeName = 202,     // label
  kPayCheckNumber = 203,
  kPayGrossPay = 204,
  kPayGrossPayAccount = 205,
  kPayTips = 206,
  kPayFica = 197,             // computed; what is typed there is ignored
  kPayFicaAccount = 207,
  kPayFederal = 208,
  kPayFederalAccount = 209,
  kPayState = 210,
  kPayStateAccount = 211,
  kPayDeductionNumber = 199,
  kPayDeduction = 213,
  kPayDeductionAccount = 214,
  kPayNetCheck = 116,         // computed label
  kPayDone = 501,
  kPayCancel = 502,
};

// What one showing of the dialog starts with. The amount boxes and the
// deduction account start empty, the deduction number "1", Done disabled.
struct PayrollDialogStart {
  std::string title;
  std::string employeeCode;
  std::string employeeName;
  std::string checkNumber;
  std::string grossPayAccount;
  std::string ficaAccount;
  std::string federalAccount;
  std::string stateAccount;
  bool colours = true;  // the background picture and white texts (depth above 8 bits)
  // The box that has the focus, its whole text selected, when the dialog
  // appears; 0 for the check number with nothing selected.
  int selectedBox = 0;
};

// How a showing ended.
enum class PayrollDialogResult { Done, Cancel, Closed };

// Notifications the dialog raises while it is shown, synchronously.
class PayrollDialogEvents {
 public:
  virtual ~PayrollDialogEvents() = default;
  // The boxes hold their start values; nothing typed yet.
  virtual void Opened() = 0;
  // A text box (203-214, 199) changed its text, by the user or by SetText,
  // or gained the focus.
  virtual void BoxNotified(int id) = 0;
  // Enter in any box of the dialog; it never closes the dialog by itself.
  virtual void EnterPressed() = 0;
};

class PayrollDialogPort {
 public:
  virtual ~PayrollDialogPort() = default;

  // Shows the dialog modally and returns when Done, Cancel or the window's
  // close button ended it. Done can only end it while enabled.
  virtual PayrollDialogResult Show(const PayrollDialogStart& start,
                                   PayrollDialogEvents& events) = 0;

  // Texts of the boxes and labels; still readable after Show returned, until
  // the next Show. Setting a text box to a new text raises BoxNotified like
  // typing does.
  virtual void SetText(int id, const std::string& text) = 0;
  virtual std::string Text(int id) const = 0;
  // Moves the focus to a box; the box raises BoxNotified.
  virtual void SetFocus(int id) = 0;
  virtual void EnableDone() = 0;
  virtual bool DoneEnabled() const = 0;
};
