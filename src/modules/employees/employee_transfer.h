#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/employees/employee_books.h"
#include "modules/maintenance/csv_import.h"

// The employees as CSV, one row per employee in code order, the fields of
// the employee dialog:
//   code,name,gross_pay_account,fica_account,federal_account,state_account,
//   filing_status,allowances,pay_frequency,state_code,standard_gross_pay,
//   fixed_federal,fixed_state
// (on one line). The totals of the employee update are not part of it.
std::vector<std::string> EmployeeCsvColumns();

std::string ExportEmployeeCsv(const ClientAccess& access);
// Updates the employees there by code and adds the rest, as one
// all-or-nothing change, with the checks of the dialog; each keeps its
// totals and every byte the CSV does not name. Missing withholding tables
// are told in the change's warning, one sentence per employee.
ImportResult ImportEmployeeCsv(const ClientAccess& access, std::string_view csv);
