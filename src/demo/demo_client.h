#pragma once
#include <string>

// Writes a complete demonstration client into directory (relative to the
// working directory; created when missing): settings, chart with synonyms,
// employees, payees, customers, posted lines, plus FICA.RAT (only when
// missing) and the withholding tables the employees need in the working
// directory. Returns false when a file could not be written.
bool WriteDemoClient(const std::string& directory);
