// A client's history: three closed periods across a fiscal year end and
// the open one, made by the real close between postings, one archive
// removed. Every report over any kept period, the year-to-date ledger, and
// the export of all periods read back by ledger and hledger, against
// figures worked out by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "books/books_command.h"
#include "ledger/coa_record.h"
#include "modules/csv/csv.h"
#include "run_books.h"
#include "session/client_file.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/ledger_tools.h"
#include "support/temp_dir.h"
#include "support/typed_lines.h"

namespace {

constexpr const char* kClient = "HIST";

// The chart: its ledger names (kind, number, description) by number.
const std::map<std::string, std::string> kNames = {
    {"1010", "Assets:1010 Cash"},        {"1500", "Assets:1500 Equipment"},
    {"2010", "Liabilities:2010 Payable"}, {"3900", "Equity:3900 Retained Earnings"},
    {"4010", "Income:4010 Sales"},        {"5010", "Expenses:5010 Rent"},
};

using Balances = std::map<std::string, MoneyCents>;  // by account number, zero ones left out

// Worked out by hand from the postings below.
//   October (period 10 of the year ending 12/31/26), forwards 1010 1000.00,
//   3900 -800.00, 4010 -300.00, 5010 100.00; a sale of 200.00 and
//   equipment of 400.00 bought on account.
//   November (archive removed): rent 150.00 and 100.00 paid to the supplier.
//   December, the year end: a sale of 300.00; 1500 and 2010 have no line.
//   The year's net income, 4010 -800.00 with 5010 250.00, is -550.00: 3900
//   starts January at -1350.00, 4010 and 5010 at zero.
//   January, first period of 2027: 4010 carries a stale forward of -800.00
//   (last year's balance), which the first period does not count; a sale of
//   50.00 and a prior-period adjustment (PADJ, dated 12/18/26) of 20.00 rent
//   owed.
//   February, the open period: rent 150.00.
const std::map<std::string, Balances> kTrialBalances = {
    {"103126", {{"1010", 120000}, {"1500", 40000}, {"2010", -40000}, {"3900", -80000}, {"4010", -50000}, {"5010", 10000}}},
    {"123126", {{"1010", 125000}, {"1500", 40000}, {"2010", -30000}, {"3900", -80000}, {"4010", -80000}, {"5010", 25000}}},
    {"013127", {{"1010", 130000}, {"1500", 40000}, {"2010", -32000}, {"3900", -135000}, {"4010", -5000}, {"5010", 2000}}},
    {"022827", {{"1010", 115000}, {"1500", 40000}, {"2010", -32000}, {"3900", -135000}, {"4010", -5000}, {"5010", 17000}}},
};

std::string IsoEnd(const std::string& mmddyy) { return "20" + mmddyy.substr(4, 2) + "-" + mmddyy.substr(0, 2) + "-" + mmddyy.substr(2, 2); }

void Close() {
  BooksRun run = Books({"close", kClient});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
}

// Sets an account's stored balance forward, as books carried over from
// elsewhere may hold it.
void SetBalanceForward(const std::string& number, MoneyCents forward) {
  ClientFixture c(kClient);
  const auto records = static_cast<std::int64_t>(std::filesystem::file_size(std::string(kClient) + "/GLCOA") / CoaRecord::kSize);
  for (std::int64_t n = 1; n <= records; ++n) {
    std::vector<std::uint8_t> bytes = RecordBytes(std::string(kClient) + "\\GLCOA", CoaRecord::kSize, n);
    CoaRecord r = CoaRecord::Decode(bytes.data());
    if (r.accountNumber.substr(0, number.size()) != number) continue;
    r.balanceForward = forward;
    auto encoded = r.Encode();
    c.WriteRecord("GLCOA", CoaRecord::kSize, n, std::vector<std::uint8_t>(encoded.begin(), encoded.end()));
    return;
  }
  FAIL() << number << " is not in the chart";
}

// Our trial balance of a period, as the report's CSV gives it.
Balances TrialBalance(const std::vector<std::string>& period) {
  std::vector<std::string> args = {"report", "trial-balance", kClient, "--csv", "-"};
  args.insert(args.end(), period.begin(), period.end());
  BooksRun run = Books(args);
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  Balances out;
  CsvText csv = ReadCsv(run.out);
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const std::vector<std::string>& f = csv.records[i].fields;
    if (f.size() < 4 || f[0].empty()) continue;
    out[f[0]] = CentsOf(f[2]) - CentsOf(f[3]);
  }
  return out;
}

