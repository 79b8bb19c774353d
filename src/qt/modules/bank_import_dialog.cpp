/*
 * Lets the user map a bank's CSV file to postings, preview the result and post it, with the work
 * itself done by the BankImport it refers to. Settings live in that object and the controls are a
 * copy of them: ShowSettings writes them out, TakeSettings reads them back. Each action that
 * depends on the settings therefore takes them first, and each that replaces them shows them
 * again. Posting is enabled by a preview that checks out with something to post, and disabled
 * whenever the settings are shown anew.
 */
#include "qt/modules/bank_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qt/dialog_units.h"
#include "records/single_byte_text.h"
#include "ui/dialogs/bank_import.h"

namespace {

// Text is UTF-8 in both directions here. Lines in the posting files' own encoding must go through
// Utf8OfStored first, as Preview does.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string S(const QString& text) { return text.toStdString(); }

// Limits the Columns page alone; the preview shows every row the import reports.
constexpr int kFirstRowsShown = 50;

// The item has no owner until setItem hands it to a table.
QTableWidgetItem* Item(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

// Keeps a reference, so the import must outlive the dialog. The column choosers stay empty until a
// file or a saved map brings in settings.
BankImportDialog::BankImportDialog(BankImport& import, QWidget* parent) : QDialog(parent), import_(import) {
  setWindowTitle("Import Bank Statement");
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);

  // The file and the saved maps.
  auto* top = new QGridLayout;
  file_ = new QLineEdit;
  // The path shown changes through OpenFile alone, so it names the file last read successfully.
  file_->setReadOnly(true);
  file_->setPlaceholderText("No file chosen");
  auto* choose = new QPushButton("Choose &File...");
  connect(choose, &QPushButton::clicked, this, &BankImportDialog::ChooseFile);
  top->addWidget(new QLabel("CSV file:"), 0, 0);
  top->addWidget(file_, 0, 1, 1, 3);
  top->addWidget(choose, 0, 4);
  savedMaps_ = new QComboBox;
  savedMaps_->setMinimumContentsLength(12);
  // Read once; SaveMap adds later names itself.
  for (const std::string& name : import_.SavedMapNames()) savedMaps_->addItem(Q(name));
  auto* load = new QPushButton("Use &Map");
  connect(load, &QPushButton::clicked, this, &BankImportDialog::LoadMap);
  mapName_ = new QLineEdit;
  mapName_->setPlaceholderText("name");
  mapName_->setMaxLength(32);
  auto* save = new QPushButton("&Save Map");
  connect(save, &QPushButton::clicked, this, &BankImportDialog::SaveMap);
  top->addWidget(new QLabel("Saved map:"), 1, 0);
  top->addWidget(savedMaps_, 1, 1);
  top->addWidget(load, 1, 2);
  auto* saveRow = new QHBoxLayout;
  saveRow->addWidget(mapName_);
  saveRow->addWidget(save);
  top->addLayout(saveRow, 1, 3, 1, 2);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  layout->addLayout(top);

  tabs_ = new QTabWidget;
  layout->addWidget(tabs_, 1);

  // Columns: a chooser for each key over the file's columns, and the rows.
  auto* columnsPage = new QWidget;
  auto* columnsLayout = new QVBoxLayout(columnsPage);
  auto* grid = new QGridLayout;
  // Makes a caption and its box side by side and stores the box in the member passed by reference.
  // The buddy link makes the caption's underlined letter jump to the box.
  auto chooser = [&](QComboBox*& box, const char* label, int row, int column) {
    box = new QComboBox;
    box->setMinimumContentsLength(6);
    // Keeps a long column name in the file from widening the whole page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* caption = new QLabel(label);
    caption->setBuddy(box);
    grid->addWidget(caption, row, column);
    grid->addWidget(box, row, column + 1);
  };
  chooser(date_, "&Date:", 0, 0);
  chooser(reference_, "Refer&ence:", 1, 0);
  chooser(description_, "Descr&iption:", 2, 0);
  chooser(amount_, "&Amount:", 0, 2);
  chooser(debit_, "Mo&ney in:", 1, 2);
  chooser(credit_, "Money &out:", 2, 2);
  chooser(bankColumn_, "Ban&k account column:", 3, 2);
  dateFormat_ = new QLineEdit;
  // Sized by a long sample format plus some room for the frame.
  dateFormat_->setMinimumWidth(dateFormat_->fontMetrics().horizontalAdvance("YYYY-MM-DD hh:mm") + 12);
  dateGuess_ = new QLabel;
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(dateFormat_);
  formatRow->addWidget(dateGuess_);
  auto* formatCaption = new QLabel("Date forma&t:");
  formatCaption->setBuddy(dateFormat_);
  grid->addWidget(formatCaption, 3, 0);
  grid->addLayout(formatRow, 3, 1);
  decimal_ = new QComboBox;
  decimal_->addItems({"1,234.56", "1.234,56"});
  grid->addWidget(new QLabel("Amounts:"), 3, 4);
  grid->addWidget(decimal_, 3, 5);
  auto accountRow = [&](QLineEdit*& edit, const char* label, int row) {
    edit = new QLineEdit;
    // The same six characters the main window's account field allows.
    edit->setMaxLength(6);
    auto* pick = new QPushButton("...");
    pick->setToolTip("Choose from the chart of accounts");
    pick->setFixedWidth(pick->fontMetrics().horizontalAdvance("....") + 16);
    // The click comes long after this lambda has returned, so the handler holds the edit's pointer
    // by value.
    QLineEdit* target = edit;
    connect(pick, &QPushButton::clicked, this, [this, target] { ChooseAccountInto(target); });
    auto* box = new QHBoxLayout;
    box->addWidget(edit);
    box->addWidget(pick);
    auto* caption = new QLabel(label);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 4);
    grid->addLayout(box, row, 5);
  };
  accountRow(bankAccount_, "&Bank account:", 0);
  accountRow(defaultAccount_, "Defa&ult account:", 1);
  outsidePeriod_ = new QCheckBox("Lea&ve out rows outside the period");
  grid->addWidget(outsidePeriod_, 5, 0, 1, 4);
  // How the file reads: guessed, and mended here.
  delimiter_ = new QComboBox;
  // The entry's data is the separator itself. ReadLayout and ShowSettings work by that data, so
  // entries can be reordered without changing them.
  delimiter_->addItem("comma", ",");
  delimiter_->addItem("semicolon", ";");
  delimiter_->addItem("tab", "\t");
  delimiter_->addItem("bar", "|");
  auto* delimiterCaption = new QLabel("Separated b&y:");
  delimiterCaption->setBuddy(delimiter_);
  grid->addWidget(delimiterCaption, 4, 0);
  grid->addWidget(delimiter_, 4, 1);
  header_ = new QCheckBox("First line names the &columns");
  skip_ = new QSpinBox;
  // Set before the signal is connected, so it cannot start a reading of the layout.
  skip_->setRange(0, 99);
  auto* skipCaption = new QLabel("&Lines above it to skip:");
  skipCaption->setBuddy(skip_);
  grid->addWidget(header_, 4, 2, 1, 2);
  grid->addWidget(skipCaption, 4, 4);
  grid->addWidget(skip_, 4, 5);
  // These two signals come from the user's action alone, so ShowSettings can set both controls
  // without starting another ReadLayout. The spin box reports changes made by code as well, which
  // is why ShowSettings blocks its signals.
  connect(delimiter_, &QComboBox::activated, this, &BankImportDialog::ReadLayout);
  connect(header_, &QCheckBox::clicked, this, &BankImportDialog::ReadLayout);
  connect(skip_, &QSpinBox::valueChanged, this, [this] {
    if (!skip_->signalsBlocked()) ReadLayout();
  });
  for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);
  columnsLayout->addLayout(grid);
  firstRows_ = new QTableWidget;
  firstRows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  firstRows_->verticalHeader()->setDefaultSectionSize(firstRows_->fontMetrics().height() + 6);
  columnsLayout->addWidget(new QLabel("First rows of the file:"));
  columnsLayout->addWidget(firstRows_, 1);
  // Pages are later chosen by number, 1 for the rules and 2 for the preview, so the order of the
  // addTab calls must stay.
  tabs_->addTab(columnsPage, "Columns");

  // Rules: edited in place; top to bottom is the order they are tried in.
  auto* rulesPage = new QWidget;
  auto* rulesLayout = new QVBoxLayout(rulesPage);
  rules_ = new QTableWidget(0, kRuleColumns);
  // The titles must follow the order of the column constants that AddRuleRow fills.
  rules_->setHorizontalHeaderLabels({"Look in", "Pattern", "Account", "Sign", "From", "To"});
  rules_->horizontalHeader()->setSectionResizeMode(kPattern, QHeaderView::Stretch);
  rules_->verticalHeader()->setDefaultSectionSize(rules_->fontMetrics().height() + 12);
  connect(rules_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (column == kAccount) ChooseRuleAccount(row);
  });
  auto* ruleButtons = new QHBoxLayout;
  auto* add = new QPushButton("Add &Rule");
  connect(add, &QPushButton::clicked, this, &BankImportDialog::AddRule);
  auto* remove = new QPushButton("Remove Rule");
  // The current row is -1 when no cell is chosen. The removal touches the table alone and reaches
  // the settings at the next TakeSettings.
  connect(remove, &QPushButton::clicked, this, [this] {
    if (rules_->currentRow() >= 0) rules_->removeRow(rules_->currentRow());
  });
  auto* pickAccount = new QPushButton("Account from the C&hart...");
  connect(pickAccount, &QPushButton::clicked, this, [this] {
    if (rules_->currentRow() >= 0) ChooseRuleAccount(rules_->currentRow());
  });
  auto* up = new QPushButton("Move Up");
  // Passed on unchecked, since MoveRule itself turns away -1 and moves past either end.
  connect(up, &QPushButton::clicked, this, [this] { MoveRule(rules_->currentRow(), -1); });
  auto* down = new QPushButton("Move Down");
  connect(down, &QPushButton::clicked, this, [this] { MoveRule(rules_->currentRow(), +1); });
  ruleButtons->addWidget(add);
  ruleButtons->addWidget(remove);
  ruleButtons->addWidget(up);
  ruleButtons->addWidget(down);
  ruleButtons->addWidget(pickAccount);
  ruleButtons->addStretch(1);
  rulesLayout->addWidget(new QLabel("The first rule that matches gives the account; none: the default account. "
                                    "A pattern is a regular expression, any case."));
  rulesLayout->addWidget(rules_, 1);
  rulesLayout->addLayout(ruleButtons);
  tabs_->addTab(rulesPage, "Rules");

  // Preview: every row with the lines it would post, or why not.
  auto* previewPage = new QWidget;
  auto* previewLayout = new QVBoxLayout(previewPage);
  // The middle column holds the row's state as a word, and Preview reads that word back to pick
  // colours and row heights.
  preview_ = new QTableWidget(0, 3);
  preview_->setHorizontalHeaderLabels({"Line", "Row", "Lines it posts (as the list shows them), or why not"});
  preview_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setWordWrap(true);
  preview_->verticalHeader()->hide();
  preview_->verticalHeader()->setDefaultSectionSize(preview_->fontMetrics().height() + 4);
  previewLayout->addWidget(preview_, 1);
  tabs_->addTab(previewPage, "Preview");

  summary_ = new QLabel;
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  auto* buttons = new QHBoxLayout;
  previewButton_ = new QPushButton("Previe&w");
  connect(previewButton_, &QPushButton::clicked, this, &BankImportDialog::Preview);
  post_ = new QPushButton("&Post");
  // Stays off until Preview finds something that can be posted.
  post_->setEnabled(false);
  connect(post_, &QPushButton::clicked, this, &BankImportDialog::Post);
  auto* close = new QPushButton("Close");
  // Closing this way rejects the dialog; it is accepted only after a successful posting, so the
  // caller can tell the two apart.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addStretch(1);
  buttons->addWidget(previewButton_);
  buttons->addWidget(post_);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  ResizeWithinScreen(this, QSize(900, 600));
}

