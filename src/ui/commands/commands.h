#pragma once
#include <span>
#include <string>

class PostingController;

// Every command the main window delivers: the items of its menus, Enter and
// Esc. The numbers are the ids the window and its menu items carry.
enum class CommandId : int {
  // In a menu's layout only: a line between two items.
  Separator = 0,
  Enter = 1,
  Escape = 2,
  ShowChart = 401,
  ShowEmployees = 402,
  ShowPayees = 403,
  ShowSynonyms = 404,
  ShowCustomers = 405,
  Calculator = 406,
  JournalNotes = 407,
  InsertRecord = 409,
  InsertHelp = 410,
  ReferenceIncrement = 411,
  SignReversal = 412,
  Close = 429,
  OpenClient = 431,
  HelpContents = 455,
  About = 456,
  DeleteHelp = 457,
  PayrollCodes = 459,
  AutoComplete = 460,
  PrintJournal = 465,
  PrintLedger = 466,
  EditHelp = 467,
  UpdateEmployees = 469,
  KeysHelp = 470,
  // The id of a Done button; it closes the window as Esc does.
  Done = 501,
  ChartOfAccounts = 601,
  ClientSettings = 602,
  Customers = 603,
  Payees = 604,
  Employees = 605,
  TrialBalance = 611,
  OpenInvoices = 612,
  PayrollRegister = 613,
  YearToDateLedger = 614,
  FinancialStatements = 615,
  ReconcileBank = 616,
  ClosePeriod = 621,
  CheckAndRepair = 622,
  ImportBankStatement = 625,
};

constexpr int IdOf(CommandId command) { return static_cast<int>(command); }

// Where the focus goes once a command has run.
enum class FocusAfter {
  // Left where the command put it.
  Unchanged,
  DateField,
  // The field to resume at; none set makes it the date field.
  ResumeField,
  // The field to resume at if it is an entry field; otherwise the date
  // field, which then becomes the field to resume at.
  ResumeEntryField,
  // As ResumeEntryField, but the field to resume at is left as it was.
  ResumeEntryFieldKeepingIt,
  // The current field first (its change handling runs), then ResumeField.
  CurrentThenResumeField,
  // ResumeField, then the date field.
  ResumeFieldThenDate,
};

struct CommandEntry {
  CommandId id;
  // The item's caption in its menu, with its letter; nullptr for a command
  // that is in no menu.
  const char* menuText;
  // The status-bar text while the item is highlighted; nullptr for none.
  const char* statusText;
  void (PostingController::*run)();
  FocusAfter focusAfter;
};

// The command with that id, or nullptr.
const CommandEntry* FindCommand(int id);

// The status-bar text while a menu item is highlighted; a single blank for
// anything that is not an item with a text (popup titles, separators, the
// keys item, 0 when the menu closes).
std::string CommandStatusText(int id);

// The caption of a command's menu item ("" for an id with none).
std::string CommandMenuText(CommandId id);

// The window's menus, left to right: each a title and its items in order.
struct MenuLayout {
  const char* title;
  std::span<const CommandId> items;
};
std::span<const MenuLayout> MainMenus();
