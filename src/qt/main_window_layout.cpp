/*
 * Keeps the window's geometry as tables and turns a table row into a finished widget. The Make
 * functions share one pattern: they convert the row's rectangle through DialogUnits, read the
 * flags that matter for their kind and hand back a child owned by the given parent. What is
 * neither text nor input becomes a small widget that paints itself from a kind and a colour.
 * Markers sit in a second table, looked up by id, because they are made later than the rest. The
 * list font is measured in pixels against the list's present width, so the list needs its geometry
 * first.
 */
#include "qt/main_window_layout.h"

#include <cmath>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyle>

#include "qt/dialog_units.h"
#include "qt/entry_field.h"
#include "ui/control_ids.h"
#include "qt/resources.h"
#include "session/posting_session.h"

namespace {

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
  // Fixed at construction; paintEvent branches on it at every repaint.
  Kind kind_;
  // Used by Fill and Frame; an etched outline takes its two colours from the palette instead.
  QColor colour_;
  // Loaded for Picture alone and left a null image for the other kinds.
  QImage image_;
};

using K = ControlKind;
constexpr unsigned kLeftBlack = kAlignLeft | kBlackText;
constexpr unsigned kCentreBlack = kAlignCentre | kBlackText;

// Later rows lie over earlier ones, so the picture strips come first: the column titles at y 17
// fall inside the strip that covers y 15 to 27. Ids 19, 21 and 41 occur in more than one row, so
// an id does not single out a row. Thin lines are rectangles one unit wide or high. The status
// bar's zeros are no real place.
constexpr ControlPlace kControls[] = {
    {21, K::Picture, "", 11, 15, 395, 12, kWithPictureStrips},
    {21, K::Picture, "", 11, 188, 394, 12, kWithPictureStrips},
    {15, K::Fill, "", 2, 0, 420, 1, kInDesktopGrey},
    {16, K::Fill, "", 2, 0, 1, 259, kInDesktopGrey},
    {17, K::Fill, "", 3, 258, 420, 1, kInWhite},
    {18, K::Fill, "", 423, 1, 1, 258, kInWhite},
    {19, K::Frame, "", 10, 14, 1, 17, kInBlack},
    {19, K::Frame, "", 407, 14, 1, 17, kInBlack},
    {19, K::Frame, "", 10, 14, 396, 1, kInBlack},
    {22, K::Label, "Current Period Postings for period ending: ", 6, 4, 417, 10, kCentreBlack},
    {23, K::Frame, "", 11, 15, 394, 1, kInWhite},
    {kPostedList, K::List, "", 10, 27, 408, 140, 0},
    {25, K::Label, "Record", 12, 17, 24, 10, kLeftBlack},
    {26, K::Label, "Journal", 44, 17, 23, 10, kLeftBlack},
    {27, K::Label, "Date", 78, 17, 20, 10, kLeftBlack},
    {28, K::Label, "Reference", 109, 17, 33, 10, kLeftBlack},
    {29, K::Label, "Description", 145, 17, 140, 10, kCentreBlack},
    {30, K::Label, "Account", 294, 17, 30, 10, kLeftBlack},
    {31, K::Label, "Amount", 361, 17, 40, 10, kLeftBlack},
    {32, K::Frame, "", 40, 14, 1, 14, kInBlack},
    {33, K::Frame, "", 70, 14, 1, 14, kInBlack},
    {34, K::Frame, "", 107, 14, 1, 14, kInBlack},
    {35, K::Frame, "", 144, 14, 1, 14, kInBlack},
    {36, K::Frame, "", 288, 14, 1, 14, kInBlack},
    {37, K::Frame, "", 327, 14, 1, 14, kInBlack},
    {40, K::Frame, "", 10, 187, 396, 1, kInBlack},
    {41, K::Etched, "", 10, 188, 1, 12, 0},
    {41, K::Etched, "", 405, 188, 1, 12, 0},
    {101, K::Field, "", 10, 200, 26, 12, kRecordColours},
    {102, K::Field, "", 40, 200, 26, 12, 0},
    {103, K::Field, "", 67, 200, 37, 12, 0},
    {104, K::Field, "", 105, 200, 34, 12, 0},
    {105, K::Field, "", 140, 200, 148, 12, 0},
    {106, K::Field, "", 292, 200, 40, 12, 0},
    {107, K::Field, "", 336, 200, 70, 12, 0},
    {201, K::Label, "Record", 10, 190, 26, 10, kCentreBlack},
    {202, K::Label, "Journal", 40, 190, 26, 10, kCentreBlack},
    {203, K::Label, "Date", 70, 190, 31, 10, kCentreBlack},
    {204, K::Label, "Reference", 106, 190, 32, 10, kCentreBlack},
    {205, K::Label, "Description", 140, 190, 148, 10, kCentreBlack},
    {206, K::Label, "Account", 293, 190, 40, 10, kCentreBlack},
    {207, K::Label, "Amount", 338, 190, 68, 10, kCentreBlack},
    {38, K::Label, "Add / Edit Postings", 15, 177, 80, 10, kAlignCentre},
    {210, K::Label, "Number of Entries", 10, 220, 60, 10, kLeftBlack},
    {211, K::Label, "Journal Total", 10, 230, 50, 10, kLeftBlack},
    {212, K::Label, "Reference Total", 10, 240, 50, 10, kLeftBlack},
    {213, K::Label, "", 92, 220, 40, 10, kAlignRight},
    {214, K::Label, "", 62, 230, 70, 10, kAlignRight},
    {215, K::Label, "", 62, 240, 70, 10, kAlignRight},
    {216, K::Label, "", 140, 225, 275, 10, kAlignCentre},
    {217, K::Label, "", 140, 235, 275, 10, kAlignCentre},
    {219, K::Label,
     "AutoComplete descriptions enabled - Sign of Amount will not be Reversed - Reference will be Incremented", 10,
     248, 410, 10, kAlignCentre},
    {218, K::Label, "", 10, 165, 400, 10, kAlignCentre | kPromptFont},
    {kStatusBar, K::StatusBar, "", 0, 0, 0, 0, 0},
};

