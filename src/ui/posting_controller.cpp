#include "ui/posting_controller.h"

#include <cstdint>

#include "records/fixed_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "ui/books_menu.h"
#include "ui/file_notices.h"
#include "ui/help_texts.h"
#include "ui/selection_lists.h"
#include "ui/startup.h"
#include "ui/switches.h"

namespace {

bool IsEntryField(int id) { return id >= kRecordNumberField && id <= kAmountField; }

// A chosen list text carries its code from the third character on.
std::string CodeOf(const std::string& chosen) { return chosen.size() > 2 ? chosen.substr(2) : ""; }

// The most lines the list shows at once when the window opens.
constexpr int kListVisibleRecords = 13;

}  // namespace

PostingController::PostingController(UiContext& ui) : ui_(ui), entry_(ui), edit_(ui, entry_) {}

void PostingController::AnyEvent() {
  // Bring the end of the list into view on the first event after start-up
  // and after every rebuild of the list.
  PostingSession& s = ui_.session;
  if (s.listScrolled) return;
  if (s.recordCount > 14) ui_.window.ListSetTopIndex(s.recordCount - kListVisibleRecords);
  s.listScrolled = true;
}

void PostingController::ListContextMenu() {
  FileNoticesAfterEvent report(ui_);
  edit_.LoadSelectedForEditing();
}

void PostingController::CloseBox() {
  if (entry_.ConfirmClose()) ui_.window.Close();
}

void PostingController::FieldChanged(int id) {
  FileNoticesAfterEvent report(ui_);
  if (IsEntryField(id)) entry_.FieldChanged(id);
}

bool PostingController::KeyDown(int id, Key key) {
  FileNoticesAfterEvent report(ui_);
  return entry_.KeyDown(id, key);
}

bool PostingController::KeyUp(int id, Key key) {
  FileNoticesAfterEvent report(ui_);
  return entry_.KeyUp(id, key);
}

void PostingController::MenuHighlighted(int id) { ui_.window.SetStatusText(MenuStatusText(id)); }

void PostingController::FocusMessage(int id) { ui_.window.SetFocus(id); }

void PostingController::HelpKey() {
  FileNoticesAfterEvent report(ui_);
  if (ui_.session.currentField == kAccountField) {
    std::string chosen = ShowSelectionList(ui_, kChartList, ui_.session.currentField);
    if (!chosen.empty()) ui_.window.SetText(kAccountField, CodeOf(chosen));
    ui_.window.SetFocus(kAccountField);
    return;
  }
  ShowHelp();
  FocusRuleA();
}

