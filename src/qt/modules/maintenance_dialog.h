#pragma once
#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

#include "qt/modules/record_page.h"

class QTabWidget;

// The modal dialog of a maintenance module: one record page, or several on
// tabs that read again when any of them makes a change. Esc and the Close
// buttons close it.
class MaintenanceDialog : public QDialog {
  Q_OBJECT
 public:
  MaintenanceDialog(const QString& title, const std::vector<std::pair<QString, RecordSource*>>& pages,
                    QWidget* parent = nullptr);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  RecordPage* Page(int i) const { return pages_[static_cast<std::size_t>(i)]; }
  QTabWidget* Tabs() const { return tabs_; }

 private:
  std::vector<RecordPage*> pages_;
  QTabWidget* tabs_ = nullptr;
};
