#include "ui/entry/account_validation.h"

#include "ledger/chart.h"

int ValidateAccountOnScreen(UiContext& ui, std::string& account) {
  AccountCheck check = ValidateAccount(ui.session, account);
  // Each synonym replaces the account as it is found, so a chain that ends
  // nowhere still leaves the last account it reached in the field.
  for (const std::string& resolved : check.resolutions) {
    account = resolved;
    ui.state.entry[6] = resolved;
    ui.entryFields.Set(kAccountField, resolved);
  }
  if (check.nonPosting) {
    ui.window.MessageBox("NON-POSTING ACCOUNT", "Error", kMbOk);
  } else if (check.status == 0 && !check.noAccount) {
    ui.window.SetText(kInfoLine1, check.infoLine1);
    ui.window.SetText(kInfoLine2, check.infoLine2);
  }
  return check.status;
}
