// Enter in an entry field: the step that finishes the field left, with its
// defaults, checks and description codes, up to the posting of the line.

#include <cstdint>

#include "ledger/payee_customer_lookup.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/numeric_text.h"
#include "store/journal_store.h"
#include "ui/account_validation.h"
#include "ui/amount_arithmetic.h"
#include "ui/code_pickers.h"
#include "ui/complete_date.h"
#include "ui/entry_handler.h"
#include "ui/posting_effects.h"
#include "ui/selection_lists.h"
#include "store/journal_rules.h"

namespace {

constexpr int kMarkerOffset = 500;
int Marker(int field) { return field + kMarkerOffset; }

std::string Trimmed(std::string text) { return TrimNulsAndBlanks(text); }

constexpr const char* kAmountMask = "#########.##";

// Cuts a code taken from a description before its first blank.
std::string CutAtBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

}  // namespace

void EntryHandler::Enter() {
  PostingSession& s = ui_.session;
  const int field = s.currentField;
  ui_.window.HideMarker(Marker(field));
  s.resumeField = field + 1;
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
  ui_.window.SetFocus(s.resumeField);
}

// A number within the journal loads that line for editing; count + 1 is a
// new line.
void EntryHandler::LeaveRecordNumber() {
  PostingSession& s = ui_.session;
  const int n = s.recordNumber;
  if (n < 1 || n > s.recordCount + 1) {
    ui_.window.MessageBox("Invalid Record Number", "Error", kMbOk);
    s.resumeField = kRecordNumberField;
    return;
  }
  if (n <= s.recordCount) {
    LoadRecord(n, "");
    ui_.window.ShowMarker(Marker(kJournalField));
  }
}

void EntryHandler::LeaveJournal() {
  PostingSession& s = ui_.session;
  const std::string journal = s.entry[2];
  if (const std::string stored = StoredJournalCode(journal); stored != journal) {
    SetField(kJournalField, stored);
    s.resumeField = kDateField;
    return;
  }
  ui_.window.ShowMarker(Marker(kDateField));
}

void EntryHandler::LeaveDate() {
  PostingSession& s = ui_.session;
  SetField(kDateField, s.entry[3]);
  TrimNulsAndBlanks(s.entry[3]);
  if (s.entry[3] == "X" || s.entry[3] == "x") {
    if (ConfirmClose()) {
      ui_.window.Close();
      return;
    }
    // Kept open: the X is no part of the line; the user stays in the date,
    // which shows a loaded line's own date again.
    const PostedLine* loaded = LoadedRecord();
    SetField(kDateField, loaded ? std::string(loaded->Date()) : std::string());
    s.resumeField = kDateField;
    ui_.window.ShowMarker(Marker(kDateField));
    return;
  }
  if (!s.entry[3].empty() && (s.entry[3][0] == 'D' || s.entry[3][0] == 'd')) {
    s.entry[3] = "D";
    // Ditto: date, reference and description of the line before.
    if (const PostedLine* before = RecordBefore(); before && !s.insertMode) {
      const PostedLine copy = *before;
      s.lineDefaults[3] = copy.Date();
      s.lineDefaults[4] = copy.Reference();
      s.lineDefaults[5] = copy.Description();
      SetField(kDateField, std::string(copy.Date()));
      SetField(kReferenceField, std::string(copy.Reference()));
      SetField(kDescriptionField, std::string(copy.Description()));
      s.resumeField = kDescriptionField;
    }
  }
  if (s.lineDefaults[3].empty() && !EditedRecord()) {
    if (const PostedLine* before = RecordBefore()) {
      s.lineDefaults[3] = before->Date();
      SetField(kDateField, s.lineDefaults[3]);
    }
  }
  // The date the prompt announced: a rewritten line's own, otherwise the
  // default date.
  const std::string defaultDate = DateDefault();
  if (s.entry[3].empty() && !defaultDate.empty()) {
    s.entry[3] = defaultDate;
    SetField(kDateField, s.entry[3]);
  }
  if (!CompleteDate(ui_, defaultDate)) {
    ui_.window.MessageBox("Invalid Date", "User Error", kMbOk);
    s.resumeField = kDateField;
    // The user stays in the date field, and so does its marker.
    ui_.window.ShowMarker(Marker(kDateField));
    return;
  }
  ui_.window.ShowMarker(Marker(kReferenceField));
}

// An empty reference takes the one the prompt announced: the last one,
// counted on when it is a number and the increment switch is on.
void EntryHandler::LeaveReference() {
  PostingSession& s = ui_.session;
  if (s.entry[4].empty()) SetField(kReferenceField, ReferenceDefault());
  ui_.window.ShowMarker(Marker(kDescriptionField));
}

// The maintenance of payees or employees, started with Enter, finds all our
// files closed; the journal store is opened again afterwards and the user
// stays in the emptied description.
void EntryHandler::RunDescriptionMaintenance(bool payees) {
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
  ui_.window.SetText(kDescriptionField, "");
  s.resumeField = kDescriptionField;
  // Until something is typed into the description, the next Enter repeats
  // the reference step.
  s.currentField = kReferenceField;
}

