#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "records/money.h"

// A report is data first: rows of typed cells, money in cents, built by the
// report cores. Text, CSV, PDF and the print preview only render these rows;
// no figure is computed in a renderer.

struct ReportColumn {
  std::string heading;  // printed heading
  std::string csvName;  // CSV header name
  int width = 10;       // characters in the text rendering
  bool money = false;   // right-aligned amount column
};

struct ReportCell {
  bool isMoney = false;
  bool empty = true;
  std::string text;
  MoneyCents cents = 0;

  static ReportCell Text(std::string value) { return {false, value.empty(), std::move(value), 0}; }
  static ReportCell Money(MoneyCents value) { return {true, false, {}, value}; }
  static ReportCell None() { return {}; }
};

enum class RowStyle {
  Detail,    // one line, account or invoice of its own
  Group,     // the heading of a group (an account, a customer, an employee)
  Subtotal,  // a figure over a group
  Total,     // the report's totals
  Note,      // a remark on the row before (a disagreement found)
};

// The cells of a row, one per column. A row of a narrow report keeps them
// in itself, so a report of thousands of such rows (the trial balance) is
// built without an allocation per row; a wider row keeps them on the heap.
class ReportCells {
 public:
  static constexpr std::size_t kInRow = 4;

  ReportCells() = default;
  explicit ReportCells(std::size_t count) { Resize(count); }
  // count empty cells where there were none.
  void Resize(std::size_t count) {
    size_ = count;
    if (count > kInRow) heap_.resize(count);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ReportCell* begin() { return size_ > kInRow ? heap_.data() : inRow_.data(); }
  ReportCell* end() { return begin() + size_; }
  const ReportCell* begin() const { return size_ > kInRow ? heap_.data() : inRow_.data(); }
  const ReportCell* end() const { return begin() + size_; }
  ReportCell& operator[](std::size_t i) { return begin()[i]; }
  const ReportCell& operator[](std::size_t i) const { return begin()[i]; }

 private:
  std::array<ReportCell, kInRow> inRow_{};
  std::vector<ReportCell> heap_;
  std::size_t size_ = 0;
};

struct ReportRow {
  RowStyle style = RowStyle::Detail;
  ReportCells cells;  // one per column
};

// A bar chart closing a report on paper (the preview and the PDF): for
// each month two bars, the income and the expenses. The text and the CSV
// leave it out. A month whose figures cannot be read has no bars.
struct ReportBar {
  std::string label;  // "Jul"
  bool available = true;
  MoneyCents income = 0, expenses = 0;
};

struct ReportBarChart {
  std::string title;
  std::vector<ReportBar> bars;  // none: no chart
};

struct Report {
  std::string title;         // "Journal", "Trial Balance", ...
  std::string clientName;    // from CLIENT
  std::string periodEnd;     // mm/dd/yy
  std::vector<ReportColumn> columns;
  std::vector<ReportRow> rows;
  ReportBarChart chart;

  // Starts a row of this style with every cell empty.
  ReportRow& AddRow(RowStyle style) {
    ReportRow& row = rows.emplace_back();  // built in place: no row of cells moved
    row.style = style;
    row.cells.Resize(columns.size());
    return row;
  }
};
