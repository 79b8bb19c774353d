#include "ui/commands/posting_controller.h"

#include <cstdint>

#include "records/fixed_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "ui/effects/file_notices.h"
#include "ui/commands/help_texts.h"
#include "ui/dialogs/check_repair.h"
#include "ui/dialogs/bank_import.h"
#include "ui/dialogs/selection_lists.h"
#include "ui/startup.h"
#include "ui/commands/switches.h"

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
  if (ui_.state.listScrolled) return;
  if (s.recordCount > 14) ui_.window.ListSetTopIndex(s.recordCount - kListVisibleRecords);
  ui_.state.listScrolled = true;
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

void PostingController::MenuHighlighted(int id) { ui_.window.SetStatusText(CommandStatusText(id)); }

void PostingController::FocusMessage(int id) { ui_.window.SetFocus(id); }

void PostingController::HelpKey() {
  FileNoticesAfterEvent report(ui_);
  if (ui_.state.currentField == kAccountField) {
    std::string chosen = ShowSelectionList(ui_, kChartList, ui_.state.currentField);
    if (!chosen.empty()) ui_.entryFields.Set(kAccountField, CodeOf(chosen));
    ui_.window.SetFocus(kAccountField);
    return;
  }
  ShowHelp();
  PlaceFocus(FocusAfter::ResumeField);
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
  // Anything else that is no command: the list itself, labels, the status bar.
  const CommandEntry* command = FindCommand(id);
  if (!command) return;
  (this->*command->run)();
  PlaceFocus(command->focusAfter);
}

void PostingController::EnterCommand() { entry_.Enter(); }

void PostingController::CloseCommand() {
  if (entry_.ConfirmClose()) ui_.window.Close();
}

void PostingController::OpenClient() {
  if (!ui_.clientSwitch) return;
  const std::optional<std::string> chosen = ui_.dialogs.ChooseClient(ui_.session.clientDirectory);
  if (!chosen || chosen->empty()) return;
  // The chosen client's lock first: one that another session has is
  // refused, naming who, and this one goes on.
  ClientLock next;
  if (next.Acquire(*chosen) == ClientLockStatus::HeldByOtherSession) {
    ui_.window.MessageBox(ChosenClientInUseMessage(TrimRightBlanks(*chosen), next.Holder()), kClientInUseTitle,
                          kMbOk | kMbIconExclamation);
    return;
  }
  // The typed-line question, as File > Close asks it.
  if (!entry_.ConfirmClose()) return;
  ui_.clientSwitch->requested = true;
  ui_.clientSwitch->directory = *chosen;
  ui_.clientSwitch->lock = std::move(next);
  ui_.window.Close();
}

template <typename Run>
void PostingController::RunSuiteModule(Run run) {
  // The report and update modules open the client's files themselves, so
  // every file of ours is closed around the call; afterwards only the
  // settings and the journal store are opened again (the rest reopen on
  // their next use).
  PostingSession& s = ui_.session;
  s.CloseAllFiles();
  std::string directory = s.clientDirectory;
  run(directory, std::string("FJP"));
  s.CloseAllFiles();
  ReadClientSettings(s);
  OpenJournalStore(s);
}

void PostingController::PrintJournal() {
  RunSuiteModule([this](std::string& directory, std::string callerCode) {
    ui_.suite.PRNTJRNL(directory, callerCode);
  });
}

void PostingController::PrintLedger() {
  RunSuiteModule([this](std::string& directory, std::string callerCode) {
    std::int16_t option = 1;
    ui_.suite.PRINTLEDGER(directory, callerCode, option);
  });
}

void PostingController::UpdateEmployees() {
  RunSuiteModule([this](std::string& directory, const std::string&) { ui_.suite.PUPPROC(directory, "13"); });
}

void PostingController::PrintBooksReport(int report) {
  RunSuiteModule([this, report](std::string& directory, std::string callerCode) {
    std::int16_t number = static_cast<std::int16_t>(report);
    ui_.suite.PRINTREPORT(directory, callerCode, number);
  });
}

// The suite's reports 3, 4 and 5.
void PostingController::PrintTrialBalance() { PrintBooksReport(3); }
void PostingController::PrintOpenInvoices() { PrintBooksReport(4); }
void PostingController::PrintPayrollRegister() { PrintBooksReport(5); }
// And the year-to-date ledger, report 6.
void PostingController::PrintYearToDateLedger() { PrintBooksReport(6); }
// The report module's statements: a dialog of its own, then the preview.
void PostingController::PrintFinancialStatements() { PrintBooksReport(7); }

