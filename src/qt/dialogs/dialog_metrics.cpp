#include "qt/dialogs/dialog_metrics.h"

#include <QFontMetrics>

QFont DialogMetrics::DialogFont() {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

DialogMetrics DialogMetrics::ForFont(const QFont& font) {
  QFontMetrics fm(font);
  // The average width of the 52 letters, rounded, as dialog units define it.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
  return DialogMetrics(width > 0 ? width : 1, fm.height() > 0 ? fm.height() : 1);
}