class AllPeriods : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientFixture c(kClient);
    ClientSetup setup;
    setup.periodEnd = "103126";
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    setup.payablesFlag = 'N';
    setup.timeLogFlag = 'N';
    c.WriteClient(setup);
    ClientFields fields;
    ASSERT_TRUE(ReadClientFields(kClient, fields));
    fields.retainedEarningsAccount = "3900";
    ASSERT_FALSE(WriteClientFields(kClient, fields));
    c.AddAccounts({AccountSetup{"1010", "Cash", true, "", 0, 0, 0, 100000, AccountKind::Asset},
                   AccountSetup{"1500", "Equipment", true, "", 0, 0, 0, 0, AccountKind::Asset},
                   AccountSetup{"2010", "Payable", true, "", 0, 0, 0, 0, AccountKind::Liability},
                   AccountSetup{"3900", "Retained Earnings", true, "", 0, 0, 0, -80000, AccountKind::Equity},
                   AccountSetup{"4010", "Sales", true, "", 0, 0, 0, -30000, AccountKind::Income},
                   AccountSetup{"5010", "Rent", true, "", 0, 0, 0, 10000, AccountKind::Expense}});

    PostTypedLines(kClient, {{"GJ", "101026", "R1", "Cash sale", "1010", "200.00"},
                             {"GJ", "101026", "R1", "Cash sale", "4010", "-200.00"},
                             {"GJ", "102026", "R2", "Equipment", "1500", "400.00"},
                             {"GJ", "102026", "R2", "Equipment", "2010", "-400.00"}});
    Close();
    PostTypedLines(kClient, {{"CD", "110526", "R3", "Rent", "5010", "150.00"},
                             {"CD", "110526", "R3", "Rent", "1010", "-150.00"},
                             {"CD", "111526", "R4", "Pay supplier", "2010", "100.00"},
                             {"CD", "111526", "R4", "Pay supplier", "1010", "-100.00"}});
    Close();
    PostTypedLines(kClient, {{"GJ", "121026", "R5", "Cash sale", "1010", "300.00"},
                             {"GJ", "121026", "R5", "Cash sale", "4010", "-300.00"}});
    Close();
    SetBalanceForward("4010", -80000);
    PostTypedLines(kClient, {{"GJ", "011027", "R6", "Cash sale", "1010", "50.00"},
                             {"GJ", "011027", "R6", "Cash sale", "4010", "-50.00"},
                             {"PADJ", "121826", "R7", "Rent adjustment", "5010", "20.00"},
                             {"PADJ", "121826", "R7", "Rent adjustment", "2010", "-20.00"}});
    Close();
    PostTypedLines(kClient, {{"CD", "020527", "R8", "Rent", "5010", "150.00"},
                             {"CD", "020527", "R8", "Rent", "1010", "-150.00"}});
    // November's archive is gone.
    const std::filesystem::path november = std::filesystem::path(kClient) / "PERIOD-113026";
    ASSERT_TRUE(std::filesystem::is_directory(november));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(november))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::permissions(november, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(november);
  }

  TempDir dir;
};

TEST_F(AllPeriods, TheTrialBalanceOfEveryKeptPeriod) {
  for (const auto& [end, expected] : kTrialBalances) EXPECT_EQ(TrialBalance({"--period", end}), expected) << end;
  EXPECT_EQ(TrialBalance({}), kTrialBalances.at("022827"));  // the current period by default
}

TEST_F(AllPeriods, APeriodNotKeptNamesThoseThatAre) {
  for (const char* end : {"113026", "093026", "1130"}) {
    BooksRun run = Books({"report", "journal", kClient, "--period", end});
    EXPECT_EQ(run.code, kBooksFailed) << end;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("journal-books report: no period ending ") + end +
                           " is kept in HIST; its periods end 10/31/26, 12/31/26, 01/31/27 and 02/28/27 (current).\n");
  }
}

