#include "ui/entry/enter_steps.h"

#include <cstdint>

#include "ledger/payee_customer_lookup.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/numeric_text.h"
#include "store/journal_store.h"
#include "ui/entry/account_validation.h"
#include "ui/entry/amount_arithmetic.h"
#include "ui/effects/code_pickers.h"
#include "ui/entry/complete_date.h"
#include "ui/entry/entry_handler.h"
#include "ui/effects/posting_effects.h"
#include "ui/dialogs/selection_lists.h"
#include "store/journal_rules.h"

namespace {

constexpr const char* kAmountMask = "#########.##";

// Cuts a code taken from a description before its first blank.
std::string CutAtBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

}  // namespace

void EnterSteps::Enter() {
  const int field = ui_.state.currentField;
  ui_.entryFields.HideMarker(field);
  ui_.state.resumeField = field + 1;
  switch (field) {
    case kRecordNumberField: LeaveRecordNumber(); break;
    case kJournalField: LeaveJournal(); break;
    case kDateField: LeaveDate(); break;
    case kReferenceField: LeaveReference(); break;
    case kDescriptionField: LeaveDescription(); break;
    case kAccountField: LeaveAccount(); break;
    case kAmountField: LeaveAmount(); break;
    default: break;
  }
  // Every step, also one that stopped early, ends with the focus in
  // ResumeField; a step keeps the user in place or sends them back by
  // setting it.
  ui_.window.SetFocus(ui_.state.resumeField);
}

// A number within the journal loads that line for editing; count + 1 is a
// new line.
void EnterSteps::LeaveRecordNumber() {
  PostingSession& s = ui_.session;
  const int n = ui_.state.recordNumber;
  if (n < 1 || n > s.recordCount + 1) {
    ui_.window.MessageBox("Invalid Record Number", "Error", kMbOk);
    ui_.state.resumeField = kRecordNumberField;
    return;
  }
  if (n <= s.recordCount) {
    entry_.LoadRecord(n, "");
    ui_.entryFields.ShowMarker(kJournalField);
  }
}

void EnterSteps::LeaveJournal() {
  const std::string journal = ui_.state.entry[2];
  if (const std::string stored = StoredJournalCode(journal); stored != journal) {
    ui_.entryFields.Set(kJournalField, stored);
    ui_.state.resumeField = kDateField;
    return;
  }
  ui_.entryFields.ShowMarker(kDateField);
}

void EnterSteps::LeaveDate() {
  PostingSession& s = ui_.session;
  ui_.entryFields.Set(kDateField, ui_.state.entry[3]);
  TrimNulsAndBlanks(ui_.state.entry[3]);
  if (ui_.state.entry[3] == "X" || ui_.state.entry[3] == "x") {
    if (entry_.ConfirmClose()) {
      ui_.window.Close();
      return;
    }
    // Kept open: the X is no part of the line; the user stays in the date,
    // which shows a loaded line's own date again.
    const PostedLine* loaded = defaults_.LoadedRecord();
    ui_.entryFields.Set(kDateField, loaded ? std::string(loaded->Date()) : std::string());
    ui_.state.resumeField = kDateField;
    ui_.entryFields.ShowMarker(kDateField);
    return;
  }
  if (!ui_.state.entry[3].empty() && (ui_.state.entry[3][0] == 'D' || ui_.state.entry[3][0] == 'd')) {
    ui_.state.entry[3] = "D";
    // Ditto: date, reference and description of the line before.
    if (const PostedLine* before = defaults_.RecordBefore(); before && !ui_.state.insertMode) {
      const PostedLine copy = *before;
      ui_.state.defaults.Fields(s)[3] = copy.Date();
      ui_.state.defaults.Fields(s)[4] = copy.Reference();
      ui_.state.defaults.Fields(s)[5] = copy.Description();
      ui_.entryFields.Set(kDateField, std::string(copy.Date()));
      ui_.entryFields.Set(kReferenceField, std::string(copy.Reference()));
      ui_.entryFields.Set(kDescriptionField, std::string(copy.Description()));
      ui_.state.resumeField = kDescriptionField;
    }
  }
  if (ui_.state.defaults.Fields(s)[3].empty() && !defaults_.EditedRecord()) {
    if (const PostedLine* before = defaults_.RecordBefore()) {
      ui_.state.defaults.Fields(s)[3] = before->Date();
      ui_.entryFields.Set(kDateField, ui_.state.defaults.Fields(s)[3]);
    }
  }
  // The date the prompt announced: a rewritten line's own, otherwise the
  // default date.
  const std::string defaultDate = defaults_.DateDefault();
  if (ui_.state.entry[3].empty() && !defaultDate.empty()) {
    ui_.state.entry[3] = defaultDate;
    ui_.entryFields.Set(kDateField, ui_.state.entry[3]);
  }
  if (!CompleteDate(ui_, defaultDate)) {
    ui_.window.MessageBox("Invalid Date", "User Error", kMbOk);
    ui_.state.resumeField = kDateField;
    // The user stays in the date field, and so does its marker.
    ui_.entryFields.ShowMarker(kDateField);
    return;
  }
  ui_.entryFields.ShowMarker(kReferenceField);
}

