#pragma once
#include <QFont>
#include <QRect>

// Dialog units of the nested dialogs: a quarter of the dialog font's average
// character width across, an eighth of its height down.
class DialogMetrics {
 public:
  // The 8-point sans-serif font the dialogs are laid out in.
  static QFont DialogFont();
  static DialogMetrics ForFont(const QFont& font);

  int X(int units) const { return (units * charWidth_ + 2) / 4; }
  int Y(int units) const { return (units * charHeight_ + 4) / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }
  int CharWidth() const { return charWidth_; }
  int CharHeight() const { return charHeight_; }

 private:
  DialogMetrics(int charWidth, int charHeight) : charWidth_(charWidth), charHeight_(charHeight) {}
  int charWidth_;
  int charHeight_;
};