TEST_F(AllPeriods, AnEmptyPeriodIsAWrongCommandLineNotTheCurrentPeriod) {
  for (const char* report : {"journal", "ytd-ledger", "balance-sheet", "income-statement"}) {
    BooksRun run = Books({"report", report, kClient, "--period", ""});
    EXPECT_EQ(run.code, kBooksUsage) << report;
    EXPECT_EQ(run.out, "") << report;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "journal-books report: give --period as MMDDYY, the end of a kept period (033124).")
        << report;
  }
}

TEST_F(AllPeriods, EveryReportOverAnArchiveHeadsWithItsPeriodEnd) {
  struct Case {
    const char* report;
    const char* period;
    const char* heading;
    const char* holds;  // a text of that period's own
  } cases[] = {
      {"journal", "013127", "Journal for the period ending 01/31/27", "Rent adjustment"},
      {"ledger", "123126", "Detail Ledger for the period ending 12/31/26", "12/10/26"},
      {"trial-balance", "103126", "Trial Balance for the period ending 10/31/26", "1,200.00"},
      {"open-invoices", "123126", "Open Invoices for the period ending 12/31/26", ""},
      {"payroll", "103126", "Payroll Register for the period ending 10/31/26", ""},
      {"ytd-ledger", "013127", "Year-to-Date Detail Ledger for the period ending 01/31/27", "Rent adjustment"},
  };
  for (const Case& c : cases) {
    BooksRun run = Books({"report", c.report, kClient, "--period", c.period, "--text"});
    EXPECT_EQ(run.code, kBooksOk) << c.report << run.err;
    EXPECT_NE(run.out.find(c.heading), std::string::npos) << c.report << "\n" << run.out;
    EXPECT_NE(run.out.find(c.holds), std::string::npos) << c.report << "\n" << run.out;
  }
  // The archive is only read.
  EXPECT_EQ(Books({"report", "journal", kClient, "--period", "013127"}).out.find("Cash sale"),
            Books({"report", "journal", std::string(kClient) + "/PERIOD-013127"}).out.find("Cash sale"));
}

// The names in each of the client's archives.
std::map<std::string, std::set<std::string>> ArchiveFiles() {
  std::map<std::string, std::set<std::string>> files;
  for (const auto& archive : std::filesystem::directory_iterator(kClient)) {
    if (!archive.is_directory()) continue;
    std::set<std::string>& names = files[archive.path().filename().string()];
    for (const auto& file : std::filesystem::directory_iterator(archive.path())) names.insert(file.path().filename().string());
  }
  return files;
}

TEST_F(AllPeriods, ReadingTheArchivesCreatesNoFileInThem) {
  // An archive that lost its chart, as a damaged copy may have: a reader
  // finds it missing and leaves it missing. The archives keep no customers,
  // payees or invoices, and get none from reading them either.
  std::filesystem::remove(std::filesystem::path(kClient) / "PERIOD-013127" / "GLCOA");
  const auto before = ArchiveFiles();
  ASSERT_EQ(before.size(), 3u);
  const std::vector<std::vector<std::string>> commands = {
      {"report", "journal", kClient, "--period", "103126"},
      {"report", "ledger", kClient, "--period", "103126"},
      {"report", "trial-balance", kClient, "--period", "013127"},
      {"report", "open-invoices", kClient, "--period", "123126"},
      {"report", "payroll", kClient, "--period", "103126"},
      {"report", "ytd-ledger", kClient, "--period", "013127"},
      {"report", "balance-sheet", kClient, "--period", "013127", "--columns", "period,last-year"},
      {"report", "income-statement", kClient, "--columns", "period,ytd,last-year"},
      {"export", kClient, "--format", "ledger", "--all-periods", "--output", "all.ledger"},
      {"export", kClient, "--format", "csv", "--all-periods", "--output", "all.csv"},
  };
  for (const std::vector<std::string>& command : commands) {
    Books(command);
    EXPECT_EQ(ArchiveFiles(), before) << command[0] << " " << command[1];
  }
}

