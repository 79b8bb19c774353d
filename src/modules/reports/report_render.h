#pragma once
#include <string>

#include "modules/reports/report.h"

// Renderers of a report's rows. None computes a figure. A report's texts
// are the files' single-byte text; the whole renderings (text and CSV)
// come out in UTF-8, the single lines as stored (a byte is a column).

// An amount as the window shows it: thousands separators, two decimals,
// "-" before a negative amount ("1,234.50", "-5.00").
std::string ShownMoney(MoneyCents cents);
// An amount for a machine: no separators, a point and two decimals, "-"
// before a negative amount ("1234.50").
std::string PlainMoney(MoneyCents cents);

// The three heading lines every page (or the text output) starts with.
struct ReportHeading {
  std::string left1, right1;  // client name; "Printed mm/dd/yyyy"
  std::string left2;          // report name and period end
};
ReportHeading HeadingOf(const Report& report, const std::string& printedDate);

// A cell as printed in its column (not padded).
std::string CellText(const ReportCell& cell);

// Plain text: the heading, column headings, one line per row; columns
// aligned, amounts right-aligned. printedDate is "mm/dd/yyyy".
std::string RenderReportText(const Report& report, const std::string& printedDate);
// The text line of one row, and of the column headings.
std::string ReportTextLine(const Report& report, const ReportRow& row);
std::string ReportHeadingLine(const Report& report);

// CSV: one header line of the columns' names, one row per report row,
// each ending in CR LF.
std::string RenderReportCsv(const Report& report);
