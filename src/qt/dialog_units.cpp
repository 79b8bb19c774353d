#include "qt/dialog_units.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>

namespace {

// a * b / c rounded half away from zero, without overflow for our sizes.
int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : -((-p + half) / c));
}

QFont FixedPitch(int pixelSize) {
  QFont font;
  font.setFamilies({"DejaVu Sans Mono", "Liberation Mono", "Courier New", "Monospace"});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  const int width52 =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = std::max(1, (width52 / 26 + 1) / 2);
  baseY_ = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const { return MulDiv(units, baseX_, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, baseY_, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return {X(x), Y(y), X(width), Y(height)};
}

int DialogUnits::UnitsX(int pixels) const { return MulDiv(pixels, 4, baseX_); }
int DialogUnits::UnitsY(int pixels) const { return MulDiv(pixels, 8, baseY_); }

QFont WindowFont() {
  QFont font;
  font.setFamilies({"DejaVu Sans", "Liberation Sans", "Arial", "Sans Serif"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

QFont LineDrawFont() {
  // The fields were laid out for a 6 x 16 pixel cell; take the largest size
  // of the fixed-pitch face whose advance is still six pixels.
  int chosen = 10;
  for (int size = 8; size <= 14; ++size) {
    if (QFontMetrics(FixedPitch(size)).horizontalAdvance(QLatin1Char('M')) == 6) chosen = size;
  }
  return FixedPitch(chosen);
}

QFont ListFont() {
  // The column titles above the list stand about 5.5 horizontal units of
  // the window font apart per character of a list line; widen the cell to
  // that so the columns sit under their titles.
  QFont font = FixedPitch(12);
  const double cell = 5.5 * DialogUnits(WindowFont()).BaseX() / 4.0;
  const double extra = cell - QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
  if (extra > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, extra);
  return font;
}

QFont PromptFont() { return FixedPitch(12); }

void ResizeWithinScreen(QWidget* window, const QSize& wanted) {
  const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : window;
  const QScreen* screen = over->screen();
  QSize size = wanted;
  if (screen) {
    // Room for the window manager's frame and title bar.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    size = size.boundedTo(room);
  }
  window->resize(size.expandedTo(window->minimumSizeHint()));
}
