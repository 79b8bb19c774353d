#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "payroll/employee_record.h"
#include "records/money.h"
#include "session/client_settings.h"
#include "session/posting_session.h"

// Everything a report reads of one client, read once: the settings, the
// period's lines, the chart, the customers, payees, their invoices and the
// employees. The files are opened for the read and closed again before the
// load returns; nothing is written.

struct BookAccount {
  std::string number;  // the 6-character key of its COA.NDX entry
  int recordNumber = 0;
  CoaRecord record;
};

// An account as a report of balances reads it: its number, description and
// codes as stored (blanks kept) and the four figures of its GLCOA record,
// without the record's bytes or any string of its own.
struct ChartAccount {
  char number[6];  // the key of its COA.NDX entry
  char description[30];
  char codes[27];
  MoneyCents periodDebits = 0;
  MoneyCents periodCredits = 0;
  MoneyCents priorPeriodAdjustments = 0;
  MoneyCents balanceForward = 0;

  std::string_view Number() const { return {number, sizeof number}; }
  std::string_view Description() const { return {description, sizeof description}; }
  std::string_view Codes() const { return {codes, sizeof codes}; }
};

struct BookCustomer {  // a customer or a payee
  std::string code;    // the 6-character key of its index entry
  std::string name;
  MoneyCents balance = 0;
};

struct BookEmployee {
  std::string code;  // index key, blanks removed
  std::string name;
};

struct ClientBooks {
  std::string clientDirectory;
  std::string clientName;  // CLIENT record 1, first 35 characters, blanks removed
  ClientSettings settings;
  std::vector<PostedLine> lines;     // line n at lines[n - 1]
  MoneyCents controlTotal = 0;       // the journal total of GLTRAN.CTL, as the window shows it
  MoneyCents referenceTotal = 0;     // as the window shows it
  std::vector<BookAccount> accounts;  // in account order, deleted ones left out
  std::vector<ChartAccount> chartAccounts;  // the same, read as kBookChartFigures reads them
  int chartEntriesPastEnd = 0;  // entries of COA.NDX naming a record past GLCOA's end (a damaged chart)
  std::vector<BookCustomer> customers, payees;  // in code order
  std::vector<InvoiceRecord> receivables, payables;  // in file order
  std::vector<BookEmployee> employees;  // in code order

  // The settings as the chart's balance rule reads them.
  std::shared_ptr<const PostingSession> rules;

  // The account whose number is the 6-character key, or nullptr.
  const BookAccount* FindAccount(const std::string& number6) const;
  // The figure the window's balance line shows for the account.
  MoneyCents Balance(const BookAccount& account) const;
  MoneyCents Balance(const ChartAccount& account) const;
  // The balance forward as that figure counts it (zero for an income
  // statement account in the first period of the fiscal year).
  MoneyCents CountedBalanceForward(const BookAccount& account) const;
};

// The parts of the books a load reads (the settings always).
enum BookPart : unsigned {
  kBookLines = 1,      // GLTRAN, GLTRAN.CTL
  kBookChart = 2,      // GLCOA, COA.NDX
  kBookParties = 4,    // customers, payees and their invoices
  kBookEmployees = 8,  // EMPLOYEE.FIL, EMPLOYEE.IDX
  kAllBookParts = 15,
  // GLCOA, COA.NDX read into chartAccounts only: what a report of
  // balances needs, for a fraction of the work of kBookChart.
  kBookChartFigures = 16,
};

// Reads the client (as part of change, when one is given). False, with a
// message naming what failed, when the journal store cannot be read.
bool LoadClientBooks(const std::string& clientDirectory, ClientBooks& books, std::string& error,
                     unsigned parts = kAllBookParts, FileTransaction* change = nullptr);

// "mmddyy" as mm/dd/yy ("" stays "").
std::string ShownDate(const std::string& mmddyy);
