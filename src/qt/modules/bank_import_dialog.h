#pragma once
#include <QDialog>

class BankImport;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

// File > Import Bank Statement: the CSV chosen, its first rows shown, the
// map's columns set with choosers over them, the rules edited in a table,
// the lines previewed as the posted list shows them, and Post. The map is
// saved with the client under a name and offered by name next time.
class BankImportDialog : public QDialog {
  Q_OBJECT
 public:
  explicit BankImportDialog(BankImport& import, QWidget* parent = nullptr);

  // Reads the CSV file and shows it; false (and says why) when it cannot.
  bool OpenFile(const QString& path);
  void Preview();
  void Post();
  void AddRule();
  void SaveMap();
  void LoadMap();
  // The import's settings into the widgets (after a map was read).
  void ShowSettings();

  // The map's choosers, by key: "date", "reference", "description",
  // "amount", "debit", "credit", "bank-account-column".
  QComboBox* Chooser(const char* key) const;
  QLineEdit* DateFormatEdit() const { return dateFormat_; }
  QLineEdit* BankAccountEdit() const { return bankAccount_; }
  QLineEdit* DefaultAccountEdit() const { return defaultAccount_; }
  QLineEdit* MapNameEdit() const { return mapName_; }
  QComboBox* SavedMaps() const { return savedMaps_; }
  QCheckBox* OutsidePeriodBox() const { return outsidePeriod_; }
  QComboBox* DelimiterChooser() const { return delimiter_; }
  QCheckBox* HeaderBox() const { return header_; }
  QTableWidget* FirstRowsTable() const { return firstRows_; }
  QTableWidget* RulesTable() const { return rules_; }
  QTableWidget* PreviewTable() const { return preview_; }
  QLabel* SummaryLabel() const { return summary_; }
  QPushButton* PostButton() const { return post_; }
  QPushButton* PreviewButton() const { return previewButton_; }
  QTabWidget* Tabs() const { return tabs_; }

  // The rules table's columns.
  enum RuleColumn { kWhere = 0, kPattern, kAccount, kSign, kFrom, kTo, kRuleColumns };
  // Sets the account of a rule from the chart's chooser.
  void ChooseRuleAccount(int row);
  // Moves a rule one place up (-1) or down (+1): the order they are tried in.
  void MoveRule(int row, int by);

 private:
  void ChooseFile();
  void ShowFile();
  void FillChoosers();
  void ReadLayout();  // the delimiter, header and skip widgets into the import
  void TakeSettings();   // the widgets into the import's settings
  void ChooseAccountInto(QLineEdit* edit);
  QComboBox* WhereChooser(const std::string& where) const;
  QComboBox* SignChooser(int sign) const;
  void AddRuleRow(const struct BankRule& rule);

  BankImport& import_;
  QLineEdit* file_ = nullptr;
  QComboBox* savedMaps_ = nullptr;
  QLineEdit* mapName_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QComboBox* date_ = nullptr;
  QComboBox* reference_ = nullptr;
  QComboBox* description_ = nullptr;
  QComboBox* amount_ = nullptr;
  QComboBox* debit_ = nullptr;
  QComboBox* credit_ = nullptr;
  QComboBox* bankColumn_ = nullptr;
  QLineEdit* dateFormat_ = nullptr;
  QLabel* dateGuess_ = nullptr;
  QComboBox* decimal_ = nullptr;
  QLineEdit* bankAccount_ = nullptr;
  QLineEdit* defaultAccount_ = nullptr;
  QCheckBox* outsidePeriod_ = nullptr;
  QComboBox* delimiter_ = nullptr;
  QCheckBox* header_ = nullptr;
  class QSpinBox* skip_ = nullptr;
  QTableWidget* firstRows_ = nullptr;
  QTableWidget* rules_ = nullptr;
  QTableWidget* preview_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QPushButton* post_ = nullptr;
  bool previewClean_ = false;
};
