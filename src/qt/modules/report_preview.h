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

  // Save as PDF then offers a name of the client, the report and its
  // period in the client's own folder (ProposedPdfPath), and refuses to
  // write over one of the client's files.
  void SetClientDirectory(const std::string& clientDirectory);
  void SaveAsPdf();

 private:
  void PaintPages(QPrinter* printer);

  ReportDocument document_;
  std::string clientDirectory_;  // "" when the report is of no client
  std::unique_ptr<QPrinter> printer_;  // the preview does not own its printer
};

// Reads the client's files, builds the report and shows its preview; a
// client that cannot be read is reported in a message box. When the client
// keeps closed periods and choosePeriod is set, the user first chooses the
// period (ChooseReportPeriod); otherwise the report is of the current one.
void ShowReportPreview(const std::string& clientDirectory, ReportKind kind, QWidget* parent = nullptr,
                       bool choosePeriod = true);

// Where Save as PDF proposes to write the report: the client's folder, the
// name of ReportFileName, and when that name is taken a "-2", "-3", ...
// before ".pdf", so that the proposal never names a file that is there.
QString ProposedPdfPath(const std::string& clientDirectory, const Report& report);

// The name of the client's file (a file of the client's folder or of one of
// its folders, other than a PDF) that path is or leads to, by identity, so
// a link or a second name is found too; "" when it is none of them.
std::string ClientFileAt(const QString& path, const std::string& clientDirectory);

// Today as mm/dd/yyyy.
QString PrintedDateToday();
