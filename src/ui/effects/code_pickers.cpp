#include "ui/effects/code_pickers.h"

#include "ledger/payee_customer_lookup.h"
#include "payroll/employee.h"
#include "payroll/payroll_lines.h"
#include "records/fixed_text.h"
#include "records/numeric_text.h"
#include "ui/dialogs/payroll_dialog.h"
#include "ui/effects/payroll_file_notice.h"
#include "ui/dialogs/selection_lists.h"

namespace {

// Cut or blank-filled to exactly width characters.
std::string Fit(const std::string& text, std::size_t width) { return FixedText(text, width); }

// The first character of an answer once leading blanks are gone.
std::string FirstCharacter(const std::string& answer) {
  std::string a = TrimLeftBlanks(answer);
  return a.empty() ? "" : a.substr(0, 1);
}

// The record-number field says the line is a new one: a number above the
// posted count, or, while inserting, blank or a single character that
// reads as 0.
bool EntryIsNewLine(const PostingSession& s, const EntryState& state) {
  const std::string& number = state.entry[1];
  if (NumericValue(number) > s.recordCount) return true;
  if (number.empty()) return true;
  return number.size() == 1 && NumericValue(number) == 0;
}

}  // namespace

std::string ChosenListCode(const std::string& chosen) {
  return Fit(chosen.size() > 2 ? chosen.substr(2, 6) : "", 6);
}

bool IsPrefixAlone(const std::string& description, char prefix) {
  return PadRight(ToUpperAscii(description), 4) == std::string(1, prefix) + "   ";
}

AskTextRequest PayeeCodeRequest(bool payablesOn) {
  AskTextRequest r;
  if (payablesOn) {
    r.title = "Payee 1099 type (I,P,A,D)";
    r.choices = {"I Invoice", "P Payment", "A Adjustment", "D Discount"};
    r.listSlots = 5;
  } else {
    r.title = "Payee 1099 type (1-9)";
    r.choices = {"7 Non-Employee compensation", "1 Rents", "2 Royalties", "3 Other income",
                 "4 Fed. Inc. Tax", "5 Fishing boat proceeds", "6 Health care payments",
                 "8 Substitute payments", "9 Direct sales"};
    r.listSlots = 10;
  }
  r.prompt1 = "";
  r.prompt2 = "Click the " + r.title;
  r.width = 155;
  r.choiceWidth = 105;
  return r;
}

AskTextRequest InvoicingCodeRequest() {
  AskTextRequest r;
  r.title = "Invoicing Code:";
  r.prompt1 = "Click the applicable Code";
  r.prompt2 = "";
  r.width = 120;
  r.choiceWidth = 70;
  r.listSlots = 5;
  r.choices = {"I=Invoice", "P=Payment", "D=Discount", "A=Adjustment"};
  return r;
}

AskTextRequest PayrollCodeRequest() {
  AskTextRequest r;
  r.title = "Payroll Pay code ";
  r.prompt1 = "Click the Payroll Transaction type ";
  r.prompt2 = "wanted";
  r.width = 150;
  r.choiceWidth = 105;
  r.listSlots = 14;
  r.choices = PayrollPickerTexts();
  return r;
}

void CompletePayeeLine(UiContext& ui, std::string code) {
  PostingSession& s = ui.session;
  ui.state.entry[5] = ToUpperAscii(ui.state.entry[5]);
  code = ToUpperAscii(code);
  std::string d = ui.state.entry[5] + "      ";
  const std::string typedDescription = ui.state.entry[5];
  const std::string typedAccount = ui.window.Text(kAccountField);

  PayeeLookup payee = FindPayee(s, code);
  if (payee.found) {
    ui.state.entry[6] = payee.account;
    ui.state.entry[5] = payee.description;
    ui.entryFields.Set(kDescriptionField, payee.description);
    ui.entryFields.Set(kAccountField, payee.account);
    // Only the code was typed: the name takes the rest of the line. What
    // follows the code is looked at wherever the code ends, so that a text
    // typed one blank after a short code counts.
    const std::size_t afterCode = 1 + TrimRightBlanks(code).size();
    const std::string typedAfter = d.size() > afterCode ? d.substr(afterCode, 23 - afterCode) : "";
    if (TrimBlanks(typedAfter).empty()) d = Fit("." + code + " " + payee.name, 25);
  }
  if (!EntryIsNewLine(s, ui.state)) return;

  const std::optional<std::string> answer = ui.dialogs.AskText(PayeeCodeRequest(s.client.PayablesOn()));
  if (!answer) {
    // Left with Esc: the line is not completed; the user is back in the
    // description as it was typed, before the lookup filled it in. The
    // description is set last, so its change handling makes it current.
    ui.entryFields.Set(kAccountField, typedAccount);
    ui.entryFields.Set(kDescriptionField, typedDescription);
    ui.state.resumeField = kDescriptionField;
    return;
  }
  std::string letter = FirstCharacter(*answer);
  if (letter.empty() || letter == "\r" || letter == " ") letter = "7";
  ui.state.entry[5] = Fit(d, 24) + letter;
  ui.entryFields.Set(kDescriptionField, std::string(ui.state.entry[5]));
  ui.state.currentField = kReferenceField;
}