void PostingController::ShowCalculator() { ShowSelectionList(ui_, kCalculatorKind, ui_.state.currentField); }

void PostingController::ShowJournalNotes() {
  ShowSelectionList(ui_, kJournalNotesKind, ui_.state.currentField);
}

void PostingController::InsertRecord() { edit_.InsertCommand(); }

void PostingController::ShowAbout() { ui_.window.ShowInfoBox(AboutText(), kMbIconInformation, kAboutTitle); }

void PostingController::ShowDeleteHelp() {
  ui_.window.ShowInfoBox(DeleteHelpText(), kMbIconInformation, kDeleteHelpTitle);
}

void PostingController::ShowInsertHelp() {
  ui_.window.ShowInfoBox(InsertHelpText(), kMbIconInformation, kInsertHelpTitle);
}

void PostingController::ShowPayrollCodes() {
  ui_.window.MessageBox(PayrollCodesText(), kPayrollCodesTitle, kMbOk | kMbIconInformation);
}

void PostingController::ShowEditHelp() {
  ui_.window.ShowInfoBox(EditHelpText(), kMbIconInformation, kEditHelpTitle);
}

void PostingController::ShowKeysHelp() {
  ui_.window.ShowInfoBox(KeysHelpText(), kMbIconInformation, kKeysHelpTitle);
}

void PostingController::EditClientSettings() {
  // The settings go to CLIENT at once; the session then works with the
  // new period end, first income account and switches.
  PostingSession& s = ui_.session;
  if (ui_.dialogs.EditClientSettings(s.clientDirectory)) {
    ReadClientSettings(s);
    ui_.window.SetText(kHeading, PeriodHeading(s.client.periodEnd));
  }
}

void PostingController::RunMaintenance(void (SuiteModules::*module)(std::string&, std::int16_t&)) {
  std::string directory = ui_.session.clientDirectory;
  std::int16_t option = 0;
  (ui_.suite.*module)(directory, option);
}

void PostingController::RunChartMaintenance() {
  // As from the account field with Enter: the chart file and its index are
  // closed around the call, and the next lookup reads the changes.
  ui_.session.chart.accounts.Close();
  ui_.session.chart.index.Close();
  RunMaintenance(&SuiteModules::COAMAINTENANCE);
}

// As from the description with Tab: nothing is closed, and the customer,
// payee and employee lookups open their files afresh, so a new code is known
// at once.
void PostingController::RunCustomerMaintenance() { RunMaintenance(&SuiteModules::CUSTOMERMAINT); }
void PostingController::RunPayeeMaintenance() { RunMaintenance(&SuiteModules::PAYEEMAINT); }
void PostingController::RunEmployeeMaintenance() { RunMaintenance(&SuiteModules::EMPLOYEEMAINT); }

void PostingController::PickAccount() {
  std::string chosen = ShowSelectionList(ui_, kChartList, ui_.state.currentField);
  if (chosen.empty()) return;
  std::string code = FixedText(CodeOf(chosen), 6);
  ui_.entryFields.Set(kAccountField, code);
  ui_.state.entry.Field(kAccountField) = code;
}

void PostingController::PickEmployee() {
  std::string chosen = ShowSelectionList(ui_, kEmployeeList, ui_.state.currentField);
  if (chosen.empty()) return;
  std::string description = "/" + FixedText(CodeOf(chosen), 6);
  ui_.entryFields.Set(kDescriptionField, description);
  ui_.state.entry.Field(kDescriptionField) = description;
}

void PostingController::PickPayee() {
  std::string chosen = ShowSelectionList(ui_, kPayeeList, ui_.state.currentField);
  if (chosen.empty()) return;
  std::string description = "." + CodeOf(chosen);
  ui_.entryFields.Set(kDescriptionField, description);
  ui_.state.entry.Field(kDescriptionField) = description;
}

void PostingController::PickSynonym() {
  std::string chosen = ShowSelectionList(ui_, kSynonymList, ui_.state.currentField);
  ui_.window.SetFocus(ui_.state.currentField);
  if (chosen.empty()) return;
  ui_.entryFields.Set(kAccountField, CodeOf(chosen));
  ui_.state.resumeField = kAccountField;
}

