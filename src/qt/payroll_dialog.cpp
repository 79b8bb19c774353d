/*
 * Shows the dialog of one pay check and carries texts and notifications between its controls and
 * the caller. QtPayrollDialog::Show builds a PayrollDialogWindow, attaches the events, calls
 * Opened and runs the window modally. Meanwhile changes of text and focus go out as BoxNotified
 * and Enter as EnterPressed, and the caller answers through SetText, Text, SetFocus and
 * EnableDone. Those find a control by its id in two maps, which AddBox and AddLabel fill during
 * Build.
 */
#include "qt/payroll_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <tuple>

#include "render/stored_text.h"
#include "qt/dialog_units.h"
#include "qt/resources.h"
#include "qt/window_title.h"

namespace {

constexpr int kWidthUnits = 270;
constexpr int kHeightUnits = 220;
constexpr int kPictureId = 21;

// The picture "B2", drawn here rather than loaded: a slate-blue wash that
// darkens towards the foot, under the white captions.
QPixmap B2Picture(const QSize& size) {
  QPixmap pixmap(size);
  QPainter p(&pixmap);
  QLinearGradient wash(0, 0, 0, size.height());
  wash.setColorAt(0.0, QColor(96, 96, 160));
  wash.setColorAt(1.0, QColor(32, 32, 80));
  p.fillRect(pixmap.rect(), wash);
  return pixmap;
}

QString Displayed(const std::string& text) { return StoredQString(text); }

std::string Bytes(const QString& text) {
  return StoredOfQString(text, '?');
}

// Asked only when the picture is shown. The net check is not listed, since Build gives it white
// text and a background of its own.
bool IsWhiteCaption(int id) {
  return (id >= 101 && id <= 108) || id == 110 || id == 113 || id == 115 ||
         id == kPayEmployeeCode || id == kPayEmployeeName;
}

}  // namespace

PayrollDialogWindow::PayrollDialogWindow(const PayrollDialogStart& start, QWidget* parent)
    : QDialog(parent), colours_(start.colours), selectedBox_(start.selectedBox) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(WindowTitleText(start.title));
  setWindowIcon(ProgramIcon());
  // Must come before Build: the dialog units are measured from font(), so a font set later would
  // not fit the sizes already worked out.
  setFont(WindowFont());
  Build(start);
}

// Position and size are in dialog units, and the label is entered in labels_ under its id. The
// text is taken as Latin-1, so stored text is set afterwards through Displayed.
QLabel* PayrollDialogWindow::AddLabel(int id, const char* text, int x, int y, int w, int h) {
  DialogUnits du(font());
  auto* label = new QLabel(this);
  // The employee's code and name come from the file; a "<" in them is text.
  label->setTextFormat(Qt::PlainText);
  label->setText(QString::fromLatin1(text));
  label->setObjectName(QStringLiteral("label%1").arg(id));
  label->setGeometry(du.Rect(x, y, w, h));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (colours_ && IsWhiteCaption(id)) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
  }
  labels_[id] = label;
  return label;
}

QLineEdit* PayrollDialogWindow::AddBox(int id, const std::string& text, int x, int y, int w,
                                       int h) {
  DialogUnits du(font());
  // The starting text goes in before the connect, so it is not reported as a change.
  auto* box = new QLineEdit(Displayed(text), this);
  box->setObjectName(QStringLiteral("box%1").arg(id));
  box->setGeometry(du.Rect(x, y, w, h));
  box->installEventFilter(this);
  // Fires for changes made by code too: a SetText that alters a box while events are attached
  // comes back as BoxNotified, even from inside a handler.
  connect(box, &QLineEdit::textChanged, this, [this, id] {
    if (events_) events_->BoxNotified(id);
  });
  boxes_[id] = box;
  return box;
}

void PayrollDialogWindow::AddRule(int x, int y, int w) {
  DialogUnits du(font());
  auto* rule = new QFrame(this);
  rule->setObjectName(QStringLiteral("rule398"));
  rule->setGeometry(du.Rect(x, y, w, 1));
  // The frame has no shape to draw; the line that is seen is its filled white background, one unit
  // high.
  rule->setAutoFillBackground(true);
  QPalette palette = rule->palette();
  palette.setColor(QPalette::Window, Qt::white);
  rule->setPalette(palette);
}

