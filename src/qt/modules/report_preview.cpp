/*
 * Shows a report in a print preview and saves it as a PDF without writing over one of the client's
 * own files. ShowReportPreview settles the period, builds the report and opens the dialog, which
 * paints its pages through ReportDocument whenever the preview asks for them. Saving writes the
 * PDF from the report itself, not from the preview's printer. The client directory must be set
 * before the dialog runs, because both the proposed name and the check against the client's files
 * depend on it.
 */
#include "qt/modules/report_preview.h"
#include "qt/dialog_units.h"
#include "qt/modules/period_chooser.h"
#include "render/stored_text.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "modules/reports/report_file_name.h"
#include "records/client_path.h"
#include "records/directory_names.h"

namespace {

// Reports of up to this many pages are painted without progress steps and cannot be cancelled from
// here.
constexpr int kPagesBeforeProgress = 10;

// Holds the one asker shared by the dialogs, made at first use, and returns it by reference so
// that SetPdfPathAsker can replace it. An empty path means the user cancelled.
ReportPreviewDialog::PathAsker& Asker() {
  static ReportPreviewDialog::PathAsker asker = [](QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"), suggested,
                                        QStringLiteral("PDF files (*.pdf)"));
  };
  return asker;
}

// The caller owns the printer. Its page layout is set before the preview is built on it.
QPrinter* NewPrinter(const ReportDocument& document) {
  auto* printer = new QPrinter(QPrinter::HighResolution);
  printer->setPageLayout(document.PageLayout());
  printer->setDocName(QString::fromLatin1(document.report().title.c_str()));
  return printer;
}

bool EndsWithPdf(const std::string& name) {
  return QString::fromStdString(name).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

// The entry of the directory (not followed) that is the file of device and
// inode, looking one folder deep: "" when none is. PDFs are the user's
// output, not the client's files.
std::string EntryWithIdentity(const std::string& directory, dev_t device, ino_t inode, int depth) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";
  std::vector<std::string> names;
  ListDirectoryNames(fd, names);
  std::string found;
  for (const std::string& name : names) {
    // Names are looked up relative to the open directory, and a symbolic link is judged as itself,
    // not as the file it points to.
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // With depth 1 the folders directly inside are searched and theirs are not. The folder's
      // name is put in front of a match, so the result reads as a path relative to the starting
      // directory.
      if (depth > 0) found = EntryWithIdentity(directory + "/" + name, device, inode, depth - 1);
      if (!found.empty()) found = name + "/" + found;
    } else if (st.st_dev == device && st.st_ino == inode && !EndsWithPdf(name)) {
      found = name;
    }
    if (!found.empty()) break;
  }
  ::close(fd);
  return found;
}

}  // namespace

QString ProposedPdfPath(const std::string& clientDirectory, const Report& report) {
  const QString folder = QFileInfo(QString::fromStdString(ResolveClientDirectory(clientDirectory))).absoluteFilePath();
  QString name = QString::fromStdString(ReportFileName(clientDirectory, report, "pdf"));
  // Takes off the four characters of ".pdf" so the number goes before the extension.
  const QString stem = name.chopped(4);
  for (int n = 2; n < 1000; ++n) {
    struct stat st;
    // lstat also sees a link that points nowhere, so such a name counts as taken. If "x.pdf" and
    // "x-2.pdf" exist, the first two rounds pass them over and the third stops at "x-3.pdf". The
    // search is bounded: "x-999.pdf" is the last name it can give.
    if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) != 0) break;
    name = stem + QStringLiteral("-%1.pdf").arg(n);
  }
  return folder + QLatin1Char('/') + name;
}

std::string ClientFileAt(const QString& path, const std::string& clientDirectory) {
  struct stat target;
  // stat follows links, so a path that leads to a client's file by another spelling or through a
  // link is still recognised by device and inode. A path with no file behind it gives "".
  if (::stat(QFile::encodeName(path).constData(), &target) != 0) return "";
  return EntryWithIdentity(ResolveClientDirectory(clientDirectory), target.st_dev, target.st_ino, 1);
}

