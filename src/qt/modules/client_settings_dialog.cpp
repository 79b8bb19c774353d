/*
 * Edits a client's settings in a modal form and runs the two flows around it: changing an existing
 * client and offering to create a missing one. Widget values leave the form through Fields(), are
 * judged by CheckClientSettings, and the form closes as accepted when no problem comes back.
 * EditClientSettings then writes the fields, showing the form again if the write fails.
 * OfferNewClient asks first, shows the form, asks which starter chart to use, checks once more
 * against that chart and then makes the client. Nothing is written by the dialog itself; the two
 * functions do that after it has closed.
 */
#include "qt/modules/client_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <ctime>

#include "modules/client/client_creation.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "qt/dialog_units.h"
#include "qt/resources.h"
#include "session/client_lock.h"

namespace {

// Each byte becomes one character, so any byte value can be shown, where decoding as UTF-8 could
// meet an invalid sequence. Fields() goes the other way in UTF-8, so the two are not inverses for
// characters beyond ASCII.
QString Latin(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

// A line edit of at most width characters, for the digits of a date when
// digitsOnly.
QLineEdit* Edit(QWidget* parent, const char* name, int width, bool digitsOnly) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(width);
  // The pattern also matches an empty or short entry, so the validator keeps out letters but does
  // not make a date complete; that is left to the check on Save. The edit owns the validator and
  // deletes it with itself.
  if (digitsOnly)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

// The last day of this month, mmddyy: a new client's first period end.
std::string ThisMonthsEnd() {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  std::tm next = today;
  next.tm_mon += 1;
  next.tm_mday = 0;  // day 0 of next month: the last day of this one
  // mktime brings the out-of-range month and day back into a real date. In December tm_mon is 12
  // and tm_mday 0, which is day 0 of the next January and becomes 31 December of the current year.
  std::mktime(&next);
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, so 31 January 2025 is held as 0, 31 and 125 and
  // comes out as "013125". The remainders keep each part to two digits, giving the six characters
  // the period end field takes.
  std::snprintf(text, sizeof text, "%02d%02d%02d", (next.tm_mon + 1) % 100, next.tm_mday % 100, next.tm_year % 100);
  return text;
}

// Blocks until the user dismisses the box, so callers can carry on or return knowing the message
// was seen. Building the box by hand leaves room to set its icon before it is shown.
void Warn(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.setWindowIcon(ProgramIcon());
  box.exec();
}

}  // namespace

// Fills the widgets from initial and keeps the account finder for the life of the dialog, since
// both Save and the live check while typing use it. Nothing is judged here, so starting values
// that would fail the check are shown without complaint.
ClientSettingsDialog::ClientSettingsDialog(const ClientFields& initial, const QString& title, QWidget* parent,
                                           AccountFinder chart)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      chart_(std::move(chart)) {
  setFont(WindowFont());
  setWindowTitle(title);
  setWindowIcon(ProgramIcon());
  // The units are taken from the dialog's own font, so setFont has to come before this line or the
  // widths would be worked out from another font.
  DialogUnits du(font());

  name_ = Edit(this, "clientName", 35, false);
  name_->setText(Latin(initial.name));
  name_->setMinimumWidth(du.X(150));
  periodEnd_ = Edit(this, "periodEnd", 6, true);
  periodEnd_->setText(Latin(initial.periodEnd));
  periodEnd_->setPlaceholderText(QStringLiteral("mmddyy"));
  fiscalYearEnd_ = Edit(this, "fiscalYearEnd", 4, true);
  fiscalYearEnd_->setText(Latin(initial.fiscalYearEnd));
  fiscalYearEnd_->setPlaceholderText(QStringLiteral("mmdd"));
  firstIncome_ = Edit(this, "firstIncomeAccount", 6, false);
  firstIncome_->setText(Latin(initial.firstIncomeAccount));
  retainedEarnings_ = Edit(this, "retainedEarningsAccount", 6, false);
  retainedEarnings_->setText(Latin(initial.retainedEarningsAccount));
  // Account numbers are kept in capitals, as the entry line types them.
  for (QLineEdit* account : {firstIncome_, retainedEarnings_})
    connect(account, &QLineEdit::textEdited, this, [account](const QString& text) {
      // setText puts the cursor at the end, so its place is saved and restored; otherwise a letter
      // typed in the middle of an account would throw the cursor to the end. setText does not emit
      // textEdited, so this handler does not call itself.
      const int at = account->cursorPosition();
      account->setText(text.toUpper());
      account->setCursorPosition(at);
    });
  for (QLineEdit* e : {periodEnd_, fiscalYearEnd_, firstIncome_, retainedEarnings_}) e->setMaximumWidth(du.X(40));

  payables_ = new QCheckBox(QStringLiteral("&Payables: post payee lines to the payables files"), this);
  payables_->setObjectName(QStringLiteral("payables"));
  payables_->setChecked(initial.payables);
  advancedPayroll_ = new QCheckBox(QStringLiteral("&Advanced payroll: enter pay checks in the payroll dialog"), this);
  advancedPayroll_->setObjectName(QStringLiteral("advancedPayroll"));
  advancedPayroll_->setChecked(initial.advancedPayroll);
  timeLog_ = new QCheckBox(QStringLiteral("&Time log: note each posting session in TIMESLIP"), this);
  timeLog_->setObjectName(QStringLiteral("timeLog"));
  timeLog_->setChecked(initial.timeLog);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Client &name:"), name_);
  form->addRow(QStringLiteral("P&eriod end (mmddyy):"), periodEnd_);
  form->addRow(QStringLiteral("&Fiscal year end (mmdd):"), fiscalYearEnd_);
  form->addRow(QStringLiteral("First &income account:"), firstIncome_);
  form->addRow(QStringLiteral("&Retained earnings account:"), retainedEarnings_);
  for (int row = 0; row < form->rowCount(); ++row)
    if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
      label->setBuddy(form->itemAt(row, QFormLayout::FieldRole)->widget());

  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("errors"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #b00000"));
  // Being hidden also serves as state: the typing handler below judges nothing until a refused
  // Save has shown this label.
  error_->setVisible(false);

  auto* buttons = new QDialogButtonBox(this);
  save_ = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
  save_->setObjectName(QStringLiteral("save"));
  save_->setDefault(true);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &ClientSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(payables_);
  layout->addWidget(advancedPayroll_);
  layout->addWidget(timeLog_);
  layout->addWidget(error_);
  layout->addWidget(buttons);
  // The dialog follows its layout's size hint, so it grows when the reasons appear and shrinks
  // when they go, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Once the reasons are shown they follow the typing, so a corrected
  // value loses its reason at once.
  for (QLineEdit* e : {name_, periodEnd_, fiscalYearEnd_, firstIncome_, retainedEarnings_})
    connect(e, &QLineEdit::textChanged, this, [this] {
      // When the last problem is corrected, ShowProblems hides the label, which also stops this
      // check until Save is refused again.
      if (error_->isVisible()) ShowProblems(CheckClientSettings(Fields(), chart_));
    });

  setTabOrder(name_, periodEnd_);
  setTabOrder(periodEnd_, fiscalYearEnd_);
  setTabOrder(fiscalYearEnd_, firstIncome_);
  setTabOrder(firstIncome_, retainedEarnings_);
  setTabOrder(retainedEarnings_, payables_);
  setTabOrder(payables_, advancedPayroll_);
  setTabOrder(advancedPayroll_, timeLog_);
  setTabOrder(timeLog_, save_);
  setTabOrder(save_, cancel);
  name_->setFocus();
}

// Returns a fresh, normalised copy of what the widgets hold. Save, the live check and the callers
// all read the form through here, so the values judged are in the same form as the values later
// written.
ClientFields ClientSettingsDialog::Fields() const {
  ClientFields f;
  // UTF-8 keeps a character outside plain text visible to the check, which
  // refuses it, instead of turning it into a question mark.
  f.name = name_->text().toStdString();
  f.periodEnd = periodEnd_->text().toStdString();
  f.fiscalYearEnd = fiscalYearEnd_->text().toStdString();
  f.firstIncomeAccount = firstIncome_->text().toStdString();
  f.retainedEarningsAccount = retainedEarnings_->text().toStdString();
  f.payables = payables_->isChecked();
  f.advancedPayroll = advancedPayroll_->isChecked();
  f.timeLog = timeLog_->isChecked();
  return NormaliseClientFields(f);
}

// Overrides the dialog's accept so that Save closes the form just when the problem list is empty.
// Otherwise the form stays open with the reasons shown and the field of the first problem
// selected, so the order of the list decides where the focus goes.
void ClientSettingsDialog::accept() {
  const std::vector<FieldProblem> problems = CheckClientSettings(Fields(), chart_);
  ShowProblems(problems);
  if (problems.empty()) {
    QDialog::accept();
    return;
  }
  QLineEdit* first = nullptr;
  // Every field a problem can name needs a case here, because first is used right after the switch
  // without a test.
  switch (problems.front().field) {
    case FieldProblem::Field::Name: first = name_; break;
    case FieldProblem::Field::PeriodEnd: first = periodEnd_; break;
    case FieldProblem::Field::FiscalYearEnd: first = fiscalYearEnd_; break;
    case FieldProblem::Field::FirstIncomeAccount: first = firstIncome_; break;
    case FieldProblem::Field::RetainedEarningsAccount: first = retainedEarnings_; break;
  }
  first->setFocus();
  first->selectAll();
}

void ClientSettingsDialog::ShowProblems(const std::vector<FieldProblem>& problems) {
  QString text;
  // Messages are joined by line breaks with none before the first, so two problems take two lines.
  for (const FieldProblem& p : problems) text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(p.message);
  error_->setText(text);
  error_->setVisible(!problems.empty());
}

// Returns true once the fields are written and false when the user cancels, which includes
// cancelling after a failed write. If the stored fields cannot be read, the form still opens, with
// a 31 December fiscal year end.
bool EditClientSettings(const std::string& clientDirectory, QWidget* parent) {
  ClientFields fields;
  if (!ReadClientFields(clientDirectory, fields)) fields.fiscalYearEnd = "1231";
  const QString title = QStringLiteral("Client Settings (%1)").arg(Latin(TrimBlanks(clientDirectory)));
  for (;;) {
    ClientSettingsDialog dialog(fields, title, parent, ClientChartAccounts(clientDirectory));
    if (dialog.exec() != QDialog::Accepted) return false;
    // Kept outside the dialog so that after a failed write the next round opens with what the user
    // typed, not with the stored values.
    fields = dialog.Fields();
    FileFailure failure = WriteClientFields(clientDirectory, fields);
    if (!failure) return true;
    Warn(parent, QStringLiteral("Client Settings"),
         QStringLiteral("The settings were not saved. %1 The client's files are as they were.")
             .arg(QString::fromStdString(failure.Describe())));
  }
}

std::string NewClientQuestion(const std::string& clientDirectory) {
  return "The client directory " + clientDirectory + " was not found.\n\nCreate a new client in " + clientDirectory +
         "?";
}

// The number of accounts is taken from StandardChart(), so the wording follows any change to that
// table.
std::string StarterChartQuestion(const std::string& clientName) {
  return "Start the chart of accounts of " + clientName + " with the standard chart of a small service business (" +
         std::to_string(StandardChart().size()) +
         " accounts with headings, retained earnings and the payroll accounts), or with an empty chart?";
}

// Exists means nothing was asked; Declined means the user backed out of one of the three
// questions, before anything was made; Failed means the user has already been told why. The
// trimmed directory is for display, while the lookup and the creation use the path as given.
NewClientOutcome OfferNewClient(const std::string& clientDirectory, QWidget* parent) {
  if (ClientDirectoryPresent(clientDirectory)) return NewClientOutcome::Exists;
  const std::string shown = TrimBlanks(clientDirectory);
  {
    QMessageBox ask(QMessageBox::Question, QString::fromLatin1(kNewClientTitle), Latin(NewClientQuestion(shown)),
                    QMessageBox::Yes | QMessageBox::No, parent);
    ask.setWindowIcon(ProgramIcon());
    ask.setDefaultButton(QMessageBox::Yes);
    if (ask.exec() != QMessageBox::Yes) return NewClientOutcome::Declined;
  }

  ClientFields fields;
  fields.periodEnd = ThisMonthsEnd();
  fields.fiscalYearEnd = "1231";
  const QString title = QStringLiteral("New Client (%1)").arg(Latin(shown));
  {
    // No account finder is passed, as the chart is chosen after this form closes; the accounts are
    // checked against it further down.
    ClientSettingsDialog dialog(fields, title, parent);
    if (dialog.exec() != QDialog::Accepted) return NewClientOutcome::Declined;
    fields = dialog.Fields();

    QMessageBox chartBox(QMessageBox::Question, QString::fromLatin1(kNewClientTitle),
                         Latin(StarterChartQuestion(fields.name)), QMessageBox::NoButton, parent);
    chartBox.setWindowIcon(ProgramIcon());
    QPushButton* standard = chartBox.addButton(QStringLiteral("&Standard Chart"), QMessageBox::AcceptRole);
    standard->setObjectName(QStringLiteral("standardChart"));
    QPushButton* empty = chartBox.addButton(QStringLiteral("&Empty Chart"), QMessageBox::ActionRole);
    empty->setObjectName(QStringLiteral("emptyChart"));
    // Esc, Cancel and the close box leave the question unanswered: no chart
    // is chosen for the user, so nothing is made.
    QPushButton* cancel = chartBox.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelChart"));
    chartBox.setDefaultButton(standard);
    chartBox.setEscapeButton(cancel);
    chartBox.exec();
    if (chartBox.clickedButton() != standard && chartBox.clickedButton() != empty) return NewClientOutcome::Declined;
    const StarterChart chart = chartBox.clickedButton() == standard ? StarterChart::Standard : StarterChart::Empty;
    // Takes fields by reference and has to run before the check below, so that the check sees the
    // same values MakeNewClient is given.
    ApplyStarterChartDefaults(fields, chart);

    std::string problem;
    // The retained earnings account typed is judged by the chart chosen.
    if (const std::vector<FieldProblem> wrong = CheckClientSettings(fields, StarterChartAccounts(chart));
        !wrong.empty()) {
      problem = wrong.front().message + " The client was not created.";
    } else {
      const NewClientResult made = MakeNewClient(clientDirectory, fields, chart);
      if (made.status == NewClientStatus::Created) return NewClientOutcome::Created;
      // A client in use gets the shared message and a failure gets a lead-in saying nothing was
      // created; any other status shows its own message unchanged. Unlike EditClientSettings,
      // there is no second round: after the warning the typed settings are dropped.
      problem = made.status == NewClientStatus::InUse   ? ClientInUseMessage(shown)
                : made.status == NewClientStatus::Failed ? "The client was not created. " + made.message
                                                         : made.message;
    }
    Warn(parent, QString::fromLatin1(kNewClientTitle), QString::fromStdString(problem));
    return NewClientOutcome::Failed;
  }
}
