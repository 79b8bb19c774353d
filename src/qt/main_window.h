#pragma once
#include <QWidget>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qt/dialog_units.h"
#include "qt/entry_field.h"
#include "ui/commands/commands.h"
#include "ui/entry/entry_state.h"
#include "ui/ports.h"

class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class PostedListModel;
class PostedListView;
struct PostingSession;
struct ControlPlace;
class QFont;

// The main window: the posted-records list, the entry line, the totals, the
// prompt, information and switches lines, the menu bar and the status bar,
// placed in dialog units of the window font. It implements the window port
// with the same event semantics as the test window: setting an entry
// field's text runs its change handling at once, a focus move runs the old
// field's then the new field's handling before SetFocus returns, keys other
// than X act on release, and every event starts with AnyEvent.
class QtMainWindow : public QWidget, public MainWindowPort, private EntryFieldHost {
  Q_OBJECT
 public:
  // Builds the window for the session's client: title, every control with
  // its static text, the picture strips only when the display has more than
  // 8 bits per pixel; the list lines laid out for the display's width.
  explicit QtMainWindow(const PostingSession& session, const DisplayMode& display = {}, QWidget* parent = nullptr);
  ~QtMainWindow() override;

  void Attach(WindowEvents* events) { events_ = events; }

  // Controls by id (the first one created for ids that occur twice), for
  // tests and for the dialogs that place themselves by the window.
  QWidget* Control(int id) const;
  const DialogUnits& Units() const { return units_; }
  QWidget* ClientArea() const { return client_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  PostedListView* ListView() const { return list_; }
  bool IsClosed() const { return closed_; }
  // The suite's other modules may ask the window to move its focus to a
  // control; delivered as an event of its own.
  void PostFocusMessage(int id);

  // MainWindowPort
  void SetText(int id, const std::string& text) override;
  std::string Text(int id) const override;
  void SetFocus(int id) override;
  int FocusedControl() const override { return focus_; }
  void SetCursorToEnd(int id) override;
  void ShowMarker(int markerId) override;
  void HideMarker(int markerId) override;
  bool MarkerShown(int markerId) const override;
  void ListAdd(const std::string& line) override;
  void ListRemoveAt(int position) override;
  void ListClear() override;
  void ListSetLines(int count, std::function<std::string(int position)> lineAt) override;
  int ListCount() const override;
  std::string ListLine(int position) const override;
  std::string ListSelectedText() const override;
  void ListSetTopIndex(int position) override;
  int ListTopIndex() const override;
  void ListSetRedraw(bool on) override;
  void SetStatusText(const std::string& text) override;
  int MessageBox(const std::string& text, const std::string& title, int style) override;
  void ShowInfoBox(const std::string& text, int style, const std::string& title) override;
  void Close() override;
  void Pause(int milliseconds) override;

 signals:
  // The window has closed and the handler has been told; the run ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // EntryFieldHost
  bool EntryKeyPressed(int id, QKeyEvent* event) override;
  bool EntryKeyReleased(int id, QKeyEvent* event) override;
  void EntryEdited(int id) override;
  void EntryFocusGained(int id, Qt::FocusReason reason) override;

  void BuildControls(bool pictureStrips);
  void BuildMenus();
  QMenu* AddMenu(const MenuLayout& layout);
  void AddList(const ControlPlace& place);
  void AddStatusBar(const ControlPlace& place);
  void Remember(int id, QWidget* widget);

  // Runs one event: AnyEvent first, then the event; closes the window when
  // it was asked to close and this was the outermost event.
  template <class F>
  void Deliver(F handle);
  void FinishEvent();
  void PostListEvent();
  void WindowKey(int qtKey);
  void TabFrom(int id, bool forward);
  void FocusGainedBySystem(int id, Qt::FocusReason reason);
  void ApplyQtFocus(int id);
  EntryField* Field(int id) const;

  WindowEvents* events_ = nullptr;
  const PostingSession& session_;
  const DisplayMode display_;
  DialogUnits units_;
  QMenuBar* menuBar_ = nullptr;
  QWidget* client_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* statusText_ = nullptr;
  PostedListModel* model_ = nullptr;
  PostedListView* list_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, QWidget*> markers_;
  std::map<int, std::string> otherTexts_;

  int focus_ = 0;           // the control the logic last gave the focus
  int depth_ = 0;           // events being delivered (nested dialogs nest)
  bool applyingFocus_ = false;
  bool closeRequested_ = false;
  bool closed_ = false;
  bool inCloseEvent_ = false;
  bool shownOnce_ = false;
  bool backtabPending_ = false;  // the Tab release that ends a Shift+Tab
  bool listEventPosted_ = false; // the event that follows a list rebuild
};
