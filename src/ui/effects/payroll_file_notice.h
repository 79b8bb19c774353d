#pragma once

struct UiContext;

inline constexpr const char* kPayrollFilesTitle = "Payroll files";

// Names, in one message, the shared payroll files that would make the
// amounts of the payroll line being made 0.00 (FICA.RAT, and the
// withholding tables when the line is entered line by line), each file once
// in a run. The line is made all the same.
void NameMissingPayrollFiles(UiContext& ui, bool withholdingTables);
