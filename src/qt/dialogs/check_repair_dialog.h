#pragma once
#include <QDialog>

#include "ui/dialogs/dialog_ports.h"

class QPlainTextEdit;
class QPushButton;

// Books > Check and Repair: the check's findings, the repair's changes
// figure by figure and what it leaves alone, in one scrolling page; Repair
// makes the changes, Close (the default) leaves everything as it is.
class CheckRepairDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CheckRepairDialog(const CheckRepairRequest& request, QWidget* parent = nullptr);
  // True when Repair was chosen.
  bool RepairChosen() const { return repair_; }
  QPlainTextEdit* Page() const { return page_; }
  QPushButton* RepairButton() const { return repairButton_; }
  QPushButton* CloseButton() const { return closeButton_; }

 private:
  QPlainTextEdit* page_ = nullptr;
  QPushButton* repairButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  bool repair_ = false;
};
