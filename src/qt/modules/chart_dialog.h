#pragma once
#include <QWidget>
#include <memory>

#include "modules/chart/chart_books.h"
#include "qt/modules/maintenance_dialog.h"

// Chart of accounts maintenance: the accounts in number order on the first
// page (number, description, kind, postable or heading, balance forward
// and the balance the entry line shows), the synonyms on the second (code,
// account and the description of the account it leads to).
class ChartDialog : public MaintenanceDialog {
  Q_OBJECT
 public:
  explicit ChartDialog(ChartBooks& chart, QWidget* parent = nullptr);
  ~ChartDialog() override;

 private:
  struct Sources;
  ChartDialog(std::unique_ptr<Sources> sources, QWidget* parent);
  std::unique_ptr<Sources> sources_;
};

// Opens the chart dialog for a client whose lock the caller holds, and
// returns when it is closed.
void RunChartDialog(const std::string& clientDirectory, QWidget* parent = nullptr);
