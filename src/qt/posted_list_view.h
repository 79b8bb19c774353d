#pragma once
#include <QListView>

class PostedListModel;

// The posted-records list as the window shows it: one selected line at a
// time, a fixed-pitch font, not a tab stop. A right click neither selects
// nor takes the focus; it is reported on release. The keys that belong to
// the window (Tab, Enter, Esc, F1) are handed on instead of moving in the
// list.
class PostedListView : public QListView {
  Q_OBJECT
 public:
  PostedListView(PostedListModel* model, QWidget* parent);

  PostedListModel* Model() const { return model_; }
  // Scrolls so that the line at position is the top line (clamped to what
  // the list can scroll to).
  void SetTopIndex(int position);
  int TopIndex() const;
  // Back to the first line without waiting for a layout (after a fill).
  void ScrollToFirstLine();

 signals:
  void focusGained(Qt::FocusReason reason);
  void lineDoubleClicked();
  void rightButtonReleased();
  void windowKeyPressed(int qtKey);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  PostedListModel* model_;
};
