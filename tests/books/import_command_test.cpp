// journal-books import: rows refused with nothing written, a bank
// statement posted exactly as the same lines typed into the entry line, a
// rerun that skips every row, and a dry run that writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/file_contents.h"
#include "modules/maintenance/field_checks.h"
#include "records/single_byte_text.h"
#include "run_books.h"
#include "store/gltran_record.h"
#include "support/entry_harness.h"
#include "import_fixture.h"
#include "support/faulty_file_system.h"

namespace {

using namespace import_test;
using entry_test::EntryTest;

constexpr const char* kSheetMap =
    "# a spreadsheet of lines, each with its account\n"
    "date = Date\n"
    "date-format = MM/DD/YYYY\n"
    "reference = Ref\n"
    "description = Description\n"
    "account = Account\n"
    "amount = Amount\n";
constexpr const char* kSheetHeader = "Date,Ref,Description,Account,Amount\n";
constexpr const char* kGoodRow = "06/03/2024,1,Good row,5000,10.00\n";

constexpr const char* kBankMap =
    "date = 1\n"
    "date-format = YYYY-MM-DD\n"
    "reference = 2\n"
    "description = 3\n"
    "amount = 4\n"
    "bank-account = CASH\n"
    "rule = rent -> RENT\n"
    "rule = payroll -> 5100\n"
    "rule = deposit -> 1200\n"
    "default = 5000\n";

struct BadRowCase {
  const char* name;
  std::string rows;  // after the header and the good row on line 2
  int line;          // the line named
  const char* reason;
  const char* map = kSheetMap;
};

// Each wrong row is refused with its line and reason, and not one byte of
// the client changes (the good row before it is not posted either).
TEST_F(ImportTest, EachBadRowIsNamedAndNothingIsWritten) {
  const std::vector<BadRowCase> cases = {
      {"no such day", "06/31/2024,2,Bad day,5000,1.00\n", 3, "is not a date written MM/DD/YYYY"},
      {"other format", "2024-06-05,2,Wrong format,5000,1.00\n", 3, "is not a date written MM/DD/YYYY"},
      {"after the period", "07/01/2024,2,Late,5000,1.00\n", 3, "is outside the period 06/01/24 to 06/30/24"},
      {"a year before", "06/03/2023,2,Last year,5000,1.00\n", 3, "is outside the period"},
      {"unknown account", "06/03/2024,2,Unknown,9999,1.00\n", 3, "\"9999\" is not in the chart of accounts"},
      {"account in lower case", "06/03/2024,2,Lower,cash,1.00\n", 3, "\"cash\" is not in the chart of accounts"},
      {"heading", "06/03/2024,2,Heading,3000,1.00\n", 3, "is a heading that takes no postings"},
      {"unreadable amount", "06/03/2024,2,Letters,5000,12.3x\n", 3, "\"12.3x\" is not an amount"},
      {"three decimals", "06/03/2024,2,Decimals,5000,1.005\n", 3, "has more than two decimals"},
      {"beyond the money range", "06/03/2024,2,Huge,5000,21474836480.00\n", 3, "beyond the largest amount"},
      {"far beyond 64 bits", "06/03/2024,2,Huger,5000,123456789012345678901234\n", 3, "beyond the largest amount"},
      {"empty amount", "06/03/2024,2,No amount,5000,\n", 3, "the amount is empty"},
      {"missing column", "06/03/2024,2,Short row\n", 3, "the row has no column \"Account\""},
      {"reference too long", "06/03/2024,123456,Long ref,5000,1.00\n", 3, "longer than 5 characters"},
      {"empty description", "06/03/2024,2,,5000,1.00\n", 3, "the description is empty"},
      {"not UTF-8", "06/03/2024,2,Caf\xE9,5000,1.00\n", 3, "is not UTF-8 text"},
      {"unknown customer", "06/03/2024,2,$NOBODY paid P,1200,-5.00\n", 3, "NOBODY is not in the customer file"},
      {"customer without invoicing code", "06/03/2024,2,$C100 paid X,1200,-5.00\n", 3, "invoicing code I, P, D or A"},
      {"payee line", "06/03/2024,2,.OFFICE rent,2000,-5.00\n", 3, "a payee line"},
      {"payroll line", "06/03/2024,2,/SMITH pay,5100,5.00\n", 3, "a payroll line"},
      // The account's period debits cannot hold the second amount: the
      // posting engine refuses it, and the first row goes back with it.
      {"account total beyond the range",
       "06/03/2024,2,Big,5100,2147483600.00\n06/04/2024,3,Back,5000,-2147483600.00\n"
       "06/05/2024,4,Over,5100,100.00\n",
       5,
       "cannot be posted"},
      {"header without the column", "", 1, "the map's amount column \"Betrag\" is not among the columns",
       "date = Date\ndescription = Description\namount = Betrag\naccount = Account\n"},
      {"bank row no rule matches", "", 2, "no rule matches the description \"Good row\"",
       "date = Date\ndescription = Description\namount = Amount\nbank-account = CASH\nrule = rent -> RENT\n"},
  };
  const auto before = Snapshot("DEMO");
  for (const BadRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BooksRun run = Import("DEMO", c.map, std::string(kSheetHeader) + kGoodRow + c.rows);
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.err.find("import.csv line " + std::to_string(c.line) + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_EQ(DifferingFiles(Snapshot("DEMO"), before), "");
  }
}

// All the wrong rows of a file are named at once, not only the first.
TEST_F(ImportTest, EveryBadRowOfAFileIsNamed) {
  const auto before = Snapshot("DEMO");
  const BooksRun run = Import("DEMO", kSheetMap,
                              std::string(kSheetHeader) + "06/40/2024,1,A,5000,1.00\n" + kGoodRow +
                                  "06/03/2024,2,B,9999,1.00\n06/03/2024,3,C,5000,abc\n");
  EXPECT_EQ(run.code, 1);
  for (const char* line : {"line 2: ", "line 4: ", "line 5: "}) EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("line 3: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("3 problems; nothing was written"), std::string::npos) << run.err;
  EXPECT_EQ(DifferingFiles(Snapshot("DEMO"), before), "");
}

// A map that names the same key twice or lacks a column is refused before
// the client is touched, each problem with its line of the map.
TEST_F(ImportTest, WrongMapIsRefusedWithItsLines) {
  const BooksRun run = Import("DEMO", "date = Date\ndate = Other\ncolour = blue\namount = 4\ndebit = 5\n",
                              std::string(kSheetHeader) + kGoodRow);
  EXPECT_EQ(run.code, 1);
  for (const char* text : {"import.map line 2: the key date is given twice", "import.map line 3: the key colour",
                           "no description column", "both an amount column and debit or credit columns",
                           "no account column"})
    EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
}

// A map line quoted in a message is UTF-8 whatever bytes it held, and cut
// short; a map or CSV that is no text is refused by name before any line of
// it is read. Nothing of the client changes.
TEST_F(ImportTest, InputsAreQuotedAsUtf8AndOnesThatAreNoTextRefusedByName) {
  auto utf16 = [](std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const std::string sheet = std::string(kSheetHeader) + kGoodRow;
  const struct {
    const char* what;
    std::string map, csv;
    std::string message;  // a line of standard error
  } cases[] = {
      {"a Windows-1252 byte", std::string(kSheetMap) + "caf\xE9 latte\n", sheet,
       "import.map line 8: \"caf\xC3\xA9 latte\" is not a line of the form key = value."},
      {"a control character", std::string(kSheetMap) + "\x01\x81 junk\n", sheet,
       "import.map line 8: \"\\x01\\x81 junk\" is not a line of the form key = value."},
      {"a long line", std::string(kSheetMap) + std::string(300, 'x') + "\n", sheet,
       "import.map line 8: \"" + std::string(60, 'x') + "...\" is not a line of the form key = value."},
      {"an unknown key", std::string(kSheetMap) + "colo\xFCr = blue\n", sheet,
       "import.map line 8: the key colo\xC3\xBCr is not one the map knows."},
      {"a binary map", std::string("\x7F" "ELF\x02\x01\x01\0\0\0=\xE9\n", 14), sheet,
       "journal-books import: import.map is not text (it holds NUL bytes); nothing was written."},
      {"a UTF-16 CSV", kSheetMap, utf16(sheet),
       "journal-books import: import.csv is not UTF-8 text (it looks like UTF-16); nothing was written."},
  };
  for (const auto& c : cases) {
    const Files before = Snapshot("DEMO");
    const BooksRun run = Import("DEMO", c.map, c.csv);
    EXPECT_EQ(run.code, 1) << c.what;
    std::istringstream lines(run.err);
    bool found = false;
    for (std::string line; std::getline(lines, line);) found = found || line == c.message || line.ends_with(": " + c.message);
    EXPECT_TRUE(found) << c.what << "\n" << run.err;
    std::string stored;
    EXPECT_TRUE(StoredOfUtf8(run.err, stored)) << c.what << ": standard error is not UTF-8\n" << run.err;
    EXPECT_EQ(DifferingFiles(before, Snapshot("DEMO")), "") << c.what;
  }
  // The maintenance imports read their CSV the same way.
  WriteFile("customers.csv", utf16("code,name\r\n"));
  const BooksRun customers = Books({"customers", "import", "DEMO", "customers.csv"});
  EXPECT_EQ(customers.code, 1);
  EXPECT_EQ(customers.err,
            "journal-books customers import: customers.csv is not UTF-8 text (it looks like UTF-16); nothing was "
            "written.\n");
}

struct StatementRow {
  std::string date, reference, description, account;  // account: as the map's rules give it
  MoneyCents cents;                                    // the bank's: positive is money in
};

// 500 rows of a bank statement: deposits, rent through a synonym, payroll,
// other outgoings to the default, and long descriptions that make memo
// lines.
std::vector<StatementRow> Statement() {
  std::vector<StatementRow> rows;
  for (int i = 1; i <= 500; ++i) {
    StatementRow r;
    const int day = 1 + i % 30;
    r.date = "06" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "24";
    r.reference = std::to_string(10000 + i);
    const MoneyCents cents = 100 + (i * 7919) % 250000;
    switch (i % 5) {
      case 0: r.description = "DEPOSIT branch " + std::to_string(i); r.account = "1200"; r.cents = cents; break;
      case 1: r.description = "Rent office " + std::to_string(i); r.account = "RENT"; r.cents = -cents; break;
      case 2: r.description = "PAYROLL run " + std::to_string(i); r.account = "5100"; r.cents = -cents; break;
      case 3:
        r.description = "Card purchase at the hardware store on Main Street, receipt " + std::to_string(i);
        r.account = "5000";
        r.cents = -cents;
        break;
      default: r.description = "Fee " + std::to_string(i); r.account = "5000"; r.cents = -cents; break;
    }
    rows.push_back(r);
  }
  return rows;
}

std::string StatementCsv(const std::vector<StatementRow>& rows) {
  std::string csv = "Date,Reference,Description,Amount\r\n";
  for (const StatementRow& r : rows) {
    const std::string iso = "20" + r.date.substr(4, 2) + "-" + r.date.substr(0, 2) + "-" + r.date.substr(2, 2);
    csv += iso + "," + r.reference + ",\"" + r.description + "\"," + MoneyText(r.cents) + "\r\n";
  }
  return csv;
}

// The text a line keeps once the memo lines are split off it.
std::string LastPiece(std::string description) {
  while (description.size() > 25) {
    const std::size_t blank = description.find_last_of(' ', 24);
    description.erase(0, blank == std::string::npos ? 25 : blank + 1);
  }
  return description;
}

// The statement imported leaves every file of the client byte for byte as
// the same lines typed into the entry line do: the offsetting line and the
// bank's line of each row, the synonyms resolved, memo lines split off, the
// account totals. The dry run before shows those lines and writes nothing;
// a second import skips every row and changes nothing.
TEST_F(ImportTest, BankStatementPostsAsTypedAndARerunSkipsEveryRow) {
  CopyClientTo("BANKIMP");
  const std::vector<StatementRow> rows = Statement();
  const std::string csv = StatementCsv(rows);
  const auto original = Snapshot("BANKIMP");

  StartTyping("BANK");
  for (const StatementRow& r : rows) {
    TypeLine(r.date, r.reference, r.description, r.account, MoneyText(-r.cents));
    TypeLine(r.date, r.reference, LastPiece(r.description), "CASH", MoneyText(r.cents));
  }
  ASSERT_TRUE(Messages().empty()) << Messages().front().text;
  const int typedCount = StoredCount();
  ASSERT_EQ(typedCount, 3 + 500 * 2 + 100 * 2);  // every fifth row's text takes two memo lines

  const BooksRun dry = Import("BANKIMP", kBankMap, csv, {"--dry-run"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(DifferingFiles(Snapshot("BANKIMP"), original), "");
  std::string expected;
  for (int n = 4; n <= typedCount; ++n) expected += session.ListLine(n) + "\n";
  expected += "500 rows would be posted as lines 4 to " + std::to_string(typedCount) +
              ". Nothing was written (dry run).\n";
  EXPECT_EQ(dry.out, expected);

  const BooksRun run = Import("BANKIMP", kBankMap, csv);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "500 rows posted as lines 4 to " + std::to_string(typedCount) + ".\n");
  const auto imported = Snapshot("BANKIMP");
  EXPECT_FALSE(imported == original);
  EXPECT_EQ(DifferingFiles(imported, Snapshot("DEMO")), "");

  const BooksRun again = Import("BANKIMP", kBankMap, csv);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("line 501: skipped; already posted as line "), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("0 rows posted; 500 already posted, skipped.\n"), std::string::npos) << again.out;
  EXPECT_EQ(DifferingFiles(Snapshot("BANKIMP"), imported), "");

  // Asked for, the same rows would be posted again.
  const BooksRun repost = Import("BANKIMP", kBankMap, csv, {"--include-duplicates", "--dry-run"});
  EXPECT_EQ(repost.code, 0) << repost.err;
  EXPECT_NE(repost.out.find("line 2: posted again; already posted as line 4: "), std::string::npos) << repost.out;
  EXPECT_NE(repost.out.find("500 rows would be posted as lines " + std::to_string(typedCount + 1) + " to "),
            std::string::npos);
  EXPECT_EQ(DifferingFiles(Snapshot("BANKIMP"), imported), "");
}

// A bank's refund has the text and day of the charge and the other sign:
// the charge's balancing line on the bank account looks just like the
// refund's first line, and must not make it a row already posted. Two
// equal rows of one file are two rows.
TEST_F(ImportTest, ARefundOrASecondEqualRowIsNoRowAlreadyPosted) {
  const std::string row = "2024-06-10,77,Electric Co autopay,";
  const std::string header = "Date,Ref,Text,Amount\n";
  ASSERT_EQ(Import("DEMO", kBankMap, header + row + "-245.18\n").out, "1 row posted as lines 4 to 5.\n");
  const int before = StoredCount();
  const BooksRun refund = Import("DEMO", kBankMap, header + row + "245.18\n" + row + "245.18\n" + row + "-245.18\n");
  EXPECT_EQ(refund.code, 0) << refund.err;
  EXPECT_EQ(refund.out.find("line 2: skipped"), std::string::npos) << refund.out;
  EXPECT_EQ(refund.out.find("line 3: skipped"), std::string::npos) << refund.out;
  EXPECT_NE(refund.out.find("line 4: skipped; already posted as line 4: "), std::string::npos) << refund.out;
  EXPECT_NE(refund.out.find("2 rows posted as lines " + std::to_string(before + 1) + " to "), std::string::npos)
      << refund.out;
  EXPECT_EQ(StoredCount(), before + 4);
}

struct RepeatCase {
  const char* name;
  std::string first;    // rows imported first, after the header
  std::string second;   // rows imported next, after the header
  std::vector<int> skipped;  // the lines of the second file skipped
  int posted;                // the rows of the second file posted
  const char* firstMap = kSheetMap;
  const char* secondMap = kSheetMap;
};

// The CSV lines a run lists as skipped.
std::vector<int> SkippedLines(const std::string& out) {
  std::vector<int> lines;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) {
    const std::size_t colon = line.find(": skipped; already posted as line ");
    if (line.rfind("line ", 0) == 0 && colon != std::string::npos)
      lines.push_back(std::stoi(line.substr(5, colon - 5)));
  }
  return lines;
}

constexpr const char* kBankFeeMap1000 =
    "date = Date\ndate-format = YYYY-MM-DD\nreference = Ref\ndescription = Description\namount = Amount\n"
    "bank-account = 1000\ndefault = 5000\n";
constexpr const char* kBankFeeMap1200 =
    "date = Date\ndate-format = YYYY-MM-DD\nreference = Ref\ndescription = Description\namount = Amount\n"
    "bank-account = 1200\ndefault = 5000\n";

// A row is already posted only when every line it would post (date,
// reference, whole description with its memo lines, account, amount) is a
// posted line of the period that no other row claims. Rows that merely
// share a date, an amount and the last 25 characters of their text are
// posted; true repeats are skipped, each listed with its line.
TEST_F(ImportTest, OnlyRowsWhoseEveryLineIsPostedAreSkipped) {
  // Both descriptions split into a memo line and the same last piece,
  // "POSDEBIT HOME SUPPLY CO 7".
  const std::string cardA = "06/05/2024,,CARD 4411 STORE 118 POSDEBIT HOME SUPPLY CO 7,5000,12.00\n";
  const std::string cardB = "06/05/2024,,CARD 9999 STORE 200 POSDEBIT HOME SUPPLY CO 7,5000,12.00\n";
  const std::string cardShort = "06/05/2024,,POSDEBIT HOME SUPPLY CO 7,5000,12.00\n";
  const std::string check101 = "06/07/2024,101,CHECK,5000,50.00\n";
  const std::string check102 = "06/07/2024,102,CHECK,5000,50.00\n";
  const std::string fee = "2024-06-10,,MONTHLY SERVICE FEE,,-5.00\n";
  const std::string coffee = "06/11/2024,,Coffee,5000,3.50\n";
  const std::string wages = "06/11/2024,,Coffee,5100,3.50\n";
  const std::string mixed = cardA + check101 + "06/12/2024,INV9,$C100 invoice I,4000,-80.00\n" +
                            "06/12/2024,7,Reviewed with the owner,*,0\n" + coffee + coffee;
  const std::string longFee = "2024-06-14,55,Card purchase at the hardware store on Main Street,,-19.99\n";
  const std::vector<RepeatCase> cases = {
      {"same last 25 characters, different purchase", cardA, cardB, {}, 1},
      {"a short text is no repeat of a long one ending so", cardA, cardShort, {}, 1},
      {"a long text is no repeat of a short one", cardShort, cardA, {}, 1},
      {"two checks with different numbers", check101, check102, {}, 1},
      {"the same fee from two bank accounts", fee, fee, {}, 1, kBankFeeMap1000, kBankFeeMap1200},
      {"the same text and amount on another account", coffee, wages, {}, 1},
      {"one posted line against two equal rows", coffee, coffee + coffee, {2}, 1},
      {"two equal rows against two posted", coffee + coffee, coffee + coffee, {2, 3}, 0},
      {"a refund of a bank charge", fee, "2024-06-10,,MONTHLY SERVICE FEE,,5.00\n", {}, 1, kBankFeeMap1000,
       kBankFeeMap1000},
      {"true repeats: a file imported again", mixed, mixed, {2, 3, 4, 5, 6, 7}, 0},
      {"true repeats: a bank row with memo lines", longFee, longFee, {2}, 0, kBankFeeMap1000, kBankFeeMap1000},
      {"true repeats among new rows", check101, cardB + check101 + check102, {3}, 2},
  };
  int directory = 0;
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string client = "REPEAT" + std::to_string(++directory);
    CopyClientTo(client);
    const BooksRun first = Import(client, c.firstMap, "Date,Ref,Description,Account,Amount\n" + c.first);
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(SkippedLines(first.out), std::vector<int>{}) << first.out;
    const BooksRun second = Import(client, c.secondMap, "Date,Ref,Description,Account,Amount\n" + c.second);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(SkippedLines(second.out), c.skipped) << second.out;
    const std::string summary = std::to_string(c.posted) + (c.posted == 1 ? " row posted" : " rows posted");
    const std::size_t last = second.out.rfind('\n', second.out.size() - 2);
    EXPECT_EQ(second.out.substr(last == std::string::npos ? 0 : last + 1, summary.size()), summary) << second.out;
    if (c.skipped.empty())
      EXPECT_EQ(second.out.find("already posted, skipped"), std::string::npos) << second.out;
    else
      EXPECT_NE(second.out.find("; " + std::to_string(c.skipped.size()) + " already posted, skipped.\n"),
                std::string::npos)
          << second.out;
  }
}

// A spreadsheet of lines with their own accounts: debit and credit
// columns, a prior-period adjustment, customer lines completed with the
// customer's name and routed to the invoice file, as the entry line does.
TEST_F(ImportTest, SpreadsheetWithCustomerLinesPostsAsTyped) {
  CopyClientTo("SHEET");
  const std::string map =
      "delimiter = ;\nskip = 1\ndate = Day\ndate-format = DD.MM.YYYY\nreference = Ref\n"
      "description = Text\naccount = Acct\ndebit = Debit\ncredit = Credit\ndecimal = ,\n";
  const std::string csv =
      "Exported from the spreadsheet\n"
      "Day;Ref;Text;Acct;Debit;Credit\n"
      "05.06.2024;INV7;Sale to Main Street;1200;1.250,00;\n"
      "05.06.2024;INV7;$C100 invoice I;4000;;1.250,00\n"
      "20.06.2024;INV7;$C100 paid P;1200;;400,50\n"
      "20.06.2024;INV7;Cheque received;CASH;400,50;\n"
      "30.06.2024;ADJ1;Correction of last year's depreciation entry;5000;12,00;\n";
  StartTyping("padj");
  dialogs.askAnswers = {std::string("I=Invoice"), std::string("P=Payment")};
  TypeLine("060524", "INV7", "Sale to Main Street", "1200", "1250.00");
  TypeLine("060524", "INV7", "$C100 invoice I", "4000", "-1250.00");
  TypeLine("062024", "INV7", "$C100 paid P", "1200", "-400.50");
  TypeLine("062024", "INV7", "Cheque received", "CASH", "400.50");
  TypeLine("063024", "ADJ1", "Correction of last year's depreciation entry", "5000", "12.00");
  ASSERT_TRUE(Messages().empty()) << Messages().front().text;
  ASSERT_EQ(dialogs.asked.size(), 2u);

  const BooksRun run = Import("SHEET", map, csv, {"--journal", "padj"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "5 rows posted as lines 4 to 9.\n");
  EXPECT_EQ(DifferingFiles(Snapshot("SHEET"), Snapshot("DEMO")), "");
}

}  // namespace

namespace {

// Within the import's one change nobody else can touch the chart: it is
// opened and read once, not once for every posted line. So the files the
// import opens and the reads it makes do not grow with the rows; a longer
// statement only writes more.
TEST_F(ImportTest, TheChartIsOpenedOncePerImportWhateverTheRows) {
  const std::vector<StatementRow> all = Statement();
  struct Calls {
    int opens, reads;
  };
  auto importCalls = [&](std::size_t rows, const std::string& directory) {
    CopyClientTo(directory);
    const std::string csv = StatementCsv({all.begin(), all.begin() + static_cast<long>(rows)});
    FaultyFileSystem fs;
    const BooksRun run = Import(directory, kBankMap, csv);
    EXPECT_EQ(run.code, 0) << run.err;
    return Calls{fs.Count(FsCall::Open), fs.Count(FsCall::Read)};
  };
  const Calls few = importCalls(10, "FEW");
  const Calls many = importCalls(200, "MANY");
  EXPECT_EQ(many.opens, few.opens);
  EXPECT_EQ(many.reads, few.reads);
}

}  // namespace
