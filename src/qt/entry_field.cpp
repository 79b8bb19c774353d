#include "qt/entry_field.h"

#include <algorithm>

#include <QKeyEvent>
#include <QValidator>

// The length that counts toward the typing limit: blanks at the end (a
// posted field's padding) do not.
qsizetype CountedLength(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text[n - 1] == QLatin1Char(' ')) --n;
  return n;
}

// Refuses an edit that makes the text longer than the limit. A text that is
// already longer (the program may set one) can still be shortened or edited
// in place, but not made longer. While it validates, the field already holds
// the proposed text, so the length before the edit is kept here. A text the
// program sets is always valid: the field would otherwise stop refusing.
class TypingLimitValidator : public QValidator {
 public:
  TypingLimitValidator(int limit, QLineEdit* field) : QValidator(field), limit_(limit) {
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = CountedLength(text); });
  }

  State validate(QString& input, int&) const override {
    if (programText_) return Acceptable;
    return CountedLength(input) <= std::max(limit_, before_) ? Acceptable : Invalid;
  }

  bool programText_ = false;

 private:
  qsizetype limit_;
  qsizetype before_ = 0;
};

EntryField::EntryField(int id, int typingLimit, EntryFieldHost* host, QWidget* parent)
    : QLineEdit(parent), id_(id), typingLimit_(typingLimit), host_(host) {
  setObjectName(QStringLiteral("id%1").arg(id));
  setFocusPolicy(Qt::StrongFocus);
  if (typingLimit_ > 0) {
    limit_ = new TypingLimitValidator(typingLimit_, this);
    setValidator(limit_);
  }
  connect(this, &QLineEdit::textEdited, this, [this] { host_->EntryEdited(id_); });
}

void EntryField::SetProgramText(const QString& text) {
  if (limit_) limit_->programText_ = true;
  setText(text);
  if (limit_) limit_->programText_ = false;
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