QString PrintedDateToday() { return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")); }

// The base class is built before document_, so NewPrinter reads the document while it is still
// whole; only then is it moved. The body must use document_.
ReportPreviewDialog::ReportPreviewDialog(ReportDocument document, QWidget* parent)
    : QPrintPreviewDialog(NewPrinter(document), parent), document_(std::move(document)) {
  // The preview dialog does not take ownership of a printer passed to it, so printer_ takes it
  // here.
  printer_.reset(printer());
  setObjectName(QStringLiteral("reportPreview"));
  setWindowTitle(StoredQString(document_.report().title + " - " + document_.report().clientName));
  // The preview can ask more than once, for instance after the page setup changes, so PaintPages
  // must be repeatable.
  connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::PaintPages);
  if (QToolBar* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    QAction* save = bar->addAction(QStringLiteral("Save as PDF..."));
    save->setObjectName(QStringLiteral("saveAsPdf"));
    // A toolbar's buttons take no keyboard focus: the key is the way there.
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    save->setToolTip(QStringLiteral("Save the report as a PDF file (%1)")
                         .arg(save->shortcut().toString(QKeySequence::NativeText)));
    connect(save, &QAction::triggered, this, &ReportPreviewDialog::SaveAsPdf);
  }
  ResizeWithinScreen(this, QSize(1000, 760));
}

void ReportPreviewDialog::SetPdfPathAsker(PathAsker asker) { Asker() = std::move(asker); }

void ReportPreviewDialog::PaintPages(QPrinter* printer) {
  QProgressDialog progress(QStringLiteral("Preparing the pages of the report..."), QStringLiteral("Cancel"), 0, 1, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  document_.Paint(*printer, [&](int page, int pages) {
    if (pages <= kPagesBeforeProgress) return true;
    progress.setMaximum(pages);
    // Counts the pages finished before this one: page 3 of 20 shows 2. The value thus stays below
    // the maximum, at which the progress dialog would reset itself.
    progress.setValue(page - 1);
    // Lets a click on Cancel arrive while painting holds the event loop; returning false then
    // tells Paint to stop.
    QApplication::processEvents();
    return !progress.wasCanceled();
  });
}

void ReportPreviewDialog::SetClientDirectory(const std::string& clientDirectory) { clientDirectory_ = clientDirectory; }

void ReportPreviewDialog::SaveAsPdf() {
  const Report& r = document_.report();
  QString suggested = clientDirectory_.empty()
                          ? QString::fromStdString(ReportFileName("", r, "pdf"))
                          : ProposedPdfPath(clientDirectory_, r);
  QString path = Asker()(this, suggested);
  if (path.isEmpty()) return;
  // The extension is added before the check below, so the path checked is the one written:
  // "ledger" is tested as "ledger.pdf".
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  // Without a client directory there is nothing to compare with, and the check is skipped.
  if (const std::string file = clientDirectory_.empty() ? "" : ClientFileAt(path, clientDirectory_); !file.empty()) {
    QMessageBox::warning(this, QStringLiteral("Save as PDF"),
                         QStringLiteral("%1 is the client's file %2. The PDF was not saved; choose another name.")
                             .arg(path, QString::fromStdString(file)));
    return;
  }
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool ok = WriteReportPdf(r, path, PrintedDateToday(), &error);
  // The wait cursor is taken off before a warning can open.
  QApplication::restoreOverrideCursor();
  if (!ok) QMessageBox::warning(this, QStringLiteral("Save as PDF"), error);
}

void ShowReportPreview(const std::string& clientDirectory, ReportKind kind, QWidget* parent, bool choosePeriod) {
  // Stays empty when no period is asked for, and is passed on to BuildPeriodReport like that.
  std::string periodEnd;
  if (choosePeriod) {
    QString title;
    for (const ReportInfo& info : ReportKinds())
      if (info.kind == kind) title = QString::fromLatin1(std::string(info.title).c_str());
    std::optional<std::string> chosen = ChooseReportPeriod(clientDirectory, title, parent);
    // No choice means the user backed out, so nothing is built or shown.
    if (!chosen) return;
    periodEnd = *chosen;
  }
  Report report;
  std::string error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The session's own lock on the client covers its archives.
  bool loaded = BuildPeriodReport(clientDirectory, kind, periodEnd, report, error);
  QApplication::restoreOverrideCursor();
  if (!loaded) {
    QMessageBox::warning(parent, QStringLiteral("Reports"),
                         QStringLiteral("The report could not be made: %1.").arg(QString::fromLatin1(error.c_str())));
    return;
  }
  // The report is moved into the document and must not be used here afterwards.
  ReportPreviewDialog dialog(ReportDocument(std::move(report), PrintedDateToday()), parent);
  dialog.SetClientDirectory(clientDirectory);
  dialog.exec();
}
