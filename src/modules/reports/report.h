#pragma once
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

struct ReportRow {
  RowStyle style = RowStyle::Detail;
  std::vector<ReportCell> cells;  // one per column
};

struct Report {
  std::string title;         // "Journal", "Trial Balance", ...
  std::string clientName;    // from CLIENT
  std::string periodEnd;     // mm/dd/yy
  std::vector<ReportColumn> columns;
  std::vector<ReportRow> rows;

  // Starts a row of this style with every cell empty.
  ReportRow& AddRow(RowStyle style) {
    return rows.emplace_back(ReportRow{style, std::vector<ReportCell>(columns.size())});
  }
};
