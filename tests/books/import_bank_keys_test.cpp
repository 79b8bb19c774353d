// journal-books import with the bank map's further keys: rules by regular
// expression with sign and amount conditions, defaults by sign,
// descriptions built from columns, the bank account from a column, rows
// skipped by a condition, second postings, times of day, currencies, and
// bank descriptions that start with a routing character. Each case's lines
// are worked out by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_fixture.h"
#include "records/fixed_text.h"
#include "modules/maintenance/field_checks.h"
#include "records/money.h"
#include "store/gltran_record.h"

namespace {

using namespace import_test;

// The lines from 4 on (the client has three), one a line:
// date|reference|description|account|amount, the texts without their
// trailing blanks, the account without blanks.
std::string LinesFrom4(const std::string& directory = "DEMO") {
  std::string lines;
  const int count = StoredCount(directory);
  for (int n = 4; n <= count; ++n) {
    const GlTranRecord r = StoredLine(directory, n);
    lines += r.date + "|" + TrimRightBlanks(r.reference) + "|" + TrimRightBlanks(r.description) + "|" +
             TrimBlanks(r.account) + "|" + MoneyText(static_cast<MoneyCents>(r.amount * 100 + (r.amount < 0 ? -0.5 : 0.5))) +
             "\n";
  }
  return lines;
}

constexpr const char* kBank =
    "date = Date\n"
    "date-format = MM/DD/YYYY\n"
    "description = Text\n"
    "amount = Amount\n"
    "bank-account = CASH\n";

struct KeyCase {
  const char* name;
  std::string map;  // after kBank unless full
  std::string csv;
  std::string lines;  // expected, from line 4 on
  bool full = false;  // the map is whole, without kBank
};

TEST_F(ImportTest, EachBankKeyPostsTheLinesWorkedOut) {
  const std::vector<KeyCase> cases = {
      {"a pattern with a sign condition; money in falls to the default",
       "match = ^acme.*(inv|bill) -> 5100 out\ndefault = 5000\n",
       "Date,Text,Amount\n06/03/2024,ACME Bill 12,-10.00\n06/04/2024,Acme bill refund,5.00\n",
       "060324||ACME Bill 12|5100|10.00\n060324||ACME Bill 12|1000|-10.00\n"
       "060424||Acme bill refund|5000|-5.00\n060424||Acme bill refund|1000|5.00\n"},
      {"rule and match lines are tried in file order: the first that matches wins",
       "rule = acme -> 2000\nmatch = ^ACME -> 5100\nmatch = bill -> 2100\n",
       "Date,Text,Amount\n06/03/2024,ACME Bill,-10.00\n06/03/2024,Other bill,-1.00\n",
       "060324||ACME Bill|2000|10.00\n060324||ACME Bill|1000|-10.00\n"
       "060324||Other bill|2100|1.00\n060324||Other bill|1000|-1.00\n"},
      {"a pattern on a named column and on the whole row",
       "match = Payee ~ ^shell$ -> 5100\nmatch = row ~ ,CARD($|,) -> 2100\ndefault = 5000\n",
       "Date,Text,Amount,Payee,Kind\n06/05/2024,Fuel,-40.00,Shell,CARD\n06/05/2024,Shellfish,-8.00,Shellfish Co,CARD\n"
       "06/06/2024,Cheque,-3.00,Shell Ltd,CHEQUE\n",
       "060524||Fuel|5100|40.00\n060524||Fuel|1000|-40.00\n"
       "060524||Shellfish|2100|8.00\n060524||Shellfish|1000|-8.00\n"
       "060624||Cheque|5000|3.00\n060624||Cheque|1000|-3.00\n"},
      {"an amount range on the amount's size, ends included",
       "match = . -> 2110 from 100 to 200\ndefault = 5000\n",
       "Date,Text,Amount\n06/03/2024,A,-150.00\n06/03/2024,B,-250.00\n06/03/2024,C,200.00\n06/03/2024,D,99.99\n",
       "060324||A|2110|150.00\n060324||A|1000|-150.00\n060324||B|5000|250.00\n060324||B|1000|-250.00\n"
       "060324||C|2110|-200.00\n060324||C|1000|200.00\n060324||D|5000|-99.99\n060324||D|1000|99.99\n"},
      {"default accounts by sign; default for a zero amount",
       "default-in = 4000\ndefault-out = 5000\ndefault = 2000\n",
       "Date,Text,Amount\n06/03/2024,Sale,20.00\n06/03/2024,Rent,-30.00\n06/03/2024,Nothing,0.00\n",
       "060324||Sale|4000|-20.00\n060324||Sale|1000|20.00\n060324||Rent|5000|30.00\n060324||Rent|1000|-30.00\n"
       "060324||Nothing|2000|0.00\n060324||Nothing|1000|0.00\n"},
      {"a description built from two columns; an empty one leaves no blank at the ends",
       "date = Date\ndescription-from = %Payee - %{Memo text}\namount = Amount\nbank-account = CASH\ndefault = 5000\n",
       "Date,Payee,Memo text,Amount\n06/03/2024,Shell,Fuel,-1.00\n06/03/2024,Shell,,-2.00\n",
       "060324||Shell - Fuel|5000|1.00\n060324||Shell - Fuel|1000|-1.00\n"
       "060324||Shell -|5000|2.00\n060324||Shell -|1000|-2.00\n", true},
      {"the next column when the description is empty",
       "date = Date\ndescription = Memo\ndescription-else = Payee\ndescription-else = Ref\namount = Amount\n"
       "bank-account = CASH\ndefault = 5000\n",
       "Date,Memo,Payee,Ref,Amount\n06/03/2024,Fuel,Shell,R1,-1.00\n06/03/2024,,Shell,R2,-2.00\n"
       "06/03/2024,, ,R3,-3.00\n",
       "060324||Fuel|5000|1.00\n060324||Fuel|1000|-1.00\n060324||Shell|5000|2.00\n060324||Shell|1000|-2.00\n"
       "060324||R3|5000|3.00\n060324||R3|1000|-3.00\n", true},
      {"the bank account from a column, the map's when the cell is empty",
       "bank-account-column = Acct\ndefault = 5000\n",
       "Date,Text,Amount,Acct\n06/03/2024,From savings,-5.00,1200\n06/03/2024,From cash,-6.00,\n",
       "060324||From savings|5000|5.00\n060324||From savings|1200|-5.00\n"
       "060324||From cash|5000|6.00\n060324||From cash|1000|-6.00\n"},
      {"rows skipped by a status column and a footer line",
       "skip-if = Status ~ ^pending$\nskip-if = ^Total\ndefault = 5000\n",
       "Date,Text,Amount,Status\n06/03/2024,Booked,-1.00,booked\n06/04/2024,Waiting,-2.00,Pending\nTotal,,-3.00\n",
       "060324||Booked|5000|1.00\n060324||Booked|1000|-1.00\n"},
      {"a fee column as a second posting; the bank line carries both",
       "extra = Fee -> 2120\ndefault = 5000\n",
       "Date,Text,Amount,Fee\n06/03/2024,Wire,-100.00,-2.50\n06/04/2024,No fee,-7.00,\n",
       "060324||Wire|5000|100.00\n060324||Wire|2120|2.50\n060324||Wire|1000|-102.50\n"
       "060424||No fee|5000|7.00\n060424||No fee|1000|-7.00\n"},
      {"a date with a time of day",
       "date = Date\ndate-format = YYYY-MM-DD hh:mm:ss\ndescription = Text\namount = Amount\nbank-account = CASH\n"
       "default = 5000\n",
       "Date,Text,Amount\n2024-06-03 14:05:00,Late,-1.00\n2024-06-04 9:30:59,Early,-2.00\n",
       "060324||Late|5000|1.00\n060324||Late|1000|-1.00\n060424||Early|5000|2.00\n060424||Early|1000|-2.00\n",
       true},
      {"amounts with the currency's code or symbol before or after",
       "currency = EUR \xE2\x82\xAC\ndefault = 5000\n",
       "Date,Text,Amount\n06/03/2024,A,-12.50 EUR\n06/03/2024,B,\xE2\x82\xAC" "20\n06/03/2024,C,EUR -3\n"
       "06/03/2024,D,-\xE2\x82\xAC" "4.25\n",
       "060324||A|5000|12.50\n060324||A|1000|-12.50\n060324||B|5000|-20.00\n060324||B|1000|20.00\n"
       "060324||C|5000|3.00\n060324||C|1000|-3.00\n060324||D|5000|4.25\n060324||D|1000|-4.25\n"},
      // "$", "." and "/" start a customer, payee or payroll line: a bank's
      // text gets a blank before them, as the bank wrote it (no capitals).
      // A long text whose last piece would start with one has the blank
      // before that piece stored as a no-break space, so the split falls
      // one word earlier.
      {"routing characters as plain text",
       "default = 5000\n",
       "Date,Text,Amount\n06/03/2024,$5 off coupon,-1.00\n06/03/2024,.net payment,-2.00\n06/03/2024,/ref 12,-3.00\n"
       "06/03/2024,Weekly shop at the $market more stuff,-4.00\n",
       "060324|| $5 off coupon|5000|1.00\n060324|| $5 off coupon|1000|-1.00\n"
       "060324|| .net payment|5000|2.00\n060324|| .net payment|1000|-2.00\n"
       "060324|| /ref 12|5000|3.00\n060324|| /ref 12|1000|-3.00\n"
       "060324||Weekly shop at|*|0.00\n060324||the\xA0$market more stuff|5000|4.00\n"
       "060324||the\xA0$market more stuff|1000|-4.00\n"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("CASE");
    CopyClientTo("CASE");
    const BooksRun run = Import("CASE", c.full ? c.map : std::string(kBank) + c.map, c.csv);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(LinesFrom4("CASE"), c.lines);
  }
}

// The customer file and the payees are untouched by a bank's "$" and "."
// texts: no line of them is routed.
TEST_F(ImportTest, RoutingCharactersOfABankTextReachNoSubledger) {
  const auto before = Snapshot("DEMO");
  const BooksRun run = Import("DEMO", std::string(kBank) + "default = 1200\n",
                              "Date,Text,Amount\n06/03/2024,$C100 paid I,-1.00\n06/03/2024,.C100 P,-1.00\n");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string changed = DifferingFiles(Snapshot("DEMO"), before);
  for (const char* name : {"ARCUST", "arinvi", "PAYEE", "apinvi"})
    EXPECT_EQ(changed.find(name), std::string::npos) << changed;
  // The same text from a spreadsheet with its account column is a
  // customer line, and reaches the customer's invoices.
  const auto bank = Snapshot("DEMO");
  const BooksRun sheet = Import("DEMO", "date = 1\ndescription = 2\namount = 3\naccount = 4\n",
                                "Date,Text,Amount,Account\n06/03/2024,$C100 paid I,-1.00,1200\n");
  ASSERT_EQ(sheet.code, 0) << sheet.err;
  EXPECT_NE(DifferingFiles(Snapshot("DEMO"), bank).find("arinvi"), std::string::npos);
}

// Rows outside the period refuse the file unless asked; asked, they are
// listed and left out and the others posted.
TEST_F(ImportTest, RowsOutsideThePeriodAreLeftOutOnRequest) {
  const std::string map = std::string(kBank) + "default = 5000\n";
  const std::string csv = "Date,Text,Amount\n05/31/2024,May,-1.00\n06/03/2024,June,-2.00\n07/01/2024,July,-3.00\n";
  const auto before = Snapshot("DEMO");
  const BooksRun refused = Import("DEMO", map, csv);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("import.csv line 2: the date \"05/31/2024\" is outside the period"), std::string::npos)
      << refused.err;
  EXPECT_EQ(DifferingFiles(Snapshot("DEMO"), before), "");

  const BooksRun run = Import("DEMO", map, csv, {"--skip-outside-period"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "line 2: left out; the date \"05/31/2024\" is outside the period 06/01/24 to 06/30/24.\n"
            "line 4: left out; the date \"07/01/2024\" is outside the period 06/01/24 to 06/30/24.\n"
            "1 row posted as lines 4 to 5; 2 outside the period, left out.\n");
  EXPECT_EQ(LinesFrom4(), "060324||June|5000|2.00\n060324||June|1000|-2.00\n");
}

struct CarelessPatternCase {
  const char* map;  // after kBank
  std::string csv;
  int code;
  std::string lines;    // expected, from line 4 on
  std::string problem;  // in the error output, when refused
};

// A careless pattern over a bank's text ends, and a long row neither
// overflows the stack nor takes the pattern's time squared: a row longer
// than the patterns look at is refused with its reason.
TEST_F(ImportTest, CarelessPatternsAndLongRowsEnd) {
  const std::string nested = std::string(40, 'a') + "b";
  const std::vector<CarelessPatternCase> cases = {
      {"match = Note ~ (a+)+$ -> 5100\ndefault = 5000\n", "Date,Text,Amount,Note\n06/03/2024,Nested,-1.00," + nested + "\n",
       0, "060324||Nested|5000|1.00\n060324||Nested|1000|-1.00\n", ""},
      {"match = row ~ (x|y)*z -> 5100\ndefault = 5000\n",
       "Date,Text,Amount,Note\n06/03/2024,Long,-1.00," + std::string(1000, 'x') + "z\n", 0,
       "060324||Long|5100|1.00\n060324||Long|1000|-1.00\n", ""},
      {"skip-if = Note ~ (x|y)*z\ndefault = 5000\n",
       "Date,Text,Amount,Note\n06/03/2024,Long,-1.00," + std::string(200000, 'x') + "\n", 1, "",
       "import.csv line 2: the row is longer than the 1,024 characters the map's patterns look at."},
  };
  for (const CarelessPatternCase& c : cases) {
    SCOPED_TRACE(c.map);
    fs::remove_all("CASE");
    CopyClientTo("CASE");
    const BooksRun run = Import("CASE", std::string(kBank) + c.map, c.csv);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(LinesFrom4("CASE"), c.lines);
    if (!c.problem.empty()) EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
  }
}

struct MapProblemCase {
  const char* map;  // after kBank
  const char* problem;
};

// A wrong further key is named with its line; nothing is read further.
TEST_F(ImportTest, WrongBankKeysAreNamedWithTheirLines) {
  const std::vector<MapProblemCase> cases = {
      {"match = ([ -> 5000\n", "import.map line 6: the pattern \"([\" is not a regular expression"},
      {"match = rent 5000\n", "import.map line 6: a match is written match = [WHERE ~] PATTERN -> ACCOUNT"},
      {"match = rent -> 5000 weekly\n", "import.map line 6: \"weekly\" is no condition of a match"},
      {"match = rent -> 5000 from 20 to 10\n", "import.map line 6: the match's from amount is above its to amount"},
      {"match = rent -> 5000 in out\n", "import.map line 6: a match takes one of in and out"},
      {"extra = Fee\n", "import.map line 6: a second posting is written extra = COLUMN -> ACCOUNT"},
      {"description-from = no columns\n", "import.map line 6: description-from names no column"},
      {"description-from = %Payee\n", "both a description column and description-from"},
      {"currency = 12\n", "import.map line 6: the currency \"12\" is no code or symbol"},
      {"default-in = 4000\ndefault-in = 4000\n", "import.map line 7: the key default-in is given twice"},
      {"match = ~ x -> 5000\n", "import.map line 6: match needs a column name or number"},
      {"extra = Fee -> 9999\n", "the map's extra on line 6: the account \"9999\" is not in the chart"},
      {"default-out = 3000\n", "the map's default-out: the account 3000 is a heading"},
      {"skip-if = Kind ~ x\n", "the map's further column \"Kind\" is not among the columns of the header line"},
      {"match = (a)\\1 -> 5000\n", "import.map line 6: the pattern \"(a)\\1\" is not a regular expression"},
  };
  for (const MapProblemCase& c : cases) {
    SCOPED_TRACE(c.map);
    const BooksRun run = Import("DEMO", std::string(kBank) + c.map, "Date,Text,Amount,Fee\n06/03/2024,A,-1.00,\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
  }
  // Default by sign belongs to a bank map.
  const BooksRun sheet = Import("DEMO", "date = 1\ndescription = 2\namount = 3\naccount = 4\ndefault-in = 4000\n",
                                "Date,Text,Amount,Account\n");
  EXPECT_NE(sheet.err.find("default-in and default-out belong to a bank map"), std::string::npos) << sheet.err;
}

}  // namespace
