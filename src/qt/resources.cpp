#include "qt/resources.h"

#include <QPainter>

namespace {

// Colours of the classic 16-colour palette the icon keeps to.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

}  // namespace

QPixmap ProgramPixmap() {
  // A ledger book: navy cover, a white page ruled in blue with a red margin
  // line, and a green tick for a posted line.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);

  p.fillRect(3, 2, 25, 28, kNavy);   // cover
  p.fillRect(28, 4, 2, 26, kGrey);   // cover shadow
  p.fillRect(5, 4, 21, 24, kWhite);  // page
  p.fillRect(5, 4, 21, 1, kSilver);
  p.setPen(kBlue);
  for (int y = 9; y <= 25; y += 4) p.drawLine(6, y, 25, y);
  p.setPen(kRed);
  p.drawLine(10, 5, 10, 27);
  p.setPen(kBlack);
  p.drawLine(5, 5, 5, 27);  // spine edge

  QPen tick(kGreen);
  tick.setWidth(2);
  p.setPen(tick);
  p.drawLine(14, 16, 17, 20);
  p.drawLine(17, 20, 24, 10);
  p.end();
  return QPixmap::fromImage(image);
}

QIcon ProgramIcon() {
  QIcon icon;
  icon.addPixmap(ProgramPixmap());
  return icon;
}

QImage B3Bitmap() {
  QImage image(2, 2, QImage::Format_RGB32);
  image.setPixelColor(0, 0, kWhite);
  image.setPixelColor(1, 0, kWhite);
  image.setPixelColor(0, 1, QColor(210, 210, 210));
  image.setPixelColor(1, 1, QColor(210, 210, 210));
  return image;
}