// Maps a setting's key to its box, or gives null for an unknown key. Note that "debit" is the box
// captioned as money in and "credit" the one for money out.
QComboBox* BankImportDialog::Chooser(const char* key) const {
  const std::string k = key;
  if (k == "date") return date_;
  if (k == "reference") return reference_;
  if (k == "description") return description_;
  if (k == "amount") return amount_;
  if (k == "debit") return debit_;
  if (k == "credit") return credit_;
  if (k == "bank-account-column") return bankColumn_;
  return nullptr;
}

void BankImportDialog::ChooseFile() {
  const QString path = QFileDialog::getOpenFileName(this, "Choose the bank statement", QString(),
                                                    "CSV files (*.csv *.txt);;All files (*)");
  // An empty path means the file dialog was cancelled; the present file then stays.
  if (!path.isEmpty()) OpenFile(path);
}

// A file that cannot be loaded is reported and leaves the controls as they were; false tells the
// caller so.
bool BankImportDialog::OpenFile(const QString& path) {
  std::string reason;
  if (!import_.LoadCsvFile(S(path), reason)) {
    QMessageBox::warning(this, "Import Bank Statement", Q(reason));
    return false;
  }
  file_->setText(path);
  ShowSettings();
  return true;
}

// The controls are taken first, because ShowSettings rewrites them all and would drop edits not
// yet stored. Showing them again also refills the choosers and the sample rows for the new layout.
void BankImportDialog::ReadLayout() {
  TakeSettings();
  const QString d = delimiter_->currentData().toString();
  import_.SetLayout(d == "\t" ? '\t' : d.toStdString()[0], header_->isChecked(), skip_->value());
  ShowSettings();
}

