#include "qt/main_window.h"

#include <cmath>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include "qt/info_box.h"
#include "qt/main_window_layout.h"
#include "qt/main_window_text.h"
#include "qt/posted_list_model.h"
#include "qt/posted_list_view.h"
#include "qt/resources.h"
#include "qt/window_title.h"
#include "render/stored_text.h"
#include "session/posting_session.h"
#include "store/gltran_record.h"
#include "store/posted_lines.h"
#include "ui/commands/commands.h"
#include "ui/startup.h"

using namespace main_window_text;

namespace {

// Reduces a Qt key to the few the handler tells apart. Keys without a case, such as Down, become
// Key::Other and are still reported, so the handler hears of them too.
Key KeyOf(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Tab: return Key::Tab;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_F1: return Key::F1;
    case Qt::Key_F2: return Key::F2;
    case Qt::Key_F3: return Key::F3;
    case Qt::Key_F4: return Key::F4;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_X:
      // Ctrl+X stays the field's cut.
      return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ? Key::Other : Key::X;
    default: return Key::Other;
  }
}

}  // namespace

QtMainWindow::QtMainWindow(const PostingSession& session, const DisplayMode& display, QWidget* parent)
    : QWidget(parent), session_(session), display_(display), units_(WindowFont()) {
  setFont(WindowFont());
  setWindowTitle(WindowTitleText(MainWindowTitle(session.clientDirectory)));
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  menuBar_ = new QMenuBar(this);
  BuildMenus();
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("clientArea"));
  const QSize clientSize = units_.Size(431, 300);
  client_->setFixedSize(clientSize);
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, clientSize.width(), menuHeight);
  client_->move(0, menuHeight);
  setFixedSize(clientSize.width(), menuHeight + clientSize.height());

  BuildControls(display.depth > 8);
}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::Remember(int id, QWidget* widget) {
  widget->setObjectName(QStringLiteral("id%1").arg(id));
  controls_.emplace(id, widget);  // keeps the first of a repeated id
}

void QtMainWindow::AddList(const ControlPlace& place) {
  model_ = new PostedListModel(this);
  list_ = new PostedListView(model_, client_);
  list_->setGeometry(units_.Rect(place.x, place.y, place.w, place.h));
  const int lineLength = static_cast<int>(PostedListLine(1, GlTranRecord{}, display_.width).size());
  list_->setFont(FittingListFont(list_, lineLength));
  // The list scrolls sideways over 808 pixels.
  model_->SetRowSize(QSize(808, QFontMetrics(list_->font()).height()));
  controls_.emplace(place.id, list_);
  connect(list_, &PostedListView::focusGained, this,
          [this](Qt::FocusReason reason) { FocusGainedBySystem(kPostedList, reason); });
  connect(list_, &PostedListView::lineDoubleClicked, this,
          [this] { Deliver([this] { events_->Command(kPostedList, kListDoubleClick); }); });
  connect(list_, &PostedListView::rightButtonReleased, this,
          [this] { Deliver([this] { events_->ListContextMenu(); }); });
  connect(list_, &PostedListView::windowKeyPressed, this, [this](int key) { WindowKey(key); });
}

void QtMainWindow::AddStatusBar(const ControlPlace& place) {
  statusBar_ = new QStatusBar(client_);
  statusBar_->setObjectName(QStringLiteral("id%1").arg(place.id));
  statusBar_->setSizeGripEnabled(false);
  statusText_ = new QLabel(statusBar_);
  statusText_->setTextFormat(Qt::PlainText);
  statusBar_->addWidget(statusText_, 1);
  const int barHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, client_->height() - barHeight, client_->width(), barHeight);
  controls_.emplace(place.id, statusBar_);
}

void QtMainWindow::BuildControls(bool pictureStrips) {
  const QFont lineDraw = LineDrawFont();
  for (const ControlPlace& place : MainWindowControls()) {
    if ((place.flags & kWithPictureStrips) && !pictureStrips) continue;
    switch (place.kind) {
      case ControlKind::Label: Remember(place.id, MakeLabel(place, units_, client_)); break;
      case ControlKind::List: AddList(place); break;
      case ControlKind::Field:
        controls_.emplace(place.id, MakeField(place, units_, lineDraw, this, client_));
        break;
      case ControlKind::StatusBar: AddStatusBar(place); break;
      default: controls_.emplace(place.id, MakeShape(place, units_, client_)); break;
    }
  }
}

QMenu* QtMainWindow::AddMenu(const MenuLayout& layout) {
  QMenu* menu = menuBar_->addMenu(QString::fromLatin1(layout.title));
  for (CommandId item : layout.items) {
    if (item == CommandId::Separator) {
      menu->addSeparator();
      continue;
    }
    const int commandId = IdOf(item);
    QAction* action = menu->addAction(Q(CommandMenuText(item)));
    action->setData(commandId);
    action->setObjectName(QStringLiteral("menu%1").arg(commandId));
    connect(action, &QAction::triggered, this,
            [this, commandId] { Deliver([this, commandId] { events_->Command(commandId, 0); }); });
  }
  connect(menu, &QMenu::hovered, this, [this](QAction* action) {
    const int id = action->data().toInt();
    Deliver([this, id] { events_->MenuHighlighted(id); });
  });
  connect(menu, &QMenu::aboutToHide, this, [this] { Deliver([this] { events_->MenuHighlighted(0); }); });
  return menu;
}

