/*
 * Shows texts in two kinds of modal box. The information box is laid out by hand in dialog units:
 * its line count sets the height, the label and the button position together, and its text may
 * switch to a narrower font. The message box is Qt's own, with icon, buttons and default button
 * decoded from the style number and the clicked button translated back into an answer id. Both
 * convert their text the same way first.
 */
#include "qt/info_box.h"

#include <algorithm>
#include <vector>

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

#include "qt/dialog_units.h"
#include "qt/resources.h"
#include "qt/window_title.h"
#include "render/stored_text.h"
#include "ui/ports.h"

namespace {

// Only CR LF pairs become line feeds; a single CR or LF stays as it is.
QString FromText(const std::string& text) {
  QString s = StoredQString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

// The widget needs its final size before this call, as half of it is subtracted from the centre.
// Without a screen it is not moved.
void CentreOnScreen(QWidget* widget) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
}

// The help texts were broken into lines for a narrower face than ours; when
// a line would wrap in the window font, the condensed cut of the same
// family is taken if it keeps every line whole.
QFont TextFont(const QFont& windowFont, const QString& text, int width) {
  // Each line is measured by itself, so the text must already have its breaks as line feeds.
  auto fits = [&](const QFont& font) {
    QFontMetrics metrics(font);
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (metrics.horizontalAdvance(line) > width) return false;
    return true;
  };
  if (fits(windowFont)) return windowFont;
  QFont condensed = windowFont;
  condensed.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                         QStringLiteral("Arial Narrow")});
  condensed.setStretch(QFont::SemiCondensed);
  // If even the condensed font is too wide, the window font stays and the label wraps the long
  // lines.
  return fits(condensed) ? condensed : windowFont;
}

}  // namespace

// Counts breaks, not lines: eight lines with seven breaks between them give 7, and a text with two
// breaks gives the minimum, 5.
int InfoBoxLines(const std::string& text) {
  int breaks = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++breaks;
  return std::max(breaks, 5);
}

QDialog* CreateInfoBox(const std::string& text, const std::string& title) {
  auto* box = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                       Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
  box->setWindowTitle(WindowTitleText(title));
  box->setWindowIcon(ProgramIcon());
  box->setFont(WindowFont());
  const DialogUnits du(box->font());
  const int n = InfoBoxLines(text);
  // For n = 5 the box is 80 units high, the label runs from 10 to 70 and the button from 55 to 75.
  // The button is created after the label and so lies above it where they overlap.
  box->setFixedSize(du.Size(200, 12 * n + 20));

  auto* icon = new QLabel(box);
  icon->setObjectName(QStringLiteral("id503"));
  QPixmap pixmap = ProgramPixmap();
  icon->setPixmap(pixmap);
  // The position is in dialog units but the size is the pixmap's own in pixels, so the icon is not
  // scaled.
  icon->setGeometry(du.X(5), du.Y(10), pixmap.width(), pixmap.height());

  auto* label = new QLabel(FromText(text), box);
  label->setObjectName(QStringLiteral("id101"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(du.Rect(40, 10, 150, 12 * n));
  // Must follow setGeometry(), because the font is chosen by the label's final width.
  label->setFont(TextFont(box->font(), label->text(), label->width()));

  auto* ok = new QPushButton(QStringLiteral("OK"), box);
  ok->setObjectName(QStringLiteral("id201"));
  ok->setGeometry(du.Rect(70, 12 * n - 5, 60, 20));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);

  CentreOnScreen(box);
  return box;
}

void ShowInfoBox(const std::string& text, int /*style*/, const std::string& title) {
  QDialog* box = CreateInfoBox(text, title);
  box->exec();
  // The box has no parent that would delete it.
  delete box;
}

int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title, int style) {
  QMessageBox box(parent);
  box.setWindowTitle(WindowTitleText(title));
  box.setText(FromText(text));
  box.setTextFormat(Qt::PlainText);
  // The four icon bits are compared as one number, so a style selects one icon or none.
  switch (style & 0xF0) {
    case kMbIconStop: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconExclamation: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  // A vector keeps the order that the combined flags below would lose; the default button is
  // picked by position in it.
  std::vector<QMessageBox::StandardButton> buttons;
  switch (style & 0xF) {
    case 1: buttons = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case 3: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case kMbYesNo: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    default: buttons = {QMessageBox::Ok}; break;
  }
  QMessageBox::StandardButtons set;
  for (QMessageBox::StandardButton b : buttons) set |= b;
  box.setStandardButtons(set);
  // The first button is the default unless the style names the second.
  const std::size_t defaultIndex = (style & kMbDefButton2) && buttons.size() > 1 ? 1 : 0;
  // A Yes/No style with kMbDefButton2 gives index 1, so No is the default.
  if (buttons.size() > 1) box.setDefaultButton(buttons[defaultIndex]);
  // The window manager sets the title between its icon and its buttons; a
  // box only as wide as a short text would show nothing of the title but an
  // ellipsis.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int square = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    // A title 200 pixels wide with a title bar 30 high asks for 200 + 5 * 30 = 350 pixels.
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 5 * square;
    // A spacer of no height in a new last row, across all columns, widens the box through its
    // layout without making it taller.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.exec();
  // With no clicked button the lookup gives NoButton, which ends in the default case.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Ok: return kIdOk;
    default:
      // Closed without a button: the box's escape answer.
      if ((style & 0xF) == kMbYesNo) return kIdNo;
      if ((style & 0xF) == 1 || (style & 0xF) == 3) return kIdCancel;
      return kIdOk;
  }
}
