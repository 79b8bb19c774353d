#pragma once
#include <string>
#include <vector>

// The pick-or-type dialog: a prompt, an OK button and either a drop-down
// with an edit part (when the first choice is not blank) or a text box.
struct AskTextRequest {
  std::string title;
  std::string prompt1;
  std::string prompt2;
  int width = 120;        // dialog units
  int choiceWidth = 70;   // width of the drop-down (dialog units)
  int slots = 5;          // list slots the drop-down is sized for
  std::vector<std::string> choices;  // empty or first blank: a text box
};

// The generic selection list dialog.
struct SelectionListRequest {
  int kind = 0;
  std::string title;
  std::string heading;
  std::vector<std::string> lines;  // in the order shown
  bool selectMode = false;         // false: view only (no choice returned)
  int width = 0;                   // dialog units; 0 lets the dialog decide
  int height = 0;
};

// Nested modal dialogs the logic opens. Each returns when the user closed it.
class DialogPorts {
 public:
  virtual ~DialogPorts() = default;
  // Returns the text chosen or typed, in capitals (closing counts as OK).
  virtual std::string AskText(const AskTextRequest& request) = 0;
  // Returns the position of the chosen line, or -1 when nothing was chosen.
  virtual int ShowSelectionList(const SelectionListRequest& request) = 0;
  // Opens the note file in a text editor and waits until it is closed.
  virtual void EditNotes(const std::string& path) = 0;
  // Shows the help on a topic and waits until it is closed.
  virtual void ShowHelp(const std::string& topic) = 0;
};
