#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The program's own plain-text editor for a note file: it loads the file,
// lets the user change it and writes it back on Save. Closing with unsaved
// changes asks whether to keep them.
class NotesEditorDialog : public QDialog {
  Q_OBJECT
 public:
  explicit NotesEditorDialog(const QString& path, QWidget* parent = nullptr);

  QPlainTextEdit* Editor() const { return editor_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CloseButton() const { return close_; }
  // Writes the text to the file; false when it could not be written.
  bool Save();

  void reject() override;

 private:
  QString path_;
  bool crlf_ = true;  // the suite's text files end their lines with CR LF
  QPlainTextEdit* editor_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
};

// The arguments an external editor is started with: its own from the
// setting, then the note file as an absolute path (after "--" for editors
// that take it), so that no path can be read as an option.
QStringList ExternalEditorArguments(const QString& program, QStringList arguments, const QString& path);

// Opens the note file and waits until the user is done with it: in the
// external editor that JP_NOTES_EDITOR names, when it is set, otherwise in
// the program's own editor.
void EditNotesFile(const QString& path);