// An empty reference takes the one the prompt announced: the last one,
// counted on when it is a number and the increment switch is on.
void EnterSteps::LeaveReference() {
  if (ui_.state.entry[4].empty()) ui_.entryFields.Set(kReferenceField, defaults_.ReferenceDefault());
  ui_.entryFields.ShowMarker(kDescriptionField);
}

// The maintenance of payees or employees, started with Enter, finds all our
// files closed; the journal store is opened again afterwards and the user
// stays in the emptied description.
void EnterSteps::RunDescriptionMaintenance(bool payees) {
  PostingSession& s = ui_.session;
  s.CloseAllFiles();
  std::string directory = s.clientDirectory;
  if (payees) {
    std::int16_t launchCode = s.launchCode;
    ui_.suite.PAYEEMAINT(directory, launchCode);
  } else {
    std::int16_t option = 0;
    ui_.suite.EMPLOYEEMAINT(directory, option);
  }
  OpenJournalStore(s);
  ui_.entryFields.Set(kDescriptionField, "");
  ui_.state.resumeField = kDescriptionField;
  // Until something is typed into the description, the next Enter repeats
  // the reference step.
  ui_.state.currentField = kReferenceField;
}

void EnterSteps::LeaveDescription() {
  ui_.entryFields.Set(kAccountField, "");
  // An empty description takes the announced default; a completion offered
  // for what was typed is shown in the field here, before it can be posted.
  if (ui_.state.entry[5].empty())
    ui_.state.entry[5] = defaults_.DescriptionDefault();
  else if (!entry_.OfferedCompletion().empty())
    ui_.state.entry[5] = entry_.OfferedCompletion();
  ui_.entryFields.Set(kDescriptionField, ui_.state.entry[5]);

  const std::string d = ui_.state.entry[5];
  const bool newLine = defaults_.EntryIsNewLine();
  const bool coded = !d.empty() && d.size() <= 25;
  bool handedOver = false;

  if (coded && d[0] == '.' && newLine) {
    if (ToUpperAscii(d.substr(0, 4)) == ".ADD") {
      RunDescriptionMaintenance(true);
      return;
    }
    if (IsPrefixAlone(d, '.')) {
      const std::string chosen = ShowSelectionList(ui_, kPayeeList, ui_.state.currentField);
      ui_.entryFields.Set(kDescriptionField, "." + ChosenListCode(chosen) + std::string(17, ' '));
    }
    CompletePayeeLine(ui_, CutAtBlank(ui_.state.entry[5].substr(1, 6)));
  }
  if (coded && d[0] == '/' && newLine) {
    if (ToUpperAscii(d.substr(0, 4)) == "/ADD") {
      RunDescriptionMaintenance(false);
      return;
    }
    handedOver = EnterPayrollLine(ui_) == PayrollEntry::HandedOver;
  }
  if (coded && d[0] == '$') {
    if (IsPrefixAlone(d, '$')) {
      const std::string chosen = ShowSelectionList(ui_, kCustomerList, ui_.state.currentField);
      ui_.entryFields.Set(kDescriptionField, "$" + ChosenListCode(chosen) + std::string(17, ' '));
    }
    const std::string& now = ui_.state.entry[5];
    CompleteCustomerLine(ui_, CustomerCodeOfLine(now));
  }
  // After the payroll dialog the entry line goes on in the field the dialog
  // chose, so the marker goes there rather than under the account; a code
  // question left with Esc keeps the user in the description.
  const bool stays = ui_.state.resumeField == kDescriptionField;
  ui_.entryFields.ShowMarker(handedOver || stays ? ui_.state.resumeField : kAccountField);
}

void EnterSteps::LeaveAccount() {
  PostingSession& s = ui_.session;
  if (ToUpperAscii(TrimBlanks(ui_.state.entry[6])) == "ADD") {
    // The chart maintenance needs only the chart and its index closed.
    s.chart.accounts.Close();
    s.chart.index.Close();
    std::string directory = s.clientDirectory;
    std::int16_t option = 0;
    ui_.suite.COAMAINTENANCE(directory, option);
    ui_.entryFields.Set(kAccountField, "");
    ui_.state.resumeField = kAccountField;
    // Until the account is typed into, the next Enter repeats the
    // description step.
    ui_.state.currentField = kDescriptionField;
    return;
  }
  if (TrimBlanks(ui_.state.entry[6]).empty()) {
    ui_.state.entry[6] = defaults_.AccountDefault();
    ui_.entryFields.Set(kAccountField, ui_.state.entry[6]);
  }
  std::string account = ui_.state.entry[6];
  if (ValidateAccountOnScreen(ui_, account) != 0) {
    ui_.window.MessageBox("Invaid Posting Account", account, kMbOk);
    ui_.state.resumeField = kAccountField;
    ui_.state.entry[6].clear();
    ui_.state.defaults.Fields(s)[6].clear();
    ui_.entryFields.Set(kAccountField, "");
    ui_.window.SetFocus(kAccountField);
  }
  ui_.entryFields.ShowMarker(kAmountField);
}

