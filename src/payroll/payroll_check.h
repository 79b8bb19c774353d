#pragma once
#include <string>

#include "records/money.h"

// The amounts of one pay check as typed into the payroll dialog. Withholdings
// and the deduction are typed with the sign they are posted with (negative).
struct PayrollCheckInput {
  std::string grossPay;
  std::string tips;
  std::string federal;
  std::string state;
  std::string deduction;
};

// What the dialog computes from them, all in cents.
struct PayrollCheck {
  MoneyCents wages = 0;                 // gross pay + tips
  MoneyCents socialSecurityWages = 0;   // the part of the wages up to the wage base
  MoneyCents socialSecurity = 0;        // negative: withheld
  MoneyCents medicare = 0;              // negative: withheld
  MoneyCents fica = 0;                  // social security + medicare
  MoneyCents net = 0;                   // the net check
};

// The dialog's own rates. They are single-precision constants, so 0.062
// acts as 0.0619999989867 and 0.0145 as 0.0144999996; this is what makes a
// gross pay of 12.50 withhold 0.77 and not 0.78.
inline constexpr float kPayrollSocialSecurityRate = 0.062f;
inline constexpr float kPayrollMedicareRate = 0.0145f;

// yearToDateGross is the employee file's year-to-date gross alone (lines
// posted in this period do not count); wageBase is the social security wage
// base. Each text is read as a number and taken to the cent on its own.
PayrollCheck ComputePayrollCheck(const PayrollCheckInput& input, MoneyCents yearToDateGross,
                                 MoneyCents wageBase);

// An amount as the dialog shows it: the mask "#.00".
std::string PayrollAmountText(MoneyCents cents);
