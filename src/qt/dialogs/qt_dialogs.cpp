#include "qt/dialogs/qt_dialogs.h"

#include <QApplication>
#include <QFile>

#include "qt/dialogs/ask_text_dialog.h"
#include "qt/dialogs/calculator_dialog.h"
#include "qt/dialogs/help_viewer.h"
#include "qt/dialogs/notes_editor.h"
#include "qt/dialogs/selection_list_dialog.h"
#include "qt/modules/client_settings_dialog.h"
#include "qt/modules/report_preview.h"

std::optional<std::string> QtDialogs::AskText(const AskTextRequest& request) {
  AskTextDialog dialog(request);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Answer();
}

int QtDialogs::ShowSelectionList(const SelectionListRequest& request) {
  SelectionListDialog dialog(request);
  dialog.exec();
  return dialog.Chosen();
}

void QtDialogs::EditNotes(const std::string& path) { EditNotesFile(QFile::decodeName(path.c_str())); }

void QtDialogs::ShowHelp(const std::string& topic) {
  HelpViewerDialog viewer(topic);
  viewer.exec();
}

bool QtDialogs::EditClientSettings(const std::string& clientDirectory) {
  return ::EditClientSettings(clientDirectory, nullptr);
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
  static constexpr ReportKind kByNumber[] = {ReportKind::Journal, ReportKind::DetailLedger, ReportKind::TrialBalance,
                                             ReportKind::OpenInvoices, ReportKind::PayrollRegister};
  if (report < 1 || report > 5) return;
  ShowReportPreview(clientDirectory, kByNumber[report - 1], QApplication::activeWindow());
}
