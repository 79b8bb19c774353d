#include "qt/modules/report_preview.h"
#include "render/stored_text.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

namespace {

constexpr int kPagesBeforeProgress = 10;

ReportPreviewDialog::PathAsker& Asker() {
  static ReportPreviewDialog::PathAsker asker = [](QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"), suggested,
                                        QStringLiteral("PDF files (*.pdf)"));
  };
  return asker;
}

QPrinter* NewPrinter(const ReportDocument& document) {
  auto* printer = new QPrinter(QPrinter::HighResolution);
  printer->setPageLayout(document.PageLayout());
  printer->setDocName(QString::fromLatin1(document.report().title.c_str()));
  return printer;
}

}  // namespace

QString PrintedDateToday() { return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")); }

ReportPreviewDialog::ReportPreviewDialog(ReportDocument document, QWidget* parent)
    : QPrintPreviewDialog(NewPrinter(document), parent), document_(std::move(document)) {
  printer_.reset(printer());
  setObjectName(QStringLiteral("reportPreview"));
  setWindowTitle(StoredQString(document_.report().title + " - " + document_.report().clientName));
  connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::PaintPages);
  if (QToolBar* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    QAction* save = bar->addAction(QStringLiteral("Save as PDF..."));
    save->setObjectName(QStringLiteral("saveAsPdf"));
    save->setToolTip(QStringLiteral("Save the report as a PDF file"));
    connect(save, &QAction::triggered, this, &ReportPreviewDialog::SaveAsPdf);
  }
  resize(1000, 760);
}

void ReportPreviewDialog::SetPdfPathAsker(PathAsker asker) { Asker() = std::move(asker); }

void ReportPreviewDialog::PaintPages(QPrinter* printer) {
  QProgressDialog progress(QStringLiteral("Preparing the pages of the report..."), QStringLiteral("Cancel"), 0, 1, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  document_.Paint(*printer, [&](int page, int pages) {
    if (pages <= kPagesBeforeProgress) return true;
    progress.setMaximum(pages);
    progress.setValue(page - 1);
    QApplication::processEvents();
    return !progress.wasCanceled();
  });
}

void ReportPreviewDialog::SaveAsPdf() {
  const Report& r = document_.report();
  QString suggested = QString::fromLatin1((r.title + ".pdf").c_str()).replace(QLatin1Char(' '), QLatin1Char('-'));
  QString path = Asker()(this, suggested);
  if (path.isEmpty()) return;
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool ok = WriteReportPdf(r, path, PrintedDateToday(), &error);
  QApplication::restoreOverrideCursor();
  if (!ok) QMessageBox::warning(this, QStringLiteral("Save as PDF"), error);
}

void ShowReportPreview(const std::string& clientDirectory, ReportKind kind, QWidget* parent) {
  ClientBooks books;
  std::string error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool loaded = LoadClientBooks(clientDirectory, books, error, PartsOfReport(kind));
  Report report = loaded ? BuildReport(kind, books) : Report{};
  QApplication::restoreOverrideCursor();
  if (!loaded) {
    QMessageBox::warning(parent, QStringLiteral("Reports"),
                         QStringLiteral("The report could not be made: %1.").arg(QString::fromLatin1(error.c_str())));
    return;
  }
  ReportPreviewDialog dialog(ReportDocument(std::move(report), PrintedDateToday()), parent);
  dialog.exec();
}