TEST_F(AllPeriods, AnArchiveWhoseChartIsCutShortIsRefusedNotReadAsZeros) {
  // December's chart loses all but part of its first record.
  std::filesystem::resize_file(std::filesystem::path(kClient) / "PERIOD-123126" / "GLCOA", 100);
  const std::vector<std::vector<std::string>> commands = {
      {"report", "trial-balance", kClient, "--period", "123126"},
      {"report", "balance-sheet", kClient, "--period", "123126"},
      {"report", "income-statement", kClient, "--period", "123126", "--csv", "-"},
      {"report", "ytd-ledger", kClient, "--period", "123126"},
      {"export", kClient, "--format", "ledger", "--all-periods"},
      {"export", kClient, "--format", "csv", "--all-periods"},
  };
  for (const std::vector<std::string>& command : commands) {
    BooksRun run = Books(command);
    EXPECT_EQ(run.code, kBooksFailed) << command[0] << " " << command[1];
    EXPECT_EQ(run.out, "") << command[0] << " " << command[1];
    EXPECT_NE(run.err.find("the chart of the archive HIST/PERIOD-123126 of the period ending 12/31/26 is damaged: 6 "
                           "accounts of COA.NDX lie past the end of GLCOA"),
              std::string::npos)
        << run.err;
  }
}

// One row of the year-to-date ledger's CSV: the account it belongs to
// (carried from the account's heading), the description, amount, balance.
struct LedgerRow {
  std::string account, date, description, amount, balance;
  bool operator==(const LedgerRow&) const = default;
};

std::vector<LedgerRow> YearToDateRows(const std::string& period, const std::string& account) {
  BooksRun run = Books({"report", "ytd-ledger", kClient, "--period", period, "--csv", "-"});
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  CsvText csv = ReadCsv(run.out);
  std::vector<LedgerRow> rows;
  std::string current;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const std::vector<std::string>& f = csv.records[i].fields;
    if (f.size() != 7) continue;
    if (!f[0].empty()) current = f[0];
    if (current == account) rows.push_back({f[0], f[1], f[4], f[5], f[6]});
  }
  return rows;
}