void PostingController::Command(int id, int notification) {
  FileNoticesAfterEvent report(ui_);
  if (id == kPostedList &&
      (notification == kListDoubleClick || notification == kListFocusLost))
    edit_.DeleteRequest();

  if (IsEntryField(id)) {
    entry_.FieldChanged(id);
    return;
  }
  MainWindowPort& w = ui_.window;
  PostingSession& s = ui_.session;
  switch (id) {
    case 2:
    case 429:
    case 501:
      if (entry_.ConfirmClose()) w.Close();
      break;
    case 465:
    case 466:
    case 469:
    case kTrialBalanceCommand:
    case kOpenInvoicesCommand:
    case kPayrollRegisterCommand:
      RunSuiteModule(id);
      w.SetFocus(kDateField);
      break;
    case 1:
      entry_.Enter();
      break;
    case kChartOfAccountsCommand:
      RunChartMaintenance();
      FocusRuleA();
      break;
    case kCustomersCommand:
    case kPayeesCommand:
    case kEmployeesCommand:
      RunPartyMaintenance(id);
      FocusRuleA();
      break;
    case 401:
      PickAccount();
      FocusRuleA();
      break;
    case 402:
      PickEmployee();
      FocusCurrentThenRuleA();
      break;
    case 403:
      PickPayee();
      FocusCurrentThenRuleA();
      break;
    case 404:
      PickSynonym();
      FocusRuleA();
      break;
    case 405:
      PickCustomer();
      FocusCurrentThenRuleA();
      break;
    case 406:
      ShowSelectionList(ui_, kCalculatorKind, s.currentField);
      FocusRuleA();
      break;
    case 407:
      ShowSelectionList(ui_, kJournalNotesKind, s.currentField);
      FocusRuleA();
      w.SetFocus(kDateField);
      break;
    case 409:
      edit_.InsertCommand();
      FocusRuleC();
      break;
    case 411:
    case 412:
    case 460:
      FlipAndShow(id);
      break;
    case 455:
      ShowHelp();
      FocusRuleA();
      break;
    case 456:
      w.ShowInfoBox(AboutText(), kMbIconInformation, kAboutTitle);
      FocusCurrentThenRuleA();
      break;
    case 457:
      w.ShowInfoBox(DeleteHelpText(), kMbIconInformation, kDeleteHelpTitle);
      FocusRuleB();
      break;
    case 410:
      w.ShowInfoBox(InsertHelpText(), kMbIconInformation, kInsertHelpTitle);
      FocusRuleB();
      break;
    case 459:
      w.MessageBox(PayrollCodesText(), kPayrollCodesTitle, kMbOk | kMbIconInformation);
      FocusRuleA();
      break;
    case 467:
      w.ShowInfoBox(EditHelpText(), kMbIconInformation, kEditHelpTitle);
      FocusRuleA();
      break;
    case 470:
      w.ShowInfoBox(KeysHelpText(), kMbIconInformation, kKeysHelpTitle);
      FocusRuleA();
      break;
    case kClosePeriodCommand:
      ClosePeriodCommand();
      break;
    case kClientSettingsCommand:
      // The settings go to CLIENT at once; the session then works with the
      // new period end, first income account and switches.
      if (ui_.dialogs.EditClientSettings(s.clientDirectory)) {
        ReadClientSettings(s);
        w.SetText(kHeading, PeriodHeading(s.client.periodEnd));
      }
      FocusRuleA();
      break;
    default:
      break;  // the list itself, labels, the status bar
  }
}

void PostingController::RunSuiteModule(int commandId) {
  // The report and update modules open the client's files themselves, so
  // every file of ours is closed around the call; afterwards only the
  // settings and the journal store are opened again (the rest reopen on
  // their next use).
  PostingSession& s = ui_.session;
  s.CloseAllFiles();
  std::string directory = s.clientDirectory;
  std::string callerCode = "FJP";
  switch (commandId) {
    case 465:
      ui_.suite.PRNTJRNL(directory, callerCode);
      break;
    case 466: {
      std::int16_t option = 1;
      ui_.suite.PRINTLEDGER(directory, callerCode, option);
      break;
    }
    case 469:
      ui_.suite.PUPPROC(directory, "13");
      break;
    case kTrialBalanceCommand:
    case kOpenInvoicesCommand:
    case kPayrollRegisterCommand: {
      std::int16_t report = static_cast<std::int16_t>(3 + commandId - kTrialBalanceCommand);
      ui_.suite.PRINTREPORT(directory, callerCode, report);
      break;
    }
  }
  s.CloseAllFiles();
  ReadClientSettings(s);
  OpenJournalStore(s);
}

void PostingController::RunChartMaintenance() {
  // As from the account field with Enter: the chart file and its index are
  // closed around the call, and the next lookup reads the changes.
  PostingSession& s = ui_.session;
  s.chart.accounts.Close();
  s.chart.index.Close();
  std::string directory = s.clientDirectory;
  std::int16_t option = 0;
  ui_.suite.COAMAINTENANCE(directory, option);
}

void PostingController::RunPartyMaintenance(int id) {
  // As from the description with Tab: nothing is closed, and the customer,
  // payee and employee lookups open their files afresh, so a new code is
  // known at once.
  std::string directory = ui_.session.clientDirectory;
  std::int16_t option = 0;
  if (id == kCustomersCommand) ui_.suite.CUSTOMERMAINT(directory, option);
  if (id == kPayeesCommand) ui_.suite.PAYEEMAINT(directory, option);
  if (id == kEmployeesCommand) ui_.suite.EMPLOYEEMAINT(directory, option);
}

