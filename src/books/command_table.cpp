// The subcommands of journal-books. A new subcommand is one line here and
// its own Run...Command function.

#include "books/backup_commands.h"
#include "books/books_command.h"
#include "books/chart_commands.h"
#include "books/check_command.h"
#include "books/clients_command.h"
#include "books/close_commands.h"
#include "books/delete_line_command.h"
#include "books/employee_commands.h"
#include "books/export_command.h"
#include "books/import_command.h"
#include "books/new_command.h"
#include "books/reconcile_command.h"
#include "books/recover_command.h"
#include "books/repair_command.h"
#include "books/party_commands.h"
#include "books/report_command.h"
#include "books/settings_command.h"

// The table is built on the first call and then stays for the rest of the run, so a caller may
// keep the reference it gets. C++ lets that first build happen only once, even when two threads
// arrive together, and nothing changes the table afterwards. As it is not built at program start,
// it does not depend on the order in which other static objects are set up.
const std::vector<BooksCommand>& BooksCommands() {
  // An entry is the word typed after journal-books, one line on what it does, and the function
  // that runs it. The word can stand a second time in the command's own source, for its messages:
  // "delete-line" is here and in kCommand beside RunDeleteLineCommand, so a rename has to reach
  // both. The vector keeps the entries in the order written here.
  static const std::vector<BooksCommand> commands = {
      {"clients", "list the clients in a folder, with who has each open", RunClientsCommand},
      {"new", "create a client directory with its settings, empty files and a starter chart", RunNewCommand},
      {"settings", "show or change the client's settings", RunSettingsCommand},
      {"chart", "export or import the chart of accounts as CSV", RunChartCommand},
      {"synonyms", "export or import the account synonyms as CSV", RunSynonymsCommand},
      {"customers", "export or import the customers as CSV", RunCustomersCommand},
      {"payees", "export or import the payees as CSV", RunPayeesCommand},
      {"employees", "export or import the employees as CSV", RunEmployeesCommand},
      {"check", "report where the client's files disagree with each other", RunCheckCommand},
      {"backup", "write the whole client, its closed periods included, into one checked archive file", RunBackupCommand},
      {"restore", "put a backup back as a client, every file checked first", RunRestoreCommand},
      {"repair", "put right what the journal's lines decide of the check's findings, as one change", RunRepairCommand},
      {"recover", "finish a change that was interrupted: roll it back, or keep it when saved in full", RunRecoverCommand},
      {"update-employees", "add the period's payroll lines into the employees' totals", RunUpdateEmployeesCommand},
      {"close", "close the current period and start the next one", RunCloseCommand},
      {"reopen", "undo the last close while nothing is posted in the new period", RunReopenCommand},
      {"delete-line", "delete a line of the period; a line a finished bank statement cleared only with --force",
       RunDeleteLineCommand},
      {"export", "write the period's lines for plain-text accounting or as CSV", RunExportCommand},
      {"import", "post the rows of a bank statement or spreadsheet (CSV) as journal lines", RunImportCommand},
      {"reconcile", "mark the lines a bank statement shows as cleared and finish the statement", RunReconcileCommand},
      {"report", "print a report of the current period (journal, ledger, trial balance, ...)", RunReportCommand},
  };
  // Hands out the one table itself, not a copy; const keeps callers from changing it.
  return commands;
}