void EnterSteps::LeaveAmount() {
  PostingSession& s = ui_.session;
  // A text that is no amount would be read up to its first odd character
  // ("1,250.00" as 1.00, "12abc" as 0.12): refused, and the field kept.
  if (!IsTypedAmount(ui_.window.Text(kAmountField))) {
    ui_.window.MessageBox("Invalid Amount", "User Error", kMbOk);
    KeepUserInField(kAmountField);
    return;
  }
  // The date may have been typed without the date step (a click into
  // another field): a line is only written with a date it can be stored
  // with, and the user is told why it is not.
  if (!ui_.state.entry[3].empty() && !IsValidDateText(ui_.state.entry[3])) {
    ui_.window.MessageBox("Invalid Date", "User Error", kMbOk);
    KeepUserInField(kDateField);
    return;
  }
  ui_.state.defaults.CarriedJournal(s) = ui_.state.entry[2];
  if (ui_.state.entry[7].find('.') == std::string::npos)
    ui_.state.entry[7] = FormatNumber(kAmountMask, NumericValue(ui_.state.entry[7]) / 100.0);
  if (ui_.state.signReversal && defaults_.EntryIsNewLine()) ui_.state.entry[7] = FormatNumber(kAmountMask, -NumericValue(ui_.state.entry[7]));
  ui_.entryFields.Set(kAmountField, ui_.state.entry[7]);

  if (ui_.state.insertMode) {
    const std::string& number = ui_.state.entry[1];
    if (number.empty() || (number.size() == 1 && NumericValue(number) == 0)) {
      // Not inserted (a file failed): insert mode and the typed line stay.
      if (!InsertLineOnScreen(ui_, std::string(ui_.state.insertPosition))) {
        KeepLineAfterFailedWrite();
        return;
      }
      entry_.LinesChanged();
      ui_.entryFields.Set(kRecordNumberField, FormatNumber("####", s.recordCount + 1));
      ui_.entryFields.Set(kJournalField, defaults_.LastRecord() ? std::string(defaults_.LastRecord()->Journal()) : std::string());
      for (int id = kDateField; id <= kAmountField; ++id) ui_.entryFields.Set(id, "");
    } else {
      ui_.window.MessageBox("Record Number field must be left blank when inserting a record",
                            "Insert problem", kMbOk);
    }
    ResetForNextLine();
    return;
  }

  // A line without journal, date or account is not posted; the user is
  // sent to what is missing.
  if (Trimmed(ui_.state.entry[2]).empty()) {
    ui_.state.resumeField = kJournalField;
    return;
  }
  if (ui_.state.entry[3].empty()) {
    ui_.state.resumeField = kDateField;
    return;
  }
  if (Trimmed(ui_.state.entry[6]).empty()) {
    ui_.state.resumeField = kAccountField;
    return;
  }
  const bool replacing = !defaults_.EntryIsNewLine();
  // Not posted (a file failed): the entry line stays as typed for another try.
  if (!PostEntryLine(ui_)) {
    KeepLineAfterFailedWrite();
    return;
  }
  if (replacing) entry_.LinesChanged();
  ui_.entryFields.Set(kRecordNumberField, FormatNumber("####", s.recordCount + 1));
  ui_.entryFields.Set(kJournalField, ui_.state.defaults.CarriedJournal(s));
  ResetForNextLine();
}

// The files could not be changed and nothing was written: the typed line
// (and insert mode) stay, and the user is left in the amount to try again.
void EnterSteps::KeepLineAfterFailedWrite() { KeepUserInField(kAmountField); }

void EnterSteps::KeepUserInField(int field) {
  ui_.state.resumeField = field;
  ui_.entryFields.ShowMarker(field);
}

void EnterSteps::ResetForNextLine() {
  if (ui_.state.insertMode) ui_.window.SetText(kEntryCaption, "Add / Edit Postings");
  ui_.state.insertMode = false;
  ui_.state.insertPosition.clear();
  if (ui_.state.resumeField > kAmountField) {
    ui_.state.resumeField = kDateField;
    ui_.state.entry[3].clear();
  }
  ui_.entryFields.HideMarker(kAmountField);
  ui_.entryFields.ShowMarker(kDateField);
}
