/*
 * Opens the program's Qt windows for the rest of the code and turns what the user did in them into
 * plain results such as strings, numbers and flags. Each call builds its dialog, runs it until it
 * is closed and reads the answer from it afterwards, and no state is kept here between calls. The
 * employee update and the period close do more: they change the client's files under a lock the
 * caller must already hold, then report the outcome. Closing a period passes through refusals, a
 * question about stray dates and a final confirmation before anything is closed.
 */
#include "qt/dialogs/qt_dialogs.h"
#include "qt/modules/bank_import_dialog.h"

#include "qt/dialogs/client_chooser_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include "render/stored_text.h"
#include "modules/backup/client_backup.h"
#include "modules/close/employee_update.h"
#include "modules/close/period_close.h"
#include "modules/reports/report_render.h"
#include "qt/dialogs/ask_text_dialog.h"
#include "qt/dialogs/calculator_dialog.h"
#include "qt/dialogs/check_repair_dialog.h"
#include "qt/dialogs/help_viewer.h"
#include "qt/dialogs/notes_editor.h"
#include "qt/dialogs/selection_list_dialog.h"
#include "qt/modules/chart_dialog.h"
#include "qt/modules/client_settings_dialog.h"
#include "qt/modules/employee_dialog.h"
#include "qt/modules/party_dialog.h"
#include "qt/modules/reconcile_dialog.h"
#include "qt/modules/report_preview.h"
#include "qt/modules/statement_dialog.h"
#include "session/client_file.h"

std::optional<std::string> QtDialogs::AskText(const AskTextRequest& request) {
  AskTextDialog dialog(request);
  // A cancelled dialog gives no value, which keeps it apart from an accepted answer that happens
  // to be empty.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Answer();
}

int QtDialogs::ShowSelectionList(const SelectionListRequest& request) {
  SelectionListDialog dialog(request);
  dialog.exec();
  // Read however the dialog was left, so the dialog itself must hold the value that means no
  // choice.
  return dialog.Chosen();
}

// The path arrives as file-system bytes; the editor turns it back with encodeName when it opens
// the file.
void QtDialogs::EditNotes(const std::string& path) { EditNotesFile(QFile::decodeName(path.c_str())); }

void QtDialogs::ShowHelp(const std::string& topic) {
  HelpViewerDialog viewer(topic);
  viewer.exec();
}

bool QtDialogs::EditClientSettings(const std::string& clientDirectory) {
  // The leading :: is needed: without it the name would find this method and not the free
  // function.
  return ::EditClientSettings(clientDirectory, nullptr);
}

bool QtDialogs::ReconcileBankAccount(const std::string& clientDirectory) {
  ReconcileDialog dialog(clientDirectory, QApplication::activeWindow());
  dialog.exec();
  // The way the dialog was closed does not matter; the result tells whether lines were posted
  // while it was open.
  return dialog.Work().LinesPosted();
}

bool QtDialogs::CheckAndRepair(const CheckRepairRequest& request) {
  CheckRepairDialog dialog(request, QApplication::activeWindow());
  dialog.exec();
  return dialog.RepairChosen();
}

void QtDialogs::ImportBankStatement(BankImport& import) {
  BankImportDialog dialog(import, QApplication::activeWindow());
  dialog.exec();
}

std::string QtSuiteModules::CALCIT(std::int32_t&) {
  CalculatorDialog dialog;
  dialog.exec();
  return dialog.Result();
}

void QtSuiteModules::PRNTJRNL(std::string& clientDirectory, std::string&) {
  ShowReportPreview(clientDirectory, ReportKind::Journal, QApplication::activeWindow());
}

void QtSuiteModules::PRINTLEDGER(std::string& clientDirectory, std::string&, std::int16_t&) {
  ShowReportPreview(clientDirectory, ReportKind::DetailLedger, QApplication::activeWindow());
}

void QtSuiteModules::PRINTREPORT(std::string& clientDirectory, std::string&, std::int16_t& report) {
  static constexpr ReportKind kByNumber[] = {ReportKind::Journal,      ReportKind::DetailLedger,
                                             ReportKind::TrialBalance, ReportKind::OpenInvoices,
                                             ReportKind::PayrollRegister, ReportKind::YearToDateLedger};
  // Report 7 has its own dialog and no entry in the table, so it must be caught before the range
  // check turns it away.
  if (report == 7) return RunFinancialStatements(clientDirectory, QApplication::activeWindow());
  if (report < 1 || report > 6) return;
  // Numbers start at 1 and the table at 0: report 3 reads entry 2, the trial balance.
  ShowReportPreview(clientDirectory, kByNumber[report - 1], QApplication::activeWindow());
}

namespace {

// For text out of the client's records and messages that may quote it. File paths go through
// QFile::decodeName instead, being in the file system's encoding.
QString Displayed(const std::string& text) { return StoredQString(text); }

}  // namespace

