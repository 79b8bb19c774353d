#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "demo/client_builder.h"
#include "payroll/payroll_lines.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/start_up.h"
#include "support/temp_dir.h"

namespace {

// cents * numerator / denominator to the nearest cent, an exact half to the
// even cent: the withholding as it is worked out on paper.
MoneyCents OnPaper(MoneyCents cents, std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t product = cents * numerator;
  std::int64_t quotient = product / denominator;
  const std::int64_t twice = 2 * (product % denominator);
  if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

// The rates as FICA.RAT holds them, read the way the program reads them.
FicaRates RatesFromFile(const std::string& socialSecurity, const std::string& medicare,
                        const std::string& wageBase = "168600") {
  ClientBuilder::WriteFicaRates(socialSecurity, wageBase, medicare);
  PostingSession session;
  LoadFicaRates(session);
  return session.rates;
}

// Every gross pay from 0.01 to 30,000.00, with the rates written in
// FICA.RAT as a percentage or as a fraction: each part is the rate as
// written times the gross, rounded to the cent. A rate held as the double
// nearest 1.45% is a little below it, and every gross whose medicare part
// is an exact half cent (150.00 gives 2.175) lost its even cent.
TEST(FicaWithholding, EveryGrossUpTo30000MatchesExactArithmetic) {
  TempDir temp;
  struct Case {
    const char *socialSecurity, *medicare;
    std::int64_t ssNumerator, ssDenominator, medicareNumerator, medicareDenominator;
  } cases[] = {
      {"6.2", "1.45", 62, 1000, 145, 10000},
      {"0.062", "0.0145", 62, 1000, 145, 10000},
      {"6.2E0", "145D-2", 62, 1000, 145, 10000},
      {"7.65", "2.35", 765, 10000, 235, 10000},
      {"0.0765", ".009", 765, 10000, 9, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.socialSecurity) + " / " + c.medicare);
    const FicaRates rates = RatesFromFile(c.socialSecurity, c.medicare);
    int wrong = 0;
    std::ostringstream first;
    for (MoneyCents gross = 1; gross <= 3000000; ++gross) {
      const MoneyCents expected = OnPaper(gross, c.ssNumerator, c.ssDenominator) +
                                  OnPaper(gross, c.medicareNumerator, c.medicareDenominator);
      const MoneyCents got = FicaWithholding(gross, 0, rates);
      if (got != expected && ++wrong <= 5) first << " " << gross << ": " << got << " not " << expected;
    }
    EXPECT_EQ(wrong, 0) << "first:" << first.str();
  }
}

// The social security part stops at the wage base: r * (B - Y) on paper too.
TEST(FicaWithholding, WageBaseRemainderMatchesExactArithmetic) {
  TempDir temp;
  const FicaRates rates = RatesFromFile("6.2", "1.45", "100000");
  int wrong = 0;
  for (MoneyCents yearToDate = 10000000 - 300000; yearToDate < 10000000; yearToDate += 7) {
    const MoneyCents gross = 500000;
    const MoneyCents expected = OnPaper(10000000 - yearToDate, 62, 1000) + OnPaper(gross, 145, 10000);
    if (FicaWithholding(gross, yearToDate, rates) != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// The FICA line after a gross pay of 150.00: 9.30 and 2.175, which goes to
// the even 2.18, make 11.48.
TEST(FicaWithholding, FicaLineOf150IsMinus1148) {
  TempDir temp;
  PostingSession session;
  session.rates = RatesFromFile("6.2", "1.45");
  session.employee.found = true;
  session.employee.code = "AB";
  session.employee.name = FixedText("Alice Baker", 30);
  session.employee.ficaAccount = "2100  ";
  const std::string posted = FixedText("/AB Alice Baker", 22) + " GP";
  EXPECT_EQ(PrefillPayrollFollowUp(session, posted, 15000).amount, FormatNumber("#########.##", -11.48));
}

}  // namespace
