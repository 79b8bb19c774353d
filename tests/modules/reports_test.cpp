// The five reports over a small client whose figures are worked out here:
// a first period of the fiscal year (income accounts start without their
// balance forward), a PADJ line, a memo line, a stored period total that
// disagrees with its lines, an invoice with a payment and a discount, and
// two employees whose codes share a prefix.

#include <gtest/gtest.h>

#include <sstream>

#include "modules/reports/report_file_name.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

AccountSetup Acct(const char* number, const char* description, const char* codes, MoneyCents forward,
                  MoneyCents debits = 0, MoneyCents credits = 0, MoneyCents adjustments = 0) {
  return AccountSetup{number, description, true, codes, debits, credits, adjustments, forward};
}

InvoiceRecord Invoice(const char* description, const char* date, MoneyCents invoiced, MoneyCents paid,
                      MoneyCents discount) {
  InvoiceRecord r;
  r.description = description;
  r.date = date;
  r.invoiced = invoiced;
  r.paid = paid;
  r.discount = discount;
  return r;
}

class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientFixture c("BOOKS");
    ClientSetup client;
    client.name = "TEST COMPANY";
    client.periodEnd = "013126";  // the first period of a year ending 12/31
    client.firstIncomeAccount = "4000";
    c.WriteClient(client);
    c.AddAccount(AccountSetup{"1000", "ASSETS", false, "H", 0, 0, 0, 0});
    c.AddAccount(Acct("1010", "Cash", "RA", 100000, 10000, 0, 2000));
    c.AddAccount(Acct("1020", "Payroll Cash", "RA", 0, 0, -137350));
    c.AddAccount(Acct("1200", "Receivables", "RA", 0, 99900));  // the lines hold 300.00
    c.AddAccount(Acct("2110", "FICA Withheld", "RL", 0, 0, -7650));
    c.AddAccount(Acct("2120", "Federal Withheld", "RL", 0, 0, -5000));
    c.AddAccount(Acct("3900", "Retained Earnings", "RE", -100000, 0, 0, -2000));
    c.AddAccount(Acct("4010", "Sales", "RI", -50000, 0, -40000));
    c.AddAccount(Acct("5100", "Wages", "RX", 0, 150000));
    c.AddCustomer({"AB", "ANN'S BAKERY", 19000, "011526", ""});
    c.AddCustomer({"CD", "CAROL DESIGN", 30000, "011526", ""});
    c.AddInvoice(true, "AB", "77", Invoice("Old cakes", "103125", 30000, 10000, 1000));
    c.AddInvoice(true, "CD", "R3", Invoice("Logo", "011526", 30000, 0, 0));
    c.AddInvoice(true, "CD", "12", Invoice("Paid in full", "010226", 5000, 5000, 0));
    c.AddEmployee(fixture::Employee("AB", "ANN BOYD"));
    c.AddEmployee(fixture::Employee("ABC", "ALAN CROSS"));
    c.AddTransactions({
        {"GJ", "010526", "R1", "Cash sale", "1010", 10000},
        {"GJ", "010526", "R1", "Cash sale", "4010", -10000},
        {"PADJ", "010626", "R2", "Prior correction", "1010", 2000},
        {"PADJ", "010626", "R2", "Prior correction", "3900", -2000},
        {"SJ", "011526", "R3", "Invoice R3", "1200", 30000},
        {"SJ", "011526", "R3", "$CD    CAROL DESIGN     I", "4010", -30000},
        {"GJ", "011626", "R4", "Note to file", "*", 0},
        {"PR", "012026", "C1", "/AB ANN BOYD           GP", "5100", 100000},
        {"PR", "012026", "C1", "/AB ANN BOYD           FI", "2110", -7650},
        {"PR", "012026", "C1", "Net pay C1", "1020", -92350},
        {"PR", "012026", "C2", "/ABC ALAN CROSS        GP", "5100", 50000},
        {"PR", "012026", "C2", "/ABC ALAN CROSS        FW", "2120", -5000},
        {"PR", "012026", "C2", "Net pay C2", "1020", -45000},
    });
    std::string error;
    ASSERT_TRUE(LoadClientBooks("BOOKS", books, error)) << error;
  }

  // The CSV lines of a report, header first.
  std::vector<std::string> Csv(ReportKind kind) {
    std::vector<std::string> lines;
    std::istringstream in(RenderReportCsv(BuildReport(kind, books)));
    for (std::string line; std::getline(in, line);) {
      EXPECT_EQ(line.back(), '\r');  // CSV lines end in CR LF
      line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  TempDir dir;
  ClientBooks books;
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ReportsTest, TrialBalanceDebitsCreditsKindsAndTheDifference) {
  // 1200 is shown by its stored totals (999.00), so the columns differ by
  // the 699.00 its lines do not hold; 4010's balance forward is left out.
  const std::vector<std::string> expected = {
      "account,description,debit,credit",
      ",ASSETS,,",
      "1010,Cash,1120.00,",
      "1020,Payroll Cash,,1373.50",
      "1200,Receivables,999.00,",
      ",Total Assets,2119.00,1373.50",
      "2110,FICA Withheld,,76.50",
      "2120,Federal Withheld,,50.00",
      ",Total Liabilities,0.00,126.50",
      "3900,Retained Earnings,,1020.00",
      ",Total Equity,0.00,1020.00",
      "4010,Sales,,400.00",
      ",Total Income,0.00,400.00",
      "5100,Wages,1500.00,",
      ",Total Expenses,1500.00,0.00",
      ",Total,3619.00,2920.00",
      ",Difference,699.00,",
  };
  EXPECT_EQ(Csv(ReportKind::TrialBalance), expected);
}

TEST_F(ReportsTest, TrialBalanceInBalanceHasNoDifference) {
  // With the disagreeing total mended, debit and credit agree to the cent.
  books.accounts[3].record.periodDebits = 30000;
  std::vector<std::string> csv = Csv(ReportKind::TrialBalance);
  EXPECT_TRUE(Has(csv, ",Total,2920.00,2920.00"));
  EXPECT_FALSE(Has(csv, ",Difference,699.00,"));
}

TEST_F(ReportsTest, DetailLedgerRunningBalancesAndTheDisagreementNoted) {
  std::vector<std::string> csv = Csv(ReportKind::DetailLedger);
  // Income in the first period starts from zero.
  EXPECT_TRUE(Has(csv, "4010,,,,Balance forward,,0.00"));
  EXPECT_TRUE(Has(csv, "4010,01/05/26,GJ,R1,Cash sale,-100.00,-100.00"));
  EXPECT_TRUE(Has(csv, "4010,01/15/26,SJ,R3,$CD    CAROL DESIGN     I,-300.00,-400.00"));
  // A balance-sheet account carries its balance; the PADJ line is an adjustment.
  EXPECT_TRUE(Has(csv, "1010,,,,Balance forward,,1000.00"));
  EXPECT_TRUE(Has(csv, "1010,01/06/26,PADJ,R2,Prior correction,20.00,1120.00"));
  EXPECT_TRUE(Has(csv, ",,,,Prior-period adjustments,20.00,"));
  EXPECT_TRUE(Has(csv, ",,,,Ending balance,,1120.00"));
  // The account whose stored debits are not its lines says so with both figures.
  bool noted = false;
  for (const std::string& line : csv)
    noted = noted || (line.find("Stored totals differ from the lines: debits 999.00 stored, 300.00 in the lines") !=
                      std::string::npos);
  EXPECT_TRUE(noted);
  // The memo line is on no account.
  for (const std::string& line : csv) EXPECT_EQ(line.find("Note to file"), std::string::npos) << line;
}

TEST_F(ReportsTest, JournalLinesMemoMarkedAndTotalsPerCode) {
  std::vector<std::string> csv = Csv(ReportKind::Journal);
  ASSERT_EQ(csv[0], "record,journal,date,reference,description,account,account_description,amount");
  EXPECT_EQ(csv[1], "1,GJ,01/05/26,R1,Cash sale,1010,Cash,100.00");
  EXPECT_EQ(csv[7], "7,GJ,01/16/26,R4,Note to file,*,\"(memo line, not posted)\",0.00");
  EXPECT_EQ(csv[13], "13,PR,01/20/26,C2,Net pay C2,1020,Payroll Cash,-450.00");
  EXPECT_TRUE(Has(csv, ",,,,Total of journal PADJ,,,0.00"));
  EXPECT_TRUE(Has(csv, ",,,,Journal total,,,0.00"));
  // The last reference group, C2: 500.00 - 50.00 - 450.00.
  EXPECT_TRUE(Has(csv, ",,,,Reference total,,,0.00"));
}

TEST_F(ReportsTest, OpenInvoicesAgedFromThePeriodEnd) {
  std::vector<std::string> csv = Csv(ReportKind::OpenInvoices);
  // 300.00 invoiced, 100.00 paid, 10.00 discount: 190.00 open, 92 days old.
  EXPECT_TRUE(Has(csv, "AB,10/31/25,77,Old cakes,300.00,100.00,10.00,190.00,0.00,0.00,0.00,190.00"));
  EXPECT_TRUE(Has(csv, "CD,01/15/26,R3,Logo,300.00,0.00,0.00,300.00,300.00,0.00,0.00,0.00"));
  // A paid invoice is not open.
  for (const std::string& line : csv) EXPECT_EQ(line.find("Paid in full"), std::string::npos);
  EXPECT_TRUE(Has(csv, ",,,Total Receivables,600.00,100.00,10.00,490.00,300.00,0.00,0.00,190.00"));
}

TEST_F(ReportsTest, PayrollRegisterKeepsEmployeesWithSharedPrefixesApart) {
  std::vector<std::string> csv = Csv(ReportKind::PayrollRegister);
  // Each employee's checks under the employee's heading.
  EXPECT_TRUE(Has(csv, "AB,ANN BOYD,,,,,,,,"));
  EXPECT_TRUE(Has(csv, "ABC,ALAN CROSS,,,,,,,,"));
  EXPECT_TRUE(Has(csv, "AB,ANN BOYD,01/20/26,C1,1000.00,76.50,0.00,0.00,0.00,923.50"));
  EXPECT_TRUE(Has(csv, "ABC,ALAN CROSS,01/20/26,C2,500.00,0.00,50.00,0.00,0.00,450.00"));
  EXPECT_TRUE(Has(csv, ",Period total,,,1500.00,76.50,50.00,0.00,0.00,1373.50"));
}

TEST_F(ReportsTest, TextFitsOnA132ColumnPageWithTheHeading) {
  for (const ReportInfo& info : ReportKinds()) {
    std::string text = RenderReportText(BuildReport(info.kind, books), "01/31/2026");
    std::istringstream in(text);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("TEST COMPANY", 0), 0u) << info.title;
    EXPECT_NE(first.find("Printed 01/31/2026"), std::string::npos);
    for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 132u) << info.title << ": " << line;
  }
}