void QtSuiteModules::PUPPROC(std::string& clientDirectory, std::string) {
  QWidget* parent = QApplication::activeWindow();
  // The override cursor applies to the whole application and is stacked, so each set needs its
  // restore; it comes off before any message box or preview opens.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // LockHeldByCaller states that the session already has the client's lock; call this only while
  // that is true.
  EmployeeUpdateResult result = UpdateEmployees(ClientAccess::LockHeldByCaller(clientDirectory));
  QApplication::restoreOverrideCursor();
  if (!result.change.Made()) {
    QMessageBox::warning(parent, QStringLiteral("Update Employees"), Displayed(result.change.Message()));
    return;
  }
  // Read only for the report's heading, the client's name and period end, once the update is known
  // to have been made.
  ClientFields fields;
  ReadClientFields(clientDirectory, fields);
  // What changed, per employee, in the preview, where it can be printed.
  ReportPreviewDialog preview(
      ReportDocument(EmployeeUpdateReport(result, fields.name, fields.periodEnd), PrintedDateToday()), parent);
  preview.SetClientDirectory(clientDirectory);
  preview.exec();
}

namespace {

// A backup of the client before it is closed, in the working directory
// under the client's name and the time, as journal-books backup makes it;
// the session's own lock keeps every writer out meanwhile.
void ShowBackUpFirst(const std::string& clientDirectory, QWidget* parent) {
  const BackupWritten written = WriteClientBackup(clientDirectory, "");
  QString text;
  if (written.ok)
    text = QStringLiteral("The client is backed up to %1 (%2 files).")
               .arg(QDir::current().absoluteFilePath(QFile::decodeName(written.path.c_str())), QString::number(written.files));
  else
    text = QStringLiteral("The client could not be backed up: %1.\n\nNothing was written.").arg(Displayed(written.reason));
  // Skipped items are listed after success and failure alike, each in a paragraph of its own.
  for (const std::string& s : written.skipped) text += QStringLiteral("\n\n") + Displayed(s);
  if (written.ok)
    QMessageBox::information(parent, QStringLiteral("Back Up First"), text);
  else
    QMessageBox::warning(parent, QStringLiteral("Back Up First"), text);
}

}  // namespace