void EntryHandler::LeaveDescription() {
  PostingSession& s = ui_.session;
  ui_.window.SetText(kAccountField, "");
  // An empty description takes the announced default; a completion offered
  // for what was typed is shown in the field here, before it can be posted.
  if (s.entry[5].empty())
    s.entry[5] = DescriptionDefault();
  else if (!completion_.empty())
    s.entry[5] = completion_;
  SetField(kDescriptionField, s.entry[5]);

  const std::string d = s.entry[5];
  const bool newLine = EntryIsNewLine();
  const bool coded = !d.empty() && d.size() <= 25;
  bool handedOver = false;

  if (coded && d[0] == '.' && newLine) {
    if (ToUpperAscii(d.substr(0, 4)) == ".ADD") {
      RunDescriptionMaintenance(true);
      return;
    }
    if (IsPrefixAlone(d, '.')) {
      const std::string chosen = ShowSelectionList(ui_, kPayeeList, s.currentField);
      SetField(kDescriptionField, "." + ChosenListCode(chosen) + std::string(17, ' '));
    }
    CompletePayeeLine(ui_, CutAtBlank(s.entry[5].substr(1, 6)));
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
      const std::string chosen = ShowSelectionList(ui_, kCustomerList, s.currentField);
      SetField(kDescriptionField, "$" + ChosenListCode(chosen) + std::string(17, ' '));
    }
    const std::string& now = s.entry[5];
    CompleteCustomerLine(ui_, CustomerCodeOfLine(now));
  }
  // After the payroll dialog the entry line goes on in the field the dialog
  // chose, so the marker goes there rather than under the account; a code
  // question left with Esc keeps the user in the description.
  const bool stays = s.resumeField == kDescriptionField;
  ui_.window.ShowMarker(Marker(handedOver || stays ? s.resumeField : kAccountField));
}

void EntryHandler::LeaveAccount() {
  PostingSession& s = ui_.session;
  if (ToUpperAscii(TrimBlanks(s.entry[6])) == "ADD") {
    // The chart maintenance needs only the chart and its index closed.
    s.chart.accounts.Close();
    s.chart.index.Close();
    std::string directory = s.clientDirectory;
    std::int16_t option = 0;
    ui_.suite.COAMAINTENANCE(directory, option);
    ui_.window.SetText(kAccountField, "");
    s.resumeField = kAccountField;
    // Until the account is typed into, the next Enter repeats the
    // description step.
    s.currentField = kDescriptionField;
    return;
  }
  if (TrimBlanks(s.entry[6]).empty()) {
    s.entry[6] = AccountDefault();
    SetField(kAccountField, s.entry[6]);
  }
  std::string account = s.entry[6];
  if (ValidateAccountOnScreen(ui_, account) != 0) {
    ui_.window.MessageBox("Invaid Posting Account", account, kMbOk);
    s.resumeField = kAccountField;
    s.entry[6].clear();
    s.lineDefaults[6].clear();
    ui_.window.SetText(kAccountField, "");
    ui_.window.SetFocus(kAccountField);
  }
  ui_.window.ShowMarker(Marker(kAmountField));
}

void EntryHandler::LeaveAmount() {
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
  if (!s.entry[3].empty() && !IsValidDateText(s.entry[3])) {
    ui_.window.MessageBox("Invalid Date", "User Error", kMbOk);
    KeepUserInField(kDateField);
    return;
  }
  s.carriedJournal = s.entry[2];
  if (s.entry[7].find('.') == std::string::npos)
    s.entry[7] = FormatNumber(kAmountMask, NumericValue(s.entry[7]) / 100.0);
  if (s.signReversal && EntryIsNewLine()) s.entry[7] = FormatNumber(kAmountMask, -NumericValue(s.entry[7]));
  SetField(kAmountField, s.entry[7]);

  if (s.insertMode) {
    const std::string& number = s.entry[1];
    if (number.empty() || (number.size() == 1 && NumericValue(number) == 0)) {
      // Not inserted (a file failed): insert mode and the typed line stay.
      if (!InsertLineOnScreen(ui_, std::string(s.insertPosition))) {
        KeepLineAfterFailedWrite();
        return;
      }
      LinesChanged();
      ui_.window.SetText(kRecordNumberField, FormatNumber("####", s.recordCount + 1));
      SetField(kJournalField, LastRecord() ? std::string(LastRecord()->Journal()) : std::string());
      for (int id = kDateField; id <= kAmountField; ++id) ui_.window.SetText(id, "");
    } else {
      ui_.window.MessageBox("Record Number field must be left blank when inserting a record",
                            "Insert problem", kMbOk);
    }
    ResetForNextLine();
    return;
  }

  // A line without journal, date or account is not posted; the user is
  // sent to what is missing.
  if (Trimmed(s.entry[2]).empty()) {
    s.resumeField = kJournalField;
    return;
  }
  if (s.entry[3].empty()) {
    s.resumeField = kDateField;
    return;
  }
  if (Trimmed(s.entry[6]).empty()) {
    s.resumeField = kAccountField;
    return;
  }
  const bool replacing = !EntryIsNewLine();
  // Not posted (a file failed): the entry line stays as typed for another try.
  if (!PostEntryLine(ui_)) {
    KeepLineAfterFailedWrite();
    return;
  }
  if (replacing) LinesChanged();
  ui_.window.SetText(kRecordNumberField, FormatNumber("####", s.recordCount + 1));
  SetField(kJournalField, s.carriedJournal);
  ResetForNextLine();
}

// The files could not be changed and nothing was written: the typed line
// (and insert mode) stay, and the user is left in the amount to try again.
void EntryHandler::KeepLineAfterFailedWrite() { KeepUserInField(kAmountField); }

void EntryHandler::KeepUserInField(int field) {
  ui_.session.resumeField = field;
  ui_.window.ShowMarker(Marker(field));
}

void EntryHandler::ResetForNextLine() {
  PostingSession& s = ui_.session;
  if (s.insertMode) ui_.window.SetText(kEntryCaption, "Add / Edit Postings");
  s.insertMode = false;
  s.insertPosition.clear();
  if (s.resumeField > kAmountField) {
    s.resumeField = kDateField;
    s.entry[3].clear();
  }
  ui_.window.HideMarker(Marker(kAmountField));
  ui_.window.ShowMarker(Marker(kDateField));
}
