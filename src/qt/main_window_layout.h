#pragma once

#include <span>

#include <QWidget>

class QFont;

class DialogUnits;
class EntryField;
class EntryFieldHost;
class QLabel;
class QListView;

// The main window's controls, in the order they are made (which is also
// their stacking order), each with its id and its rectangle in dialog units.

enum class ControlKind { Fill, Frame, Etched, Picture, Label, List, Field, StatusBar };

// What a control's kind does not say: its colour, its alignment and the
// few controls with a look of their own.
enum ControlFlag : unsigned {
  kInBlack = 1u << 0,            // shape drawn in black
  kInWhite = 1u << 1,            // shape drawn in white
  kInDesktopGrey = 1u << 2,      // shape drawn in the desktop's grey
  kAlignLeft = 1u << 3,          // label text at the left
  kAlignCentre = 1u << 4,        // label text centred
  kAlignRight = 1u << 5,         // label text at the right
  kBlackText = 1u << 6,          // label in black on a transparent ground
  kPromptFont = 1u << 7,         // label in the prompt font
  kRecordColours = 1u << 8,      // field in red on yellow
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

// The place of the marker under an entry field's column, or null for an id
// that is no marker.
const ControlPlace* MarkerPlaceOf(int markerId);

// A label, an entry field or a shape made at its place in the window.
QLabel* MakeLabel(const ControlPlace& place, const DialogUnits& units, QWidget* parent);
EntryField* MakeField(const ControlPlace& place, const DialogUnits& units, const QFont& lineDraw,
                      EntryFieldHost* host, QWidget* parent);
QWidget* MakeShape(const ControlPlace& place, const DialogUnits& units, QWidget* parent);

// The list font with its cell narrowed, where need be, so that a whole
// list line -- to the last digit of its amount -- fits the list without
// scrolling sideways. The line is longer on a screen of 800 pixels or less
// (two blanks before the account and one after it), and the cell the column
// titles ask for is then too wide for it.
QFont FittingListFont(const QListView* list, int lineLength);
