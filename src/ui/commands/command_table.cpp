/*
 * Holds the main window's commands as data: one table ties each id to its caption, status text,
 * controller method and focus rule, and four arrays of ids lay out the menus. Nothing is run here;
 * a caller looks an entry up with FindCommand and calls its run pointer on a PostingController.
 * The menus store ids only, so captions and status texts are looked up in the table by id. A new
 * menu command therefore needs an id in CommandId, an entry in kCommands and a place in one of the
 * menu arrays.
 */
#include <algorithm>
#include <array>

#include "ui/commands/commands.h"
#include "ui/commands/posting_controller.h"

namespace {

using C = CommandId;
using F = FocusAfter;
using P = PostingController;

// Every command, with its caption, its status-bar text, what it runs and
// where the focus goes after it.
constexpr CommandEntry kCommands[] = {
    {C::Enter, nullptr, nullptr, &P::EnterCommand, F::Unchanged},
    {C::Escape, nullptr, nullptr, &P::CloseCommand, F::Unchanged},
    {C::Done, nullptr, nullptr, &P::CloseCommand, F::Unchanged},
    // File
    {C::OpenClient, "&Open Client...", "Choose another client from the client folder", &P::OpenClient, F::ResumeField},
    {C::ShowChart, "C&hart of Accounts", "Display Chart of Accounts", &P::PickAccount, F::ResumeField},
    {C::ShowEmployees, "&Employee File", "Display Employee File", &P::PickEmployee, F::CurrentThenResumeField},
    {C::ShowPayees, "&Payee File", "Display Payee File", &P::PickPayee, F::CurrentThenResumeField},
    {C::ShowSynonyms, "&Synonym File", "Display Synonym File", &P::PickSynonym, F::ResumeField},
    {C::ShowCustomers, "C&ustomer File", "Display Customer File", &P::PickCustomer, F::CurrentThenResumeField},
    {C::JournalNotes, "Journal &Notes", "Enter Journal Notes", &P::ShowJournalNotes, F::ResumeFieldThenDate},
    {C::ImportBankStatement, "&Import Bank Statement...", "Post the lines of a bank statement (a CSV file)",
     &P::ImportBankStatement, F::DateField},
    {C::PrintJournal, "Print &Journal", "Print Journal", &P::PrintJournal, F::DateField},
    {C::PrintLedger, "Print &Ledger", "Print Detail Ledger", &P::PrintLedger, F::DateField},
    {C::UpdateEmployees, "Update Employees", "Update Employee File", &P::UpdateEmployees, F::DateField},
    {C::Close, "&Close", "Exit the program - Return to the menu", &P::CloseCommand, F::Unchanged},
    // Edit
    {C::InsertRecord, "&Insert Record", "Insert a new Record within current records", &P::InsertRecord,
     F::ResumeEntryFieldKeepingIt},
    {C::ReferenceIncrement, "Increment Reference On/Off",
     "This Enables/Disables Reference field from Automatically changing", &P::FlipReferenceIncrement,
     F::Unchanged},
    {C::SignReversal, "&Reverse Sign of Amount On/Off", "Reverse Sign of Amount On/Off", &P::FlipSignReversal,
     F::Unchanged},
    {C::AutoComplete, "&Auto Complete Description Field On/Off", "Auto Complete Description Field On/Off",
     &P::FlipAutoComplete, F::Unchanged},
    {C::Calculator, "&Popup Calculator", "Call up the Popup Calculator", &P::ShowCalculator, F::ResumeField},
    // Books
    {C::ChartOfAccounts, "Chart of &Accounts...", "Add, change or delete accounts and synonyms",
     &P::RunChartMaintenance, F::ResumeField},
    {C::Customers, "C&ustomers...", nullptr, &P::RunCustomerMaintenance, F::ResumeField},
    {C::Payees, "Pa&yees...", nullptr, &P::RunPayeeMaintenance, F::ResumeField},
    {C::Employees, "&Employees...", nullptr, &P::RunEmployeeMaintenance, F::ResumeField},
    {C::ClientSettings, "&Client Settings...", "Change the client's name, period end, fiscal year end and switches",
     &P::EditClientSettings, F::ResumeField},
    {C::TrialBalance, "&Trial Balance...", "Print the Trial Balance", &P::PrintTrialBalance, F::DateField},
    {C::OpenInvoices, "&Open Invoices...", "Print the open Receivables and Payables invoices", &P::PrintOpenInvoices,
     F::DateField},
    {C::PayrollRegister, "Payroll &Register...", "Print the Payroll Register", &P::PrintPayrollRegister, F::DateField},
    {C::YearToDateLedger, "Year-to-Date &Ledger...",
     "Print each account over the fiscal year so far, with a running balance across the months",
     &P::PrintYearToDateLedger, F::DateField},
    {C::FinancialStatements, "&Financial Statements...", "Print the Balance Sheet or the Income Statement",
     &P::PrintFinancialStatements, F::DateField},
    {C::ReconcileBank, "Reconcile &Bank Account...", "Mark what the bank's statement shows and prove the balance",
     &P::ReconcileBankAccount, F::ResumeField},
    {C::CheckAndRepair, "Chec&k and Repair...",
     "Check the client's files and put right what the journal's lines decide", &P::CheckAndRepair, F::Unchanged},
    {C::ClosePeriod, "Close the &Period...", "Close the current period and start the next one", &P::ClosePeriod,
     F::Unchanged},
    // Help
    {C::HelpContents, "&Contents - Processing",
     "Help file Contents - Processing Section where Journal Posting starts", &P::ShowHelp, F::ResumeField},
    {C::DeleteHelp, "how to &Delete a Record", "Info on how to Delete a Record", &P::ShowDeleteHelp,
     F::ResumeEntryField},
    {C::InsertHelp, "how to &Insert a Record", "Info on how to Insert a Record", &P::ShowInsertHelp,
     F::ResumeEntryField},
    {C::PayrollCodes, "&the Payroll Codes", "Display the Payroll Codes", &P::ShowPayrollCodes, F::ResumeField},
    {C::EditHelp, "&Edit (change) a transaction", "Edit (change) a transaction", &P::ShowEditHelp, F::ResumeField},
    {C::KeysHelp, "&Keys", nullptr, &P::ShowKeysHelp, F::ResumeField},
    {C::About, "&About", "About the program", &P::ShowAbout, F::CurrentThenResumeField},
};

// The order here is the order on screen, whatever the order in kCommands. An id listed without a
// table entry would get an empty caption from CommandMenuText. The letters marked with & differ
// within this menu (C&hart takes H because &Close has C), and a new caption should keep them
// apart, since a shared letter no longer picks one item.
constexpr CommandId kFileMenu[] = {C::OpenClient,   C::Separator,     C::ShowChart,    C::ShowEmployees, C::ShowPayees,       C::ShowSynonyms,
                                   C::ShowCustomers, C::Separator,    C::JournalNotes,     C::ImportBankStatement, C::Separator,
                                   C::PrintJournal, C::PrintLedger,   C::Separator,        C::UpdateEmployees,
                                   C::Separator,    C::Close};
// The three On/Off items flip a setting and leave the focus alone, while Insert Record and the
// calculator send it back to an entry field; the focus rule comes from the table, not from the
// place in the menu.
constexpr CommandId kEditMenu[] = {C::InsertRecord, C::Separator,    C::ReferenceIncrement, C::SignReversal,
                                   C::AutoComplete, C::Separator,    C::Calculator};
// The work on the client's books beyond posting.
constexpr CommandId kBooksMenu[] = {C::ChartOfAccounts, C::Customers,       C::Payees,    C::Employees,
                                    C::ClientSettings,  C::Separator,       C::TrialBalance, C::OpenInvoices,
                                    C::PayrollRegister, C::YearToDateLedger, C::FinancialStatements, C::Separator, C::ReconcileBank, C::Separator, C::CheckAndRepair,
                                    C::ClosePeriod};
// These ids also need entries in kCommands, where most of them return to the field to resume at,
// so reading help does not lose the user's place in the line being typed.
constexpr CommandId kHelpMenu[] = {C::HelpContents, C::DeleteHelp, C::InsertHelp, C::PayrollCodes,
                                   C::EditHelp,     C::KeysHelp,   C::Separator,  C::About};

// Each layout holds a span, which points at its array without copying it. The arrays have static
// storage, so the spans stay valid for the whole run; an array local to a function could not be
// used this way.
constexpr MenuLayout kMenus[] = {
    {"&File", kFileMenu}, {"&Edit", kEditMenu}, {"&Books", kBooksMenu}, {"&Help", kHelpMenu}};

}  // namespace

