#pragma once
#include <QLineEdit>

class QKeyEvent;
class TypingLimitValidator;

// What an entry field reports to the window that owns it. The window turns
// these into the program's own events.
class EntryFieldHost {
 public:
  virtual ~EntryFieldHost() = default;
  // A key pressed or released in the field; true when the field must not
  // see it.
  virtual bool EntryKeyPressed(int id, QKeyEvent* event) = 0;
  virtual bool EntryKeyReleased(int id, QKeyEvent* event) = 0;
  // The user changed the text (typing, deleting, pasting, undo).
  virtual void EntryEdited(int id) = 0;
  // The field received the keyboard focus from the window system.
  virtual void EntryFocusGained(int id, Qt::FocusReason reason) = 0;
};

// One single-line field of the entry line. Its keys go to the host first;
// the typing limit binds only what the user types or pastes, never a text
// the program sets.
class EntryField : public QLineEdit {
  Q_OBJECT
 public:
  EntryField(int id, int typingLimit, EntryFieldHost* host, QWidget* parent);

  int Id() const { return id_; }
  int TypingLimit() const { return typingLimit_; }  // 0: none
  // Sets the text as the program does: never cut, never refused.
  void SetProgramText(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  int id_;
  int typingLimit_;
  EntryFieldHost* host_;
  TypingLimitValidator* limit_ = nullptr;
};
