#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class BankImport;

// The pick-or-type dialog: a prompt, an OK button and either a drop-down
// with an edit part (when the first choice is not blank) or a text box.
struct AskTextRequest {
  std::string title;
  std::string prompt1;
  std::string prompt2;
  int width = 120;        // dialog units
  int choiceWidth = 70;   // width of the drop-down (dialog units)
  int listSlots = 5;      // list slots the drop-down is sized for
  std::vector<std::string> choices;  // empty or first blank: a text box
  std::size_t startChoice = 0;        // the choice the drop-down starts with
};

// A push button of the selection list dialog: 602 "&OK" or 603 "&Cancel".
struct SelectionListButton {
  int id = 0;
  std::string caption;
  int x = 0;  // dialog units; every button is 40 x 14 at buttonTop
  bool operator==(const SelectionListButton&) const = default;
};

// The generic selection list dialog. All sizes are dialog units of the
// window font except horizontalExtent.
struct SelectionListRequest {
  int kind = 0;
  std::string title;
  std::string heading;             // label 599, tabs expanded
  std::vector<std::string> lines;  // in the order shown, never sorted
  bool selectMode = false;         // false: view only (no choice returned)
  int width = 0;                   // dialog units; 0 lets the dialog decide
  int height = 0;
  int left = 40;                   // from the screen's left edge
  int top = 30;                    // from the screen's top edge
  int listWidth = 140;             // list 601 at 5, 12
  int listHeight = 42;
  int buttonTop = 0;
  std::vector<SelectionListButton> buttons;  // in tab order
  int horizontalExtent = 0;        // pixels the list scrolls sideways; 0: none
};

// What Books > Check and Repair shows: the check's findings, the changes
// the repair would make (figure by figure) and what it leaves alone, each
// one line as the program's texts are stored.
struct CheckRepairRequest {
  std::string clientDirectory;
  std::vector<std::string> findings;
  std::vector<std::string> changes;
  std::vector<std::string> leftAlone;
  std::string refusal;  // the repair cannot be worked out ("" when it can)
};

// Nested modal dialogs the logic opens. Each returns when the user closed it.
class DialogPorts {
 public:
  virtual ~DialogPorts() = default;
  // Returns the text chosen or typed, in capitals, when OK or Enter closed
  // the dialog; nothing when the user left it with Esc or its close box.
  virtual std::optional<std::string> AskText(const AskTextRequest& request) = 0;
  // Returns the position of the chosen line: the double-clicked line, else
  // the line selected when OK was pressed; -1 after Cancel or when no line
  // was selected.
  virtual int ShowSelectionList(const SelectionListRequest& request) = 0;
  // Opens the note file in a text editor and waits until it is closed.
  virtual void EditNotes(const std::string& path) = 0;
  // Shows the help on a topic and waits until it is closed.
  virtual void ShowHelp(const std::string& topic) = 0;
  // The client settings dialog over the client's CLIENT; true when the
  // settings were changed (and written). Without a dialog: nothing.
  virtual bool EditClientSettings(const std::string& /*clientDirectory*/) { return false; }
  // The Reconcile Bank Account dialog over the client (ReconcileWork);
  // true when it posted lines (the rows of a statement no line matched).
  // Without a dialog: nothing.
  virtual bool ReconcileBankAccount(const std::string& /*clientDirectory*/) { return false; }
  // Shows the check and the repair it offers; true when the user chose to
  // make the changes (the default is not to). Without a dialog: false.
  virtual bool CheckAndRepair(const CheckRepairRequest& /*request*/) { return false; }
  // The client chooser; the client directory chosen, as the argument text
  // names it. Without a dialog: nothing.
  virtual std::optional<std::string> ChooseClient(const std::string& /*currentDirectory*/) { return std::nullopt; }
  // The bank statement import over its logic; returns when the user closed
  // it (after a post, or without one). Without a dialog: nothing.
  virtual void ImportBankStatement(BankImport& /*import*/) {}
};