void QtMainWindow::BuildMenus() {
  for (const MenuLayout& layout : MainMenus()) AddMenu(layout);
  // A popup title highlighted in the bar shows no item text. The bar also
  // repeats the hover of every item of its open popup, which the popup has
  // already reported; only the bar's own titles are taken here.
  connect(menuBar_, &QMenuBar::hovered, this, [this](QAction* action) {
    if (!menuBar_->actions().contains(action)) return;
    Deliver([this] { events_->MenuHighlighted(0); });
  });
}

// Markers are created on first use, so the id of a marker that has not been shown yet gives null,
// as an unknown id does.
QWidget* QtMainWindow::Control(int id) const {
  auto it = controls_.find(id);
  if (it != controls_.end()) return it->second;
  auto marker = markers_.find(id);
  return marker == markers_.end() ? nullptr : marker->second;
}

EntryField* QtMainWindow::Field(int id) const {
  // at() throws when the field is missing, so this must not be called with a field id before
  // BuildControls has made the fields.
  return IsEntryField(id) ? static_cast<EntryField*>(controls_.at(id)) : nullptr;
}

// ---- events ----------------------------------------------------------------

template <class F>
void QtMainWindow::Deliver(F handle) {
  // Once the window has closed, events still under way, such as a timer's, are dropped here and
  // never reach the handler.
  if (closed_) return;
  // A handler that opens a message box runs a nested event loop, and what arrives there is
  // delivered at depth 2. If Close is called at that point, the window stays until the depth is
  // back to 0, so no handler still running loses it.
  ++depth_;
  if (events_) {
    events_->AnyEvent();
    handle();
  }
  --depth_;
  // This runs even without a handler, which is how a window with events_ unset gets closed.
  if (depth_ == 0) {
    FinishEvent();
    PostListEvent();
  }
}

// The handler brings the end of a rebuilt list into view on the event after
// the rebuild. That event comes at once, not with the user's next click,
// which would otherwise land on a line that then scrolls away.
void QtMainWindow::PostListEvent() {
  if (closed_ || !events_ || events_->ListScrolled() || listEventPosted_) return;
  listEventPosted_ = true;
  QTimer::singleShot(0, this, [this] {
    Deliver([] {});
    listEventPosted_ = false;
  });
}

void QtMainWindow::FinishEvent() {
  if (!closeRequested_ || closed_) return;
  // Set before anything else, because QWidget::close() calls closeEvent, which accepts at once
  // when it finds closed_ set. It also keeps WindowClosed from being sent twice.
  closed_ = true;
  if (events_) events_->WindowClosed();
  // Inside closeEvent Qt is already closing the window and only waits for the event to be
  // accepted.
  if (!inCloseEvent_) QWidget::close();
  emit closed();
}

// During an event this only records the wish, and the outermost Deliver carries it out; otherwise
// the window closes right away.
void QtMainWindow::Close() {
  closeRequested_ = true;
  if (depth_ == 0) FinishEvent();
}

// The close box and Alt+F4 arrive here; the handler decides whether the
// window goes (it may ask about a line not yet posted). (There is no
// screen-saver request to refuse on this platform; nothing else of the
// system menu reaches us.)
void QtMainWindow::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  if (depth_ > 0 || !events_) {
    // Closes when the event in progress is finished (at once without a
    // handler).
    closeRequested_ = true;
    if (depth_ > 0) {
      // The window stays for now; FinishEvent closes it when the event in progress returns.
      event->ignore();
      return;
    }
  }
  inCloseEvent_ = true;
  // If CloseBox calls Close, the end of this Deliver runs FinishEvent and closed_ is set when it
  // returns. If the handler declines, closed_ stays false and the close is ignored. Without a
  // handler the request made above closes the window.
  Deliver([this] {
    if (!closeRequested_) events_->CloseBox();
  });
  inCloseEvent_ = false;
  if (closed_)
    event->accept();
  else
    event->ignore();
}

void QtMainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Showing the window again after hiding it neither moves it nor repeats the first event.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
  // Showing the window is the handler's first event.
  QTimer::singleShot(0, this, [this] { Deliver([] {}); });
}

void QtMainWindow::PostFocusMessage(int id) {
  // The message arrives from the event loop, after the event in progress has returned. It is
  // dropped if the window has closed by then.
  QTimer::singleShot(0, this, [this, id] { Deliver([this, id] { events_->FocusMessage(id); }); });
}