TEST(ReportMoney, ShownAndPlainForms) {
  struct Case { MoneyCents cents; const char* shown; const char* plain; };
  for (const Case& c : {Case{0, "0.00", "0.00"}, Case{-5, "-0.05", "-0.05"}, Case{123450, "1,234.50", "1234.50"},
                        Case{-100000000, "-1,000,000.00", "-1000000.00"}}) {
    EXPECT_EQ(ShownMoney(c.cents), c.shown);
    EXPECT_EQ(PlainMoney(c.cents), c.plain);
  }
}

}  // namespace

// The trial balance reads the chart's figures alone (no record bytes, no
// strings per account); over the same files it prints what it prints from
// the full chart, byte for byte, in text and in CSV.
TEST(TrialBalanceFigures, SameReportAsFromTheFullChart) {
  TempDir dir;
  struct Client {
    const char* name;
    const char* periodEnd;
    std::vector<AccountSetup> accounts;
  };
  const std::vector<Client> clients = {
      // A first period: income without its balance forward; a heading whose
      // accounts have no balance; a deleted account; accounts of no kind.
      {"FIGA",
       "013126",
       {AccountSetup{"1000", "ASSETS", false, "H", 0, 0, 0, 0}, Acct("1010", "Cash", "RA", 100000, 10000, 0, 2000),
        AccountSetup{"1500", "FIXED ASSETS", false, "H", 0, 0, 0, 0}, Acct("1510", "Trucks", "RA", 0),
        Acct("2000", "***DELETED***", "RL", 5000), Acct("2100", "A description of thirty chars.", "RL", -7000, 0, -300),
        Acct("3000", "No kind at all", "R ", 2500), Acct("3100", "Nor this one", "R", -900),
        Acct("4010", "Sales", "RI", -50000, 0, -40000), Acct("5100", "Wages", "RX", 0, 150000)}},
      // A later period: every balance forward counts; no kinds anywhere.
      {"FIGB",
       "063026",
       {Acct("100", "Bank", "R", 12345, 100), Acct("400", "Fees", "R", -12345, 0, -100),
        Acct("900", "Suspense", "R", 0, 0, 0, 1)}},
  };
  for (const Client& client : clients) {
    ClientFixture c(client.name);
    ClientSetup setup;
    setup.name = "FIGURES";
    setup.periodEnd = client.periodEnd;
    setup.firstIncomeAccount = "4000";
    c.WriteClient(setup);
    for (const AccountSetup& a : client.accounts) c.AddAccount(a);
    std::string error;
    ClientBooks full, figures;
    ASSERT_TRUE(LoadClientBooks(client.name, full, error, kBookChart)) << error;
    ASSERT_TRUE(LoadClientBooks(client.name, figures, error, PartsOfReport(ReportKind::TrialBalance))) << error;
    EXPECT_TRUE(figures.accounts.empty()) << client.name;
    EXPECT_EQ(figures.chartAccounts.size(), full.accounts.size()) << client.name;
    const Report fromFull = TrialBalanceReport(full), fromFigures = TrialBalanceReport(figures);
    EXPECT_EQ(RenderReportText(fromFigures, "01/31/2026"), RenderReportText(fromFull, "01/31/2026")) << client.name;
    EXPECT_EQ(RenderReportCsv(fromFigures), RenderReportCsv(fromFull)) << client.name;
    EXPECT_GT(fromFull.rows.size(), 2u) << client.name;
  }
}

// The name a saved report is offered under: client, report and period end.
TEST(ReportFileName, ClientReportAndPeriodEnd) {
  struct Case {
    const char* directory;
    const char* title;
    const char* periodEnd;
    const char* name;
  };
  const Case cases[] = {
      {"DEMO", "Trial Balance", "01/31/27", "DEMO-trial-balance-013127.pdf"},
      {" clients/Acme2 ", "Detail Ledger", "11/30/26", "Acme2-detail-ledger-113026.pdf"},  // its own name, blanks off
      {"ACME\\", "Payroll Register", "", "ACME-payroll-register.pdf"},               // no period end
      {"../x y", "Open Invoices", "//", "x-y-open-invoices.pdf"},                       // no date, no way out
      {"", "Journal", "12/31/26", "journal-123126.pdf"},
      {"..", "", "", "report.pdf"},
  };
  for (const Case& c : cases) {
    Report report;
    report.title = c.title;
    report.periodEnd = c.periodEnd;
    EXPECT_EQ(ReportFileName(c.directory, report, "pdf"), c.name) << c.directory;
  }
}
