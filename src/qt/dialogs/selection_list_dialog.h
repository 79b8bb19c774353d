#pragma once
#include <QDialog>
#include <QString>
#include <QWidget>

#include "ui/dialogs/dialog_ports.h"

class QListWidget;
class QPushButton;

// A label that expands tab characters to stops every eight average
// characters of its font, the way the list headings are laid out.
class TabbedLabel : public QWidget {
  Q_OBJECT
 public:
  TabbedLabel(const QString& text, QWidget* parent);
  const QString& Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

// The generic selection list: a heading, the lines in the order given and
// OK and/or Cancel. A double-click on a line chooses it and closes the
// dialog; OK closes with the line selected at the time; Cancel closes with
// nothing. In the list, Down with no line selected selects the first line,
// and Enter in a list that offers OK does what OK does; elsewhere Enter and
// Esc act only through a button that has the focus. There is no close box.
class SelectionListDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SelectionListDialog(const SelectionListRequest& request, QWidget* parent = nullptr);

  // The position of the chosen line, or -1.
  int Chosen() const { return doubleClicked_ >= 0 ? doubleClicked_ : selected_; }

  QListWidget* List() const { return list_; }
  QPushButton* Button(int id) const;  // 602 OK, 603 Cancel; null when absent
  TabbedLabel* Heading() const { return heading_; }

  // Nothing closes the dialog but its buttons and a double-click.
  void reject() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TrackSelection();

  QListWidget* list_ = nullptr;
  TabbedLabel* heading_ = nullptr;
  int selected_ = -1;
  int doubleClicked_ = -1;
};
