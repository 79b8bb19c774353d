#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "modules/client/client_accounts.h"
#include "session/client_file.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The client settings: name, period end, fiscal year end, first income and
// retained earnings accounts and the payables, advanced payroll and time
// log flags. Save checks every value (the retained earnings account against
// the chart, when one is given); while one is wrong the dialog stays open, says what
// is wrong under the fields and puts the focus on the first wrong field.
// Enter saves, Esc closes without saving.
class ClientSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  ClientSettingsDialog(const ClientFields& initial, const QString& title, QWidget* parent = nullptr,
                       AccountFinder chart = {});

  // The values as typed, made ready for the check (trimmed, capitals).
  ClientFields Fields() const;

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* PeriodEndEdit() const { return periodEnd_; }
  QLineEdit* FiscalYearEndEdit() const { return fiscalYearEnd_; }
  QLineEdit* FirstIncomeEdit() const { return firstIncome_; }
  QLineEdit* RetainedEarningsEdit() const { return retainedEarnings_; }
  QCheckBox* PayablesBox() const { return payables_; }
  QCheckBox* AdvancedPayrollBox() const { return advancedPayroll_; }
  QCheckBox* TimeLogBox() const { return timeLog_; }
  QLabel* ErrorLabel() const { return error_; }
  QPushButton* SaveButton() const { return save_; }

  void accept() override;

 private:
  void ShowProblems(const std::vector<FieldProblem>& problems);

  QLineEdit* name_ = nullptr;
  QLineEdit* periodEnd_ = nullptr;
  QLineEdit* fiscalYearEnd_ = nullptr;
  QLineEdit* firstIncome_ = nullptr;
  QLineEdit* retainedEarnings_ = nullptr;
  QCheckBox* payables_ = nullptr;
  QCheckBox* advancedPayroll_ = nullptr;
  QCheckBox* timeLog_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* save_ = nullptr;
  AccountFinder chart_;
};

// Client Settings of the Books menu: the dialog over the client's CLIENT,
// written as one all-or-nothing change on Save (shown again, with the
// values typed, after a save that failed). True when the settings were
// changed.
bool EditClientSettings(const std::string& clientDirectory, QWidget* parent);

enum class NewClientOutcome {
  Exists,    // the client directory is there: start as always
  Created,   // the user made a new client in it
  Declined,  // the user did not want one
  Failed,    // the client could not be written (the user was told)
};

// At start-up on a client directory that does not exist: asks whether to
// create a client there; shows the settings dialog, offers the starter
// chart (standard or empty) and writes the client with its files as one
// all-or-nothing change under the client lock.
NewClientOutcome OfferNewClient(const std::string& clientDirectory, QWidget* parent = nullptr);

// The texts of the two questions, and their title.
std::string NewClientQuestion(const std::string& clientDirectory);
std::string StarterChartQuestion(const std::string& clientName);
inline constexpr const char* kNewClientTitle = "New Client";
