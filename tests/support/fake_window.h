#pragma once
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/dialogs/dialog_ports.h"
#include "ui/ports.h"

// A window without a screen for the controller tests. It delivers the same
// event semantics as the Qt window: setting an entry field's text runs its
// change handling, a focus move from field A to B runs A's then B's, a focus
// move away from the list raises its focus-lost command, keys act on
// release except X, and Tab moves the focus on press.
class FakeWindow : public MainWindowPort {
 public:
  struct Message {
    std::string text, title;
    int style;
  };

  void Attach(WindowEvents* events) { events_ = events; }

  // MainWindowPort
  void SetText(int id, const std::string& text) override;
  std::string Text(int id) const override;
  void SetFocus(int id) override;
  int FocusedControl() const override { return focus_; }
  void SetCursorToEnd(int id) override { cursorAtEnd_.insert(id); }
  void ShowMarker(int markerId) override { markers_.insert(markerId); }
  void HideMarker(int markerId) override { markers_.erase(markerId); }
  bool MarkerShown(int markerId) const override { return markers_.count(markerId) > 0; }
  void ListAdd(const std::string& line) override;
  void ListRemoveAt(int position) override;
  void ListClear() override;
  // Makes every text at once and keeps them: what the list would show.
  // Fails the running test when they are not in list order.
  void ListSetLines(int count, std::function<std::string(int position)> lineAt) override;
  // A fill with given texts for tests, sorted into list order here.
  void ListSetLines(std::vector<std::string> lines);
  int ListCount() const override { return static_cast<int>(list_.size()); }
  std::string ListLine(int position) const override;
  std::string ListSelectedText() const override;
  void ListSetTopIndex(int position) override { top_ = position; }
  int ListTopIndex() const override { return top_; }
  void ListSetRedraw(bool on) override { redraw_ = on; }
  void SetStatusText(const std::string& text) override { status_ = text; }
  int MessageBox(const std::string& text, const std::string& title, int style) override;
  void ShowInfoBox(const std::string& text, int style, const std::string& title) override;
  void Close() override { closeRequested_ = true; }
  void Pause(int milliseconds) override { pauses_.push_back(milliseconds); }

  // Driving it like a user.
  void Type(int id, const std::string& text);        // key by key, typing limits apply
  void Replace(int id, const std::string& text);     // select all and type
  void Press(Key key);                                // in the focused control
  void Enter() { Dispatch([&] { events_->Command(1, 0); }); }
  void Escape() { Dispatch([&] { events_->Command(2, 0); }); }
  void MenuCommand(int id) { Dispatch([&] { events_->Command(id, 0); }); }
  void HighlightMenu(int id) { Dispatch([&] { events_->MenuHighlighted(id); }); }
  void Click(int id);                                 // focus to a control by mouse
  void SelectListLine(int position);                  // click on a list line
  void DoubleClickListLine(int position);
  void RightClickList();
  void HelpKey() { Dispatch([&] { events_->HelpKey(); }); }
  void PressCloseBox() { Dispatch([&] { events_->CloseBox(); }); }

  // Scripted answers for message boxes (default: OK, and No for Yes/No).
  void AnswerNext(int answer) { answers_.push_back(answer); }

  // What was shown.
  const std::vector<Message>& Messages() const { return messages_; }
  const std::vector<Message>& InfoBoxes() const { return infoBoxes_; }
  const std::string& Status() const { return status_; }
  const std::vector<std::string>& List() const { return list_; }
  int SelectedLine() const { return selected_; }
  bool CloseRequested() const { return closeRequested_; }
  bool Closed() const { return closed_; }
  const std::vector<int>& Pauses() const { return pauses_; }
  std::set<int> Markers() const { return markers_; }

 private:
  template <class F>
  void Dispatch(F f) {
    if (!events_ || closed_) return;
    events_->AnyEvent();
    f();
    FinishEvent();
  }
  void FinishEvent();
  static bool IsEntryField(int id) { return id >= 101 && id <= 107; }
  static std::size_t TypingLimit(int id);

  WindowEvents* events_ = nullptr;
  std::map<int, std::string> texts_;
  std::set<int> markers_;
  std::set<int> cursorAtEnd_;
  std::vector<std::string> list_;
  int selected_ = -1;
  int top_ = 0;
  bool redraw_ = true;
  int focus_ = 0;
  std::string status_;
  std::deque<int> answers_;
  std::vector<Message> messages_;
  std::vector<Message> infoBoxes_;
  std::vector<int> pauses_;
  bool closeRequested_ = false;
  bool closed_ = false;
};

// Scripted answers for the nested dialogs.
class FakeDialogs : public DialogPorts {
 public:
  std::optional<std::string> AskText(const AskTextRequest& request) override;
  int ShowSelectionList(const SelectionListRequest& request) override;
  void EditNotes(const std::string& path) override { notesOpened.push_back(path); }
  void ShowHelp(const std::string& topic) override { helpTopics.push_back(topic); }

  // Default: the starting choice, or ""; std::nullopt: left with Esc.
  std::deque<std::optional<std::string>> askAnswers;
  std::deque<int> listAnswers;            // default: -1 (nothing chosen)
  std::vector<AskTextRequest> asked;
  std::vector<SelectionListRequest> listsShown;
  std::vector<std::string> notesOpened;
  std::vector<std::string> helpTopics;
};

// Window events that do nothing; a test overrides the few it looks at.
class QuietEvents : public WindowEvents {
 public:
  void FieldChanged(int) override {}
  bool KeyDown(int, Key) override { return false; }
  bool KeyUp(int, Key) override { return false; }
  void Command(int, int) override {}
  void ListContextMenu() override {}
  void MenuHighlighted(int) override {}
  void HelpKey() override {}
  void FocusMessage(int) override {}
  void AnyEvent() override {}
  void CloseBox() override {}
  void WindowClosed() override {}
  bool ListScrolled() const override { return false; }
};
