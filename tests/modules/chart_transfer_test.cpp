/*
 * Feeds CSV text to the chart and synonym imports and checks the files, the counts and the named
 * problems that result. An import either goes through as a whole or writes nothing, and its rows
 * are judged against the state the complete import would leave. Export is tested as the
 * counterpart: what it writes can be imported into another client and exported again unchanged.
 * The last tests fix the order of SYNONYM.NDX, which both the single changes and the import must
 * respect.
 */
#include "modules/chart/chart_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ledger/coa_record.h"
#include "modules/csv/csv.h"
#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Takes the client by name, since some tests here work with several. The journal is not part of
// the comparison.
books::Snapshot Files(const std::string& client) {
  books::Snapshot s = books::Take(client);
  s.erase("POSTING.JNL");
  return s;
}

// Bundles what a test needs for one client, so that several can live side by side. A TempDir has
// to be created before it, as each test does, because the constructor writes the client's files.
// The members are built in the order declared, chart on top of access.
struct Client {
  explicit Client(const std::string& name)
      : fixture(name), access(ClientAccess::LockHeldByCaller(name)), chart(access) {
    fixture.WriteClient({});
  }
  ClientFixture fixture;
  ClientAccess access;
  ChartBooks chart;
};

const std::string kHeader = "account,description,kind,postable,balance_forward\r\n";

// One wrong row among good ones: the import names exactly that row with
// its line and reason, and no file changes.
TEST(ChartImport, EveryBadRowIsNamedAndNothingIsWritten) {
  TempDir temp;
  Client acme("ACME");
  // Gives the cases something to collide with: BANK is taken as a synonym, and account 1000 must
  // stay postable because BANK leads to it.
  acme.fixture.AddAccount({"1000", "Cash", true, "", 500, 0, 0, 0});
  acme.fixture.AddSynonym("BANK", "1000");
  const std::string good = "1100,\"Cash, petty\",asset,yes,12.50\r\n";  // line 2: a quoted comma
  struct Case {
    const char* what;
    std::string text;
    std::vector<ImportProblem> problems;
  } cases[] = {
      {"duplicate number", kHeader + good + "2000,Bank,asset,yes,0\r\n1100,Again,asset,yes,0\r\n",
       {{4, "The account 1100 is on line 2 already."}}},
      {"lower case", kHeader + good + "a200,Bank,asset,yes,0\r\n",
       {{3, "The account number a200 holds small letters; use capitals."}}},
      {"seven characters", kHeader + good + "1234567,Bank,asset,yes,0\r\n",
       {{3, "The account number 1234567 is longer than 6 characters."}}},
      {"kind unknown", kHeader + good + "2000,Bank,cash,yes,0\r\n",
       {{3, "The kind cash is none of asset, liability, equity, income, expense or empty."}}},
      {"description too long", kHeader + good + "2000," + std::string(31, 'D') + ",asset,yes,0\r\n",
       {{3, "The description is longer than 30 characters."}}},
      {"comma not quoted", kHeader + good + "2000,Cash, petty,asset,yes,0\r\n", {{3, "The row has 6 fields, not 5."}}},
      {"quoted comma in the number", kHeader + good + "\"20,00\",Bank,asset,yes,0\r\n",
       {{3, "The account number 20,00 holds the character ,; use capitals, digits and -._#&+ only."}}},
      {"byte-order mark, and a character no byte stands for",
       "\xEF\xBB\xBF" + kHeader + good + "2000,Caf\xE2\x9C\x93,expense,yes,0\r\n",
       {{3, "The description holds the character \xE2\x9C\x93 (U+2713), which the client's files cannot hold."}}},
      {"text that is not UTF-8", kHeader + good + "2000,Caf\xE9,expense,yes,0\r\n",
       {{3, "The description is not UTF-8 text."}}},
      {"a synonym's code", kHeader + good + "BANK,Bank,asset,yes,0\r\n", {{3, "BANK is a synonym already."}}},
      {"postable neither yes nor no", kHeader + good + "2000,Bank,asset,maybe,0\r\n",
       {{3, "The postable must be yes or no, not maybe."}}},
      {"balance beyond the field", kHeader + good + "2000,Bank,asset,yes,99999999999.00\r\n",
       {{3, "The balance forward 99999999999.00 is not an amount like 1234.56 or -12.34 that the file can hold."}}},
      {"three decimals", kHeader + good + "2000,Bank,asset,yes,1.005\r\n",
       {{3, "The balance forward 1.005 is not an amount like 1234.56 or -12.34 that the file can hold."}}},
      {"synonym's account made a heading", kHeader + good + "1000,Cash,asset,no,5.00\r\n",
       {{3, "The synonym BANK leads to account 1000, which must stay postable."}}},
      {"several at once", kHeader + "x,,,,\r\n" + good + "2000\r\n",
       {{2, "The account number x holds small letters; use capitals."}, {4, "The row has 1 fields, not 5."}}},
      {"wrong header", "number,description\r\n" + good,
       {{1, "The header must be account,description,kind,postable,balance_forward."}}},
      {"not CSV", kHeader + "2000,\"Bank,asset,yes,0\r\n",
       {{2, "The file cannot be read as CSV: a quoted field opened on line 2 is never closed."}}},
  };
  // The good row alone would add account 1100, so unchanged files prove that one bad row holds
  // back the others too.
  const books::Snapshot before = Files("ACME");
  for (const Case& c : cases) {
    ImportResult r = ImportChartCsv(acme.chart, c.text);
    EXPECT_EQ(r.problems, c.problems) << c.what;
    EXPECT_FALSE(r.Made()) << c.what;
    // Row problems must also leave the inner change refused, so a caller who looks at either part
    // of the result sees the failure.
    EXPECT_EQ(r.change.status, ChangeResult::Status::Refused) << c.what;
    EXPECT_EQ(Files("ACME"), before) << c.what;
  }
}

