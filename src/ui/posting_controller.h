#pragma once
#include "ui/edit_flows.h"
#include "ui/entry_handler.h"
#include "ui/ports.h"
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

  EntryHandler& Entry() { return entry_; }
  EditFlows& Edit() { return edit_; }

 private:
  void RunSuiteModule(int commandId);
  void ClosePeriodCommand();
  void PickAccount();
  void PickEmployee();
  void PickPayee();
  void PickSynonym();
  void PickCustomer();
  void FlipAndShow(int commandId);
  void ShowHelp();

  // Where the focus goes after a command.
  void RunChartMaintenance();
  // The customer or payee maintenance of the Books menu.
  void RunPartyMaintenance(int id);
  void FocusRuleA();
  void FocusRuleB();
  void FocusRuleC();
  void FocusCurrentThenRuleA();

  UiContext& ui_;
  EntryHandler entry_;
  EditFlows edit_;
};