void QtSuiteModules::CLOSEPERIOD(std::string& clientDirectory) {
  QWidget* parent = QApplication::activeWindow();
  ClientFields fields;
  ReadClientFields(clientDirectory, fields);
  // Taken before the close, because the client then moves on to a new period; the final message
  // still names the old one.
  const QString period = Displayed(ShownDate(fields.periodEnd));
  // Lines dated outside the period are asked about on their own, below.
  std::vector<std::string> refusals = CloseRefusals(clientDirectory, /*acceptDates=*/true);
  // Any refusal ends the attempt here, with all the reasons in one message, before the user is
  // asked anything.
  if (!refusals.empty()) {
    QString text = QStringLiteral("The period ending %1 cannot be closed yet:\n").arg(period);
    for (const std::string& r : refusals) text += QStringLiteral("\n- ") + Displayed(r);
    QMessageBox::warning(parent, QStringLiteral("Close the Period"), text);
    return;
  }
  const std::vector<std::string> outside = LinesDatedOutsidePeriod(clientDirectory);
  // True past the next block only if the user agreed to keep the stray lines; with none found it
  // stays false and is passed to ClosePeriod that way.
  const bool acceptDates = !outside.empty();
  if (acceptDates) {
    // Singular and plural are chosen twice: one line gives "1 line is ... as it is", three give "3
    // lines are ... as they are".
    QString text = QStringLiteral("%1 dated outside the period ending %2 and would be kept in its archive as %3:\n")
                       .arg(outside.size() == 1 ? QStringLiteral("1 line is")
                                                : QStringLiteral("%1 lines are").arg(outside.size()),
                            period, outside.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
    // The list is cut at kDatedLinesShown to keep the box on the screen, and the remainder is
    // counted: were the limit 10, 13 lines would show ten and "and 3 more".
    for (std::size_t i = 0; i < outside.size() && i < kDatedLinesShown; ++i)
      text += QStringLiteral("\n- ") + Displayed(outside[i]);
    if (outside.size() > kDatedLinesShown)
      text += QStringLiteral("\n- and %1 more").arg(outside.size() - kDatedLinesShown);
    QMessageBox ask(QMessageBox::Warning, QStringLiteral("Close the Period"), text, QMessageBox::NoButton, parent);
    QPushButton* anyway = ask.addButton(QStringLiteral("Close &Anyway"), QMessageBox::AcceptRole);
    QPushButton* cancel = ask.addButton(QMessageBox::Cancel);
    // Enter and Escape both land on Cancel, so going ahead takes a deliberate choice.
    ask.setDefaultButton(cancel);
    ask.setEscapeButton(cancel);
    ask.exec();
    if (ask.clickedButton() != anyway) return;
  }
  // Printing and backing up come back to this question, so the user can do both, in either order,
  // before deciding. Only the Close button leaves the loop towards the close; Cancel or Escape
  // returns with the period still open.
  for (;;) {
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Close the Period"),
                    QStringLiteral("Close the period ending %1?\n\nEvery balance is carried forward, the period's "
                                   "journal is kept in the archive %2 and a new period ending %3 starts.")
                        .arg(period, Displayed(ArchiveName(fields.periodEnd)), Displayed(ShownDate(NextPeriodEnd(fields.periodEnd)))),
                    QMessageBox::NoButton, parent);
    QPushButton* print = ask.addButton(QStringLiteral("&Print Journal and Ledger First"), QMessageBox::ActionRole);
    QPushButton* backUp = ask.addButton(QStringLiteral("Back &Up First"), QMessageBox::ActionRole);
    QPushButton* close = ask.addButton(QStringLiteral("&Close the Period"), QMessageBox::AcceptRole);
    QPushButton* cancel = ask.addButton(QMessageBox::Cancel);
    ask.setDefaultButton(cancel);
    ask.exec();
    if (ask.clickedButton() == print) {
      // The period about to be closed, without asking.
      ShowReportPreview(clientDirectory, ReportKind::Journal, parent, false);
      ShowReportPreview(clientDirectory, ReportKind::DetailLedger, parent, false);
      continue;
    }
    if (ask.clickedButton() == backUp) {
      ShowBackUpFirst(clientDirectory, parent);
      continue;
    }
    if (ask.clickedButton() != close) return;
    break;
  }
  // The empty button text leaves out the cancel button, so the user cannot interrupt a close from
  // here. The range of 4 holds only until the first step reports the real count.
  QProgressDialog progress(QStringLiteral("Closing the period..."), QString(), 0, 4, parent);
  progress.setWindowTitle(QStringLiteral("Close the Period"));
  progress.setWindowModality(Qt::WindowModal);
  // Shows the window at once; by default Qt waits to see whether the work will take long.
  progress.setMinimumDuration(0);
  CloseResult result = ClosePeriod(ClientAccess::LockHeldByCaller(clientDirectory),
                                   [&](int step, int steps, const std::string& doing) {
                                     // The maximum goes first, since a progress bar ignores a
                                     // value outside its range.
                                     progress.setMaximum(steps);
                                     progress.setValue(step);
                                     progress.setLabelText(Displayed(doing));
                                     // The close runs on this same thread, so without this the
                                     // window would not be repainted between steps.
                                     QApplication::processEvents();
                                   },
                                   acceptDates);
  // Closed before the outcome is looked at, so that neither message appears behind it.
  progress.close();
  if (!result.change.Made()) {
    QMessageBox::warning(parent, QStringLiteral("Close the Period"), Displayed(result.change.Message()));
    return;
  }
  QString done = QStringLiteral("The period ending %1 is closed and kept in %2.\nThe new period ends %3.")
                     .arg(period, Displayed(ArchiveName(result.closedPeriodEnd)), Displayed(ShownDate(result.newPeriodEnd)));
  // The sign is turned for display because income is held as a negative, credit amount: -125000
  // cents is passed on as 125000.
  if (result.yearEnd)
    done += QStringLiteral("\n\nThe fiscal year's net income, %1, went to the retained earnings account.")
                .arg(Displayed(ShownMoney(-result.netIncomeCents)));
  QMessageBox::information(parent, QStringLiteral("Close the Period"), done);
}

void QtSuiteModules::COAMAINTENANCE(std::string& clientDirectory, std::int16_t&) { RunChartDialog(clientDirectory); }

// Customers and payees share one dialog; the kind passed in tells it which of the two to maintain.
void QtSuiteModules::CUSTOMERMAINT(std::string& clientDirectory, std::int16_t&) {
  RunPartyDialog(clientDirectory, kCustomerKind);
}

// The launch code tells where the call came from; the dialog is the same.
void QtSuiteModules::PAYEEMAINT(std::string& clientDirectory, std::int16_t&) {
  RunPartyDialog(clientDirectory, kPayeeKind);
}

void QtSuiteModules::EMPLOYEEMAINT(std::string& clientDirectory, std::int16_t&) { RunEmployeeDialog(clientDirectory); }

std::optional<std::string> QtDialogs::ChooseClient(const std::string& currentDirectory) {
  const std::string chosen = ::ChooseClient(currentDirectory, QApplication::activeWindow());
  // The chooser's empty string for "none chosen" becomes an empty optional, so a caller never gets
  // a blank directory to open.
  if (chosen.empty()) return std::nullopt;
  return chosen;
}
