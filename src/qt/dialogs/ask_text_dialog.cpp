/*
 * Lays out a small fixed-size question window from a request and keeps the text of its one input
 * field in capitals. The first choice decides whether the constructor makes a drop-down or a text
 * box, so exactly one of combo_ and textBox_ is non-null afterwards, and showEvent tests for that.
 * Both fields report text changes to Copy, which keeps answer_ current before OK or Enter accepts.
 */
#include "qt/dialogs/ask_text_dialog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "render/stored_text.h"
#include "qt/dialog_units.h"
#include "records/fixed_text.h"
#include "records/money.h"

namespace {

// Half of a width in dialog units, used to centre the fields; a half goes to the even neighbour,
// so 25 gives 12 and 27 gives 14.
int Half(int units) { return static_cast<int>(RoundHalfEven(units / 2.0)); }

int SlotCount(const AskTextRequest& r) { return r.listSlots; }

// The empty test comes first because front() on an empty vector is undefined; no choices therefore
// count as a blank first choice and give the text box.
bool FirstChoiceBlank(const AskTextRequest& r) {
  return r.choices.empty() || TrimBlanks(r.choices.front()).empty();
}

}  // namespace

AskTextDialog::AskTextDialog(const AskTextRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  // Set before the units are measured, since DialogUnits reads the dialog's current font and the
  // whole layout scales with it.
  setFont(WindowFont());
  DialogUnits du(font());
  const int w = request.width;
  setWindowTitle(StoredQString(request.title));
  setFixedSize(du.X(w), du.Y(60));

  prompt_ = new QLabel(StoredQString(request.prompt1 + " " + request.prompt2), this);
  prompt_->setObjectName(QStringLiteral("703"));
  prompt_->setWordWrap(true);
  prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  prompt_->setGeometry(du.Rect(5, 5, w - 10, 16));

  // A third of the width, but at least 20 units: a width of 150 gives a button of 50 at x = 50, a
  // width of 45 gives 20 at x = 12.
  const int b = std::max(static_cast<int>(RoundHalfEven(w / 3.0)), 20);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("702"));
  ok_->setGeometry(du.Rect(Half(w - b), 20, b, 14));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  if (!FirstChoiceBlank(request)) {
    const int l = request.choiceWidth;
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("701"));
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);  // typed text stays out of the list
    combo_->setCompleter(nullptr);                  // and is not completed from it
    for (const std::string& choice : request.choices) combo_->addItem(StoredQString(choice));
    combo_->setMaxVisibleItems(std::max(SlotCount(request), 1));
    QRect r = du.Rect(Half(w - l), 40, l, 12);
    // Twelve units can be lower than the style needs for a drop-down, so its size hint sets the
    // least height.
    r.setHeight(std::max(r.height(), combo_->sizeHint().height()));
    combo_->setGeometry(r);
    // A start choice past the end of the list falls back to the first one.
    combo_->setCurrentIndex(request.startChoice < request.choices.size() ? static_cast<int>(request.startChoice) : 0);
    connect(combo_, &QComboBox::currentTextChanged, this, &AskTextDialog::Copy);
    // The start choice was set before the signal was connected, so it is copied by hand; otherwise
    // OK without typing would return an empty answer.
    Copy(combo_->currentText());
    combo_->setFocus();
  } else {
    textBox_ = new QLineEdit(this);
    textBox_->setObjectName(QStringLiteral("711"));
    textBox_->setGeometry(du.Rect(Half(w - 40), 40, 40, 12));
    connect(textBox_, &QLineEdit::textChanged, this, &AskTextDialog::Copy);
    textBox_->setFocus();
  }
}

void AskTextDialog::Copy(const QString& text) {
  answer_ = ToUpperAscii(StoredOfQString(text, '?'));
}

void AskTextDialog::keyPressEvent(QKeyEvent* event) {
  // Enter closes like OK wherever it is; Esc rejects (QDialog's own).
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void AskTextDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  if (combo_) {
    // Whole text selected with the start in view, as a fresh drop-down shows it.
    combo_->setFocus();
    int length = static_cast<int>(combo_->currentText().size());
    // The negative length selects backwards from the end, which leaves the cursor at position 0.
    combo_->lineEdit()->setSelection(length, -length);
  }
  if (textBox_) textBox_->setFocus();
}
