#pragma once
#include <QFont>
#include <QPageLayout>
#include <QString>
#include <functional>

#include "modules/reports/report.h"

class QFontMetricsF;
class QPagedPaintDevice;
class QPainter;
class QRectF;

// A report laid out on pages: on every page the client's name, the report
// and its period, "Page n of m" and the date printed, then the column
// headings, then as many rows as fit. A group (an account, a customer, an
// employee) that goes on from one page to the next has its heading repeated
// at the top with "(continued)", and a heading is not left alone at the
// foot of a page. A report with a bar chart ends with it, on a page of its
// own. The preview, the printer and the PDF all paint through
// here, so they show the same pages.
class ReportDocument {
 public:
  ReportDocument(Report report, QString printedDate);

  // Letter paper, landscape when the lines are too wide for portrait.
  QPageLayout PageLayout() const;
  // Paints every page on the device (its page layout set first). progress
  // is told each page before it is painted and may stop the painting by
  // returning false. Returns false when stopped or the device failed.
  bool Paint(QPagedPaintDevice& device, const std::function<bool(int page, int pages)>& progress = {}) const;

  const Report& report() const { return report_; }

 private:
  struct Line {
    QString text;
    RowStyle style;
    int heading = -1;  // the line of its group's heading; -1 outside a group
  };
  // Lines [first, last) of one page, under the repeated heading of the
  // line continued (-1: none).
  struct Page {
    std::size_t first = 0, last = 0;
    int continued = -1;
  };
  std::vector<Page> Pages(int linesPerPage) const;
  // The report's bar chart in the area, with its title, a scale, the
  // month names and a legend.
  void PaintChart(QPainter& painter, const QRectF& area, const QFont& font, const QFontMetricsF& metrics) const;

  std::vector<Line> lines_;
  Report report_;
  QString printedDate_;
  int width_ = 0;  // characters in the widest line
};

// Paints the report as a PDF document into bytes. False, with the reason,
// when the painting failed.
bool RenderReportPdf(const Report& report, const QString& printedDate, QByteArray* bytes, QString* error);

// Writes the report as a PDF file: painted whole first, then written
// beside the file and renamed over it, every write checked. False, with
// the reason, when the file cannot be written; the file is then as it was.
bool WriteReportPdf(const Report& report, const QString& path, const QString& printedDate, QString* error);
