// The import dialog's logic without the window: what it guesses from the
// first rows of a statement, and the map text it writes and reads back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/posting_session.h"
#include "ui/dialogs/bank_import.h"

namespace {

struct GuessCase {
  const char* name;
  std::string csv;
  char delimiter;
  bool header;
  int date;
  const char* dateFormat;
  int reference, description, amount, debit, credit;
  char decimal = '.';
};

TEST(BankImportGuess, ColumnsAndDateFormatFromTheFirstRows) {
  const std::vector<GuessCase> cases = {
      {"named columns", "Date,Check,Description,Amount\n2024-06-03,101,Rent,-1200.00\n", ',', true, 0, "YYYY-MM-DD", 1,
       2, 3, -1, -1},
      {"semicolons and decimal commas", "Buchungstag;Verwendungszweck;Betrag\n03.06.2024;Miete;-1.200,00\n", ';', true,
       0, "DD.MM.YYYY", -1, 1, 2, -1, -1, ','},
      {"no header line", "06/03/2024,Coffee,-3.50\n06/04/2024,Tea,-2.00\n", ',', false, 0, "MM/DD/YYYY", -1, 1, 2, -1,
       -1},
      {"a day above 12 is no month", "Date,Memo,Amount\n06/03/2024,A,1.00\n13/06/2024,B,2.00\n", ',', true, 0,
       "DD/MM/YYYY", -1, 1, 2, -1, -1},
      // A bank's Debit is its money out (credit here), its Credit money in;
      // a running balance is no amount of the row.
      {"debit and credit columns", "Date,Description,Debit,Credit,Balance\n06/03/2024,Fee,5.00,,100.00\n"
                                   "06/04/2024,Pay,,50.00,150.00\n",
       ',', true, 0, "MM/DD/YYYY", -1, 1, -1, 3, 2},
      {"tabs and a time of day", "When\tText\tValue\n2024-06-03 14:05:00\tX\t-1.00\n", '\t', true, 0,
       "YYYY-MM-DD hh:mm:ss", -1, 1, 2, -1, -1},
  };
  for (const GuessCase& c : cases) {
    SCOPED_TRACE(c.name);
    PostingSession session;
    BankImport import(session, {});
    std::string reason;
    ASSERT_TRUE(import.LoadCsv(c.csv, reason)) << reason;
    const BankImportSettings& s = import.Settings();
    EXPECT_EQ(s.delimiter, c.delimiter);
    EXPECT_EQ(s.header, c.header);
    EXPECT_EQ(s.date, c.date);
    EXPECT_EQ(s.dateFormat, c.dateFormat);
    EXPECT_EQ(s.reference, c.reference);
    EXPECT_EQ(s.description, c.description);
    EXPECT_EQ(s.amount, c.amount);
    EXPECT_EQ(s.debit, c.debit);
    EXPECT_EQ(s.credit, c.credit);
    EXPECT_EQ(s.decimalMark, c.decimal);
  }
}

// The dialog's settings written as a map and read back are the same map;
// a key the dialog has no field for stays as its line was.
TEST(BankImportMap, WrittenAndReadBackUnchanged) {
  PostingSession session;
  BankImport import(session, {});
  std::string reason;
  ASSERT_TRUE(import.LoadCsv("Date,Check,Description,Amount,Status\n06/03/2024,1,Rent,-5.00,booked\n", reason));
  BankImportSettings& s = import.Settings();
  s.bankAccount = "1010";
  s.defaultAccount = "5100";
  s.rules = {{"text", "rent", "5000", 0, "", ""},
             {"description", "^acme (inv|bill)", "5100", -1, "10.00", "200.00"},
             {"Status", "^pend", "2000", 1, "", ""},
             {"row", ",fee,", "5200", 0, "", "5.00"}};
  const std::string map = import.MapText();
  EXPECT_EQ(map,
            "# made by File > Import Bank Statement\n"
            "delimiter = ,\nheader = yes\ndate = Date\ndate-format = MM/DD/YYYY\nreference = Check\n"
            "description = Description\namount = Amount\nbank-account = 1010\n"
            "rule = rent -> 5000\n"
            "match = description ~ ^acme (inv|bill) -> 5100 out from 10.00 to 200.00\n"
            "match = Status ~ ^pend -> 2000 in\n"
            "match = row ~ ,fee, -> 5200 to 5.00\n"
            "default = 5100\n");

  BankImport again(session, {});
  ASSERT_TRUE(again.LoadCsv("Date,Check,Description,Amount,Status\n06/03/2024,1,Rent,-5.00,booked\n", reason));
  ASSERT_TRUE(again.SetMapText(map + "skip-if = Status ~ pending\n").empty());
  EXPECT_EQ(again.MapText(), map + "skip-if = Status ~ pending\n");
  // A map that is none is refused, and the settings stay.
  EXPECT_FALSE(again.SetMapText("date = Date\n").empty());
  EXPECT_EQ(again.MapText(), map + "skip-if = Status ~ pending\n");
}

// A title line above the header is mended by the lines to skip; another
// delimiter reads the columns again.
TEST(BankImportLayout, SkipAndDelimiterReadTheFileAgain) {
  PostingSession session;
  BankImport import(session, {});
  std::string reason;
  ASSERT_TRUE(import.LoadCsv("Statement of account 123\nDate;Text;Amount\n06/03/2024;X,Y;-1.00\n", reason));
  EXPECT_EQ(import.Settings().delimiter, ';');
  import.SetLayout(';', true, 1);
  EXPECT_EQ(import.ColumnNames(), (std::vector<std::string>{"Date", "Text", "Amount"}));
  EXPECT_EQ(import.FirstRows(5), (std::vector<std::vector<std::string>>{{"06/03/2024", "X,Y", "-1.00"}}));
  EXPECT_NE(import.MapText().find("\ndelimiter = ;\nheader = yes\nskip = 1\n"), std::string::npos) << import.MapText();
  import.SetLayout(',', false, 1);
  EXPECT_EQ(import.ColumnNames(), (std::vector<std::string>{"Column 1", "Column 2"}));
  EXPECT_EQ(import.FirstRows(5)[0], (std::vector<std::string>{"Date;Text;Amount"}));
}

TEST(BankImportMap, SavedNamesAreShortPlainWords) {
  EXPECT_EQ(SavedMapFileName("FIRSTBANK"), "FIRSTBANK.map");
  EXPECT_EQ(SavedMapFileName("first-bank_2"), "first-bank_2.map");
  for (const char* wrong : {"", "../x", "a b", "a.map", "x/y", "123456789012345678901234567890123"})
    EXPECT_EQ(SavedMapFileName(wrong), "") << wrong;
}

}  // namespace