namespace {

// A posted line being rewritten offers its own invoicing code first, so
// that Enter through an unchanged line keeps it.
AskTextRequest InvoicingCodeRequestFor(const PostingSession& s, const EntryState& state) {
  AskTextRequest request = InvoicingCodeRequest();
  if (!EntryIsNewLine(s, state) && state.entry[5].size() == 25) {
    const char own = ToUpperAscii(state.entry[5].substr(24, 1))[0];
    for (std::size_t i = 0; i < request.choices.size(); ++i)
      if (request.choices[i][0] == own) request.startChoice = i;
  }
  return request;
}

}  // namespace

void CompleteCustomerLine(UiContext& ui, const std::string& code) {
  PostingSession& s = ui.session;
  CustomerLookup customer = FindCustomer(s, code);
  if (!customer.found) {
    ui.window.MessageBox("Invalid Customer", code, kMbOk);
    ui.state.entry[5].clear();
    ui.state.resumeField = kDescriptionField;
  } else if (const std::optional<std::string> answer = ui.dialogs.AskText(InvoicingCodeRequestFor(s, ui.state))) {
    const std::string letter = ToUpperAscii(FirstCharacter(*answer));
    ui.state.entry[5] = CompletedCustomerLine(ui.state.entry[5], customer.name,
                                       letter.size() == 1 && IsInvoicingCode(letter[0]) ? letter[0] : 'I');
    ui.state.resumeField = kAccountField;
  } else {
    // Left with Esc: no code is made up; the description stays as typed.
    ui.state.resumeField = kDescriptionField;
  }
  ui.entryFields.Set(kDescriptionField, std::string(ui.state.entry[5]));
}

PayrollEntry EnterPayrollLine(UiContext& ui) {
  PostingSession& s = ui.session;
  if (IsPrefixAlone(ui.state.entry[5], '/')) {
    std::string chosen = ShowSelectionList(ui, kEmployeeList, ui.state.currentField);
    ui.entryFields.Set(kDescriptionField, "/" + ChosenListCode(chosen) + std::string(17, ' '));
  }
  OpenEmployeeFiles(s);
  if (!LoadEmployee(s, EmployeeCodeFromDescription(ui.state.entry[5]))) {
    ui.window.MessageBox("Invalid Employee code", "Error", kMbOk);
    ui.state.resumeField = kDescriptionField;
    return PayrollEntry::InvalidEmployee;
  }
  // A missing rate file or table is named before the line is made; the
  // payroll dialog takes the withholdings as typed and needs no table.
  NameMissingPayrollFiles(ui, !s.client.AdvancedPayrollOn());
  if (s.client.AdvancedPayrollOn()) {
    HandOverToPayrollDialog(ui);
    return PayrollEntry::HandedOver;
  }
  const std::optional<std::string> picked = ui.dialogs.AskText(PayrollCodeRequest());
  if (!picked) {
    // Left with Esc: no payroll line is made; the description stays.
    ui.state.resumeField = kDescriptionField;
    return PayrollEntry::Cancelled;
  }
  std::string code = PayrollCodeFromPick(*picked);
  PayrollLine line = BuildPayrollLine(s.employee, code);
  ui.entryFields.Set(kDescriptionField, line.description);
  ui.entryFields.Set(kAccountField, line.account);
  if (!line.amount.empty()) ui.entryFields.Set(kAmountField, line.amount);
  return PayrollEntry::Built;
}

int HandOverToPayrollDialog(UiContext& ui) {
  RunPayrollDialog(ui);
  // Emptying the fields runs their change handling, which moves
  // CurrentField; the entry line goes on where the dialog left it.
  const int field = ui.state.currentField;
  ui.state.resumeField = field;
  ui.entryFields.Set(kDateField, "");
  ui.entryFields.Set(kReferenceField, "");
  ui.entryFields.Set(kDescriptionField, "");
  ui.state.currentField = field;
  ui.window.SetFocus(field);
  return field;
}
