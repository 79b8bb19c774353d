/*
 * Simulates the main window and its nested dialogs in memory. User actions such as Type, Press and
 * Click go through Dispatch, which announces the event, runs the action and lets FinishEvent
 * deliver a pending close. Calls made through the port change the state directly and may raise
 * further events from inside a handler. User actions do nothing before Attach or after the window
 * has closed. Message boxes and nested dialogs take their answers from queues and fall back to
 * defaults when these are empty.
 */
#include "support/fake_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>
#include <utility>

#include "records/fixed_text.h"

namespace {
// Insertion, sorting and the order check share this comparison. Lines that differ only in case
// count as equal and keep their order of arrival.
bool LessNoCase(const std::string& a, const std::string& b) {
  return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}
}  // namespace

void FakeWindow::SetText(int id, const std::string& text) {
  texts_[id] = text;
  // Raised even when the text is unchanged, so a handler that sets its own field is entered again.
  if (IsEntryField(id) && events_) events_->FieldChanged(id);
}

std::string FakeWindow::Text(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? "" : it->second;
}

void FakeWindow::SetFocus(int id) {
  int old = focus_;
  if (old == id) return;
  focus_ = id;
  if (!events_) return;
  if (old == 24) events_->Command(24, kListFocusLost);
  if (IsEntryField(old)) events_->FieldChanged(old);
  // The old field's handler may have moved the focus again, for example back to itself. That
  // nested call has raised its own events, so id is notified here only if it still has the focus.
  if (IsEntryField(id) && focus_ == id) events_->FieldChanged(id);
}

void FakeWindow::ListAdd(const std::string& line) {
  auto it = std::upper_bound(list_.begin(), list_.end(), line, LessNoCase);
  int pos = static_cast<int>(it - list_.begin());
  list_.insert(it, line);
  // Keeps the same line selected: with "a" and "c" listed and "c" selected at 1, adding "b" at 1
  // moves the selection to 2.
  if (selected_ >= pos) ++selected_;
}

void FakeWindow::ListRemoveAt(int position) {
  if (position < 0 || position >= ListCount()) return;
  list_.erase(list_.begin() + position);
  if (selected_ == position) selected_ = -1;
  else if (selected_ > position) --selected_;
}

void FakeWindow::ListClear() {
  list_.clear();
  selected_ = -1;
  top_ = 0;
}

void FakeWindow::ListSetLines(int count, std::function<std::string(int position)> lineAt) {
  list_.clear();
  for (int position = 0; position < count; ++position) {
    list_.push_back(lineAt(position));
    if (position > 0 && LessNoCase(list_[list_.size() - 1], list_[list_.size() - 2]))
      ADD_FAILURE() << "list filled out of order at position " << position << ": \"" << list_.back() << "\"";
  }
  selected_ = -1;
  top_ = 0;
}

void FakeWindow::ListSetLines(std::vector<std::string> lines) {
  std::stable_sort(lines.begin(), lines.end(), LessNoCase);
  // The lambda can refer to the local vector because the other overload fetches all lines before
  // it returns.
  ListSetLines(static_cast<int>(lines.size()), [&lines](int position) { return lines[static_cast<std::size_t>(position)]; });
}

std::string FakeWindow::ListLine(int position) const {
  if (position < 0 || position >= ListCount()) return "";
  return list_[static_cast<std::size_t>(position)];
}

std::string FakeWindow::ListSelectedText() const { return ListLine(selected_); }

int FakeWindow::MessageBox(const std::string& text, const std::string& title, int style) {
  messages_.push_back({text, title, style});
  if (!answers_.empty()) {
    int a = answers_.front();
    answers_.pop_front();
    return a;
  }
  // Only the low four bits decide the default answer, so higher style bits added to kMbYesNo still
  // give No.
  return (style & 0xF) == kMbYesNo ? kIdNo : kIdOk;
}

