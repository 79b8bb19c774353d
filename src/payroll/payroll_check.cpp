#include "payroll/payroll_check.h"

#include "records/format_number.h"
#include "records/numeric_text.h"

namespace {

MoneyCents CentsOf(const std::string& text) { return CentsFromDouble(NumericValue(text)); }

// A rate times a wage, negated and taken to the cent at once.
MoneyCents Withheld(float rate, MoneyCents wages) {
  return CentsFromDouble(-(static_cast<double>(rate) * DoubleFromCents(wages)));
}

}  // namespace

PayrollCheck ComputePayrollCheck(const PayrollCheckInput& input, MoneyCents yearToDateGross,
                                 MoneyCents wageBase) {
  PayrollCheck check;
  check.wages = CentsOf(input.grossPay) + CentsOf(input.tips);

  check.socialSecurityWages = check.wages;
  if (yearToDateGross + check.wages > wageBase) {
    MoneyCents room = wageBase - yearToDateGross;
    check.socialSecurityWages = room > 0 ? room : 0;
  }

  check.socialSecurity = Withheld(kPayrollSocialSecurityRate, check.socialSecurityWages);
  check.medicare = Withheld(kPayrollMedicareRate, check.wages);
  check.fica = check.socialSecurity + check.medicare;
  check.net = check.fica + check.wages + CentsOf(input.federal) + CentsOf(input.state) +
              CentsOf(input.deduction);
  return check;
}

std::string PayrollAmountText(MoneyCents cents) {
  return FormatNumber("#.00", DoubleFromCents(cents));
}
