/*
 * Carries the entry logic's calls to the Qt widgets and reads their state back, choosing the
 * target by what the id stands for. Setting a field's text or moving the focus also runs the
 * attached handler before the call returns, so a handler may call into the port again halfway
 * through. The focus the logic believes in is kept in focus_, apart from Qt's own. List lines live
 * in the model, while selection and scrolling belong to the view.
 */
#include "qt/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

#include "qt/info_box.h"
#include "qt/main_window_layout.h"
#include "qt/main_window_text.h"
#include "qt/posted_list_model.h"
#include "qt/posted_list_view.h"

// The window as the entry logic sees it: texts, focus, markers, the list
// of posted lines, the status bar and the message boxes.

using namespace main_window_text;

// ---- the port ----------------------------------------------------------------

void QtMainWindow::SetText(int id, const std::string& text) {
  if (IsEntryField(id)) {
    Field(id)->SetProgramText(Q(text));
    // Sent after the text is in place, so a handler that reads the field gets the new value.
    // Before Attach there is no handler and the text is set silently.
    if (events_) events_->FieldChanged(id);
    return;
  }
  if (id == kStatusBar) {
    SetStatusText(text);
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(Control(id))) {
    label->setText(Q(text));
    return;
  }
  // An id with no widget to show it still keeps its text, so Text gives back what was set.
  otherTexts_[id] = text;
}

std::string QtMainWindow::Text(int id) const {
  if (IsEntryField(id)) return S(Field(id)->text());
  if (id == kStatusBar) return S(statusText_->text());
  if (auto* label = qobject_cast<QLabel*>(Control(id))) return S(label->text());
  auto it = otherTexts_.find(id);
  return it == otherTexts_.end() ? std::string() : it->second;
}

// Qt's focus is applied even when the id is unchanged, which brings it back if it had strayed, but
// then no events follow. focus_ changes before the handlers run, so they see the new control.
void QtMainWindow::SetFocus(int id) {
  const int old = focus_;
  ApplyQtFocus(id);
  if (old == id) return;
  focus_ = id;
  if (!events_) return;
  if (old == kPostedList) events_->Command(kPostedList, kListFocusLost);
  if (IsEntryField(old)) events_->FieldChanged(old);
  // The old field's handler may itself have moved the focus, say from 103 back to 102 while 104
  // was asked for. The nested call has then done its own events, and this one must not report 104.
  if (IsEntryField(id) && focus_ == id) events_->FieldChanged(id);
}

void QtMainWindow::SetCursorToEnd(int id) {
  if (EntryField* field = Field(id)) field->setCursorPosition(static_cast<int>(field->text().size()));
}

void QtMainWindow::ShowMarker(int markerId) {
  auto it = markers_.find(markerId);
  if (it == markers_.end()) {
    const ControlPlace* place = MarkerPlaceOf(markerId);
    if (!place) return;
    // The client area owns the marker; the map keeps it for later calls, so each marker is made
    // once.
    QWidget* marker = MakeShape(*place, units_, client_);
    it = markers_.emplace(markerId, marker).first;
  }
  it->second->show();
  it->second->raise();
}

void QtMainWindow::HideMarker(int markerId) {
  auto it = markers_.find(markerId);
  if (it != markers_.end()) it->second->hide();
}

bool QtMainWindow::MarkerShown(int markerId) const {
  auto it = markers_.find(markerId);
  // Asks whether the marker was hidden, not whether it is visible: a marker in a window not yet on
  // screen still counts as shown.
  return it != markers_.end() && !it->second->isHidden();
}

void QtMainWindow::ListAdd(const std::string& line) { model_->Add(line); }
void QtMainWindow::ListRemoveAt(int position) {
  // Removing the selected line leaves no line selected; the view would
  // otherwise move the selection to a neighbour nobody chose.
  QItemSelectionModel* selection = list_->selectionModel();
  // Must be asked before the removal, after which the position means another line.
  const bool wasSelected = selection->isRowSelected(position, QModelIndex());
  model_->RemoveAt(position);
  if (wasSelected) {
    selection->clearSelection();
    selection->clearCurrentIndex();
  }
}
// A new fill starts with the first line at the top, as an emptied list does.
void QtMainWindow::ListClear() {
  model_->Clear();
  list_->ScrollToFirstLine();
}

void QtMainWindow::ListSetLines(int count, std::function<std::string(int position)> lineAt) {
  model_->SetLines(count, std::move(lineAt));
  list_->ScrollToFirstLine();
}
int QtMainWindow::ListCount() const { return model_->Count(); }

std::string QtMainWindow::ListLine(int position) const {
  // Covers a position past either end, so callers need not check the count first.
  if (position < 0 || position >= model_->Count()) return "";
  return model_->Line(position);
}

std::string QtMainWindow::ListSelectedText() const {
  const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
  return rows.isEmpty() ? std::string() : ListLine(rows.front().row());
}

void QtMainWindow::ListSetTopIndex(int position) { list_->SetTopIndex(position); }
int QtMainWindow::ListTopIndex() const { return list_->TopIndex(); }

void QtMainWindow::ListSetRedraw(bool on) {
  list_->setUpdatesEnabled(on);
  // The lines are painted on the viewport, a widget of its own, so it is the one asked to repaint.
  if (on) list_->viewport()->update();
}

void QtMainWindow::SetStatusText(const std::string& text) { statusText_->setText(Q(text)); }

int QtMainWindow::MessageBox(const std::string& text, const std::string& title, int style) {
  // A hidden window cannot sensibly carry a box, so the box then stands without a parent.
  return ShowMessageBox(isVisible() ? this : nullptr, text, title, style);
}

void QtMainWindow::ShowInfoBox(const std::string& text, int style, const std::string& title) {
  ::ShowInfoBox(text, style, title);
}

void QtMainWindow::Pause(int milliseconds) {
  // Painted, but no input taken while the pause lasts.
  repaint();
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    // Keys and clicks stay queued and arrive after the pause, but timers and other events still
    // run their code here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const qint64 left = milliseconds - timer.elapsed();
    // Sleeps in slices of at most 10 ms so painting goes on: 25 ms becomes roughly 10, 10 and 5.
    // The test keeps a negative rest from turning into a huge unsigned sleep.
    if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
  }
}
