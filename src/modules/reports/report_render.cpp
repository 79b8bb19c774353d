#include "modules/reports/report_render.h"

#include "records/fixed_text.h"
#include "records/format_number.h"

namespace {

std::string Padded(const std::string& text, int width, bool right) {
  std::string t = text;
  std::size_t w = static_cast<std::size_t>(width);
  if (right) return t.size() >= w ? t : std::string(w - t.size(), ' ') + t;
  if (t.size() > w) t.resize(w);
  return t + std::string(w - t.size(), ' ');
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

int LineWidth(const Report& report) {
  int width = 0;
  for (const ReportColumn& c : report.columns) width += c.width + 1;
  return width > 0 ? width - 1 : 0;
}

}  // namespace

std::string ShownMoney(MoneyCents cents) {
  return TrimBlanks(FormatNumber("###,###,###.##", DoubleFromCents(cents)));
}

std::string PlainMoney(MoneyCents cents) {
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

ReportHeading HeadingOf(const Report& report, const std::string& printedDate) {
  return {report.clientName, "Printed " + printedDate,
          report.title + (report.periodEnd.empty() ? "" : " for the period ending " + report.periodEnd)};
}

std::string CellText(const ReportCell& cell) {
  if (cell.empty) return "";
  return cell.isMoney ? ShownMoney(cell.cents) : cell.text;
}

std::string ReportHeadingLine(const Report& report) {
  std::string line;
  for (std::size_t i = 0; i < report.columns.size(); ++i) {
    const ReportColumn& c = report.columns[i];
    if (i) line += ' ';
    line += Padded(c.heading, c.width, c.money);
  }
  return TrimRightBlanks(line);
}

std::string ReportTextLine(const Report& report, const ReportRow& row) {
  std::string line;
  for (std::size_t i = 0; i < report.columns.size(); ++i) {
    const ReportColumn& c = report.columns[i];
    const ReportCell& cell = row.cells[i];
    // The last text of a heading or a note runs on to the end of the line.
    bool lastCell = true;
    for (std::size_t j = i + 1; j < row.cells.size(); ++j) lastCell = lastCell && row.cells[j].empty;
    if (row.style != RowStyle::Detail && lastCell && !cell.isMoney && !cell.empty) {
      line += (i ? " " : "") + cell.text;
      break;
    }
    if (i) line += ' ';
    line += Padded(CellText(cell), c.width, c.money);
  }
  return TrimRightBlanks(line);
}

std::string RenderReportText(const Report& report, const std::string& printedDate) {
  ReportHeading h = HeadingOf(report, printedDate);
  const int width = LineWidth(report);
  std::string first = h.left1;
  int gap = width - static_cast<int>(h.left1.size() + h.right1.size());
  first += std::string(static_cast<std::size_t>(gap > 1 ? gap : 1), ' ') + h.right1;
  std::string out = first + "\n" + h.left2 + "\n\n" + ReportHeadingLine(report) + "\n" +
                    std::string(static_cast<std::size_t>(width), '-') + "\n";
  for (const ReportRow& row : report.rows) {
    if (row.style == RowStyle::Group && &row != &report.rows.front()) out += "\n";
    out += ReportTextLine(report, row) + "\n";
  }
  return out;
}

std::string RenderReportCsv(const Report& report) {
  std::string out;
  for (std::size_t i = 0; i < report.columns.size(); ++i) out += (i ? "," : "") + CsvField(report.columns[i].csvName);
  out += "\n";
  for (const ReportRow& row : report.rows) {
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const ReportCell& cell = row.cells[i];
      if (i) out += ',';
      if (!cell.empty) out += cell.isMoney ? PlainMoney(cell.cents) : CsvField(cell.text);
    }
    out += "\n";
  }
  return out;
}
