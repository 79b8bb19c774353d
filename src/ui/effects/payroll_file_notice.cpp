/*
 * Joins the sentences of payroll file problems into one message box; the session's set of named
 * files, filled along the way, stops repeats.
 */
#include "ui/effects/payroll_file_notice.h"

#include "payroll/payroll_files.h"
#include "ui/ui_context.h"

void NameMissingPayrollFiles(UiContext& ui, bool withholdingTables) {
  PostingSession& s = ui.session;
  std::string text;
  for (const PayrollFileProblem& p : PayrollFileProblems(s.rates, s.employee, withholdingTables))
    if (s.payrollFilesNamed.insert(p.file).second) text += (text.empty() ? "" : "\n\n") + p.sentence;
  if (!text.empty()) ui.window.MessageBox(text, kPayrollFilesTitle, kMbOk | kMbIconExclamation);
}
