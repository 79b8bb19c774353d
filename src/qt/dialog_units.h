#pragma once
#include <QFont>
#include <QRect>

// Converts dialog units of a font into pixels: one horizontal unit is a
// quarter of the font's average character width, one vertical unit an
// eighth of its character height. The average width is measured over the
// 52 letters A-Z and a-z, as the layouts were drawn with.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }
  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const { return {X(width), Y(height)}; }
  // Pixels back to units (rounded), for checks of a laid-out window.
  int UnitsX(int pixels) const;
  int UnitsY(int pixels) const;

 private:
  int baseX_ = 6;
  int baseY_ = 13;
};

// The window font: an 8-point sans serif.
QFont WindowFont();
// The fixed-pitch font of the entry fields 102-107: a character cell six
// pixels wide.
QFont LineDrawFont();
// The fixed-pitch font of the posted-records list.
QFont ListFont();
// The fixed-pitch font of the prompt line.
QFont PromptFont();

class QWidget;
class QSize;
// Resizes a window to the size it is drawn at, as far as the screen it
// opens on (its parent's) has room for it and its frame; never below what
// its layout needs. A 1000-pixel dialog on an 800x600 screen would
// otherwise open with its buttons past the edge.
void ResizeWithinScreen(QWidget* window, const QSize& wanted);
