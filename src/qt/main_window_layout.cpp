#include "qt/main_window_layout.h"

#include <QPainter>

#include "qt/resources.h"

namespace {

using K = ControlKind;
constexpr unsigned kLeftBlack = kAlignLeft | kBlackText;
constexpr unsigned kCentreBlack = kAlignCentre | kBlackText;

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
    {24, K::List, "", 10, 27, 408, 140, 0},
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
    {200, K::StatusBar, "", 0, 0, 0, 0, 0},
};

}  // namespace

std::span<const ControlPlace> MainWindowControls() { return kControls; }

QColor ShapeColour(unsigned flags) {
  if (flags & kInWhite) return QColor(255, 255, 255);
  if (flags & kInDesktopGrey) return QColor(128, 128, 128);
  return QColor(0, 0, 0);
}

Shape::Shape(int id, Kind kind, QColor colour, QWidget* parent) : QWidget(parent), kind_(kind), colour_(colour) {
  setObjectName(QStringLiteral("id%1").arg(id));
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
      p.drawRect(r.adjusted(0, 0, -1, -1));
      break;
    case Etched:
      // A sunken outline: a shadow line and a light line beside it.
      p.setPen(palette().color(QPalette::Dark));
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