// The markers under the entry fields' columns, made when first shown.
constexpr ControlPlace kMarkers[] = {
    {602, K::Frame, "", 40, 212, 26, 2, kInBlack},   {603, K::Frame, "", 70, 212, 31, 2, kInBlack},
    {604, K::Frame, "", 105, 212, 30, 2, kInBlack},  {605, K::Frame, "", 140, 212, 148, 2, kInBlack},
    {606, K::Frame, "", 292, 212, 40, 2, kInBlack},  {607, K::Frame, "", 336, 212, 70, 2, kInBlack},
};

// White is tested before grey, and anything else is black, including flags of 0. Etched and
// picture shapes get that black too, but do not paint with it.
QColor ShapeColour(unsigned flags) {
  if (flags & kInWhite) return QColor(255, 255, 255);
  if (flags & kInDesktopGrey) return QColor(128, 128, 128);
  return QColor(0, 0, 0);
}

// The result goes straight to EntryField's constructor. An id without a case falls to 0, so a new
// field that needs a limit must be given one here.
int TypingLimitOf(int id) {
  switch (id) {
    case kJournalField: return 4;
    case kDateField: return 7;
    case kReferenceField: return 5;
    case kDescriptionField: return 254;
    case kAccountField: return 6;
    default: return 0;  // record number and amount: no limit
  }
}

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const ControlPlace> MainWindowControls() { return kControls; }

// The pointer leads into the static table and needs no release. Null tells ShowMarker to ignore
// the id.
const ControlPlace* MarkerPlaceOf(int markerId) {
  for (const ControlPlace& m : kMarkers)
    if (m.id == markerId) return &m;
  return nullptr;
}

QLabel* MakeLabel(const ControlPlace& place, const DialogUnits& units, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(place.text), parent);
  // Label texts are replaced while the program runs; plain format keeps a "<" in them from being
  // read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // Right wins over centre, and a row with neither flag is set left, so kAlignLeft itself is not
  // tested.
  const Qt::Alignment align = place.flags & kAlignRight    ? Qt::AlignRight
                              : place.flags & kAlignCentre ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
  label->setAlignment(align | Qt::AlignTop);
  label->setGeometry(units.Rect(place.x, place.y, place.w, place.h));
  // Black is set in the label's own palette, so it holds whatever the desktop's text colour is.
  // Labels without the flag follow the desktop.
  if (place.flags & kBlackText) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ShapeColour(kInBlack));
    label->setPalette(pal);
    label->setAutoFillBackground(false);
  }
  if (place.flags & kPromptFont) label->setFont(PromptFont());
  return label;
}

