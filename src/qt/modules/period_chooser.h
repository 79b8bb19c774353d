#pragma once
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "modules/reports/period_history.h"

class QListWidget;

// Which period a report covers: the current period first, then each
// closed period kept in an archive, newest first. The list has the focus:
// the arrow keys choose, Enter takes the choice, Escape cancels.
class PeriodChooserDialog : public QDialog {
  Q_OBJECT
 public:
  PeriodChooserDialog(const std::vector<BookPeriod>& periods, const QString& reportTitle, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  // The period end of the chosen row ("" for the current period).
  std::string ChosenPeriodEnd() const;

 private:
  QListWidget* list_ = nullptr;
  std::vector<std::string> ends_;  // by row
};

// The period end a report of the client is asked for: "" for the current
// period (without asking when the client keeps no closed period), nothing
// when the user cancels. A client that cannot be listed is reported, and
// nothing returned.
std::optional<std::string> ChooseReportPeriod(const std::string& clientDirectory, const QString& reportTitle,
                                              QWidget* parent);
