#include "qt/dialogs/notes_editor.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

NotesEditorDialog::NotesEditorDialog(const QString& path, QWidget* parent)
    : QDialog(parent), path_(path) {
  setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Journal Notes"));
  resize(640, 440);

  editor_ = new QPlainTextEdit(this);
  editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    QByteArray bytes = file.readAll();
    crlf_ = bytes.isEmpty() || bytes.contains("\r\n");
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    editor_->setPlainText(text);
  }
  editor_->document()->setModified(false);

  auto* buttons = new QDialogButtonBox(this);
  save_ = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
  close_ = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  save_->setAutoDefault(false);
  close_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(close_, &QPushButton::clicked, this, &NotesEditorDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(editor_);
  layout->addWidget(buttons);
  editor_->setFocus();
}

bool NotesEditorDialog::Save() {
  QString text = editor_->toPlainText();
  if (crlf_) text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  if (!file.commit()) return false;
  editor_->document()->setModified(false);
  return true;
}

void NotesEditorDialog::reject() {
  if (editor_->document()->isModified()) {
    auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Save the changes to the notes?"),
                                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                        QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return;
    if (answer == QMessageBox::Save && !Save()) return;
  }
  QDialog::reject();
}

namespace {

// Editors known to take "--" as the end of their options. Others get the
// path alone; being absolute it cannot be read as an option either way.
bool TakesEndOfOptions(const QString& program) {
  static const QStringList known = {
      QStringLiteral("vi"),   QStringLiteral("vim"),   QStringLiteral("nvim"),     QStringLiteral("gvim"),
      QStringLiteral("view"), QStringLiteral("nano"),  QStringLiteral("gedit"),    QStringLiteral("kate"),
      QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"), QStringLiteral("xed")};
  return known.contains(QFileInfo(program).fileName());
}

}  // namespace

QStringList ExternalEditorArguments(const QString& program, QStringList arguments, const QString& path) {
  // The note file's path starts with the client directory's name, which may
  // begin with "-" or "+" (vim runs "+cmd" as a command): it is handed over
  // as an absolute path, after "--" where the editor knows it.
  if (TakesEndOfOptions(program) && !arguments.contains(QStringLiteral("--"))) arguments << QStringLiteral("--");
  arguments << QFileInfo(path).absoluteFilePath();
  return arguments;
}

void EditNotesFile(const QString& path) {
  // An external editor is started as a program with arguments, never through
  // a shell, and the program waits until it ends. One that cannot be
  // started is ignored.
  QString command = qEnvironmentVariable("JP_NOTES_EDITOR").trimmed();
  if (!command.isEmpty()) {
    QStringList args = QProcess::splitCommand(command);
    if (!args.isEmpty()) {
      QString program = args.takeFirst();
      QProcess::execute(program, ExternalEditorArguments(program, args, path));
      return;
    }
  }
  NotesEditorDialog editor(path);
  editor.exec();
}