// Entry 0 is "(none)", so a column numbered from 0 sits one place lower in the box: column 2 is
// entry 3. Clearing loses the choice, so the caller must set it again from the settings.
void BankImportDialog::FillChoosers() {
  const std::vector<std::string> names = import_.ColumnNames();
  for (QComboBox* box : {date_, reference_, description_, amount_, debit_, credit_, bankColumn_}) {
    // Clearing and refilling would otherwise send a change of index for each box.
    box->blockSignals(true);
    box->clear();
    box->addItem("(none)");
    for (const std::string& name : names) box->addItem(Q(name));
    box->blockSignals(false);
  }
}

void BankImportDialog::ShowFile() {
  const std::vector<std::string> names = import_.ColumnNames();
  const auto rows = import_.FirstRows(kFirstRowsShown);
  // Drops items and titles but keeps the table's size, so both counts are set next, and the titles
  // after the columns they belong to exist.
  firstRows_->clear();
  firstRows_->setColumnCount(static_cast<int>(names.size()));
  firstRows_->setRowCount(static_cast<int>(rows.size()));
  QStringList headers;
  for (const std::string& n : names) headers << Q(n);
  firstRows_->setHorizontalHeaderLabels(headers);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c)
      firstRows_->setItem(r, c, Item(Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
  firstRows_->resizeColumnsToContents();
}

// Overwrites every control that has a setting behind it. The choosers must be refilled before an
// index is set, or the index would refer to the previous file's columns.
void BankImportDialog::ShowSettings() {
  const BankImportSettings& s = import_.Settings();
  FillChoosers();
  ShowFile();
  // The settings' -1 for no column becomes entry 0, "(none)"; TakeSettings subtracts the one
  // again.
  auto set = [](QComboBox* box, int column) { box->setCurrentIndex(column + 1); };
  set(date_, s.date);
  set(reference_, s.reference);
  set(description_, s.description);
  set(amount_, s.amount);
  set(debit_, s.debit);
  set(credit_, s.credit);
  set(bankColumn_, s.bankAccountColumn);
  // A separator the box does not offer gives -1 from findData, which is raised to 0 and shows as
  // comma.
  delimiter_->setCurrentIndex(std::max(0, delimiter_->findData(s.delimiter == '\t' ? QString("\t") : QString(QChar(s.delimiter)))));
  header_->setChecked(s.header);
  // Without the block, a changed value would call ReadLayout, which takes the half-filled controls
  // back into the settings.
  skip_->blockSignals(true);
  skip_->setValue(s.skip);
  skip_->blockSignals(false);
  dateFormat_->setText(Q(s.dateFormat));
  // The guess is used for the hint and its tooltip; the format in the field comes from the
  // settings.
  const std::string guessed = import_.GuessDateFormat(s.date);
  dateGuess_->setText(guessed.empty() ? "" : "guessed");
  dateGuess_->setToolTip(guessed.empty() ? "" : Q("Guessed from the dates of the first rows: " + guessed));
  decimal_->setCurrentIndex(s.decimalMark == ',' ? 1 : 0);
  bankAccount_->setText(Q(s.bankAccount));
  defaultAccount_->setText(Q(s.defaultAccount));
  // Removing all rows also deletes their items and the boxes placed in them.
  rules_->setRowCount(0);
  for (const BankRule& rule : s.rules) AddRuleRow(rule);
  // An earlier preview spoke for other settings, so it no longer allows posting.
  previewClean_ = false;
  post_->setEnabled(false);
}

// Each entry shows a readable name and carries the word stored in the rule.
QComboBox* BankImportDialog::WhereChooser(const std::string& where) const {
  auto* box = new QComboBox;
  box->addItem("description", "description");
  box->addItem("description holds the text", "text");
  box->addItem("the whole row", "row");
  // With a title line a column is stored by its name, otherwise by its number counted from 1, so
  // the first column is "1".
  const bool header = import_.Settings().header;
  const std::vector<std::string> names = import_.ColumnNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    box->addItem(Q("column " + names[i]), Q(header ? names[i] : std::to_string(i + 1)));
  // The first match is taken, so the three fixed entries win over a column of the same name. A
  // value found nowhere falls back to "description".
  const int at = box->findData(Q(where));
  box->setCurrentIndex(at >= 0 ? at : 0);
  return box;
}

QComboBox* BankImportDialog::SignChooser(int sign) const {
  auto* box = new QComboBox;
  box->addItem("either", 0);
  box->addItem("money in", 1);
  box->addItem("money out", -1);
  // The entries stand in the order 0, 1, -1, so the index is worked out from the sign while the
  // data carries the value stored.
  box->setCurrentIndex(sign > 0 ? 1 : sign < 0 ? 2 : 0);
  return box;
}

// Appends a row with boxes in two cells and plain items in four. TakeSettings relies on this split
// and reads each cell by its kind, so rows should be added through here.
void BankImportDialog::AddRuleRow(const BankRule& rule) {
  const int row = rules_->rowCount();
  rules_->insertRow(row);
  rules_->setCellWidget(row, kWhere, WhereChooser(rule.where));
  rules_->setItem(row, kPattern, new QTableWidgetItem(Q(rule.pattern)));
  rules_->setItem(row, kAccount, new QTableWidgetItem(Q(rule.account)));
  rules_->setCellWidget(row, kSign, SignChooser(rule.sign));
  rules_->setItem(row, kFrom, new QTableWidgetItem(Q(rule.from)));
  rules_->setItem(row, kTo, new QTableWidgetItem(Q(rule.to)));
  rules_->resizeColumnToContents(kWhere);
}

void BankImportDialog::AddRule() {
  AddRuleRow(BankRule{});
  rules_->setCurrentCell(rules_->rowCount() - 1, kPattern);
  // Brings the rules page forward so the new row is in sight.
  tabs_->setCurrentIndex(1);
}

// Swaps two neighbours and builds the table anew from the settings. With three rules, moving row 2
// up gives target 1 and the cursor follows it there; moving it down gives 3 and is ignored.
void BankImportDialog::MoveRule(int row, int by) {
  const int to = row + by;
  // The row needs its own test: with nothing chosen, -1 moved down would give 0, which looks like
  // a valid target.
  if (row < 0 || to < 0 || to >= rules_->rowCount()) return;
  // Brings edits still in the table into the settings and makes the rules match the rows one for
  // one, so row numbers can index them.
  TakeSettings();
  std::vector<BankRule>& rules = import_.Settings().rules;
  std::swap(rules[static_cast<std::size_t>(row)], rules[static_cast<std::size_t>(to)]);
  rules_->setRowCount(0);
  for (const BankRule& rule : rules) AddRuleRow(rule);
  rules_->setCurrentCell(to, kPattern);
}

void BankImportDialog::ChooseRuleAccount(int row) {
  const std::string account = import_.ChooseAccount();
  // An empty account means none was chosen. Otherwise the new item replaces the old one, which the
  // table deletes.
  if (!account.empty()) rules_->setItem(row, kAccount, new QTableWidgetItem(Q(account)));
}

void BankImportDialog::ChooseAccountInto(QLineEdit* edit) {
  const std::string account = import_.ChooseAccount();
  if (!account.empty()) edit->setText(Q(account));
}

// The reverse of ShowSettings, except for the layout: separator, title line and skipped lines are
// passed on by ReadLayout. The choice about rows outside the period is no setting and goes
// directly to Preview and Post.
void BankImportDialog::TakeSettings() {
  BankImportSettings& s = import_.Settings();
  s.date = date_->currentIndex() - 1;
  s.reference = reference_->currentIndex() - 1;
  s.description = description_->currentIndex() - 1;
  s.amount = amount_->currentIndex() - 1;
  s.debit = debit_->currentIndex() - 1;
  s.credit = credit_->currentIndex() - 1;
  s.bankAccountColumn = bankColumn_->currentIndex() - 1;
  s.dateFormat = S(dateFormat_->text().trimmed());
  s.decimalMark = decimal_->currentIndex() == 1 ? ',' : '.';
  s.bankAccount = S(bankAccount_->text().trimmed());
  s.defaultAccount = S(defaultAccount_->text().trimmed());
  // The rules are rebuilt from the table top to bottom, which keeps their order of trial.
  s.rules.clear();
  auto text = [this](int row, int column) {
    const QTableWidgetItem* item = rules_->item(row, column);
    // A cell that was never filled has no item and counts as empty.
    return item ? S(item->text().trimmed()) : std::string();
  };
  for (int row = 0; row < rules_->rowCount(); ++row) {
    BankRule r;
    // The cast is not tested, so every row must hold the box that AddRuleRow puts there.
    r.where = S(qobject_cast<QComboBox*>(rules_->cellWidget(row, kWhere))->currentData().toString());
    r.pattern = text(row, kPattern);
    r.account = text(row, kAccount);
    r.sign = qobject_cast<QComboBox*>(rules_->cellWidget(row, kSign))->currentData().toInt();
    r.from = text(row, kFrom);
    r.to = text(row, kTo);
    s.rules.push_back(std::move(r));
  }
}

// Runs the import without posting, gathers the table as plain text first and then fills the widget
// in one go. Rows are counted by outcome on the way, for the summary and for the Post button.
void BankImportDialog::Preview() {
  TakeSettings();
  const ImportOutcome out = import_.Preview(outsidePeriod_->isChecked());
  preview_->setRowCount(0);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  int refused = 0, rows = 0, already = 0, left = 0;
  std::vector<std::vector<QString>> table;
  for (const RowPreview& p : out.preview) {
    switch (p.kind) {
      case RowPreview::Kind::Posted:
        // Counts rows of the file, not the lines they post, so a row that posts two lines adds
        // one.
        ++rows;
        for (std::size_t k = 0; k < p.shown.size(); ++k)
          table.push_back({k == 0 ? QString::number(p.line) : "", k == 0 ? "posts" : "", Q(Utf8OfStored(p.shown[k]))});
        break;
      case RowPreview::Kind::Refused:
        ++refused;
        table.push_back({QString::number(p.line), "refused", Q(p.reason)});
        break;
      case RowPreview::Kind::AlreadyPosted:
        ++already;
        // Here the reason is a line in the stored encoding and has to be converted, unlike the
        // reason of a refused row.
        table.push_back({QString::number(p.line), "already posted", Q("as " + Utf8OfStored(p.reason))});
        break;
      case RowPreview::Kind::OutsidePeriod:
        ++left;
        table.push_back({QString::number(p.line), "left out", Q(p.reason)});
        break;
      case RowPreview::Kind::Skipped:
        // Shown in the table but left out of the summary's counts.
        table.push_back({QString::number(p.line), "skipped", "a skip-if condition of the map"});
        break;
    }
  }
  for (const ImportProblem& p : out.problems)
    if (p.line == 0) table.push_back({"", "refused", Q(p.reason)});
  preview_->setRowCount(static_cast<int>(table.size()));
  for (int r = 0; r < static_cast<int>(table.size()); ++r) {
    for (int c = 0; c < 3; ++c) {
      QTableWidgetItem* item = Item(table[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      // A fixed width keeps the columns of the posted lines under each other.
      if (c == 2) item->setFont(fixed);
      if (table[static_cast<std::size_t>(r)][1] == "refused") item->setForeground(QColor(170, 0, 0));
      if (c == 2) item->setToolTip(item->text());
      preview_->setItem(r, c, item);
    }
  }
  // Column widths must be settled before the row heights, since the wrapping of the last column
  // depends on the width left to it.
  preview_->resizeColumnToContents(0);
  preview_->resizeColumnToContents(1);
  // A reason may be long: its row is as tall as its text needs.
  for (int r = 0; r < preview_->rowCount(); ++r)
    if (preview_->item(r, 1)->text() != "posts" && preview_->item(r, 1)->text() != "") preview_->resizeRowToContents(r);
  // A refusal with no rows at all means the reading did not get as far as the rows, so counts
  // would say nothing.
  const bool wholeFileRefused = out.status == ImportOutcome::Status::Refused && out.preview.empty();
  previewClean_ = out.status == ImportOutcome::Status::Checked;
  // A file whose rows are all already posted can check out and still have nothing to post, so the
  // count is tested too.
  post_->setEnabled(previewClean_ && rows > 0);
  QString summary = QString("%1 rows would be posted").arg(rows);
  if (already > 0) summary += QString("; %1 already posted, skipped").arg(already);
  if (left > 0) summary += QString("; %1 outside the period, left out").arg(left);
  if (refused > 0)
    summary += QString("; %1 refused: mend the map or the file, then preview again").arg(refused);
  // Replaces the counts altogether. It ends without a full stop because one is added to either
  // text below.
  if (wholeFileRefused) summary = "Nothing can be posted: the map or the file is refused (see the preview); mend it, "
                                  "then preview again";
  summary_->setText(summary + ".");
  tabs_->setCurrentIndex(2);
}

// Takes the controls again, so edits made since the preview count, and goes by the outcome of the
// posting itself. Success closes the dialog; anything else leaves it open with the reasons.
void BankImportDialog::Post() {
  TakeSettings();
  const ImportOutcome out = import_.Post(outsidePeriod_->isChecked());
  if (out.status == ImportOutcome::Status::Imported) {
    accept();
    return;
  }
  std::string why = out.failure;
  for (const ImportProblem& p : out.problems)
    why += (why.empty() ? "" : "\n") + (p.line > 0 ? "line " + std::to_string(p.line) + ": " : "") + p.reason;
  QMessageBox::warning(this, "Import Bank Statement", Q("Nothing was posted.\n" + why));
  // Posting stays off until another preview checks out.
  post_->setEnabled(false);
}

// Stores the controls' present state under the trimmed name. A refused name or a failed save is
// reported with the result's own message and leaves the list of maps alone.
void BankImportDialog::SaveMap() {
  TakeSettings();
  const std::string name = S(mapName_->text().trimmed());
  const ChangeResult result = import_.SaveMap(name);
  if (!result.Made()) {
    QMessageBox::warning(this, "Import Bank Statement", Q(result.Message()));
    return;
  }
  // Saving again under a listed name must not list it twice.
  if (savedMaps_->findText(Q(name)) < 0) savedMaps_->addItem(Q(name));
  savedMaps_->setCurrentText(Q(name));
  summary_->setText(Q("The map was saved as " + name + "."));
}

void BankImportDialog::LoadMap() {
  // With no saved maps the box has no text and there is nothing to load.
  if (savedMaps_->currentText().isEmpty()) return;
  std::string reason;
  if (!import_.LoadSavedMap(S(savedMaps_->currentText()), reason)) {
    QMessageBox::warning(this, "Import Bank Statement", Q(reason));
    return;
  }
  // Puts the loaded name where Save Map reads it, so a changed map can be saved back under the
  // same name.
  mapName_->setText(savedMaps_->currentText());
  // The controls are not taken first: the loaded map is meant to replace what they held. This also
  // turns posting off until the next preview.
  ShowSettings();
}