// 200 accounts in no particular order, with headings, every kind, balances
// of both signs, quotes and commas in descriptions.
std::vector<AccountFields> TwoHundredAccounts() {
  std::vector<AccountFields> accounts;
  const AccountKind kinds[] = {AccountKind::Asset,  AccountKind::Liability, AccountKind::Equity,
                               AccountKind::Income, AccountKind::Expense,   AccountKind::Unknown};
  for (int i = 0; i < 200; ++i) {
    AccountFields a;
    // The largest product is 199 * 37 = 7363, below 9000, so the remainder never wraps and the 200
    // numbers differ. With the "A" they have five characters, within the limit of six: i = 17
    // gives "1629A".
    a.number = std::to_string(1000 + i * 37 % 9000);
    if (i % 17 == 0) a.number += "A";
    // The comma and the quotes force the field to be quoted in the CSV. The longest description
    // has 22 characters, inside the 30 allowed.
    a.description = "Account " + std::to_string(i) + (i % 5 == 0 ? ", \"special\"" : "");
    a.kind = kinds[i % 6];
    a.postable = i % 9 != 0;
    // Amounts are in hundredths: i = 81 gives 999945 and, being divisible by 3, the sign is minus,
    // so the CSV says -9999.45.
    a.balanceForward = (i % 3 == 0 ? -1 : 1) * (i * 12345 % 1000000);
    accounts.push_back(a);
  }
  // The fixed seed gives the same order on each run with the same library. The order matters,
  // because it decides the record numbers of the new accounts.
  std::mt19937 shuffle(7);
  std::shuffle(accounts.begin(), accounts.end(), shuffle);
  return accounts;
}

// Writes the rows in the order given, which lets it serve both as input for an import and as the
// text expected from an export. An unknown kind and a balance of either sign pass through here as
// well.
std::string Csv(const std::vector<AccountFields>& accounts) {
  std::string text = kHeader;
  for (const AccountFields& a : accounts)
    text += CsvLine({a.number, a.description, KindName(a.kind), a.postable ? "yes" : "no", MoneyText(a.balanceForward)});
  return text;
}

