#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

#include "records/file_failure.h"
#include "ui/dialogs/note_text.h"

class QPlainTextEdit;
class QPushButton;

// The program's own plain-text editor for a note file: it loads the file,
// lets the user change it and writes it back on Save. The file is
// single-byte text (each byte one character, as Windows-1252 shows it), and
// what the user did not change is written back byte for byte, line ends
// included. Closing with unsaved changes asks whether to keep them.
class NotesEditorDialog : public QDialog {
  Q_OBJECT
 public:
  explicit NotesEditorDialog(const QString& path, QWidget* parent = nullptr);

  // False when the file could not be read; the editor must not then be
  // shown, or a Save would put an empty text in place of the notes.
  bool Loaded() const { return !loadFailure_; }
  const FileFailure& LoadFailure() const { return loadFailure_; }

  QPlainTextEdit* Editor() const { return editor_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CloseButton() const { return close_; }
  // Writes the text to the file; when it cannot, says why and keeps the
  // text unsaved in the editor (the file keeps its old contents).
  bool Save();

  void reject() override;

 private:
  QString path_;
  NoteText note_;  // the file as last read or written
  FileFailure loadFailure_;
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
// the program's own editor (or, when the file cannot be read, a message
// saying why).
void EditNotesFile(const QString& path);
