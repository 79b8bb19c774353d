#pragma once
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "modules/reports/reports.h"
#include "render/report_document.h"

class QWidget;

// The print preview of one report: zoom, paging, printing to any printer
// the system has, and "Save as PDF...". A long report is painted with a
// progress display that can be cancelled.
class ReportPreviewDialog : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  ReportPreviewDialog(ReportDocument document, QWidget* parent = nullptr);

  // Asks where to save the PDF ("" when the user cancels); tests replace it.
  using PathAsker = std::function<QString(QWidget* parent, const QString& suggested)>;
  static void SetPdfPathAsker(PathAsker asker);

  void SaveAsPdf();

 private:
  void PaintPages(QPrinter* printer);

  ReportDocument document_;
  std::unique_ptr<QPrinter> printer_;  // the preview does not own its printer
};

// Reads the client's files, builds the report and shows its preview; a
// client that cannot be read is reported in a message box.
void ShowReportPreview(const std::string& clientDirectory, ReportKind kind, QWidget* parent = nullptr);

// Today as mm/dd/yyyy.
QString PrintedDateToday();
