#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/control_ids.h"

// What the program's logic needs of its main window, in its own terms.
// Two implementations: the Qt window and the fake window of the tests.
// Both deliver the same event semantics (see WindowEvents).

// Message-box style bits and answers, as the logic passes and reads them.
enum MessageStyle : int {
  kMbOk = 0,
  kMbYesNo = 4,
  kMbIconStop = 16,
  kMbIconQuestion = 32,
  kMbIconExclamation = 48,
  kMbIconInformation = 64,
  // The second button (No of Yes/No, Cancel of OK/Cancel) is the default,
  // the one Enter presses.
  kMbDefButton2 = 256,
};
enum MessageAnswer : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Notification codes the list raises with its command.
enum ListNotification : int { kListDoubleClick = 2, kListFocusLost = 5 };

// Keys the entry fields' handlers look at.
enum class Key { Tab, Up, X, F1, F2, F3, F4, Enter, Escape, Other };

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;

  // Sets the text of any control. For an entry field (101-107) the field's
  // change handling runs before this returns, even when the text is unchanged.
  virtual void SetText(int id, const std::string& text) = 0;
  virtual std::string Text(int id) const = 0;

  // Gives the keyboard focus to a control. When the focus moves from entry
  // field A to entry field B, A's change handling runs, then B's, before this
  // returns; when it leaves the posted-records list, the list's focus-lost
  // command (24, kListFocusLost) runs before this returns.
  virtual void SetFocus(int id) = 0;
  virtual int FocusedControl() const = 0;
  // Puts the text cursor after the last character of an entry field.
  virtual void SetCursorToEnd(int id) = 0;

  // The bar under an entry field (marker id = field id + 500).
  virtual void ShowMarker(int markerId) = 0;
  virtual void HideMarker(int markerId) = 0;
  virtual bool MarkerShown(int markerId) const = 0;

  // The posted-records list. It keeps its lines in ascending text order,
  // compared without regard to case; ListAdd puts a line in its place.
  virtual void ListAdd(const std::string& line) = 0;
  virtual void ListRemoveAt(int position) = 0;  // 0-based
  virtual void ListClear() = 0;
  // Bulk fill whose texts are made when the list needs them: lineAt(p) is
  // the text of position p, 0 to count - 1, and the caller hands them in
  // list order already (nothing is sorted). The list keeps lineAt, not the
  // texts, and calls it whenever a filled row is shown or read (ListLine,
  // ListSelectedText, ListAdd's search), until the next fill or ListClear.
  // So lineAt gives the row's text as it is at that moment, and the caller
  // refreshes the list after every change to what lineAt reads. Starts with
  // the first line at the top and no line selected.
  virtual void ListSetLines(int count, std::function<std::string(int position)> lineAt) = 0;
  virtual int ListCount() const = 0;
  virtual std::string ListLine(int position) const = 0;
  virtual std::string ListSelectedText() const = 0;  // "" when none
  virtual void ListSetTopIndex(int position) = 0;   // 0-based
  virtual int ListTopIndex() const = 0;
  virtual void ListSetRedraw(bool on) = 0;

  virtual void SetStatusText(const std::string& text) = 0;
  // A standard message box; returns the button chosen (MessageAnswer).
  virtual int MessageBox(const std::string& text, const std::string& title, int style) = 0;
  // The program's own information box (icon, word-wrapped text, OK).
  virtual void ShowInfoBox(const std::string& text, int style, const std::string& title) = 0;
  // Asks the window to close; it closes when the current event is finished.
  virtual void Close() = 0;
  // Waits the given time with the window painted (the short pauses of the
  // insert caption and of the delete question's No).
  virtual void Pause(int milliseconds) = 0;
};

// Events the window delivers to the logic, in the order the window raises them.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // Change handling of an entry field: every text change, focus gained or lost.
  virtual void FieldChanged(int id) = 0;
  // Key handlers of the entry fields; return true when the key is consumed.
  virtual bool KeyDown(int id, Key key) = 0;
  virtual bool KeyUp(int id, Key key) = 0;
  // A menu command, a control notification, Enter (1) or Esc (2).
  virtual void Command(int id, int notification) = 0;
  // Right mouse button released over the posted-records list.
  virtual void ListContextMenu() = 0;
  // A menu item highlighted (0 or a popup title when the menu closes).
  virtual void MenuHighlighted(int id) = 0;
  // The F1 help request.
  virtual void HelpKey() = 0;
  // Message 2023: move the focus to the control whose id it carries.
  virtual void FocusMessage(int id) = 0;
  // Any event at all, before its own handling (the start-up scroll).
  virtual void AnyEvent() = 0;
  // The window's close box (or Alt+F4): the window stays open unless the
  // handler asks it to close.
  virtual void CloseBox() = 0;
  // The window has been closed (Esc, close box, File > Close, X in the date).
  virtual void WindowClosed() = 0;
  // Whether the end of the list has been brought into view since the
  // list was last filled.
  virtual bool ListScrolled() const = 0;
};