EntryField* MakeField(const ControlPlace& place, const DialogUnits& units, const QFont& lineDraw,
                      EntryFieldHost* host, QWidget* parent) {
  auto* field = new EntryField(place.id, TypingLimitOf(place.id), host, parent);
  field->setGeometry(units.Rect(place.x, place.y, place.w, place.h));
  // The flag decides the font as well as the colours: a field in record colours keeps its default
  // font, the others get the font passed in.
  if (place.flags & kRecordColours) {
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, QColor(255, 0, 0));
    pal.setColor(QPalette::Base, QColor(255, 255, 0));
    field->setPalette(pal);
  } else {
    field->setFont(lineDraw);
  }
  return field;
}

QWidget* MakeShape(const ControlPlace& place, const DialogUnits& units, QWidget* parent) {
  Shape::Kind kind = Shape::Frame;
  // Kinds without a case, Frame among them, come out as a frame; the markers rely on this.
  switch (place.kind) {
    case ControlKind::Fill: kind = Shape::Fill; break;
    case ControlKind::Etched: kind = Shape::Etched; break;
    case ControlKind::Picture: kind = Shape::Picture; break;
    default: break;
  }
  auto* shape = new Shape(place.id, kind, ShapeColour(place.flags), parent);
  shape->setGeometry(units.Rect(place.x, place.y, place.w, place.h));
  return shape;
}

// Tries the list font as it is, then without letter spacing, then smaller, and at last gives back
// as much spacing as fits. With 776 pixels of room, 100 characters and a 7 pixel glyph, each cell
// may take 7.76, so the search starts at an extra 0.7 and the line needs about 770.
QFont FittingListFont(const QListView* list, int lineLength) {
  QFont font = ListFont();
  QStyle* style = list->style();
  // Item views leave the focus margin plus one pixel on both sides of their text.
  const int textMargins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  // The scroll bar's width is taken off even when no bar shows, so the font stays right once the
  // list grows long enough to need one.
  const int room = list->width() - 2 * list->frameWidth() -
                   style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) - textMargins;
  // A row of zeros stands for a full line, which is exact for a font whose characters share one
  // width.
  const QString sample(lineLength, QLatin1Char('0'));
  auto fits = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(sample) <= room; };
  // Without a length or any room there is nothing to fit; leaving here also keeps the later
  // division from meeting a zero length.
  if (lineLength <= 0 || room <= 0 || fits(font)) return font;
  // The shrinking stops at 6 pixels even if the line is still too wide. It needs a font sized in
  // pixels: one sized in points reports -1 and would not shrink.
  QFont plain = font;
  plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  while (!fits(plain) && plain.pixelSize() > 6) plain.setPixelSize(plain.pixelSize() - 1);
  // As much of the wider cell as still fits, in tenths of a pixel.
  const double glyph = QFontMetricsF(plain).horizontalAdvance(QLatin1Char('0'));
  // Rounded down to a tenth, so the first try does not exceed the computed share. When the glyph
  // alone fills its share, the start is not above zero and the plain font is returned.
  for (double extra = std::floor((static_cast<double>(room) / lineLength - glyph) * 10) / 10; extra > 0;
       extra -= 0.1) {
    QFont spaced = plain;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, extra);
    // Measured again because the real advance may be rounded differently from the division; each
    // miss gives up another tenth.
    if (fits(spaced)) return spaced;
  }
  return plain;
}

Shape::Shape(int id, Kind kind, QColor colour, QWidget* parent) : QWidget(parent), kind_(kind), colour_(colour) {
  // Shapes that share an id also share this name, so a search by name may find more than one.
  setObjectName(QStringLiteral("id%1").arg(id));
  // Clicks pass through to whatever lies beneath, since shapes may be stacked over other controls.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (kind_ == Picture) image_ = B3Bitmap();
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  switch (kind_) {
    case Fill:
      p.fillRect(r, colour_);
      break;
    case Frame:
      p.setPen(colour_);
      // A one pixel outline reaches one pixel past the rectangle's width and height. For 10 by 2
      // pixels the drawn rectangle is 9 by 1, which paints columns 0 to 9 and rows 0 to 1.
      p.drawRect(r.adjusted(0, 0, -1, -1));
      break;
    case Etched:
      // A sunken outline: a shadow line and a light line beside it.
      p.setPen(palette().color(QPalette::Dark));
      // Each outline is two pixels short so that the pair fits: at a width of 10 the dark one
      // spans columns 0 to 8 and the light one 1 to 9. The light one is drawn last and wins where
      // they cross.
      p.drawRect(r.adjusted(0, 0, -2, -2));
      p.setPen(palette().color(QPalette::Light));
      p.drawRect(r.adjusted(1, 1, -1, -1));
      break;
    case Picture:
      // Stretched without smoothing, so the two rows stay two bands.
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.drawImage(r, image_);
      break;
  }
}
