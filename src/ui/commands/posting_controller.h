#pragma once
#include "ui/commands/commands.h"
#include "ui/lines/edit_flows.h"
#include "ui/entry/entry_handler.h"
#include "ui/ports.h"
#include "ui/commands/switches.h"
#include "ui/ui_context.h"

// The main window's one event handler. It tells events apart in a fixed
// order, answers the menu commands itself and hands the entry fields' events
// to the EntryHandler and the posted-records list's events to EditFlows.
class PostingController : public WindowEvents {
 public:
  explicit PostingController(UiContext& ui);

  void FieldChanged(int id) override;
  bool KeyDown(int id, Key key) override;
  bool KeyUp(int id, Key key) override;
  void Command(int id, int notification) override;
  void ListContextMenu() override;
  void MenuHighlighted(int id) override;
  void HelpKey() override;
  void FocusMessage(int id) override;
  void AnyEvent() override;
  // Closes as File > Close does.
  void CloseBox() override;
  // The run ends in the caller once the window has gone; nothing to do here.
  void WindowClosed() override {}
  bool ListScrolled() const override { return ui_.state.listScrolled; }

  EntryHandler& Entry() { return entry_; }
  EditFlows& Edit() { return edit_; }

  // The commands, run from the command table (ui/commands.h).
  void EnterCommand();
  void CloseCommand();
  // File > Open Client...: the chooser; the client chosen is started once
  // this one has ended as File > Close ends it.
  void OpenClient();
  void PickAccount();
  void PickEmployee();
  void PickPayee();
  void PickSynonym();
  void PickCustomer();
  void ShowJournalNotes();
  void ShowCalculator();
  void PrintJournal();
  void PrintLedger();
  void UpdateEmployees();
  void PrintTrialBalance();
  void PrintFinancialStatements();
  void PrintOpenInvoices();
  void PrintPayrollRegister();
  void PrintYearToDateLedger();
  void InsertRecord();
  void FlipReferenceIncrement();
  void FlipSignReversal();
  void FlipAutoComplete();
  // As from the account field with Enter.
  void RunChartMaintenance();
  // The customer, payee or employee maintenance of the Books menu.
  void RunCustomerMaintenance();
  void RunPayeeMaintenance();
  void RunEmployeeMaintenance();
  void EditClientSettings();
  void ClosePeriod();
  void ReconcileBankAccount();
  void CheckAndRepair();
  // File > Import Bank Statement: the dialog, then the window on the
  // lines it posted.
  void ImportBankStatement();
  void ShowHelp();
  void ShowDeleteHelp();
  void ShowInsertHelp();
  void ShowPayrollCodes();
  void ShowEditHelp();
  void ShowKeysHelp();
  void ShowAbout();

 private:
  // Runs a report or update module with every file of ours closed around it.
  template <typename Run>
  void RunSuiteModule(Run run);
  // A report of the Books menu, by its number among the suite's reports.
  void PrintBooksReport(int report);
  void FlipAndShow(EntrySwitch which);
  // A maintenance module of the suite, over the client, started plainly.
  void RunMaintenance(void (SuiteModules::*module)(std::string&, std::int16_t&));
  void PlaceFocus(FocusAfter where);
  UiContext& ui_;
  EntryHandler entry_;
  EditFlows edit_;
};
