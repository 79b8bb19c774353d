#pragma once
#include <string>

#include "ui/ui_context.h"

// Validates the account and shows the result: each synonym resolution puts
// the resolved 6-character account into account, the entry line and field
// 106; an accepted account shows its description (216) and balance (217); a
// non-posting account shows "NON-POSTING ACCOUNT". Returns 0 accepted, 1
// rejected (an unknown account shows nothing; the caller reports it).
int ValidateAccountOnScreen(UiContext& ui, std::string& account);
