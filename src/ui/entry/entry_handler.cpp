#include "ui/entry/entry_handler.h"

#include <algorithm>

#include "ledger/post_transaction.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/money.h"
#include "records/numeric_text.h"
#include "store/posted_lines.h"
#include "ui/entry/account_validation.h"
#include "ui/entry/amount_arithmetic.h"
#include "ui/effects/code_pickers.h"
#include "ui/entry/complete_date.h"
#include "ui/dialogs/selection_lists.h"
#include "store/journal_rules.h"

namespace {

constexpr const char* kRecordNumberPrompt = "Enter Record number to edit";
constexpr const char* kJournalPrompt = "Enter Journal Code (up to 4 characters)";
constexpr const char* kReferencePrompt = "Enter Reference number (up to 5 characters)";
constexpr const char* kDescriptionPrompt = "Enter Description of transaction";
constexpr const char* kAccountPrompt = "Enter GL Account number for transaction";
constexpr const char* kAmountPrompt = "Enter transaction amount";
constexpr const char* kDefaultMark = " <Enter>=";
constexpr const char* kEntryCaptionText = "Add / Edit Postings";
constexpr const char* kUnpostedLineQuestion =
    "The line in the entry fields has not been posted.\r\n\r\n"
    "Close Journal Posting and lose this line?";
constexpr const char* kUnpostedLineTitle = "Line not posted";

// A stored text as a prompt may show it: NULs of a never-written field would
// end the text on screen.
std::string Shown(std::string_view text) { return NulsToBlanks(text); }

// A 16-bit record number from a text, rounded half to even.
int RecordNumberOf(const std::string& text) {
  double v = RoundHalfEven(NumericValue(text));
  if (!(v == v)) v = 0;
  return static_cast<int>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

void EntryHandler::SetPrompt(const std::string& text) { ui_.window.SetText(kPromptLine, text); }

// Each prompt announces what Enter fills into its field when it is left
// empty, and nothing when Enter fills nothing.
std::string EntryHandler::DatePrompt() const {
  std::string p = "Enter Valid Date (mmddyy)";
  const std::string d = defaults_.DateDefault();
  if (!Trimmed(d).empty()) p += kDefaultMark + Shown(d) + " (X=Exit Posting)";
  return p;
}

std::string EntryHandler::ReferencePrompt() const {
  std::string p = kReferencePrompt;
  const std::string d = defaults_.ReferenceDefault();
  if (!d.empty()) p += kDefaultMark + Shown(d);
  return p;
}

std::string EntryHandler::DescriptionPrompt() const {
  std::string p = kDescriptionPrompt;
  if (!completion_.empty()) return p + kDefaultMark + Shown(completion_);
  const std::string d = defaults_.DescriptionDefault();
  if (ui_.state.entry[5].empty() && !Trimmed(d).empty()) p += kDefaultMark + Shown(d);
  return p;
}

std::string EntryHandler::AccountPrompt() const {
  std::string p = kAccountPrompt;
  const std::string d = defaults_.AccountDefault();
  if (!Trimmed(d).empty()) p += kDefaultMark + Shown(d);
  return p;
}

void EntryHandler::FieldChanged(int id) {
  if (id < kRecordNumberField || id > kAmountField) return;
  if (id == kRecordNumberField) {
    ui_.state.currentField = id;
    RecordNumberChanged();
    return;
  }
  if (ui_.state.lastHandledField != 0 && ui_.state.lastHandledField != id) ui_.entryFields.HideMarker(ui_.state.lastHandledField);
  ui_.state.currentField = id;
  ui_.state.lastHandledField = id;
  switch (id) {
    case kJournalField: JournalChanged(); break;
    case kDateField: DateChanged(); break;
    case kReferenceField: ReferenceChanged(); break;
    case kDescriptionField: DescriptionChanged(); break;
    case kAccountField: AccountChanged(); break;
    case kAmountField: AmountChanged(); break;
  }
}

void EntryHandler::RecordNumberChanged() {
  const int value = RecordNumberOf(ui_.window.Text(kRecordNumberField));
  ui_.state.recordNumber = value;
  ui_.state.entry[1] = std::to_string(value);
  SetPrompt(kRecordNumberPrompt);
  if (ui_.state.insertMode && value != 0) {
    ui_.state.insertMode = false;
    ui_.window.SetText(kEntryCaption, kEntryCaptionText);
  }
}

void EntryHandler::JournalChanged() {
  ui_.state.entry[2] = ui_.window.Text(kJournalField);
  SetPrompt(kJournalPrompt);
}

void EntryHandler::DateChanged() {
  ui_.state.entry[3] = ui_.window.Text(kDateField);
  SetPrompt(DatePrompt());
}

void EntryHandler::ReferenceChanged() {
  std::string kept;
  for (char c : ui_.window.Text(kReferenceField)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 127) kept += c;
  }
  ui_.state.entry[4] = TrimBlanks(kept);
  SetPrompt(ReferencePrompt());
}

// The stored description is what the field shows. A completion is only
// offered (in the prompt) while the user types on at the end of the text;
// Enter shows it in the field before it can be posted. A text the program
// set, one the user shortened or edited inside, and a field merely left or
// entered offer none, so a text that is the start of an earlier one can
// always be posted as it stands.
void EntryHandler::DescriptionChanged() {
  const std::string text = ui_.window.Text(kDescriptionField);
  const bool typedOn = !ui_.entryFields.Writing() && text.size() > lastDescriptionText_.size() &&
                       text.compare(0, lastDescriptionText_.size(), lastDescriptionText_) == 0;
  lastDescriptionText_ = text;
  ui_.state.entry[5] = TypedDescription(text);
  completion_.clear();
  CompleteDescription(typedOn);
  SetPrompt(DescriptionPrompt());
}

// The newest posted description that starts with the stored one. When it
// says no more than the stored one, the stored one becomes its 25
// characters (the same text); when it says more, it is offered, but only
// to a user typing on.
void EntryHandler::CompleteDescription(bool offer) {
  PostingSession& s = ui_.session;
  if (!ui_.state.autoComplete) return;
  const int line = FindCompletion(descriptions_, s, ui_.state.entry[5]);
  if (line == 0) return;
  std::string winner(s.Line(line).Description());
  if (TrimRightBlanks(winner) == ui_.state.entry[5])
    ui_.state.entry[5] = std::move(winner);
  else if (offer)
    completion_ = std::move(winner);
}

void EntryHandler::AccountChanged() {
  ui_.state.entry[6] = ui_.window.Text(kAccountField);
  SetPrompt(AccountPrompt());
}

namespace {

const char* const kNoBalancingAmount =
    "There is no balancing amount: a line of the journal holds a damaged amount, or the lines add up to more "
    "than the books can hold.";

}  // namespace

void EntryHandler::AmountChanged() {
  PostingSession& s = ui_.session;
  const std::string t = ui_.window.Text(kAmountField);
  if (t == "?") {
    // The amount that brings the journal total back to zero; setting it
    // runs this handling again with the figure.
    RecomputeTotals(s);
    if (!InMoneyRange(s.journalTotal)) {
      // A figure that read as zero would post a wrong line without a word.
      ui_.entryFields.Set(kAmountField, "");
      ui_.window.MessageBox(kNoBalancingAmount, "Error", kMbOk | kMbIconStop);
      return;
    }
    ui_.entryFields.Set(kAmountField, FormatNumber("#.00", DoubleFromCents(-s.journalTotal)));
    return;
  }
  ui_.state.entry[7] = StoredAmount(t);
  SetPrompt(kAmountPrompt);
}

bool EntryHandler::KeyDown(int id, Key key) {
  // X in the date field closes the window on the press; the letter still
  // reaches the field. When the user keeps the window open the letter is
  // taken, so the line stays as it was.
  if (id == kDateField && key == Key::X) {
    if (!ConfirmClose()) return true;
    ui_.window.Close();
  }
  return false;
}

bool EntryHandler::HoldsUnpostedLine() const {
  auto shown = [this](int id) { return Trimmed(ui_.window.Text(id)); };
  std::string date = shown(kDateField);
  const bool dateIsExit = date == "X" || date == "x";
  if (dateIsExit) date.clear();
  const bool empty = date.empty() && shown(kReferenceField).empty() && shown(kDescriptionField).empty() &&
                     shown(kAccountField).empty() && shown(kAmountField).empty();
  if (empty) return false;
  const PostedLine* loaded = defaults_.LoadedRecord();
  if (!loaded) return true;
  // A posted line loaded for editing loses nothing while it is as posted.
  const PostedLine& line = *loaded;
  return shown(kJournalField) != Trimmed(line.Journal()) || (!dateIsExit && date != Trimmed(line.Date())) ||
         shown(kReferenceField) != Trimmed(line.Reference()) ||
         shown(kDescriptionField) != Trimmed(line.Description()) ||
         shown(kAccountField) != Trimmed(line.Account()) ||
         NumericValue(ui_.state.entry[7]) != NumericValue(line.AmountText());
}

bool EntryHandler::ConfirmClose() {
  if (!HoldsUnpostedLine()) return true;
  return ui_.window.MessageBox(kUnpostedLineQuestion, kUnpostedLineTitle,
                               kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
}

bool EntryHandler::KeyUp(int id, Key key) {
  switch (key) {
    case Key::Tab:
      return TabArrived(id);
    case Key::Up:
      return UpArrow(id);
    case Key::F2:
    case Key::F3:
    case Key::F4:
      if (id == kDescriptionField) ListKeyInDescription(key);
      return false;
    default:
      return false;
  }
}

// Tab has already moved the focus; the field it arrived in does the leaving
// work of the field before it.
bool EntryHandler::TabArrived(int id) {
  switch (id) {
    case kRecordNumberField: return TabIntoRecordNumber();
    case kJournalField: return TabIntoJournal();
    case kDateField: return TabIntoDate();
    case kReferenceField: return TabIntoReference();
    case kDescriptionField: return TabIntoDescription();
    case kAccountField: return TabIntoAccount();
    case kAmountField: return TabIntoAmount();
    default: return false;
  }
}

// From the amount: a non-zero amount completes the line as Enter would.
bool EntryHandler::TabIntoRecordNumber() {
  if (NumericValue(ui_.state.entry[7]) == 0) return false;
  ui_.window.SetFocus(kAmountField);
  ui_.state.currentField = kAmountField;
  ui_.state.resumeField = kAmountField;
  Enter();
  return true;
}

// From the record number: no record is loaded by Tab.
bool EntryHandler::TabIntoJournal() {
  ui_.entryFields.HideAllMarkers();
  return false;
}

bool EntryHandler::TabIntoDate() {
  ui_.entryFields.HideAllMarkers();
  const std::string journal = ui_.state.entry[2];
  if (const std::string stored = StoredJournalCode(journal); stored != journal) {
    ui_.entryFields.Set(kJournalField, stored);
    ui_.window.SetFocus(kDateField);
    return true;
  }
  return false;
}

bool EntryHandler::TabIntoReference() {
  PostingSession& s = ui_.session;
  ui_.entryFields.HideAllMarkers();
  if (Trimmed(ui_.state.entry[3]).empty()) {
    if (const PostedLine* before = defaults_.RecordBefore()) ui_.entryFields.Set(kDateField, std::string(before->Date()));
  }
  if (!CompleteDate(ui_, std::string(ui_.state.defaults.Fields(s)[3]))) {
    ui_.window.MessageBox("Invalid Date", "User Error", kMbOk);
    ui_.state.resumeField = kDateField;
    ui_.window.SetFocus(kDateField);
    return true;
  }
  SetPrompt(ReferencePrompt());
  ui_.entryFields.ShowMarker(kReferenceField);
  ui_.state.currentField = kReferenceField;
  ui_.window.SetFocus(kReferenceField);
  return false;
}

bool EntryHandler::TabIntoDescription() {
  ui_.entryFields.HideAllMarkers();
  if (Trimmed(ui_.state.entry[4]).empty()) {
    if (const PostedLine* before = defaults_.RecordBefore()) ui_.entryFields.Set(kReferenceField, std::string(before->Reference()));
  }
  SetPrompt(DescriptionPrompt());
  ui_.entryFields.ShowMarker(kDescriptionField);
  ui_.state.currentField = kDescriptionField;
  ui_.window.SetFocus(kDescriptionField);
  return false;
}

bool EntryHandler::TabIntoAccount() {
  PostingSession& s = ui_.session;
  for (int field : {kJournalField, kDateField, kReferenceField, kDescriptionField, kAmountField})
    ui_.entryFields.HideMarker(field);
  if (Trimmed(ui_.state.entry[5]).empty() && defaults_.RecordBefore()) {
    ui_.entryFields.Set(kDescriptionField, std::string(defaults_.RecordBefore()->Description()));
  } else {
    const std::string code = ToUpperAscii(TrimBlanks(ui_.state.entry[5]));
    if (code == "/ADD" || code == ".ADD" || code == "$ADD") {
      // Started with Tab, the maintenance modules find our files open.
      std::string directory = s.clientDirectory;
      std::int16_t option = 0;
      if (code == "/ADD") ui_.suite.EMPLOYEEMAINT(directory, option);
      if (code == ".ADD") ui_.suite.PAYEEMAINT(directory, option);
      if (code == "$ADD") ui_.suite.CUSTOMERMAINT(directory, option);
      ui_.entryFields.Set(kDescriptionField, "/");
      ui_.window.SetFocus(kDescriptionField);
      return true;
    }
  }
  SetPrompt(AccountPrompt());
  ui_.entryFields.HideMarker(kDescriptionField);
  ui_.entryFields.ShowMarker(kAccountField);
  ui_.state.currentField = kAccountField;
  ui_.window.SetFocus(kAccountField);
  return false;
}

bool EntryHandler::TabIntoAmount() {
  PostingSession& s = ui_.session;
  ui_.entryFields.HideAllMarkers();
  if (Trimmed(ui_.state.entry[6]).empty() && defaults_.RecordBefore()) {
    // The default account is checked for its display only; what the check
    // finds is not acted on here.
    std::string account(defaults_.RecordBefore()->Account());
    ui_.entryFields.Set(kAccountField, account);
    ValidateAccountOnScreen(ui_, account);
  } else if (ToUpperAscii(TrimBlanks(ui_.state.entry[6])) == "ADD") {
    std::string directory = s.clientDirectory;
    std::int16_t option = 0;
    ui_.suite.COAMAINTENANCE(directory, option);
    ui_.entryFields.Set(kAccountField, "");
    ui_.window.SetFocus(kAccountField);
    return true;
  }
  SetPrompt(kAmountPrompt);
  ui_.entryFields.HideMarker(kAccountField);
  ui_.entryFields.ShowMarker(kAmountField);
  ui_.state.currentField = kAmountField;
  return false;
}

// Up moves back one field; ResumeField is left one further back.
bool EntryHandler::UpArrow(int id) {
  if (id <= kRecordNumberField || id > kAmountField) return false;
  ui_.entryFields.HideMarker(id);
  if (id > kJournalField) ui_.entryFields.ShowMarker(id - 1);
  ui_.state.currentField = id - 1;
  ui_.state.resumeField = id == kJournalField ? kRecordNumberField : id - 2;
  ui_.window.SetFocus(id - 1);
  return true;
}

// F2, F3 and F4 fetch an employee, payee or customer code into an empty
// description (or one holding only the prefix).
void EntryHandler::ListKeyInDescription(Key key) {
  const char prefix = key == Key::F2 ? '/' : key == Key::F3 ? '.' : '$';
  const int kind = key == Key::F2 ? kEmployeeList : key == Key::F3 ? kPayeeList : kCustomerList;
  std::string description = ui_.state.entry[5];
  if (description.empty() || IsPrefixAlone(description, prefix)) {
    const std::string chosen = ShowSelectionList(ui_, kind, ui_.state.currentField);
    if (description.empty() && !chosen.empty()) description = std::string(1, prefix);
    // The code and one blank, the cursor after them: what is typed next
    // follows the code as it would have been typed by hand.
    const std::string code = TrimRightBlanks(ChosenListCode(chosen));
    description = description.substr(0, 1) + code + (code.empty() ? "" : " ");
  }
  ui_.entryFields.Set(kDescriptionField, description);
  ui_.window.SetFocus(kDescriptionField);
  ui_.window.SetCursorToEnd(kDescriptionField);
}

void EntryHandler::LoadRecord(int k, const std::string& numberText) {
  const PostingSession& s = ui_.session;
  if (k < 1 || k > s.recordCount || k > static_cast<int>(s.lines.size())) return;
  const PostedLine line = s.Line(k);
  if (!numberText.empty()) ui_.entryFields.Set(kRecordNumberField, numberText);
  ui_.entryFields.Set(kJournalField, std::string(line.Journal()));
  ui_.entryFields.Set(kDateField, std::string(line.Date()));
  ui_.entryFields.Set(kReferenceField, std::string(line.Reference()));
  ui_.entryFields.Set(kDescriptionField, std::string(line.Description()));
  ui_.entryFields.Set(kAccountField, std::string(line.Account()));
  ui_.entryFields.Set(kAmountField, line.AmountText());
}
