#pragma once

// Command ids of the Books menu, the modules' commands beside the entry
// line's own menus.
enum BooksMenuCommand : int {
  kChartOfAccountsCommand = 601,
  kClientSettingsCommand = 602,
  kCustomersCommand = 603,
  kPayeesCommand = 604,
  kEmployeesCommand = 605,
  kTrialBalanceCommand = 611,
  kOpenInvoicesCommand = 612,
  kPayrollRegisterCommand = 613,
  kClosePeriodCommand = 621,
};
