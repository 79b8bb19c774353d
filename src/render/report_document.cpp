#include "render/report_document.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <optional>

#include "modules/reports/report_render.h"
#include "records/command_file.h"
#include "records/fixed_text.h"
#include "render/stored_text.h"

namespace {

// A report's text as printed: NULs, which pad stored fields, as blanks.
QString Printed(const std::string& text) { return StoredQString(NulsToBlanks(text)); }

constexpr int kPortraitColumns = 100;  // wider lines go on landscape pages
constexpr qreal kLargestPoints = 10.0;
constexpr int kHeadingLines = 5;  // two heading lines, a blank, the column headings, the rule
// After a group's heading repeated on the page its lines go on to.
const QString kContinued = QStringLiteral(" (continued)");

QFont ReportFont(qreal points) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(points);
  return font;
}

QFont Styled(QFont font, RowStyle style) {
  font.setBold(style == RowStyle::Group || style == RowStyle::Total);
  font.setItalic(style == RowStyle::Note);
  return font;
}

// Report lines drawn glyph by glyph in one face: each character's glyph and
// advance looked up once, a line laid out at those advances, which is what
// shaping gives for a fixed-pitch face, without shaping every line anew.
// Blanks only move the pen: a PDF places every glyph on its own, so a blank
// glyph adds bytes and nothing that shows. The lines gather into one run
// until the face changes or the page ends, each run drawn in one call.
class LineFace {
 public:
  LineFace(const QFont& font, QPaintDevice* device) : raw_(QRawFont::fromFont(QFont(font, device))) {
    if (!raw_.isValid()) return;
    // A bold or slanted style the system has no face for is made up by the
    // text drawing; a glyph run would show the plain face, so text it is.
    if ((font.bold() && raw_.weight() < QFont::DemiBold) || (font.italic() && raw_.style() == QFont::StyleNormal))
      return;
    // The 256 characters the files' bytes stand for, by byte.
    QString all(256, QChar());
    for (int c = 0; c < 256; ++c) all[c] = QChar(CharacterOfByte(static_cast<std::uint8_t>(c)));
    const QList<quint32> glyphs = raw_.glyphIndexesForString(all);
    if (glyphs.size() != 256) return;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    if (advances.size() != 256) return;
    for (int c = 0; c < 256; ++c) {
      glyphs_[static_cast<std::size_t>(c)] = glyphs[c];
      advances_[static_cast<std::size_t>(c)] = advances[c].x();
    }
    valid_ = true;
  }

  // Adds text with its baseline starting at origin to the run. False,
  // adding nothing, when the face lacks a glyph of it (the usual text
  // drawing, which finds another face, is wanted then).
  bool Add(QPointF origin, const QString& text) {
    if (!valid_) return false;
    std::uint8_t byte = 0;
    for (const QChar ch : text)
      if (!ByteOfCharacter(ch.unicode(), &byte) || (ch.unicode() != u' ' && glyphs_[byte] == 0)) return false;
    qreal x = origin.x();
    for (const QChar ch : text) {
      ByteOfCharacter(ch.unicode(), &byte);
      if (ch.unicode() != u' ') {
        indexes_.push_back(glyphs_[byte]);
        positions_.push_back(QPointF(x, origin.y()));
      }
      x += advances_[byte];
    }
    return true;
  }

  // Draws the run gathered so far and starts a new one.
  void Flush(QPainter& painter) {
    if (indexes_.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    painter.drawGlyphRun(QPointF(0, 0), run);
    indexes_.clear();
    positions_.clear();
  }

 private:
  QRawFont raw_;
  std::array<quint32, 256> glyphs_{};
  std::array<qreal, 256> advances_{};
  bool valid_ = false;
  QList<quint32> indexes_;
  QList<QPointF> positions_;
};

}  // namespace