TEST(ChartImport, AGoodImportEqualsTheSameChartMadeInTheDialog) {
  TempDir temp;
  Client imported("IMPORTED"), typed("TYPED");
  const std::vector<AccountFields> accounts = TwoHundredAccounts();
  ImportResult r = ImportChartCsv(imported.chart, Csv(accounts));
  // A failed import explains itself either by its row problems or, when there are none, by the
  // message of the change; the output picks whichever is there.
  ASSERT_TRUE(r.Made()) << (r.problems.empty() ? r.change.Message() : r.problems[0].reason);
  EXPECT_EQ(r.added, 200);
  // Typed in the same order as the rows of the CSV, since byte-for-byte equality of GLCOA and
  // COA.NDX needs equal record numbers.
  for (const AccountFields& a : accounts) ASSERT_TRUE(typed.chart.AddAccount(a).Made()) << a.number;
  for (const char* file : {"GLCOA", "COA.NDX", "SYNONYM.NDX"})
    EXPECT_EQ(books::Read(std::string("IMPORTED/") + file), books::Read(std::string("TYPED/") + file)) << file;
  EXPECT_EQ(books::Read("IMPORTED/GLCOA").size(), 200u * 213);

  // Export lists them in number order, and importing that elsewhere gives
  // the same chart in that order.
  const std::string exported = ExportChartCsv(imported.chart);
  std::vector<AccountFields> sorted = accounts;
  // Compares padded numbers, as the index does, so that the expected order is that of the stored
  // keys.
  std::sort(sorted.begin(), sorted.end(),
            [](const AccountFields& a, const AccountFields& b) { return FixedText(a.number, 6) < FixedText(b.number, 6); });
  EXPECT_EQ(exported, Csv(sorted));
  Client again("AGAIN");
  ASSERT_TRUE(ImportChartCsv(again.chart, exported).Made());
  EXPECT_EQ(ExportChartCsv(again.chart), exported);
  // The sizes alone are compared, 200 entries of 8 bytes on both sides. The record numbers differ,
  // because AGAIN received its accounts in sorted order and IMPORTED in shuffled order.
  EXPECT_EQ(books::Read("AGAIN/COA.NDX").size(), books::Read("IMPORTED/COA.NDX").size());
}

// Accounts that are there are changed in place and keep their totals and
// the bytes of other modules; the rest are appended.
TEST(ChartImport, IntoAnExistingChartUpdatesByNumberAndAddsTheRest) {
  TempDir temp;
  Client acme("ACME");
  // Account 2000 becomes record 1 and 1000 record 2, so file order and number order differ from
  // the start.
  acme.fixture.AddAccount({"2000", "Payables", true, "RLxyz", 100, -250, 7, 0});
  acme.fixture.AddAccount({"1000", "Cash"});
  std::vector<std::uint8_t> other = RecordBytes("ACME\\GLCOA", 213, 1);
  // Marks the bytes from 83 on, which must come through the import untouched.
  for (std::size_t i = 83; i < 213; ++i) other[i] = static_cast<std::uint8_t>(i);
  acme.fixture.WriteRecord("GLCOA", 213, 1, other);
  // The second row leaves the balance empty, which is accepted. Account 1000 is not in the CSV and
  // must simply stay.
  ImportResult r = ImportChartCsv(acme.chart, kHeader + "2000,Accounts payable,liability,yes,-40.10\r\n"
                                                        "1500,Receivables,asset,yes,\r\n");
  ASSERT_TRUE(r.Made());
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.changed, 1);
  std::vector<std::uint8_t> after = RecordBytes("ACME\\GLCOA", 213, 1);
  CoaRecord payables = CoaRecord::Decode(after.data());
  EXPECT_EQ(TrimRightBlanks(payables.description), "Accounts payable");
  EXPECT_EQ(payables.periodDebits, 100);
  EXPECT_EQ(payables.periodCredits, -250);
  EXPECT_EQ(payables.priorPeriodAdjustments, 7);
  // The text -40.10 is stored as -4010 hundredths.
  EXPECT_EQ(payables.balanceForward, -4010);
  // The row says liability and postable, which the codes R and L already expressed, so the first
  // two characters stay and the three after them must be kept.
  EXPECT_EQ(payables.accountCodes.substr(0, 5), "RLxyz");
  EXPECT_TRUE(std::equal(after.begin() + 83, after.end(), other.begin() + 83));
  std::vector<AccountRow> rows = acme.chart.Accounts();
  // Rows come in number order, 1000, 1500, 2000, while the new account 1500 holds record 3, behind
  // the two that were there.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].fields.number, "1500");
  EXPECT_EQ(rows[1].recordNumber, 3);
  // Debits, credits and adjustments are added with their signs, 100 - 250 + 7 = -143; the balance
  // forward of -4010 is not part of it.
  EXPECT_EQ(rows[2].periodTotals, -143);
}

