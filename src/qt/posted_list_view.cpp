/*
 * Routes the list's input between Qt's own handling and the window. The window's keys and the
 * right button are held back from the base class and reported as signals, while left double clicks
 * and focus changes go to the base class first and are signalled afterwards. Scroll positions are
 * read and set as row numbers.
 */
#include "qt/posted_list_view.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "qt/posted_list_model.h"

namespace {

bool IsWindowKey(int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1:
      return true;
    default:
      return false;
  }
}

}  // namespace

PostedListView::PostedListView(PostedListModel* model, QWidget* parent) : QListView(parent), model_(model) {
  setObjectName(QStringLiteral("id24"));
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling per item makes the scroll bar's value a row number, which SetTopIndex and TopIndex
  // depend on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::ClickFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
}

void PostedListView::SetTopIndex(int position) {
  // The scroll range is only right once a pending layout has run.
  executeDelayedItemsLayout();
  QScrollBar* bar = verticalScrollBar();
  // With 100 lines and 10 in view the maximum is 90, so asking for 95 gives 90.
  bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

void PostedListView::ScrollToFirstLine() { verticalScrollBar()->setValue(0); }

int PostedListView::TopIndex() const {
  const_cast<PostedListView*>(this)->executeDelayedItemsLayout();
  return verticalScrollBar()->value();
}

bool PostedListView::event(QEvent* event) {
  // Tab and Backtab have to be caught here, because QWidget::event uses them to move the focus
  // before keyPressEvent would see them.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsWindowKey(key->key())) {
      emit windowKeyPressed(key->key());
      return true;
    }
  }
  return QListView::event(event);
}

void PostedListView::keyPressEvent(QKeyEvent* event) {
  if (IsWindowKey(event->key())) {
    emit windowKeyPressed(event->key());
    return;
  }
  QListView::keyPressEvent(event);
}

void PostedListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

void PostedListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    // The release arrives here even when the pointer was dragged out after the press; outside the
    // viewport it is dropped.
    if (viewport()->rect().contains(event->position().toPoint())) emit rightButtonReleased();
    return;
  }
  QListView::mouseReleaseEvent(event);
}

void PostedListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QListView::mouseDoubleClickEvent(event);
  // Sent even when the double click hit no line, and it carries no position.
  emit lineDoubleClicked();
}

void PostedListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  emit focusGained(event->reason());
}