// Searches from the top and returns the first match, so an id entered twice would hide its second
// entry. The pointer leads into the constant table: the caller must not free it, and it stays
// valid for the whole run.
const CommandEntry* FindCommand(int id) {
  // Ids are compared as plain numbers, so a caller can pass a number that matches no CommandId,
  // such as 500, and simply get nullptr.
  const auto* found =
      std::find_if(std::begin(kCommands), std::end(kCommands), [id](const CommandEntry& c) { return IdOf(c.id) == id; });
  return found == std::end(kCommands) ? nullptr : found;
}

// Two cases fall back to the blank: an id without an entry, and an entry whose statusText is
// nullptr. So 401 gives "Display Chart of Accounts", while 603 (Customers) has an entry but no
// text and gives " ". Checking the pointer matters, since building a std::string from nullptr is
// undefined.
std::string CommandStatusText(int id) {
  const CommandEntry* command = FindCommand(id);
  return command && command->statusText ? command->statusText : " ";
}

// The caption comes back with its & still in it, "&Close" for Close, so a caller that shows it
// outside a menu has to take the mark out. Enter, Escape and Done have entries but a null caption,
// and Separator has no entry; all four give "".
std::string CommandMenuText(CommandId id) {
  const CommandEntry* command = FindCommand(IdOf(id));
  return command && command->menuText ? command->menuText : "";
}

std::span<const MenuLayout> MainMenus() { return kMenus; }
