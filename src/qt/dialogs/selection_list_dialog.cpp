/*
 * Builds a list dialog from a request and holds the answer until the caller reads it. Selection
 * changes, double-clicks and buttons write two positions, and a double-clicked line takes
 * precedence over the selected one. Keys go through an event filter while the list has the focus
 * and through the dialog's own handler otherwise. The buttons and the double-click close it with
 * accept(), so the result of exec() does not tell OK from Cancel; only the chosen position does.
 */
#include "qt/dialogs/selection_list_dialog.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextOption>

#include "render/stored_text.h"
#include "qt/dialog_units.h"

TabbedLabel::TabbedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

void TabbedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::NoWrap);
  // Stops are in pixels and follow the font: with a BaseX() of 7 they fall at 56, 112, 168.
  option.setTabStopDistance(8.0 * DialogUnits(font()).BaseX());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRectF(rect()), text_, option);
}

SelectionListDialog::SelectionListDialog(const SelectionListRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFont(WindowFont());
  // The units are measured from the font, so it must be set first.
  DialogUnits du(font());
  setWindowTitle(StoredQString(request.title));
  setFixedSize(du.X(request.width), du.Y(request.height));

  heading_ = new TabbedLabel(StoredQString(request.heading), this);
  heading_->setObjectName(QStringLiteral("599"));
  heading_->setGeometry(du.Rect(5, 3, request.width, 10));

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("601"));
  list_->setFont(ListFont());
  list_->setFrameShape(QFrame::StyledPanel);
  list_->setFrameShadow(QFrame::Sunken);
  list_->setSortingEnabled(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A line longer than the list is cut at the list's edge; an ellipsis
  // would hide the last characters of a name that still fit.
  list_->setTextElideMode(Qt::ElideNone);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Only a list with a scroll range scrolls sideways (the chart, whose
  // descriptions run past the list's edge).
  list_->setHorizontalScrollBarPolicy(request.horizontalExtent > 0 ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
  list_->setGeometry(du.Rect(5, 12, request.listWidth, request.listHeight));
  for (const std::string& line : request.lines) list_->addItem(StoredQString(line));
  // With no line selected, the answer stays -1 until the user picks one.
  list_->setCurrentRow(-1);
  list_->clearSelection();
  list_->installEventFilter(this);
  connect(list_, &QListWidget::itemSelectionChanged, this, &SelectionListDialog::TrackSelection);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    doubleClicked_ = list_->row(item);
    selected_ = doubleClicked_;
    accept();
  });

  for (const SelectionListButton& b : request.buttons) {
    auto* button = new QPushButton(StoredQString(b.caption), this);
    button->setObjectName(QString::number(b.id));
    button->setGeometry(du.Rect(b.x, request.buttonTop, 40, 14));
    button->setAutoDefault(false);
    // Cancel clears both positions, because a line may still be selected when it is clicked.
    if (b.id == 603) {
      connect(button, &QPushButton::clicked, this, [this] {
        selected_ = -1;
        doubleClicked_ = -1;
        accept();
      });
    } else {
      connect(button, &QPushButton::clicked, this, [this] {
        TrackSelection();
        accept();
      });
    }
  }

  // The request's position counts from the corner of the whole primary screen, not from the parent
  // window.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().topLeft() + QPoint(du.X(request.left), du.Y(request.top)));
  list_->setFocus();
}

QPushButton* SelectionListDialog::Button(int id) const {
  // Relies on the constructor naming each button after its id; the list's 601 gives null because
  // it is no push button.
  return findChild<QPushButton*>(QString::number(id));
}

void SelectionListDialog::TrackSelection() {
  // Asks for the selection, not the current row, since a line can be current without being
  // selected.
  QList<QListWidgetItem*> items = list_->selectedItems();
  selected_ = items.isEmpty() ? -1 : list_->row(items.front());
}

bool SelectionListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Down:
      // The list keeps a current line even when none is selected (the
      // first, once it has the focus), so the first Down would move past
      // the first line without ever selecting it.
      if (list_->selectedItems().isEmpty() && list_->count() > 0) {
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        return true;
      }
      return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // OK also closes the dialog when no line is selected, with -1 as the answer. Without an OK
      // button the key goes on to the list.
      if (QPushButton* ok = Button(602)) {
        ok->click();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void SelectionListDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
      event->accept();
      return;
    // Swallowed here so that QDialog does not treat Esc as a request to close.
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}