void PostingController::PickAccount() {
  std::string chosen = ShowSelectionList(ui_, kChartList, ui_.session.currentField);
  if (chosen.empty()) return;
  std::string code = FixedText(CodeOf(chosen), 6);
  ui_.window.SetText(kAccountField, code);
  ui_.session.entry.Field(kAccountField) = code;
}

void PostingController::PickEmployee() {
  std::string chosen = ShowSelectionList(ui_, kEmployeeList, ui_.session.currentField);
  if (chosen.empty()) return;
  std::string description = "/" + FixedText(CodeOf(chosen), 6);
  ui_.window.SetText(kDescriptionField, description);
  ui_.session.entry.Field(kDescriptionField) = description;
}

void PostingController::PickPayee() {
  std::string chosen = ShowSelectionList(ui_, kPayeeList, ui_.session.currentField);
  if (chosen.empty()) return;
  std::string description = "." + CodeOf(chosen);
  ui_.window.SetText(kDescriptionField, description);
  ui_.session.entry.Field(kDescriptionField) = description;
}

void PostingController::PickSynonym() {
  std::string chosen = ShowSelectionList(ui_, kSynonymList, ui_.session.currentField);
  ui_.window.SetFocus(ui_.session.currentField);
  if (chosen.empty()) return;
  ui_.window.SetText(kAccountField, CodeOf(chosen));
  ui_.session.resumeField = kAccountField;
}

void PostingController::PickCustomer() {
  std::string chosen = ShowSelectionList(ui_, kCustomerList, ui_.session.currentField);
  if (chosen.empty()) return;
  // The change handling drops the trailing blank again; the field shows it
  // so the user can type on after the code.
  ui_.window.SetText(kDescriptionField, "$" + TrimRightBlanks(CodeOf(chosen)) + " ");
}

void PostingController::FlipAndShow(int commandId) {
  EntrySwitch which = commandId == 460   ? EntrySwitch::AutoComplete
                      : commandId == 412 ? EntrySwitch::SignReversal
                                         : EntrySwitch::ReferenceIncrement;
  ui_.window.SetText(kSwitchesLine, FlipSwitch(ui_.session, which));
}

void PostingController::ShowHelp() { ui_.dialogs.ShowHelp(kHelpTopic); }

void PostingController::FocusRuleA() {
  PostingSession& s = ui_.session;
  if (s.resumeField == 0) s.resumeField = kDateField;
  ui_.window.SetFocus(s.resumeField);
}

void PostingController::FocusRuleB() {
  PostingSession& s = ui_.session;
  if (!IsEntryField(s.resumeField)) s.resumeField = kDateField;
  ui_.window.SetFocus(s.resumeField);
}

void PostingController::FocusRuleC() {
  int id = ui_.session.resumeField;
  ui_.window.SetFocus(IsEntryField(id) ? id : kDateField);
}

void PostingController::FocusCurrentThenRuleA() {
  ui_.window.SetFocus(ui_.session.currentField);
  FocusRuleA();
}

void PostingController::ClosePeriodCommand() {
  // The close rewrites the journal, the chart and the settings, so every
  // file of ours is closed around it; after a close the window starts on
  // the new, empty period as at start-up.
  PostingSession& s = ui_.session;
  const std::string periodEnd = s.client.periodEnd;
  s.CloseAllFiles();
  std::string directory = s.clientDirectory;
  ui_.suite.CLOSEPERIOD(directory);
  ReadClientSettings(s);
  OpenJournalStore(s);
  if (s.client.periodEnd != periodEnd) {
    LoadPostedLines(s);
    ShowStartUpContents(ui_);
    SetInitialEntryState(ui_);
    return;
  }
  ui_.window.SetFocus(kDateField);
}