// Reached when the widget with the focus leaves a key unhandled. The entry fields pass these four
// to WindowKey themselves.
void QtMainWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1:
      WindowKey(event->key());
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void QtMainWindow::WindowKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Tab:
      TabFrom(focus_, true);
      break;
    case Qt::Key_Backtab:
      TabFrom(focus_, false);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Deliver([this] { events_->Command(IdOf(CommandId::Enter), 0); });
      break;
    case Qt::Key_Escape:
      Deliver([this] { events_->Command(IdOf(CommandId::Escape), 0); });
      break;
    case Qt::Key_F1:
      Deliver([this] { events_->HelpKey(); });
      break;
  }
}

void QtMainWindow::TabFrom(int id, bool forward) {
  bool consumed = false;
  // Only a forward Tab out of a field asks the handler first. It may consume the key to keep the
  // user in the field, or close the window, and in both cases the focus does not move.
  if (forward && IsEntryField(id)) Deliver([&] { consumed = events_->KeyDown(id, Key::Tab); });
  if (closed_ || consumed) return;
  int next;
  // The fields form a ring: forward from the amount leads to the record number, and back from the
  // record number to the amount. From outside the fields, such as the list, Tab enters at the
  // record number and Shift+Tab at the amount.
  if (forward) next = IsEntryField(id) ? (id == kAmountField ? kRecordNumberField : id + 1) : kRecordNumberField;
  else next = IsEntryField(id) ? (id == kRecordNumberField ? kAmountField : id - 1) : kAmountField;
  // Kept for the key's release, which comes as a plain Tab when Shift is let go first.
  // EntryKeyReleased then skips the KeyUp, and a forward Tab that moves on clears the mark.
  backtabPending_ = !forward;
  Deliver([&] { SetFocus(next); });
  // Arriving by Tab selects the field's text, as dialogs do.
  if (!closed_ && focus_ == next) Field(next)->selectAll();
}

// Returns true when the field must not act on the key. Tab, Enter, Escape and F1 are dealt with
// before the general KeyDown, so the handler sees Key::Tab only through TabFrom.
bool QtMainWindow::EntryKeyPressed(int id, QKeyEvent* event) {
  if (closed_) return true;
  switch (event->key()) {
    case Qt::Key_Tab:
      TabFrom(id, true);
      return true;
    case Qt::Key_Backtab:
      TabFrom(id, false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1:
      WindowKey(event->key());
      return true;
    default:
      break;
  }
  const Key key = KeyOf(event);
  // Stays false without a handler, and the field then treats the key as ordinary typing.
  bool consumed = false;
  Deliver([&] { consumed = events_->KeyDown(id, key); });
  // X in the date field may have closed the window; the field is gone.
  return consumed || closed_;
}

bool QtMainWindow::EntryKeyReleased(int id, QKeyEvent* event) {
  // A key held down produces a release for each repeat; only the last, real one counts.
  if (closed_ || event->isAutoRepeat()) return true;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1:
    case Qt::Key_Backtab:
      return true;
    case Qt::Key_Tab:
      // Shift+Tab moves back without the leaving work of a Tab.
      if (backtabPending_) {
        backtabPending_ = false;
        return true;
      }
      // The press has already moved the focus, so id is normally the field the Tab arrived at, not
      // the one it left.
      Deliver([&] { events_->KeyUp(id, Key::Tab); });
      return true;
    default:
      break;
  }
  const Key key = KeyOf(event);
  if (key == Key::X) return false;  // X acts on its press only
  bool consumed = false;
  Deliver([&] { consumed = events_->KeyUp(id, key); });
  return consumed || closed_;
}

void QtMainWindow::EntryEdited(int id) {
  // Only the user's edits come this way; SetText notifies the handler itself.
  Deliver([this, id] { events_->FieldChanged(id); });
}

void QtMainWindow::EntryFocusGained(int id, Qt::FocusReason reason) { FocusGainedBySystem(id, reason); }

void QtMainWindow::FocusGainedBySystem(int id, Qt::FocusReason reason) {
  // Focus changes made by ApplyQtFocus and those that agree with focus_ need no work.
  if (applyingFocus_ || closed_ || id == focus_) return;
  // With focus_ still 0 the program has not placed the focus yet, so any reason is accepted.
  if (reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason ||
      focus_ == 0) {
    // The user put the focus there (a click): the same notifications as
    // when the program moves it.
    Deliver([this, id] { SetFocus(id); });
    return;
  }
  // The window system moved it (the window came back to the front, a menu
  // or popup closed): the focus belongs where the program last put it.
  QTimer::singleShot(0, this, [this] {
    // Runs after Qt has finished its own focus change, and reads focus_ only then, so a move made
    // in between is respected.
    if (!closed_) ApplyQtFocus(focus_);
  });
}

void QtMainWindow::ApplyQtFocus(int id) {
  QWidget* widget = Control(id);
  if (!widget || widget->hasFocus()) return;
  // setFocus can call focusInEvent before it returns, while SetFocus has not yet updated focus_.
  // Without this flag the change would be taken for the user's and delivered a second time.
  applyingFocus_ = true;
  widget->setFocus(Qt::OtherFocusReason);
  applyingFocus_ = false;
}
