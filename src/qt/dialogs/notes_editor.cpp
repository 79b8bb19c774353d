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

void EditNotesFile(const QString& path) {
  // An external editor is started as a program with arguments, never through
  // a shell, and the program waits until it ends. One that cannot be
  // started is ignored.
  QString command = qEnvironmentVariable("JP_NOTES_EDITOR").trimmed();
  if (!command.isEmpty()) {
    QStringList args = QProcess::splitCommand(command);
    if (!args.isEmpty()) {
      QString program = args.takeFirst();
      args << path;
      QProcess::execute(program, args);
      return;
    }
  }
  NotesEditorDialog editor(path);
  editor.exec();
}
