#pragma once

#include "records/decimal_rate.h"

// What start-up found of FICA.RAT: a file that gives no rates makes every
// FICA line 0.00, which the payroll lines then say.
enum class FicaRatesFile {
  Read,        // the rates as the file gives them
  Missing,     // neither the working directory nor the installed data had it
  Unreadable,  // it could not be opened (a link, a directory, no permission)
  Empty,       // no bytes
  NoRates,     // both the social security and the medicare rate are 0
};

// Record 1 of FICA.RAT (40 bytes, every field a number written as text).
// The two rates are fractions here (a stored percentage is divided by 100),
// held exactly as written so that the withholding rounds as on paper.
struct FicaRates {
  DecimalRate socialSecurityRate;     // offset 0, width 6
  double secondRate = 0;              // offset 6, width 6 (not used)
  double socialSecurityWageBase = 0;  // offset 12, width 8, dollars
  DecimalRate medicareRate;           // offset 20, width 6
  double fifthRate = 0;               // offset 26, width 6 (not used)
  double medicareWageBase = 999999999.99;  // offset 32, width 8; 0 becomes 999,999,999.99
  FicaRatesFile file = FicaRatesFile::Read;
};
