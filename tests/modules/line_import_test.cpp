// The figures of an import as bank files write them: dates in the map's
// format and amounts with their signs, separators and decimal marks.

#include <gtest/gtest.h>

#include "modules/import/import_map.h"
#include "modules/import/line_import.h"

namespace {

struct DateCase {
  const char* text;
  const char* format;
  const char* mmddyy;  // nullptr: refused
};

TEST(ImportDate, ReadsEachFormatAndRefusesWhatIsNoDay) {
  const DateCase cases[] = {
      {"06/03/2024", "MM/DD/YYYY", "060324"},
      {"6/3/2024", "MM/DD/YYYY", "060324"},       // one digit beside a separator
      {"2024-06-03", "YYYY-MM-DD", "060324"},
      {"2024-6-3", "YYYY-MM-DD", "060324"},
      {"03.06.2024", "DD.MM.YYYY", "060324"},
      {"240603", "YYMMDD", "060324"},
      {"24063", "YYMMDD", nullptr},               // no separator: full widths only
      {"02/29/2024", "MM/DD/YYYY", "022924"},     // leap year
      {"02/29/2023", "MM/DD/YYYY", nullptr},
      {"02/29/1900", "MM/DD/YYYY", nullptr},      // a century is no leap year ...
      {"02/29/2000", "MM/DD/YYYY", "022900"},     // ... unless it divides by 400
      {"13/01/2024", "MM/DD/YYYY", nullptr},
      {"06/31/2024", "MM/DD/YYYY", nullptr},
      {"06/03/24", "MM/DD/YYYY", nullptr},        // a short year is not YYYY
      {"06-03-2024", "MM/DD/YYYY", nullptr},      // the separators must match
      {"06/03/2024 ", "MM/DD/YYYY", nullptr},     // nothing may follow
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " as " + c.format);
    ImportDate date;
    const bool read = ReadImportDate(c.text, c.format, date);
    ASSERT_EQ(read, c.mmddyy != nullptr);
    if (read) {
      EXPECT_EQ(date.mmddyy, c.mmddyy);
    }
  }
  EXPECT_FALSE(IsDateFormat("MM/DD"));        // no year
  EXPECT_FALSE(IsDateFormat("MM/DD/YYYY/DD"));  // two days
  EXPECT_FALSE(IsDateFormat("MMM DD YYYY"));
}

struct AmountCase {
  const char* text;
  char decimal;
  MoneyCents cents;  // when read
  const char* refusal;  // nullptr: read
};

TEST(ImportAmount, ReadsBankFiguresExactlyAndRefusesTheRest) {
  const AmountCase cases[] = {
      {"1234.56", '.', 123456, nullptr},
      {"-1,234.56", '.', -123456, nullptr},
      {"(89.99)", '.', -8999, nullptr},
      {"+$5", '.', 500, nullptr},
      {"0.1", '.', 10, nullptr},
      {"-.5", '.', -50, nullptr},
      {"1.234,56", ',', 123456, nullptr},
      {"-400,5", ',', -40050, nullptr},
      {"2147483647.99", '.', 214748364799, nullptr},   // the largest the books hold
      {"-2147483647.99", '.', -214748364799, nullptr},
      {"2147483648.00", '.', 0, "beyond the largest amount"},
      {"99999999999999999999", '.', 0, "beyond the largest amount"},
      {"1.005", '.', 0, "more than two decimals"},
      {"12.3x", '.', 0, "is not an amount"},
      {"1,234.56", ',', 0, "more than two decimals"},  // the comma is the decimal mark here
      {"(-5)", '.', 0, "is not an amount"},
      {"1.2.3", '.', 0, "is not an amount"},
      {"-", '.', 0, "is not an amount"},
      {",5", '.', 0, "is not an amount"},
      // Thousands marks stand between groups of three digits. Anything else
      // is a figure written with the other decimal mark, or no figure.
      {"1,23", '.', 0, "is not an amount"},      // 1.23 written with a decimal comma
      {"1.50", ',', 0, "is not an amount"},      // 1,50 written with a decimal point
      {"1,2,3", '.', 0, "is not an amount"},
      {"12,3456.00", '.', 0, "is not an amount"},
      {"1234,567.00", '.', 0, "is not an amount"},
      {"1,234,567.00", '.', 123456700, nullptr},
      {"12,345", '.', 1234500, nullptr},
      {"1.000.000", ',', 100000000, nullptr},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.text);
    MoneyCents cents = -1;
    std::string reason;
    const bool read = ReadImportAmount(c.text, c.decimal, cents, reason);
    ASSERT_EQ(read, c.refusal == nullptr) << reason;
    if (read)
      EXPECT_EQ(cents, c.cents);
    else
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
  }
}

// A bank map's rules keep their order and lines; a text may hold the arrow.
TEST(ImportMapFile, RulesKeepTheirOrderAndTheLastArrowDivides) {
  ImportMap map;
  const auto problems = ParseImportMap(
      "# statement\r\ndate = Date\ndescription = 3\namount = Amount\nbank-account = 1010\n"
      "rule = A->B -> 5000\nRULE = \" ATM \" -> CASH\ndefault = 6100\nbalance = no\ndelimiter = tab\n",
      map);
  ASSERT_TRUE(problems.empty()) << problems.front().reason;
  ASSERT_EQ(map.rules.size(), 2u);
  EXPECT_EQ(map.rules[0].text, "A->B");
  EXPECT_EQ(map.rules[0].account, "5000");
  EXPECT_EQ(map.rules[0].line, 6);
  EXPECT_EQ(map.rules[1].text, " ATM ");
  EXPECT_EQ(map.description.number, 3);
  EXPECT_EQ(map.date.name, "Date");
  EXPECT_FALSE(map.balance);
  EXPECT_EQ(map.delimiter, '\t');
}

}  // namespace
