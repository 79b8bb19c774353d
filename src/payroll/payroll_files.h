#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "session/current_employee.h"
#include "session/fica_rates.h"

// The shared files of the working directory whose absence makes a payroll
// line's amounts 0.00: FICA.RAT for the FICA line and the withholding
// tables for the federal and state lines. The window names them when a
// payroll line is made and the employee maintenance when an employee is
// saved, from the same sentences.
struct PayrollFileProblem {
  std::string file;      // "FICA.RAT", "FEDS.tbl"
  std::string sentence;  // what is wrong with it and what it costs
  bool operator==(const PayrollFileProblem&) const = default;
};

// FICA.RAT as start-up found it; none when it gave rates.
std::vector<PayrollFileProblem> FicaRatesProblems(const FicaRates& rates);

// The withholding tables the computed withholding of such pay reads that
// are missing or hold no brackets (here or in the installed data). Only
// frequencies that compute withholding need them, and only without
// standard pay (its fixed amounts replace the computed ones).
std::vector<PayrollFileProblem> WithholdingTableProblems(std::string_view payFrequency, std::string_view filingStatus,
                                                         std::string_view stateCode, bool standardPay);

// Every problem of the files a payroll line of the employee would read:
// FICA.RAT, and the tables when the line is entered line by line (the
// payroll dialog takes the withholdings as typed).
std::vector<PayrollFileProblem> PayrollFileProblems(const FicaRates& rates, const CurrentEmployee& employee,
                                                    bool withholdingTables);