// A target may be defined further down in the same CSV, so chains can be followed only once all
// rows are taken together. In a circle every row on it is named, as with TILL and DRAWER; a row
// that redirects an existing synonym to itself is caught in the same way.
TEST(SynonymImport, RowsAreCheckedOnTheFileAsTheImportLeavesIt) {
  TempDir temp;
  Client acme("ACME");
  acme.fixture.AddAccount({"1000", "Cash"});
  acme.fixture.AddAccount({"1900", "Assets", false});
  acme.fixture.AddSynonym("BANK", "1000");
  const std::string header = "code,account\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<ImportProblem> problems;
  } cases[] = {
      {"cycle within the file", header + "TILL,DRAWER\r\nDRAWER,TILL\r\n",
       {{2, "The synonym TILL would lead round in a circle through TILL."},
        {3, "The synonym DRAWER would lead round in a circle through DRAWER."}}},
      {"heading", header + "ASSETS,1900\r\n", {{2, "The account 1900 is a heading, not a postable account."}}},
      {"nowhere", header + "GONE,7777\r\n", {{2, "7777 is neither an account nor a synonym."}}},
      {"code of an account", header + "1000,1000\r\n",
       {{2, "1000 is an account number; a synonym must differ from every account."}}},
      {"twice", header + "TILL,1000\r\nTILL,BANK\r\n", {{3, "The synonym TILL is on line 2 already."}}},
      {"one already there broken", header + "BANK,BANK\r\n",
       {{2, "The synonym BANK would lead round in a circle through BANK."}}},
  };
  const books::Snapshot before = Files("ACME");
  for (const Case& c : cases) {
    ImportResult r = ImportSynonymCsv(acme.chart, c.text);
    EXPECT_EQ(r.problems, c.problems) << c.what;
    EXPECT_EQ(Files("ACME"), before) << c.what;
  }
  // TILL refers to DRAWER one row before DRAWER exists. The BANK row repeats what the file already
  // holds and is still counted as changed.
  ImportResult r = ImportSynonymCsv(acme.chart, header + "TILL,DRAWER\r\nDRAWER,BANK\r\nBANK,1000\r\n");
  ASSERT_TRUE(r.Made()) << (r.problems.empty() ? r.change.Message() : r.problems[0].reason);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.changed, 1);
  EXPECT_EQ(ExportSynonymCsv(acme.chart), header + "BANK,1000\r\nDRAWER,BANK\r\nTILL,DRAWER\r\n");
  // The third row is TILL, whose description is reached through DRAWER and BANK to account 1000.
  EXPECT_EQ(acme.chart.Synonyms()[2].accountDescription, "Cash");
}

}  // namespace

namespace {

// The codes of SYNONYM.NDX in file order.
std::vector<std::string> SynonymCodes(const std::string& client) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(client + "\\SYNONYM.NDX");
  std::vector<std::string> codes;
  // Steps over records of 12 bytes, a code of 6 followed by its account of 6, and ignores an
  // incomplete tail. The codes are trimmed for comparison with plain text.
  for (std::size_t at = 0; at + 12 <= bytes.size(); at += 12)
    codes.push_back(TrimRightBlanks(std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 6)));
  return codes;
}

