#include "modules/reports/report_render.h"

#include "modules/csv/csv.h"
#include "records/fixed_text.h"
#include "records/single_byte_text.h"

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

// Room for any amount as the window shows it: 20 digits, 6 separators, the
// point, the sign.
constexpr std::size_t kMoneyBuffer = 40;

// Writes the amount so that it ends just before end, with thousands
// separators as the window shows it or without them for a machine; returns
// where it starts.
char* FormatMoney(MoneyCents cents, char* end, bool separators) {
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char* p = end;
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = static_cast<char>('0' + magnitude / 10 % 10);
  *--p = '.';
  std::uint64_t units = magnitude / 100;
  int digits = 0;
  do {
    if (separators && digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
    ++digits;
  } while (units > 0);
  if (cents < 0) *--p = '-';
  return p;
}

char* FormatShownMoney(MoneyCents cents, char* end) { return FormatMoney(cents, end, true); }

int LineWidth(const Report& report) {
  int width = 0;
  for (const ReportColumn& c : report.columns) width += c.width + 1;
  return width > 0 ? width - 1 : 0;
}

}  // namespace

std::string ShownMoney(MoneyCents cents) {
  char buffer[kMoneyBuffer];
  const char* start = FormatShownMoney(cents, buffer + sizeof buffer);
  return std::string(start, static_cast<std::size_t>(buffer + sizeof buffer - start));
}

std::string PlainMoney(MoneyCents cents) {
  char buffer[kMoneyBuffer];
  const char* start = FormatMoney(cents, buffer + sizeof buffer, false);
  return std::string(start, static_cast<std::size_t>(buffer + sizeof buffer - start));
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

namespace {

// The text line of a row appended to out, trailing blanks removed.
void AppendReportTextLine(std::string& out, const Report& report, const ReportRow& row) {
  const std::size_t start = out.size();
  // The last text of a heading or a note runs on to the end of the line
  // (a text in a column of figures, a per cent, keeps its place).
  std::size_t runOn = row.cells.size();
  if (row.style != RowStyle::Detail) {
    std::size_t last = row.cells.size();
    while (last > 0 && row.cells[last - 1].empty) --last;
    if (last > 0 && !row.cells[last - 1].isMoney && !report.columns[last - 1].money) runOn = last - 1;
  }
  char money[kMoneyBuffer];
  for (std::size_t i = 0; i < report.columns.size(); ++i) {
    const ReportColumn& c = report.columns[i];
    const ReportCell& cell = row.cells[i];
    if (i) out += ' ';
    if (i == runOn) {
      out += cell.text;
      break;
    }
    if (cell.empty) {
      out.append(static_cast<std::size_t>(c.width), ' ');
    } else if (cell.isMoney) {
      const char* from = FormatShownMoney(cell.cents, money + sizeof money);
      AppendPadded(out, std::string_view(from, static_cast<std::size_t>(money + sizeof money - from)), c.width, c.money);
    } else {
      AppendPadded(out, cell.text, c.width, c.money);
    }
  }
  std::size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
}

}  // namespace

std::string ReportTextLine(const Report& report, const ReportRow& row) {
  std::string line;
  line.reserve(160);
  AppendReportTextLine(line, report, row);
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
  // Room for every row at full width and a blank line before each group:
  // reserved, not touched, so the estimate costs nothing where it is high.
  out.reserve(out.size() + report.rows.size() * static_cast<std::size_t>(width + 2));
  for (const ReportRow& row : report.rows) {
    if (row.style == RowStyle::Group && &row != &report.rows.front()) out += '\n';
    AppendReportTextLine(out, report, row);
    out += '\n';
  }
  // Laid out in the files' single-byte text, where a byte is a column.
  return Utf8OfStored(std::move(out));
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
  return Utf8OfStored(std::move(out));
}
