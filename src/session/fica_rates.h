#pragma once

#include "records/decimal_rate.h"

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
};