void FakeWindow::ShowInfoBox(const std::string& text, int style, const std::string& title) {
  infoBoxes_.push_back({text, title, style});
}

std::size_t FakeWindow::TypingLimit(int id) {
  switch (id) {
    case 102: return 4;
    case 103: return 7;
    case 104: return 5;
    case 105: return 254;
    case 106: return 6;
    default: return std::string::npos;
  }
}

void FakeWindow::Type(int id, const std::string& text) {
  if (focus_ != id) Click(id);
  for (char c : text) {
    Key key = (c == 'x' || c == 'X') ? Key::X : Key::Other;
    bool consumed = false;
    Dispatch([&] { consumed = events_->KeyDown(id, key); });
    if (closed_) return;
    // Blanks at the end of the text do not count toward the typing limit.
    if (!consumed && TrimRightBlanks(Text(id) + c).size() <= TypingLimit(id)) {
      // With the limit of 4 on box 102, "ABCD" takes a further blank but not an "E".
      Dispatch([&] {
        texts_[id] += c;
        events_->FieldChanged(id);
      });
    }
    if (key != Key::X) Dispatch([&] { events_->KeyUp(id, key); });
  }
}

void FakeWindow::Replace(int id, const std::string& text) {
  if (focus_ != id) Click(id);
  // Clearing is an event of its own, so the handler sees an empty field before the first character
  // arrives.
  Dispatch([&] {
    texts_[id].clear();
    events_->FieldChanged(id);
  });
  Type(id, text);
}

void FakeWindow::Press(Key key) {
  int id = focus_;
  if (key == Key::Enter) return Enter();
  if (key == Key::Escape) return Escape();
  if (key == Key::F1) return HelpKey();
  bool consumed = false;
  Dispatch([&] { consumed = IsEntryField(id) && events_->KeyDown(id, key); });
  if (key == Key::Tab && !consumed) {
    // Ordinary dialog behaviour: Tab moves on press through 101..107.
    int next = IsEntryField(id) ? (id == 107 ? 101 : id + 1) : 101;
    Dispatch([&] { SetFocus(next); });
  }
  // Read again because the focus may have moved: Tab in 103 sends the press to 103 and the release
  // to 104.
  int target = focus_;
  if (IsEntryField(target)) Dispatch([&] { events_->KeyUp(target, key); });
}

void FakeWindow::Click(int id) { Dispatch([&] { SetFocus(id); }); }

void FakeWindow::SelectListLine(int position) {
  Dispatch([&] {
    SetFocus(24);
    selected_ = position;
  });
}

void FakeWindow::DoubleClickListLine(int position) {
  SelectListLine(position);
  Dispatch([&] { events_->Command(24, kListDoubleClick); });
}

void FakeWindow::RightClickList() { Dispatch([&] { events_->ListContextMenu(); }); }

void FakeWindow::FinishEvent() {
  if (closeRequested_ && !closed_) {
    // Close only records a request, so WindowClosed comes after the handler has returned. Setting
    // closed_ first keeps it from being delivered twice.
    closed_ = true;
    events_->WindowClosed();
  }
}

std::optional<std::string> FakeDialogs::AskText(const AskTextRequest& request) {
  asked.push_back(request);
  if (!askAnswers.empty()) {
    std::optional<std::string> a = askAnswers.front();
    askAnswers.pop_front();
    if (!a) return std::nullopt;
    return ToUpperAscii(*a);
  }
  if (request.choices.empty()) return "";
  // A starting choice past the end falls back to the first: 5 among three choices gives choice 0.
  const std::size_t start = request.startChoice < request.choices.size() ? request.startChoice : 0;
  return ToUpperAscii(request.choices[start]);
}

int FakeDialogs::ShowSelectionList(const SelectionListRequest& request) {
  listsShown.push_back(request);
  if (!listAnswers.empty()) {
    int a = listAnswers.front();
    listAnswers.pop_front();
    return a;
  }
  return -1;
}
