#pragma once
#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "modules/reports/period_history.h"
#include "modules/reports/statement_choices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Financial Statements of the Books menu: the statement, the period (the
// current one first, then each closed period, newest first) and the
// columns; Preview (Enter) takes them, Esc closes. Per cent of income is
// the income statement's only. Every control has its letter, so the dialog
// is worked from the keyboard.
class StatementDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr std::size_t kColumnBoxes = 7;

  StatementDialog(const StatementChoices& initial, const std::vector<BookPeriod>& periods, QWidget* parent = nullptr);

  StatementChoices Choices() const;

  QComboBox* StatementBox() const { return statement_; }
  QComboBox* PeriodBox() const { return period_; }
  // In the order of StatementColumnNames.
  QCheckBox* ColumnBox(std::size_t i) const { return columns_[i]; }
  QPushButton* PreviewButton() const { return preview_; }
  QLabel* ErrorLabel() const { return error_; }

  // Stays open, saying so, while no column of figures is chosen.
  void accept() override;

 private:
  void StatementChanged();

  QComboBox* statement_ = nullptr;
  QComboBox* period_ = nullptr;
  std::array<QCheckBox*, kColumnBoxes> columns_{};
  QLabel* error_ = nullptr;
  QPushButton* preview_ = nullptr;
};

// The dialog over the client's periods and kept choices; on Preview the
// choices are kept for the client (one change of its change journal) and
// the statement is shown in the print preview.
void RunFinancialStatements(const std::string& clientDirectory, QWidget* parent = nullptr);
