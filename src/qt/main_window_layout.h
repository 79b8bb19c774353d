#pragma once

#include <span>

#include <QColor>
#include <QImage>
#include <QWidget>

// The main window's controls, in the order they are made (which is also
// their stacking order), each with its id and its rectangle in dialog units.

enum class ControlKind { Fill, Frame, Etched, Picture, Label, List, Field, StatusBar };

// What a control's kind does not say: its colour, its alignment and the
// few controls with a look of their own.
enum ControlFlag : unsigned {
  kInBlack = 1u << 0,            // shape drawn in black
  kInWhite = 1u << 1,            // shape drawn in white
  kInDesktopGrey = 1u << 2,      // shape drawn in the desktop's grey
  kAlignLeft = 1u << 3,        // label text at the left
  kAlignCentre = 1u << 4,      // label text centred
  kAlignRight = 1u << 5,       // label text at the right
  kBlackText = 1u << 6,        // label in black on a transparent ground
  kPromptFont = 1u << 7,       // label in the prompt font
  kRecordColours = 1u << 8,    // field in red on yellow
  kWithPictureStrips = 1u << 9,  // made only when the window has its picture strips
};

struct ControlPlace {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, w, h;
  unsigned flags;
};

std::span<const ControlPlace> MainWindowControls();

// The colour a shape's flags name (black when they name none).
QColor ShapeColour(unsigned flags);

// The shapes the window is drawn with besides its labels and fields: frame
// lines (rectangle outlines), filled rectangles, etched outlines and the
// stretched picture strips.
class Shape : public QWidget {
 public:
  enum Kind { Frame, Fill, Etched, Picture };
  Shape(int id, Kind kind, QColor colour, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Kind kind_;
  QColor colour_;
  QImage image_;
};
