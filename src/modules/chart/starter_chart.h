#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/account_kind.h"
#include "ledger/coa_record.h"

class FileTransaction;

// The chart a new client starts with.
enum class StarterChart {
  Empty,     // no account: the user builds the chart
  Standard,  // the standard chart of a small service business
};

// One account of a starter chart.
struct StarterAccount {
  const char* number;
  const char* description;
  AccountKind kind;
  bool postable;  // false: a heading
};

// The standard chart: headings and accounts in ascending number order, with
// a retained earnings account and the accounts the payroll lines post to
// (gross pay expense, FICA, federal and state withholding).
const std::vector<StarterAccount>& StandardChart();
// Where the income-statement accounts of the standard chart begin: the
// first income account of a client that starts with it.
inline constexpr const char* kStandardFirstIncomeAccount = "4000";
// Accounts of the standard chart that the payroll set-up of an employee
// names.
inline constexpr const char* kStandardGrossPayAccount = "5010";
inline constexpr const char* kStandardFicaAccount = "2110";
inline constexpr const char* kStandardFederalAccount = "2120";
inline constexpr const char* kStandardStateAccount = "2130";
inline constexpr const char* kStandardRetainedEarningsAccount = "3900";

// The GLCOA record of a new account: its number and description padded,
// the 27 codes as given, nothing posted and every other byte zero.
CoaRecord NewAccountRecord(const std::string& number, const std::string& description, const std::string& codes);

// Appends the accounts to GLCOA and their entries to COA.NDX, one write to
// each file, numbering them on from the last record of GLCOA. The index
// stays in key order when the accounts come in ascending number order after
// every account already in it. Written as part of change, the caller's
// (nullptr: straight to the files, for a client being built outside any
// change); false when a file could not be opened or written. firstRecord,
// when given, receives the GLCOA record number of the first account.
bool AppendAccounts(FileTransaction* change, const std::string& clientDirectory, const std::vector<CoaRecord>& accounts,
                    std::int64_t* firstRecord = nullptr);

// Appends the accounts of a starter chart (the Empty chart writes nothing)
// as part of change.
bool AppendStarterChart(FileTransaction& change, const std::string& clientDirectory, StarterChart chart);
