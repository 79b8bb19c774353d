#include "qt/entry_field.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

// Refuses an edit that makes the text longer than the limit. A text that is
// already longer (the program may set one) can still be shortened or edited
// in place, but not made longer.
class TypingLimitValidator : public QValidator {
 public:
  TypingLimitValidator(int limit, QLineEdit* field) : QValidator(field), limit_(limit), field_(field) {}

  State validate(QString& input, int&) const override {
    if (input.size() <= limit_ || input.size() <= field_->text().size()) return Acceptable;
    return Invalid;
  }

 private:
  int limit_;
  QLineEdit* field_;
};

}  // namespace

EntryField::EntryField(int id, int typingLimit, EntryFieldHost* host, QWidget* parent)
    : QLineEdit(parent), id_(id), typingLimit_(typingLimit), host_(host) {
  setObjectName(QStringLiteral("id%1").arg(id));
  setFocusPolicy(Qt::StrongFocus);
  if (typingLimit_ > 0) setValidator(new TypingLimitValidator(typingLimit_, this));
  connect(this, &QLineEdit::textEdited, this, [this] { host_->EntryEdited(id_); });
}

bool EntryField::event(QEvent* event) {
  // Tab and Shift+Tab would otherwise move the focus inside QWidget before
  // the key handlers see them.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void EntryField::keyPressEvent(QKeyEvent* event) {
  if (host_->EntryKeyPressed(id_, event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void EntryField::keyReleaseEvent(QKeyEvent* event) {
  if (host_->EntryKeyReleased(id_, event)) {
    event->accept();
    return;
  }
  QLineEdit::keyReleaseEvent(event);
}

void EntryField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  host_->EntryFocusGained(id_, event->reason());
}
