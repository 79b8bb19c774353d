#include "qt/dialogs/notes_editor.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include "records/text_file.h"

namespace {

// Far more than notes ever hold; a larger file is refused rather than read.
constexpr std::size_t kMaxNoteBytes = 16u << 20;

QString FromUtf16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The editor's text as it stands: block by block, as the document holds it.
// (toPlainText would turn a no-break space into a blank.)
std::u16string EditedText(const QTextDocument& document) {
  std::u16string text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) text += u'\n';
    const QString line = block.text();
    text.append(reinterpret_cast<const char16_t*>(line.utf16()), static_cast<std::size_t>(line.size()));
  }
  return text;
}

QString Plain(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

}  // namespace

NotesEditorDialog::NotesEditorDialog(const QString& path, QWidget* parent)
    : QDialog(parent), path_(path) {
  setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Journal Notes"));
  resize(640, 440);

  editor_ = new QPlainTextEdit(this);
  editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  std::string bytes;
  if (ReadTextFile(QFile::encodeName(path).toStdString(), kMaxNoteBytes, bytes, loadFailure_)) {
    note_ = NoteText(std::move(bytes));
    editor_->setPlainText(FromUtf16(note_.EditorText()));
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
  const NoteText::Encoded encoded = note_.Encode(EditedText(*editor_->document()));
  if (!encoded.ok) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("The notes were not saved: a note file holds single-byte text, and the "
                                        "character \"%1\" has no byte there. Remove it and save again.")
                             .arg(QString(QChar(encoded.unwritable))));
    return false;
  }
  FileFailure failure;
  bool oldFileKept = true;
  if (!ReplaceTextFile(QFile::encodeName(path_).toStdString(), encoded.bytes, failure, oldFileKept)) {
    const QString outcome = oldFileKept
                                ? QStringLiteral("The note file was left as it was.")
                                : QStringLiteral("The note file holds the new text, but it may not be on the disk yet.");
    QMessageBox::critical(this, windowTitle(),
                          QStringLiteral("The notes were not saved.\n\n") + Plain(failure.Describe()) +
                              QStringLiteral("\n\n") + outcome +
                              QStringLiteral(" The editor still holds your text: save again, or copy it elsewhere."));
    return false;
  }
  note_ = NoteText(encoded.bytes);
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
  if (!editor.Loaded()) {
    QMessageBox::critical(nullptr, editor.windowTitle(),
                          QStringLiteral("The notes could not be opened.\n\n") + Plain(editor.LoadFailure().Describe()));
    return;
  }
  editor.exec();
}
