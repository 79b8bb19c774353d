#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "ui/dialogs/reconcile_work.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Books > Reconcile Bank Account...: the account (a postable asset account,
// chosen from the list or typed), the statement date and its ending
// balance; Open (or Enter) lists every line not cleared yet up to that
// date, deposits and payments apart, each with its date, reference,
// description and amount. Space or a click on a line marks it cleared or
// takes the mark off; the cleared balance, the statement balance and the
// difference stay in view. Finish works only at a difference of 0.00;
// Later keeps the marks for the next time; Match from statement file...
// marks the lines the bank's CSV shows through a saved import map; Print...
// shows the reconciliation report. Esc leaves; marks not yet kept are
// asked about first, as before the statement is opened again.
class ReconcileDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ReconcileDialog(const std::string& clientDirectory, QWidget* parent = nullptr);

  QComboBox* AccountBox() const { return account_; }
  QLineEdit* DateEdit() const { return date_; }
  QLineEdit* BalanceEdit() const { return balance_; }
  QPushButton* OpenButton() const { return open_; }
  QTableWidget* Deposits() const { return deposits_; }
  QTableWidget* Payments() const { return payments_; }
  QLabel* TitleLabel() const { return title_; }
  QLabel* ClearedLabel() const { return cleared_; }
  QLabel* StatementLabel() const { return statement_; }
  QLabel* DifferenceLabel() const { return difference_; }
  QPushButton* MatchButton() const { return match_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* LaterButton() const { return later_; }
  QPushButton* FinishButton() const { return finish_; }
  const ReconcileWork& Work() const { return work_; }

  // Where the statement's CSV and the import map come from ("" when the
  // user cancels); tests replace it.
  using FileAsker = std::function<QString(QWidget* parent, const QString& title)>;
  static void SetFileAsker(FileAsker asker);
  // How the report is shown (the print preview); tests replace it.
  using ReportShower = std::function<void(const Report& report, const std::string& clientDirectory, QWidget* parent)>;
  static void SetReportShower(ReportShower shower);

  void OpenStatement();
  void Finish();
  void Later();
  void MatchFromFile();
  void PrintReport();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
 public:
  void reject() override;

 private:
  void FillLists();
  void ShowFigures();
  void Toggle(bool deposits, int row);
  void TakeUpStatementInProgress();
  // Marks not kept yet: asks whether to keep them (as Later does), to drop
  // them, or to stay; false to stay.
  bool KeepOrDropMarks();

  std::string client_;
  ReconcileWork work_;
  QComboBox* account_ = nullptr;
  QLineEdit* date_ = nullptr;
  QLineEdit* balance_ = nullptr;
  QPushButton* open_ = nullptr;
  QLabel* title_ = nullptr;
  QTableWidget* deposits_ = nullptr;
  QTableWidget* payments_ = nullptr;
  QLabel* cleared_ = nullptr;
  QLabel* statement_ = nullptr;
  QLabel* difference_ = nullptr;
  QPushButton* match_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* later_ = nullptr;
  QPushButton* finish_ = nullptr;
};
