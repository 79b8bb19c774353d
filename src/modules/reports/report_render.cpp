#include "modules/reports/report_render.h"

#include "modules/csv/csv.h"
#include "records/fixed_text.h"

namespace {

// Appends text to a line in a column of the width: left-aligned and cut,
// or right-aligned and never cut (a figure too wide pushes to the left).
void AppendPadded(std::string& line, std::string_view text, int width, bool right) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (right) {
    if (text.size() < w) line.append(w - text.size(), ' ');
    line.append(text);
    return;
  }
  if (text.size() > w) text = text.substr(0, w);
  line.append(text);
  line.append(w - text.size(), ' ');
}

int LineWidth(const Report& report) {
  int width = 0;
  for (const ReportColumn& c : report.columns) width += c.width + 1;
  return width > 0 ? width - 1 : 0;
}

}  // namespace

std::string ShownMoney(MoneyCents cents) {
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char buffer[40];
  char* p = buffer + sizeof buffer;
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = static_cast<char>('0' + magnitude / 10 % 10);
  *--p = '.';
  std::uint64_t units = magnitude / 100;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
    ++digits;
  } while (units > 0);
  if (cents < 0) *--p = '-';
  return std::string(p, static_cast<std::size_t>(buffer + sizeof buffer - p));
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
    AppendPadded(line, c.heading, c.width, c.money);
  }
  return TrimRightBlanks(line);
}

std::string ReportTextLine(const Report& report, const ReportRow& row) {
  std::string line;
  line.reserve(160);
  // The last text of a heading or a note runs on to the end of the line.
  std::size_t runOn = row.cells.size();
  if (row.style != RowStyle::Detail) {
    std::size_t last = row.cells.size();
    while (last > 0 && row.cells[last - 1].empty) --last;
    if (last > 0 && !row.cells[last - 1].isMoney) runOn = last - 1;
  }
  for (std::size_t i = 0; i < report.columns.size(); ++i) {
    const ReportColumn& c = report.columns[i];
    const ReportCell& cell = row.cells[i];
    if (i) line += ' ';
    if (i == runOn) {
      line += cell.text;
      break;
    }
    if (cell.empty) line.append(static_cast<std::size_t>(c.width), ' ');
    else if (cell.isMoney) AppendPadded(line, ShownMoney(cell.cents), c.width, c.money);
    else AppendPadded(line, cell.text, c.width, c.money);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string RenderReportText(const Report& report, const std::string& printedDate) {
  ReportHeading h = HeadingOf(report, printedDate);
  const int width = LineWidth(report);
  std::string first = h.left1;
  int gap = width - static_cast<int>(h.left1.size() + h.right1.size());
  first += std::string(static_cast<std::size_t>(gap > 1 ? gap : 1), ' ') + h.right1;
  std::string out = first + "\n" + h.left2 + "\n\n" + ReportHeadingLine(report) + "\n" +
                    std::string(static_cast<std::size_t>(width), '-') + "\n";
  out.reserve(out.size() + report.rows.size() * static_cast<std::size_t>(width / 2 + 1));
  for (const ReportRow& row : report.rows) {
    if (row.style == RowStyle::Group && &row != &report.rows.front()) out += '\n';
    out += ReportTextLine(report, row);
    out += '\n';
  }
  return out;
}

std::string RenderReportCsv(const Report& report) {
  std::vector<std::string> fields;
  for (const ReportColumn& c : report.columns) fields.push_back(c.csvName);
  std::string out = CsvLine(fields);
  for (const ReportRow& row : report.rows) {
    fields.clear();
    for (const ReportCell& cell : row.cells)
      fields.push_back(cell.empty ? std::string() : cell.isMoney ? PlainMoney(cell.cents) : cell.text);
    out += CsvLine(fields);
  }
  return out;
}
