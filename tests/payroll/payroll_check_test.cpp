#include "payroll/payroll_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

namespace {

constexpr MoneyCents kWageBase = 16860000;  // 168,600.00

struct CheckCase {
  const char* name;
  PayrollCheckInput input;
  MoneyCents yearToDate;
  MoneyCents socialSecurityWages, socialSecurity, medicare, fica, net;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class PayrollCheckCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PayrollCheckCases, ComputesEachPartToTheCent) {
  const CheckCase& c = GetParam();
  PayrollCheck check = ComputePayrollCheck(c.input, c.yearToDate, kWageBase);
  EXPECT_EQ(check.socialSecurityWages, c.socialSecurityWages);
  EXPECT_EQ(check.socialSecurity, c.socialSecurity);
  EXPECT_EQ(check.medicare, c.medicare);
  EXPECT_EQ(check.fica, c.fica);
  EXPECT_EQ(check.net, c.net);
}

// Each part is rounded on its own with the single-precision rates; exact
// rates would give -0.78 and -0.96 for 12.50 and -0.44 for the medicare of 30.00.
INSTANTIATE_TEST_SUITE_P(
    Payroll, PayrollCheckCases,
    ::testing::Values(
        CheckCase{"SmallGross", {"12.50", "", "", "", ""}, 0, 1250, -77, -18, -95, 1155},
        CheckCase{"MedicareRoundsDown", {"30.00", "", "", "", ""}, 100000, 3000, -186, -43,
                  -229, 2771},
        // Already above the base: medicare alone.
        CheckCase{"AboveBase", {"1000.00", "", "", "", ""}, 17000000, 0, 0, -1450, -1450,
                  98550},
        // Crossing the base: only the 600.00 up to it bear social security.
        CheckCase{"CrossingBase", {"1000.00", "", "", "", ""}, 16800000, 60000, -3720, -1450,
                  -5170, 94830},
        // Reaching the base exactly is not exceeding it.
        CheckCase{"ReachingBase", {"1000.00", "", "", "", ""}, 16760000, 100000, -6200, -1450,
                  -7650, 92350},
        // Tips count as wages even with no gross pay.
        CheckCase{"TipsAlone", {"", "50", "", "", ""}, 0, 5000, -310, -72, -382, 4618},
        CheckCase{"TipsAndGross", {"100", "20.00", "", "", ""}, 0, 12000, -744, -174, -918,
                  11082},
        // Withholdings are typed negative and added as typed.
        CheckCase{"NetWithFederal", {"1000.00", "", "-120.00", "", ""}, 0, 100000, -6200, -1450,
                  -7650, 80350},
        CheckCase{"NetWithAllDeductions", {"1000.00", "", "-120", "-35.5", "-10.25"}, 0, 100000,
                  -6200, -1450, -7650, 75775},
        // Texts read the program's way: a leading number, else zero.
        CheckCase{"TextsReadAsNumbers", {" 12.5xyz", "abc", "", "", ""}, 0, 1250, -77, -18,
                  -95, 1155}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// A single-precision rate times a wage in cents, worked out exactly (the
// float is significand * 2^-k) and rounded to the cent, a half to even.
MoneyCents ExactFloatPart(float rate, MoneyCents cents) {
  int exponent = 0;
  const double fraction = std::frexp(static_cast<double>(rate), &exponent);
  const auto significand = static_cast<std::int64_t>(std::ldexp(fraction, 24));
  const int shift = 24 - exponent;
  const std::int64_t product = significand * cents;
  std::int64_t quotient = product >> shift;
  const std::int64_t remainder = product - (quotient << shift);
  const std::int64_t half = std::int64_t{1} << (shift - 1);
  if (remainder > half || (remainder == half && quotient % 2 != 0)) ++quotient;
  return quotient;
}

std::string AmountText(MoneyCents cents) {
  std::string hundredths = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (hundredths.size() == 1 ? "0" : "") + hundredths;
}

// The dialog's live FICA for every gross pay from 0.01 to 30,000.00 is its
// single-precision rates applied exactly and each part rounded to the cent:
// the double arithmetic on the way never tips a part across a half cent.
TEST(PayrollCheck, LiveFicaOfEveryGrossUpTo30000IsExact) {
  int wrong = 0;
  std::ostringstream first;
  for (MoneyCents gross = 1; gross <= 3000000; ++gross) {
    const PayrollCheck check = ComputePayrollCheck({AmountText(gross), "", "", "", ""}, 0, kWageBase);
    const MoneyCents socialSecurity = -ExactFloatPart(kPayrollSocialSecurityRate, gross);
    const MoneyCents medicare = -ExactFloatPart(kPayrollMedicareRate, gross);
    if ((check.socialSecurity != socialSecurity || check.medicare != medicare ||
         check.fica != socialSecurity + medicare) &&
        ++wrong <= 5)
      first << " " << gross << ": " << check.fica << " not " << socialSecurity + medicare;
  }
  EXPECT_EQ(wrong, 0) << "first:" << first.str();
}

TEST(PayrollAmountText, UsesTheTwoDecimalMask) {
  EXPECT_EQ(PayrollAmountText(-95), "-0.95");
  EXPECT_EQ(PayrollAmountText(80350), "803.50");
  EXPECT_EQ(PayrollAmountText(0), "0.00");
  EXPECT_EQ(PayrollAmountText(-765000), "-7650.00");
}

}  // namespace
