#pragma once
#include <QWidget>
#include <memory>
#include <string>

#include "modules/employees/employee_books.h"
#include "qt/modules/maintenance_dialog.h"

// Employee maintenance: the employees in code order with their pay
// frequency, filing status, allowances, state, standard pay and
// year-to-date gross; the form edits every field of the record but its
// totals, with each payroll account's description beside its number.
class EmployeeDialog : public MaintenanceDialog {
  Q_OBJECT
 public:
  explicit EmployeeDialog(EmployeeBooks& books, QWidget* parent = nullptr);
  ~EmployeeDialog() override;

  // The form's fields, in order (RecordPage::Field).
  enum FieldIndex {
    kCode, kName, kGrossPayAccount, kFicaAccount, kFederalAccount, kStateAccount,
    kFilingStatus, kAllowances, kPayFrequency, kStateCode, kStandardGrossPay, kFixedFederal, kFixedState,
  };

 private:
  struct Source;
  EmployeeDialog(std::unique_ptr<Source> source, QWidget* parent);
  std::unique_ptr<Source> source_;
};

// Opens the dialog for a client whose lock the caller holds, and returns
// when it is closed.
void RunEmployeeDialog(const std::string& clientDirectory, QWidget* parent = nullptr);
