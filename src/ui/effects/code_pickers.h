#pragma once
#include <string>

#include "ui/dialogs/dialog_ports.h"
#include "ui/ui_context.h"

// The pick-or-type questions of payee, customer and payroll lines, and the
// completion of those lines' descriptions.

// The code of a text chosen from a selection list: characters 3 to 8,
// blank-filled to 6 ("" chosen gives six blanks).
std::string ChosenListCode(const std::string& chosen);

// The description is a list prefix alone: in capitals and blank-filled to
// 4 characters it reads as the prefix and three blanks.
bool IsPrefixAlone(const std::string& description, char prefix);

// The code letter of a payee line: the 1099 types, or the invoicing codes
// when the client keeps payables.
AskTextRequest PayeeCodeRequest(bool payablesOn);
// The invoicing code of a customer line.
AskTextRequest InvoicingCodeRequest();
// The pay code of a payroll line (the fourteen payroll codes).
AskTextRequest PayrollCodeRequest();

// A payee line ("." and the code): looks the payee up (which puts its name
// and default code letter into the description and its account into the
// account field), then, for a new line, asks for the code letter that goes
// into position 25. Left with Esc, the question puts the description and
// account back as they were typed and sends the user back to the
// description.
void CompletePayeeLine(UiContext& ui, std::string code);

// A customer line ("$" and the code): an unknown customer is refused with
// "Invalid Customer"; a known one gets its name and the invoicing code
// asked for. Sets ResumeField to the account (known and a code chosen) or
// the description (unknown, or the question left with Esc).
void CompleteCustomerLine(UiContext& ui, const std::string& code);

// A new line whose description starts with "/" (not "/ADD"): the employee
// list when only "/" was typed, the employee looked up ("Invalid Employee
// code" when missing), then either the advanced payroll dialog or the
// pay-code picker and the payroll line's description, account and amount.
// A pay-code picker left with Esc makes no line (Cancelled) and sends the
// user back to the description.
enum class PayrollEntry { Built, InvalidEmployee, HandedOver, Cancelled };
PayrollEntry EnterPayrollLine(UiContext& ui);

// The advanced payroll dialog takes the whole check; afterwards the entry
// line continues in the field where the dialog left CurrentField, with the
// date, reference and description emptied. Returns that field.
int HandOverToPayrollDialog(UiContext& ui);
