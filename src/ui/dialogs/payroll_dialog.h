#pragma once
#include <string>

#include "ui/ui_context.h"

// The advanced payroll dialog for session.employee (found by the payroll
// line entry): shows it through ui.payrollDialog until every account that
// receives an amount is accepted, then posts the pay check as up to six
// journal lines, all in one all-or-nothing change. Returns "1" when the
// check was posted or dropped for a zero gross pay (the entry line then
// shows the next record number with the journal kept, CurrentField and
// ResumeField 102) and "0" when the user cancelled or closed the dialog, or
// when the check was refused because the journal has no room for its lines
// (reference to amount cleared, CurrentField and ResumeField 103). When an
// account is refused, or the check could not be saved, the dialog is shown
// again with everything typed; after a refusal the refused account's box
// has the focus with its text selected.
std::string RunPayrollDialog(UiContext& ui);
