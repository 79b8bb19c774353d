/*
 * Moves a client's employees out to CSV and in from it. The work of a run is left to
 * RunTransferCommand, which gets a fixed description of the command together with the arguments;
 * the two functions named in that description do the export and the import.
 */
#include "books/employee_commands.h"

#include "books/transfer_command.h"
#include "modules/employees/employee_transfer.h"

namespace {

// Nothing in this file enforces the columns and ranges told here, so a change to what the import
// accepts has to be repeated in this text.
constexpr const char* kEmployeesUsage =
    "Usage: journal-books employees export DIR\n"
    "       journal-books employees import DIR FILE\n"
    "\n"
    "export writes the employees of client DIR (EMPLOYEE.FIL) as CSV on standard\n"
    "output, in code order. import reads FILE (- for standard input): employees\n"
    "already there are updated by code and keep their period-to-date and\n"
    "year-to-date totals; the others are added.\n"
    "\n"
    "The CSV has the header\n"
    "  code,name,gross_pay_account,fica_account,federal_account,state_account,\n"
    "  filing_status,allowances,pay_frequency,state_code,standard_gross_pay,\n"
    "  fixed_federal,fixed_state\n"
    "(on one line). code 1 to 6 capitals, digits or - . _ # & +; name at most 30\n"
    "characters, not empty; the four accounts postable accounts of the chart\n"
    "(the state account may be empty); filing_status one capital or digit (S, M,\n"
    "H); allowances 0 to 9; pay_frequency W, B, S, M or N; state_code two\n"
    "capitals; the three amounts plain decimals from 0 to 32767.99. Every row is\n"
    "checked first: when any row is wrong nothing is written and each wrong row\n"
    "is named with its line number. A withholding table the payroll lines would\n"
    "need and that is missing is named, and the import is made.\n"
    "The CSV is UTF-8 both ways (an import may start with a byte-order mark).\n";

// The values are matched by position: command name, usage, the noun for one record, then the
// export function before the import function.
const TransferCommand kEmployees{"employees", kEmployeesUsage, "employee", ExportEmployeeCsv, ImportEmployeeCsv};

}  // namespace

int RunEmployeesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunTransferCommand(kEmployees, args, out, err);
}