void PayrollDialogWindow::Build(const PayrollDialogStart& start) {
  DialogUnits du(font());
  setFixedSize(du.Size(kWidthUnits, kHeightUnits));

  if (colours_) {
    // Made before the other controls, because siblings created later are stacked above it; created
    // last, it would cover them.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture%1").arg(kPictureId));
    picture->setGeometry(du.Rect(0, 0, kWidthUnits, kHeightUnits));
    picture->setPixmap(B2Picture(picture->size()));
  }

  // Created in the order of the layout, which is also the tab order.
  AddLabel(101, "Employee Code", 3, 2, 120, 12);
  AddLabel(kPayEmployeeCode, "", 120, 2, 40, 10)->setText(Displayed(start.employeeCode));
  AddLabel(102, "Employee Name", 3, 14, 120, 12);
  AddLabel(kPayEmployeeName, "", 120, 14, 100, 12)->setText(Displayed(start.employeeName));
  AddLabel(103, "Check Number ", 3, 26, 120, 12);
  AddBox(kPayCheckNumber, start.checkNumber, 120, 26, 60, 12);

  // The column headings are not among the white captions, so they keep the
  // dialog's own colours, background included.
  for (auto [x, w, text] : {std::tuple{120, 60, "Amount"}, std::tuple{200, 40, "Account"}}) {
    auto* heading = new QLabel(QString::fromLatin1(text), this);
    heading->setObjectName(QStringLiteral("label198"));
    heading->setGeometry(du.Rect(x, 45, w, 12));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    heading->setAutoFillBackground(colours_);
  }

  AddLabel(104, "Gross Pay ", 3, 57, 120, 12);
  AddBox(kPayGrossPay, "", 120, 57, 60, 12);
  AddBox(kPayGrossPayAccount, start.grossPayAccount, 200, 57, 40, 12);
  AddLabel(105, "Tips", 3, 69, 120, 12);
  AddBox(kPayTips, "", 120, 69, 60, 12);
  AddLabel(106, "*", 215, 73, 40, 8);
  AddLabel(107, "Fica/Medicare", 3, 81, 100, 12);
  QLineEdit* fica = AddBox(kPayFica, "", 120, 82, 60, 10);
  fica->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  fica->setFrame(false);
  fica->setStyleSheet(QStringLiteral("QLineEdit { border: 1px inset #808080; }"));
  AddBox(kPayFicaAccount, start.ficaAccount, 200, 81, 40, 12);
  AddLabel(108, "Federal W/H       ", 3, 93, 120, 12);
  AddBox(kPayFederal, "", 120, 93, 60, 12);
  AddBox(kPayFederalAccount, start.federalAccount, 200, 93, 40, 12);
  AddLabel(110, "State W/H ", 3, 105, 120, 12);
  AddBox(kPayState, "", 120, 105, 60, 12);
  AddBox(kPayStateAccount, start.stateAccount, 200, 105, 40, 12);
  AddLabel(113, "Misc Ded (1,2, or 3)", 3, 119, 100, 12);
  // The caption ends at 3 + 100 = 103, where this box starts, and the box ends at 115, clear of
  // the amount at 120.
  AddBox(kPayDeductionNumber, "1", 103, 119, 12, 12);
  AddBox(kPayDeduction, "", 120, 119, 60, 12);
  AddBox(kPayDeductionAccount, "", 200, 119, 40, 12);

  AddRule(120, 145, 60);
  AddLabel(115, "Net Check    ", 3, 160, 120, 12);
  QLabel* net = AddLabel(kPayNetCheck, "", 120, 162, 60, 10);
  if (colours_) {
    net->setAutoFillBackground(true);
    QPalette palette = net->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Window, QColor(68, 68, 128));
    net->setPalette(palette);
  }
  AddRule(120, 174, 60);
  AddRule(120, 177, 60);

  done_ = new QPushButton(QStringLiteral("Done"), this);
  done_->setObjectName(QStringLiteral("button501"));
  done_->setGeometry(du.Rect(40, 182, 40, 14));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("button502"));
  cancel_->setGeometry(du.Rect(100, 182, 40, 14));
  // Enter belongs to the boxes; neither button is a default button.
  for (QPushButton* b : {done_, cancel_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  done_->setEnabled(false);
  connect(done_, &QPushButton::clicked, this, [this] { Finish(PayrollDialogResult::Done); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Finish(PayrollDialogResult::Cancel); });
}

QLineEdit* PayrollDialogWindow::Box(int id) const {
  auto it = boxes_.find(id);
  return it == boxes_.end() ? nullptr : it->second;
}

QLabel* PayrollDialogWindow::Label(int id) const {
  auto it = labels_.find(id);
  return it == labels_.end() ? nullptr : it->second;
}

// The result is stored before accept or reject ends exec(), so Show can read it. The title bar's
// close button does not pass here; result_ then keeps its initial Closed.
void PayrollDialogWindow::Finish(PayrollDialogResult result) {
  result_ = result;
  if (result == PayrollDialogResult::Done) accept();
  else reject();
}

// Reports a box that gains the focus, which also happens when the window becomes active again. The
// event is only observed: it goes on to the base class and the box still handles it.
bool PayrollDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && events_) {
    for (const auto& [id, box] : boxes_) {
      if (box == watched) events_->BoxNotified(id);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// A line edit passes Enter up after its own handling, which is how it arrives here. With a
// disabled button focused, Enter is swallowed and EnterPressed is not called.
void PayrollDialogWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button takes Enter as a click; in a box it moves on.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        if (button->isEnabled()) button->click();
      } else if (events_) {
        events_->EnterPressed();
      }
      event->accept();
      return;
    case Qt::Key_Escape:
      // Esc closes the dialog like its close button.
      Finish(PayrollDialogResult::Closed);
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void PayrollDialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QRect frame = frameGeometry();
  if (parentWidget()) frame.moveCenter(parentWidget()->frameGeometry().center());
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
  // The selected text is replaced by the first key typed. An id that belongs to no box falls back
  // to the check number, without selecting.
  if (QLineEdit* selected = Box(selectedBox_)) {
    selected->setFocus();
    selected->selectAll();
  } else if (QLineEdit* first = Box(kPayCheckNumber)) {
    first->setFocus();
  }
}