TEST_F(AllPeriods, TheYearToDateLedgerRunsAcrossTheMonths) {
  struct Case {
    const char* period;
    const char* account;
    std::vector<LedgerRow> rows;
  } cases[] = {
      // October and December of 2026; November's archive is missing, so
      // December's balance forward steps over its lines.
      {"123126", "1010",
       {{"1010", "", "Cash", "", ""},
        {"1010", "10/01/26", "Opening balance", "", "1000.00"},
        {"1010", "10/10/26", "Cash sale", "200.00", "1200.00"},
        {"", "", "Period ending 10/31/26", "200.00", "1200.00"},
        {"1010", "12/01/26", "Balance forward over periods not kept", "-250.00", "950.00"},
        {"1010", "12/10/26", "Cash sale", "300.00", "1250.00"},
        {"", "", "Period ending 12/31/26", "300.00", "1250.00"},
        {"", "", "Year-to-date ending balance", "", "1250.00"}}},
      // An account with no line in December.
      {"123126", "1500",
       {{"1500", "", "Equipment", "", ""},
        {"1500", "10/01/26", "Opening balance", "", "0.00"},
        {"1500", "10/20/26", "Equipment", "400.00", "400.00"},
        {"", "", "Period ending 10/31/26", "400.00", "400.00"},
        {"", "", "Period ending 12/31/26", "0.00", "400.00"},
        {"", "", "Year-to-date ending balance", "", "400.00"}}},
      // The new year: the stale forward of 4010 is not counted.
      {"022827", "4010",
       {{"4010", "", "Sales", "", ""},
        {"4010", "01/01/27", "Opening balance", "", "0.00"},
        {"4010", "01/10/27", "Cash sale", "-50.00", "-50.00"},
        {"", "", "Period ending 01/31/27", "-50.00", "-50.00"},
        {"", "", "Period ending 02/28/27", "0.00", "-50.00"},
        {"", "", "Year-to-date ending balance", "", "-50.00"}}},
      // The prior-period adjustment counts in January, where it was posted.
      {"022827", "5010",
       {{"5010", "", "Rent", "", ""},
        {"5010", "01/01/27", "Opening balance", "", "0.00"},
        {"5010", "12/18/26", "Rent adjustment", "20.00", "20.00"},
        {"", "", "Period ending 01/31/27", "20.00", "20.00"},
        {"5010", "02/05/27", "Rent", "150.00", "170.00"},
        {"", "", "Period ending 02/28/27", "150.00", "170.00"},
        {"", "", "Year-to-date ending balance", "", "170.00"}}},
      // Retained earnings holds 2026's net income from January on.
      {"013127", "3900",
       {{"3900", "", "Retained Earnings", "", ""},
        {"3900", "01/01/27", "Opening balance", "", "-1350.00"},
        {"", "", "Period ending 01/31/27", "0.00", "-1350.00"},
        {"", "", "Year-to-date ending balance", "", "-1350.00"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(YearToDateRows(c.period, c.account), c.rows) << c.period << " " << c.account;
  // The text form prints the step over the missing period whole.
  BooksRun text = Books({"report", "ytd-ledger", kClient, "--period", "123126", "--text"});
  EXPECT_NE(text.out.find("Balance forward over periods not kept        -250.00         950.00\n"), std::string::npos)
      << text.out;
}

TEST_F(AllPeriods, TheExportOfAllPeriodsGivesEachPeriodsTrialBalance) {
  BooksRun run = Books({"export", kClient, "--format", "ledger", "--all-periods", "--output", "all.ledger"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  const std::string journal = FileContents("all.ledger");
  EXPECT_EQ(StrictProblems("all.ledger"), "");
  // One opening-balances transaction; the forwards of each later period are steps.
  EXPECT_EQ(journal.find("Opening balances"), journal.rfind("Opening balances")) << journal;
  EXPECT_NE(journal.find("2027-01-01 Year-end close and balance forward\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("2027-01-01 (R7) Rent adjustment\n    ; journal: PADJ\n    ; stored-date: 121826\n"),
            std::string::npos)
      << journal;
  EXPECT_NE(journal.find("; the periods after 10/31/26 up to this one are not kept\n"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("Equity:Opening Balances"), std::string::npos) << journal;  // every step balances
  int tools = 0;
  for (const char* tool : {"ledger", "hledger"}) {
    if (!Installed(tool)) continue;
    ++tools;
    for (const auto& [end, expected] : kTrialBalances) {
      std::string problem;
      const std::string limits = "-e " + DayAfter(IsoEnd(end));
      Balances read = std::string(tool) == "ledger" ? LedgerBalances("all.ledger", limits, problem)
                                                    : HledgerBalances("all.ledger", limits, problem);
      EXPECT_EQ(problem, "");
      Balances byNumber;
      for (const auto& [number, name] : kNames)
        if (read.count(name) && read[name] != 0) byNumber[number] = read[name];
      EXPECT_EQ(byNumber, expected) << tool << " at " << end;
      EXPECT_EQ(byNumber, TrialBalance({"--period", end})) << tool << " at " << end;
    }
  }
  EXPECT_EQ(tools, 2) << "ledger and hledger are both needed to read the export back";
}

TEST_F(AllPeriods, TheCsvOfAllPeriodsSumsToEachPeriodsTrialBalance) {
  BooksRun run = Books({"export", kClient, "--format", "csv", "--all-periods"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  CsvText csv = ReadCsv(run.out);
  ASSERT_FALSE(csv.records.empty());
  EXPECT_EQ(csv.records[0].fields,
            (std::vector<std::string>{"period", "record", "journal", "date", "reference", "description", "account", "amount"}));
  for (const auto& [end, expected] : kTrialBalances) {
    Balances sums;
    for (std::size_t i = 1; i < csv.records.size(); ++i) {
      const std::vector<std::string>& f = csv.records[i].fields;
      ASSERT_EQ(f.size(), 8u);
      if (f[0] <= IsoEnd(end)) sums[f[6]] += CentsOf(f[7]);
    }
    std::erase_if(sums, [](const auto& item) { return item.second == 0; });
    EXPECT_EQ(sums, expected) << end;
  }
  BooksRun both = Books({"export", kClient, "--format", "csv", "--all-periods", "--period", "103126"});
  EXPECT_EQ(both.code, kBooksUsage);
}

// Books that do not chain, written by hand: October's archive whose
// stored totals of 1000 say 50.00 of debits where its lines hold 30.00,
// and an account 2000 that November's chart no longer has; November's
// balance forward of 1000 (140.00) is not October's ending balance
// (150.00). Each period end still reads as that period's trial balance:
// the steps make up every difference, and as the books do not balance,
// the opening balances account takes what is left over.
TEST(AllPeriodsOfBooksThatDoNotChain, EachPeriodEndIsThatPeriodsTrialBalance) {
  TempDir dir;
  {
    ClientFixture current("ODD");
    ClientSetup setup;
    setup.periodEnd = "113026";
    current.WriteClient(setup);
    current.AddAccounts({AccountSetup{"1000", "Cash", true, "", 1000, 0, 0, 14000, AccountKind::Asset},
                         AccountSetup{"3000", "Capital", true, "", 0, -1000, 0, -15000, AccountKind::Equity}});
    current.AddTransactions({{"GJ", "111026", "2", "Deposit", "1000", 1000}, {"GJ", "111026", "2", "Deposit", "3000", -1000}});
    ClientFixture october("ODD/PERIOD-103126");
    setup.periodEnd = "103126";
    october.WriteClient(setup);
    october.AddAccounts({AccountSetup{"1000", "Cash", true, "", 5000, 0, 0, 10000, AccountKind::Asset},
                         AccountSetup{"2000", "Gone", true, "", 0, 0, 0, 2000, AccountKind::Asset},
                         AccountSetup{"3000", "Capital", true, "", 0, -3000, 0, -12000, AccountKind::Equity}});
    october.AddTransactions({{"GJ", "101026", "1", "Deposit", "1000", 3000}, {"GJ", "101026", "1", "Deposit", "3000", -3000}});
  }
  const std::map<std::string, Balances> expected = {
      {"103126", {{"1000", 15000}, {"2000", 2000}, {"3000", -15000}}},
      {"113026", {{"1000", 15000}, {"3000", -16000}}},
  };
  const std::map<std::string, std::string> names = {
      {"1000", "Assets:1000 Cash"}, {"2000", "Assets:2000 Gone"}, {"3000", "Equity:3000 Capital"}};
  BooksRun run = Books({"export", "ODD", "--format", "ledger", "--all-periods", "--output", "odd.ledger"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  const std::string journal = FileContents("odd.ledger");
  EXPECT_EQ(StrictProblems("odd.ledger"), "");
  EXPECT_NE(journal.find("2026-10-31 Period totals not in the lines\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("2026-11-01 Balance forward\n"), std::string::npos) << journal;
  int tools = 0;
  for (const char* tool : {"ledger", "hledger"}) {
    if (!Installed(tool)) continue;
    ++tools;
    for (const auto& [end, balances] : expected) {
      std::string problem;
      const std::string limits = "-e " + DayAfter(IsoEnd(end));
      Balances read = std::string(tool) == "ledger" ? LedgerBalances("odd.ledger", limits, problem)
                                                    : HledgerBalances("odd.ledger", limits, problem);
      EXPECT_EQ(problem, "");
      Balances byNumber;
      for (const auto& [number, name] : names)
        if (read.count(name) && read[name] != 0) byNumber[number] = read[name];
      EXPECT_EQ(byNumber, balances) << tool << " at " << end << "\n" << journal;
      // What the books do not balance by, and nothing else, is left in the
      // opening balances account.
      MoneyCents total = 0;
      for (const auto& [number, cents] : balances) total += cents;
      EXPECT_EQ(read["Equity:Opening Balances"], -total) << tool << " at " << end;
    }
  }
  EXPECT_EQ(tools, 2) << "ledger and hledger are both needed to read the export back";
}

}  // namespace