ReportDocument::ReportDocument(Report report, QString printedDate)
    : report_(std::move(report)), printedDate_(std::move(printedDate)) {
  lines_.reserve(report_.rows.size() + report_.rows.size() / 8);
  // A group runs from its heading to the next heading or to a total of the
  // whole report.
  int heading = -1;
  for (const ReportRow& row : report_.rows) {
    if (row.style == RowStyle::Group && !lines_.empty()) lines_.push_back({QString(), RowStyle::Detail, -1});
    if (row.style == RowStyle::Group) heading = static_cast<int>(lines_.size());
    if (row.style == RowStyle::Total) heading = -1;
    lines_.push_back({Printed(ReportTextLine(report_, row)), row.style, heading});
  }
  for (const ReportColumn& c : report_.columns) width_ += c.width + 1;
  // A heading may come again with " (continued)" after it.
  for (const Line& l : lines_)
    width_ = std::max(width_, static_cast<int>(l.text.size() + (l.style == RowStyle::Group ? kContinued.size() : 0)));
}

QPageLayout ReportDocument::PageLayout() const {
  return QPageLayout(QPageSize(QPageSize::Letter),
                     width_ > kPortraitColumns ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

std::vector<ReportDocument::Page> ReportDocument::Pages(int linesPerPage) const {
  std::vector<Page> pages;
  const std::size_t n = lines_.size();
  std::size_t at = 0;
  do {
    Page page;
    // The blank line before a heading is not wanted at the top of a page.
    if (at > 0 && at < n && lines_[at].text.isEmpty()) ++at;
    page.first = at;
    std::size_t room = static_cast<std::size_t>(std::max(1, linesPerPage));
    if (at < n && lines_[at].heading >= 0 && lines_[at].style != RowStyle::Group && room > 1) {
      page.continued = lines_[at].heading;
      --room;
    }
    page.last = std::min(n, at + room);
    // A heading goes to the next page with its first line.
    if (page.last < n && page.last - page.first > 1 && lines_[page.last - 1].style == RowStyle::Group) --page.last;
    at = page.last;
    pages.push_back(page);
  } while (at < n);
  return pages;
}

bool ReportDocument::Paint(QPagedPaintDevice& device, const std::function<bool(int, int)>& progress) const {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));

  // The largest size up to 10 points at which the widest line fits.
  QFont font = ReportFont(kLargestPoints);
  QFontMetricsF metrics(font, &device);
  const qreal wanted = metrics.horizontalAdvance(QString(width_ + 2, QLatin1Char('0')));
  if (wanted > page.width()) {
    font = ReportFont(kLargestPoints * page.width() / wanted);
    metrics = QFontMetricsF(font, &device);
  }
  const qreal step = metrics.lineSpacing();
  const int perPage = std::max(1, static_cast<int>(page.height() / step) - kHeadingLines);
  const std::vector<Page> layout = Pages(perPage);
  // A chart has a page of its own after the lines.
  const bool chart = !report_.chart.bars.empty();
  const int pages = static_cast<int>(layout.size()) + (chart ? 1 : 0);

  const ReportHeading heading = HeadingOf(report_, printedDate_.toStdString());
  const QString columns = Printed(ReportHeadingLine(report_));
  // A PDF takes the lines as glyph runs; other devices (the preview records
  // pages as pictures, which keep text only as text) get them as text.
  struct Faces {
    LineFace plain, bold, italic;
  };
  std::optional<Faces> faces;
  if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf)
    faces.emplace(Faces{LineFace(font, &device), LineFace(Styled(font, RowStyle::Total), &device),
                        LineFace(Styled(font, RowStyle::Note), &device)});
  bool finished = true;
  // A line of text in a style: gathered into its face's run on a PDF, else
  // drawn as text with the font set only where the style changes (setting
  // it is not free).
  const QFont plain = font, bold = Styled(font, RowStyle::Total), italic = Styled(font, RowStyle::Note);
  const QFont* current = nullptr;
  LineFace* gathering = nullptr;  // the face whose run is open
  auto flush = [&] {
    if (gathering) gathering->Flush(painter);
    gathering = nullptr;
  };
  auto draw = [&](RowStyle style, QPointF at, const QString& text) {
    const bool isBold = style == RowStyle::Group || style == RowStyle::Total, isItalic = style == RowStyle::Note;
    LineFace* face = faces ? &(isBold ? faces->bold : isItalic ? faces->italic : faces->plain) : nullptr;
    if (face != gathering) flush();
    if (face && face->Add(at, text)) {
      gathering = face;
      return;
    }
    flush();
    const QFont* wanted = isBold ? &bold : isItalic ? &italic : &plain;
    if (wanted != current) painter.setFont(*(current = wanted));
    painter.drawText(at, text);
  };
  for (int p = 0; p < pages; ++p) {
    if (progress && !progress(p + 1, pages)) {
      finished = false;
      break;
    }
    if (p > 0 && !device.newPage()) {
      finished = false;
      break;
    }
    current = nullptr;
    qreal y = metrics.ascent();
    draw(RowStyle::Total, QPointF(0, y), Printed(heading.left1));
    const QString printed = Printed(heading.right1);
    draw(RowStyle::Detail, QPointF(page.width() - metrics.horizontalAdvance(printed), y), printed);
    y += step;
    draw(RowStyle::Detail, QPointF(0, y), Printed(heading.left2));
    const QString pageText = QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages);
    draw(RowStyle::Detail, QPointF(page.width() - metrics.horizontalAdvance(pageText), y), pageText);
    y += 2 * step;
    if (static_cast<std::size_t>(p) >= layout.size()) {  // the chart's page: no column headings
      flush();
      PaintChart(painter, QRectF(QPointF(0, y), QPointF(page.width(), page.height())), plain, metrics);
      current = nullptr;
      continue;
    }
    draw(RowStyle::Total, QPointF(0, y), columns);
    y += step * 0.4;
    painter.drawLine(QPointF(0, y), QPointF(page.width(), y));
    y += step * 0.6;

    const Page& lines = layout[static_cast<std::size_t>(p)];
    if (lines.continued >= 0) {
      y += step;
      draw(RowStyle::Group, QPointF(0, y), lines_[static_cast<std::size_t>(lines.continued)].text + kContinued);
    }
    for (std::size_t i = lines.first; i < lines.last; ++i) {
      y += step;
      if (!lines_[i].text.isEmpty()) draw(lines_[i].style, QPointF(0, y), lines_[i].text);
    }
    flush();
  }
  painter.end();
  return finished;
}