// The lookup reads SYNONYM.NDX in file order, so each change keeps the
// records in the order found: a file another module wrote out of key order
// keeps that order, with new synonyms at its end; a file in key order
// stays in it.
TEST(SynonymOrder, EveryChangeKeepsTheOrderFound) {
  struct Case {
    const char* what;
    std::vector<const char*> found;  // codes as another module wrote them
    std::function<ChangeResult(ChartBooks&)> change;  // or, when empty, the import
    std::string import;
    std::vector<std::string> after;
  };
  // Whether the order found is sorted decides where a new code goes: CASH lands between BANK and
  // TILL in a sorted file, but after both when TILL comes first. New codes of an import into an
  // unsorted file follow the order of their rows, ZED before AAA, while BANK is changed where it
  // stands.
  const std::vector<Case> cases = {
      {"add, out of order", {"TILL", "BANK"}, [](ChartBooks& c) { return c.AddSynonym("CASH", "1000"); }, "",
       {"TILL", "BANK", "CASH"}},
      {"add, in order", {"BANK", "TILL"}, [](ChartBooks& c) { return c.AddSynonym("CASH", "1000"); }, "",
       {"BANK", "CASH", "TILL"}},
      {"change, out of order", {"TILL", "BANK", "ACCT"}, [](ChartBooks& c) { return c.ChangeSynonym("BANK", "TILL"); },
       "", {"TILL", "BANK", "ACCT"}},
      {"delete, out of order", {"TILL", "BANK", "ACCT"}, [](ChartBooks& c) { return c.DeleteSynonym("BANK"); }, "",
       {"TILL", "ACCT"}},
      {"import, out of order", {"TILL", "BANK"}, nullptr, "code,account\r\nZED,1000\r\nBANK,TILL\r\nAAA,1000\r\n",
       {"TILL", "BANK", "ZED", "AAA"}},
      {"import, in order", {"BANK", "TILL"}, nullptr, "code,account\r\nZED,1000\r\nAAA,1000\r\n",
       {"AAA", "BANK", "TILL", "ZED"}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the same client name starts from empty files.
    TempDir temp;
    Client acme("ACME");
    acme.fixture.AddAccount({"1000", "Cash"});
    // The fixture appends the records as listed, which is how the unsorted files come about;
    // ChartBooks would have put them in key order.
    for (const char* code : c.found) acme.fixture.AddSynonym(code, "1000");
    // An empty function marks an import case, and its CSV text is used instead.
    if (c.change) {
      ChangeResult r = c.change(acme.chart);
      EXPECT_TRUE(r.Made()) << c.what << ": " << r.Message();
    } else {
      ImportResult r = ImportSynonymCsv(acme.chart, c.import);
      EXPECT_TRUE(r.Made()) << c.what << ": " << (r.problems.empty() ? r.change.Message() : r.problems[0].reason);
    }
    EXPECT_EQ(SynonymCodes("ACME"), c.after) << c.what;
    std::vector<std::string> listed;
    for (const SynonymRow& row : acme.chart.Synonyms()) listed.push_back(row.code);
    EXPECT_EQ(listed, c.after) << c.what << ": the list shows the file's order";
  }
}

// A code held twice: the export lists each record with its own account,
// so the hidden one shows what the file holds, not the first one's.
TEST(SynonymExport, AHiddenRecordIsListedWithItsOwnAccount) {
  TempDir temp;
  Client acme("ACME");
  for (const char* number : {"1010", "6010", "6020", "6100"}) acme.fixture.AddAccount({number, "Account"});
  acme.fixture.AddSynonym("ZZ", "6100");
  acme.fixture.AddSynonym("AA", "6010");
  acme.fixture.AddSynonym("MM", "1010");
  // The second AA has an account of its own. An export that looked the account up by code would
  // print 6010 for this record too, and one that sorted or merged the codes would lose the order
  // or a row.
  acme.fixture.AddSynonym("AA", "6020");
  EXPECT_EQ(ExportSynonymCsv(acme.chart), "code,account\r\nZZ,6100\r\nAA,6010\r\nMM,1010\r\nAA,6020\r\n");
}

}  // namespace
