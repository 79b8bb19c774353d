#include "payroll/payroll_check.h"

#include <algorithm>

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
  // A wage base beyond the money range (a damaged FICA.RAT) limits nothing.
  wageBase = std::clamp(wageBase, kMinMoneyCents, kMaxMoneyCents);
  // Typed figures beyond the money range (or a damaged year-to-date gross)
  // make the figures that take them damaged: shown so, and refused when
  // posted.
  check.wages = ShownSum(CentsOf(input.grossPay), CentsOf(input.tips));
  if (!InMoneyRange(check.wages) || !InMoneyRange(yearToDateGross)) {
    check.socialSecurityWages = check.socialSecurity = check.medicare = check.fica = check.net = kDamagedCents;
    check.wages = kDamagedCents;
    return check;
  }

  check.socialSecurityWages = check.wages;
  if (yearToDateGross + check.wages > wageBase) {  // both in range: no overflow
    MoneyCents room = wageBase - yearToDateGross;
    check.socialSecurityWages = room > 0 ? room : 0;
  }

  check.socialSecurity = Withheld(kPayrollSocialSecurityRate, check.socialSecurityWages);
  check.medicare = Withheld(kPayrollMedicareRate, check.wages);
  check.fica = ShownSum(check.socialSecurity, check.medicare);
  for (MoneyCents part : {check.fica, check.wages, CentsOf(input.federal), CentsOf(input.state), CentsOf(input.deduction)})
    check.net = ShownSum(check.net, part);
  return check;
}

std::string PayrollAmountText(MoneyCents cents) {
  return FormatNumber("#.00", DoubleFromCents(cents));
}