namespace {

// A round step of the scale near span / 5: 1, 2 or 5 times a power of ten,
// in cents, never below one unit of money.
MoneyCents ScaleStep(MoneyCents span) {
  MoneyCents step = 100;
  for (;;) {
    for (MoneyCents m : {1, 2, 5})
      if (step * m * 5 >= span) return step * m;
    step *= 10;
  }
}

// A figure of the scale: whole units, thousands separated.
QString ScaleText(MoneyCents cents) {
  std::string text = ShownMoney(cents);
  if (text.size() > 3 && text.compare(text.size() - 3, 3, ".00") == 0) text.resize(text.size() - 3);
  return QString::fromStdString(text);
}

}  // namespace

void ReportDocument::PaintChart(QPainter& painter, const QRectF& area, const QFont& font,
                                const QFontMetricsF& metrics) const {
  const ReportBarChart& chart = report_.chart;
  const qreal step = metrics.lineSpacing();
  QFont bold = font;
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QPointF(area.left(), area.top() + metrics.ascent()), Printed(chart.title));
  painter.setFont(font);

  MoneyCents top = 0, bottom = 0;
  for (const ReportBar& bar : chart.bars) {
    if (!bar.available) continue;
    top = std::max({top, bar.income, bar.expenses});
    bottom = std::min({bottom, bar.income, bar.expenses});
  }
  const MoneyCents tick = ScaleStep(std::max<MoneyCents>(top - bottom, 100));
  top = (top + tick - 1) / tick * tick;
  if (top == 0 && bottom == 0) top = tick;
  bottom = bottom < 0 ? -((-bottom + tick - 1) / tick * tick) : 0;

  // The plot: the scale's figures on the left, the month names and the
  // legend below.
  qreal labelWidth = 0;
  for (MoneyCents v = bottom; v <= top; v += tick) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(ScaleText(v)));
  // No taller than three fifths of its width, so the bars keep their shape.
  const qreal plotTop = area.top() + 2.5 * step;
  const qreal plotLeft = area.left() + labelWidth + step, plotRight = area.right() - step;
  const qreal plotBottom = std::min(area.bottom() - 4 * step, plotTop + (plotRight - plotLeft) * 0.6);
  const QRectF plot(QPointF(plotLeft, plotTop), QPointF(plotRight, plotBottom));
  if (plot.width() <= 0 || plot.height() <= 0) return;
  auto yOf = [&](MoneyCents v) {
    return plot.bottom() - plot.height() * static_cast<qreal>(v - bottom) / static_cast<qreal>(top - bottom);
  };
  const QPen axisPen(QColor(0, 0, 0), 0), gridPen(QColor(200, 200, 200), 0);
  for (MoneyCents v = bottom; v <= top; v += tick) {
    const qreal y = yOf(v);
    painter.setPen(v == 0 ? axisPen : gridPen);
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(axisPen);
    const QString text = ScaleText(v);
    painter.drawText(QPointF(plot.left() - step * 0.5 - metrics.horizontalAdvance(text), y + metrics.ascent() / 3), text);
  }
  painter.drawLine(plot.bottomLeft(), plot.topLeft());

  const QColor incomeColor(43, 87, 151), expenseColor(217, 130, 43);
  // Room for the twelve months of a year, whichever of them there are so far.
  const qreal slot = plot.width() / static_cast<qreal>(std::max<std::size_t>(chart.bars.size(), 12));
  const qreal barWidth = slot * 0.34;
  const qreal labelY = plot.bottom() + step * 1.2;
  for (std::size_t i = 0; i < chart.bars.size(); ++i) {
    const ReportBar& bar = chart.bars[i];
    const qreal left = plot.left() + slot * static_cast<qreal>(i);
    const QString label = Printed(bar.label);
    painter.setPen(axisPen);
    painter.drawText(QPointF(left + (slot - metrics.horizontalAdvance(label)) / 2, labelY), label);
    if (!bar.available) {
      const QString none = QStringLiteral("n/a");
      painter.drawText(QPointF(left + (slot - metrics.horizontalAdvance(none)) / 2, yOf(0) - step * 0.5), none);
      continue;
    }
    const qreal zero = yOf(0);
    auto drawBar = [&](qreal x, MoneyCents v, const QColor& color) {
      const qreal y = yOf(v);
      painter.fillRect(QRectF(QPointF(x, std::min(y, zero)), QPointF(x + barWidth, std::max(y, zero))), color);
    };
    drawBar(left + slot * 0.14, bar.income, incomeColor);
    drawBar(left + slot * 0.14 + barWidth, bar.expenses, expenseColor);
  }

  // The legend.
  qreal x = plot.left();
  const qreal legendY = plot.bottom() + step * 3;
  for (const auto& [color, text] : {std::pair{incomeColor, QStringLiteral("Income")},
                                    std::pair{expenseColor, QStringLiteral("Expenses")}}) {
    painter.fillRect(QRectF(x, legendY - metrics.ascent(), metrics.ascent(), metrics.ascent()), color);
    x += metrics.ascent() * 1.5;
    painter.setPen(axisPen);
    painter.drawText(QPointF(x, legendY), text);
    x += metrics.horizontalAdvance(text) + step * 2;
  }
}

bool RenderReportPdf(const Report& report, const QString& printedDate, QByteArray* bytes, QString* error) {
  QBuffer buffer(bytes);
  buffer.open(QIODevice::WriteOnly);
  ReportDocument document(report, printedDate);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(Printed(report.title + " - " + report.clientName));
    writer.setCreator(QStringLiteral("journal-posting"));
    writer.setResolution(300);
    writer.setPageLayout(document.PageLayout());
    if (!document.Paint(writer)) {
      if (error) *error = QStringLiteral("the PDF could not be made");
      return false;
    }
  }  // the writer ends the document when it goes
  if (bytes->isEmpty()) {
    if (error) *error = QStringLiteral("the PDF could not be made");
    return false;
  }
  return true;
}

bool WriteReportPdf(const Report& report, const QString& path, const QString& printedDate, QString* error) {
  QByteArray bytes;
  if (!RenderReportPdf(report, printedDate, &bytes, error)) return false;
  OutputFile output(path.toLocal8Bit().toStdString());
  if (output.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) return true;
  if (error) *error = QString::fromLocal8Bit(output.Reason().c_str());
  return false;
}