void PostingController::PickCustomer() {
  std::string chosen = ShowSelectionList(ui_, kCustomerList, ui_.state.currentField);
  if (chosen.empty()) return;
  // The change handling drops the trailing blank again; the field shows it
  // so the user can type on after the code.
  ui_.entryFields.Set(kDescriptionField, "$" + TrimRightBlanks(CodeOf(chosen)) + " ");
}

void PostingController::FlipReferenceIncrement() { FlipAndShow(EntrySwitch::ReferenceIncrement); }
void PostingController::FlipSignReversal() { FlipAndShow(EntrySwitch::SignReversal); }
void PostingController::FlipAutoComplete() { FlipAndShow(EntrySwitch::AutoComplete); }

void PostingController::FlipAndShow(EntrySwitch which) {
  ui_.window.SetText(kSwitchesLine, FlipSwitch(ui_.state, which));
}

void PostingController::ShowHelp() { ui_.dialogs.ShowHelp(kHelpTopic); }

void PostingController::PlaceFocus(FocusAfter where) {
  MainWindowPort& w = ui_.window;
  switch (where) {
    case FocusAfter::Unchanged:
      return;
    case FocusAfter::DateField:
      w.SetFocus(kDateField);
      return;
    case FocusAfter::ResumeField:
      if (ui_.state.resumeField == 0) ui_.state.resumeField = kDateField;
      w.SetFocus(ui_.state.resumeField);
      return;
    case FocusAfter::ResumeEntryField:
      if (!IsEntryField(ui_.state.resumeField)) ui_.state.resumeField = kDateField;
      w.SetFocus(ui_.state.resumeField);
      return;
    case FocusAfter::ResumeEntryFieldKeepingIt:
      w.SetFocus(IsEntryField(ui_.state.resumeField) ? ui_.state.resumeField : kDateField);
      return;
    case FocusAfter::CurrentThenResumeField:
      w.SetFocus(ui_.state.currentField);
      PlaceFocus(FocusAfter::ResumeField);
      return;
    case FocusAfter::ResumeFieldThenDate:
      PlaceFocus(FocusAfter::ResumeField);
      w.SetFocus(kDateField);
      return;
  }
}

void PostingController::ReconcileBankAccount() {
  if (!ui_.dialogs.ReconcileBankAccount(ui_.session.clientDirectory)) return;
  // The import posted lines: the window shows the journal as it now is.
  PostingSession& s = ui_.session;
  s.CloseAllFiles();
  OpenJournalStore(s);
  LoadPostedLines(s);
  ShowStartUpContents(ui_);
  SetInitialEntryState(ui_);
}

void PostingController::CheckAndRepair() {
  // The check reads every file and the repair may rewrite the control
  // record, the chart and the master files, so every file of ours is
  // closed around them, as around a module of the suite; after a repair
  // the window reads the period again as at start-up.
  PostingSession& s = ui_.session;
  s.CloseAllFiles();
  const std::string directory = s.clientDirectory;
  const RepairPlan plan = PlanRepair(directory);
  const bool repair = ui_.dialogs.CheckAndRepair(CheckRepairRequestFor(directory, plan)) && !plan.Empty();
  if (repair) {
    const ChangeResult result = MakeRepair(ClientAccess::LockHeldByCaller(directory), plan);
    ui_.window.MessageBox(RepairOutcomeText(result, plan, directory), kCheckRepairTitle,
                          kMbOk | (result.Made() ? kMbIconInformation : kMbIconExclamation));
  }
  s.CloseAllFiles();
  ReadClientSettings(s);
  OpenJournalStore(s);
  if (repair) {
    LoadPostedLines(s);
    ShowStartUpContents(ui_);
    SetInitialEntryState(ui_);
    return;
  }
  ui_.window.SetFocus(kDateField);
}

void PostingController::ImportBankStatement() {
  // The import posts as one change with the window's files closed around
  // it (BankImport); once it has, the list and totals show the journal as
  // it now stands, and the entry line starts afresh after the new lines.
  BankImport import(ui_.session, [this] {
    ShowStartUpContents(ui_);
    SetInitialEntryState(ui_);
  });
  import.SetAccountChooser([this] { return TrimBlanks(CodeOf(ShowSelectionList(ui_, kChartList, kAccountField))); });
  ui_.dialogs.ImportBankStatement(import);
}

void PostingController::ClosePeriod() {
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