QtPayrollDialog::~QtPayrollDialog() = default;

// Events are attached after construction, so Build notifies nobody, and Opened runs before exec(),
// so the caller can fill the boxes before they are seen. They are detached afterwards because the
// window outlives this call and the events object may not.
PayrollDialogResult QtPayrollDialog::Show(const PayrollDialogStart& start,
                                          PayrollDialogEvents& events) {
  window_ = std::make_unique<PayrollDialogWindow>(start, parent_);
  window_->SetEvents(&events);
  events.Opened();
  window_->exec();
  window_->SetEvents(nullptr);
  return window_->Result();
}

// Boxes are looked up before labels. An unknown id, or a call before the first Show, does nothing.
void QtPayrollDialog::SetText(int id, const std::string& text) {
  if (!window_) return;
  if (QLineEdit* box = window_->Box(id)) box->setText(Displayed(text));
  else if (QLabel* label = window_->Label(id)) label->setText(Displayed(text));
}

// Still works after Show has returned. An empty result can mean an empty control, an unknown id or
// no window yet.
std::string QtPayrollDialog::Text(int id) const {
  if (!window_) return "";
  if (QLineEdit* box = window_->Box(id)) return Bytes(box->text());
  if (QLabel* label = window_->Label(id)) return Bytes(label->text());
  return "";
}

void QtPayrollDialog::SetFocus(int id) {
  if (!window_) return;
  if (QLineEdit* box = window_->Box(id)) {
    box->setFocus(Qt::OtherFocusReason);
  }
}

// The port has no call to disable Done again; the next Show starts with a new, disabled button.
void QtPayrollDialog::EnableDone() {
  if (window_) window_->DoneButton()->setEnabled(true);
}

bool QtPayrollDialog::DoneEnabled() const {
  return window_ && window_->DoneButton()->isEnabled();
}
