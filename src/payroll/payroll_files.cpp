/*
 * Checks the rate file and the withholding tables a payroll line depends on and words each problem
 * as a sentence for the user. The FICA result comes from the status already held in FicaRates,
 * while the tables are looked up on disk at each call. PayrollFileProblems joins both, FICA first,
 * then federal, then state; an empty list means no problem was found.
 */
#include "payroll/payroll_files.h"

#include <filesystem>

#include "payroll/payroll_lines.h"
#include "payroll/withholding.h"
#include "records/client_path.h"
#include "records/data_directory.h"

namespace {

// A table holds at least one bracket when it is at least one record long.
std::vector<PayrollFileProblem> TableProblem(const char* kind, const std::string& name) {
  const std::string table = "The " + std::string(kind) + " withholding table ";
  // The name is built from employee fields, so it is checked before it becomes part of a path.
  if (!IsSafeFileName(name)) return {{name, table + "cannot be named from these fields."}};
  std::error_code error;
  const std::filesystem::path path = ResolveSuitePath(SharedFilePath(name));
  if (!std::filesystem::is_regular_file(path, error))
    return {{name, table + name + " is missing; its withholding will be 0."}};
  // On failure file_size returns the largest possible value, which passes the size test, so error
  // must be tested as well. It is read after the call because || evaluates left to right.
  if (std::filesystem::file_size(path, error) < WithholdingRecord::kSize || error)
    return {{name, table + name + " holds no brackets; its withholding will be 0."}};
  return {};
}

}  // namespace

std::vector<PayrollFileProblem> FicaRatesProblems(const FicaRates& rates) {
  const std::string file = "The FICA rate file FICA.RAT ";
  const std::string cost = "; the FICA lines will be 0.00.";
  switch (rates.file) {
    case FicaRatesFile::Read: return {};
    case FicaRatesFile::Missing: return {{"FICA.RAT", file + "is missing" + cost}};
    case FicaRatesFile::Unreadable: return {{"FICA.RAT", file + "could not be read" + cost}};
    case FicaRatesFile::Empty: return {{"FICA.RAT", file + "is empty" + cost}};
    case FicaRatesFile::NoRates: return {{"FICA.RAT", file + "gives no social security or medicare rate" + cost}};
  }
  // Reached when the status is none of the listed values; it reports no problem.
  return {};
}

std::vector<PayrollFileProblem> WithholdingTableProblems(std::string_view payFrequency, std::string_view filingStatus,
                                                         std::string_view stateCode, bool standardPay) {
  // Example: frequency "W" without standard pay goes on to check both tables; "W" with standard
  // pay returns here.
  if (!ComputesWithholding(payFrequency) || standardPay) return {};
  std::vector<PayrollFileProblem> problems = TableProblem("federal", FederalTableName(filingStatus));
  // Each call gives at most one problem, so a pay setup yields two at most.
  for (PayrollFileProblem& p : TableProblem("state", StateTableName(stateCode, filingStatus)))
    problems.push_back(std::move(p));
  return problems;
}

std::vector<PayrollFileProblem> PayrollFileProblems(const FicaRates& rates, const CurrentEmployee& employee,
                                                    bool withholdingTables) {
  std::vector<PayrollFileProblem> problems = FicaRatesProblems(rates);
  if (!withholdingTables) return problems;
  for (PayrollFileProblem& p :
       WithholdingTableProblems(employee.payFrequency, employee.filingStatus, employee.stateCode, employee.hasStandardPay))
    problems.push_back(std::move(p));
  return problems;
}
