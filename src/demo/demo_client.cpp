/*
 * Fills a directory with a small set of books whose files agree with each other. Rate and tax
 * tables come first, because the sample paycheck is computed from them; then the master records,
 * the transaction lines, and a posting pass that carries those lines into the account totals and
 * subledgers. The invoices behind the customers' opening balances are added last, and the result
 * is judged by comparing file sizes with the number of records expected.
 */
#include "demo/demo_client.h"

#include <sys/stat.h>

#include <vector>

#include "demo/client_builder.h"
#include "ledger/account_totals.h"
#include "ledger/subledgers.h"
#include "payroll/withholding.h"
#include "records/fixed_text.h"
#include "session/posting_session.h"

namespace {

// The cast cuts toward zero, so half a cent is added away from zero first to round to the nearest
// cent: -85.40 becomes -8540.5 and then -8540.
constexpr MoneyCents Dollars(double d) { return static_cast<MoneyCents>(d * 100.0 + (d < 0 ? -0.5 : 0.5)); }

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Accounts stand in ascending number order because their index entries are appended in that order.
// Debit balances are positive and credit balances negative, and the opening balances sum to zero:
// 1000 to 3900 cancel out, and so do 4000 to 6800, where sales of 98000 meet 98000 of costs. Keep
// that when changing an amount.
std::vector<AccountSetup> Chart() {
  auto acct = [](const char* n, const char* d, double forward = 0) {
    return AccountSetup{n, d, true, "", 0, 0, 0, Dollars(forward)};
  };
  auto header = [](const char* n, const char* d) { return AccountSetup{n, d, false, "", 0, 0, 0, 0}; };
  AccountSetup petty = acct("1030", "Petty Cash");
  // Character 1 is "A" here, not "R". The kind letter set below lands in character 2, a blank in
  // this text, so the "R" in place 12 survives.
  petty.codes = "A          R";  // postable through the twelfth code
  std::vector<AccountSetup> chart = {
      header("1000", "ASSETS"),
      acct("1010", "Cash - Operating", 25000.00),
      acct("1020", "Cash - Payroll"),
      petty,
      acct("1200", "Accounts Receivable", 8400.00),
      acct("1210", "Allowance for Doubtful Accts"),
      acct("1300", "Inventory", 12500.00),
      acct("1400", "Prepaid Expenses"),
      header("1500", "FIXED ASSETS"),
      acct("1510", "Furniture and Equipment", 15000.00),
      acct("1520", "Vehicles"),
      acct("1590", "Accumulated Depreciation", -3000.00),
      header("2000", "LIABILITIES"),
      acct("2010", "Accounts Payable", -6200.00),
      acct("2110", "FICA Withheld"),
      acct("2120", "Federal Income Tax Withheld"),
      acct("2130", "State Income Tax Withheld"),
      acct("2140", "FUTA Payable"),
      acct("2150", "SUTA Payable"),
      acct("2200", "Sales Tax Payable"),
      acct("2500", "Notes Payable"),
      header("3000", "EQUITY"),
      acct("3010", "Owner's Capital", -40000.00),
      acct("3020", "Owner's Draw"),
      acct("3900", "Retained Earnings", -11700.00),
      header("4000", "INCOME"),
      acct("4010", "Sales", -98000.00),
      acct("4020", "Service Revenue"),
      acct("4500", "Interest Income"),
      acct("4900", "Sales Discounts"),
      header("5000", "COST OF SALES AND PAYROLL"),
      acct("5010", "Cost of Goods Sold", 52000.00),
      acct("5100", "Wages", 30000.00),
      acct("5110", "Payroll Tax Expense"),
      header("6000", "OPERATING EXPENSES"),
      acct("6010", "Rent", 11000.00),
      acct("6020", "Utilities", 3000.00),
      acct("6030", "Telephone"),
      acct("6100", "Office Supplies", 2000.00),
      acct("6200", "Insurance"),
      acct("6300", "Advertising"),
      acct("6400", "Repairs and Maintenance"),
      acct("6500", "Depreciation Expense"),
      acct("6600", "Bank Charges"),
      acct("6700", "Professional Fees"),
      acct("6800", "Travel"),
  };
  // The kind of each account, by the block of numbers it stands in.
  for (AccountSetup& a : chart) {
    // The first digit decides, for headings as well; both the 5000 and the 6000 block fall to the
    // default.
    switch (a.number[0]) {
      case '1': a.kind = AccountKind::Asset; break;
      case '2': a.kind = AccountKind::Liability; break;
      case '3': a.kind = AccountKind::Equity; break;
      case '4': a.kind = AccountKind::Income; break;
      default: a.kind = AccountKind::Expense; break;
    }
  }
  return chart;
}

// Brackets of annual wages (dollars) and rates (ten-thousandths); the base
// tax of each record is the tax due at its threshold.
std::vector<WithholdingRecord> Table(const std::vector<std::pair<double, std::int64_t>>& brackets,
                                     double allowance, bool withAllowance) {
  std::vector<WithholdingRecord> records;
  MoneyCents previous = 0, base = 0;
  for (const auto& [threshold, rate] : brackets) {
    MoneyCents t = Dollars(threshold);
    // Each rate applies to the band that ends at its threshold, so brackets must be in ascending
    // order. For 13900 at 1000 after 3950 at 0, the band is 995000 cents and the base grows by
    // 99500, or 995.00 dollars. Multiplying before dividing keeps the cents; a remaining fraction
    // is dropped.
    base += (t - previous) * rate / 10000;
    records.push_back({t, rate, base});
    previous = t;
  }
  // The allowance travels as one extra record at the end, in the base field, with threshold and
  // rate zero.
  if (withAllowance) records.push_back({0, 0, Dollars(allowance)});
  return records;
}

void WriteTablesWhenMissing() {
  const std::vector<std::pair<double, std::int64_t>> single = {
      {3950, 0},      {13900, 1000},  {44475, 1200},  {90325, 2200},
      {168875, 2400}, {213375, 3200}, {527550, 3500}, {600000, 3700},
      {700000, 3700}, {800000, 3700}, {900000, 3700}, {1000000, 3700}};
  std::vector<std::pair<double, std::int64_t>> married;
  // Married tables keep the rates and double the thresholds, so 13900 becomes 27800.
  for (const auto& [t, r] : single) married.push_back({t * 2, r});
  const std::vector<std::pair<double, std::int64_t>> state = {
      {3000, 0}, {18000, 310}, {33000, 525}, {1000000, 570}};
  std::vector<std::pair<double, std::int64_t>> stateMarried;
  for (const auto& [t, r] : state) stateMarried.push_back({t * 2, r});

  struct Named { std::string name; std::vector<WithholdingRecord> records; };
  const std::vector<Named> tables = {
      {FederalTableName("S"), Table(single, 4300, true)},
      {FederalTableName("M"), Table(married, 4300, true)},
      {StateTableName("KS", "S"), Table(state, 0, false)},
      {StateTableName("KS", "M"), Table(stateMarried, 0, false)},
  };
  // A table already in the working directory is left as it is, and the sample paycheck is then
  // computed from that one.
  for (const Named& t : tables)
    if (!Exists(t.name)) ClientBuilder::WriteWithholdingTable(t.name, t.records);
}

// The marker in front and the letter at the end are what the posting loop reads back. The parts
// make 7 + 16 + 1 + 1 = 25 characters, the same length as the payee and payroll lines: "$ACME
// ACME HARDWARE SU I".
std::string CustomerLine(const std::string& code, const std::string& name, char invoicing) {
  return FixedText("$" + code, 7) + FixedText(name, 16) + " " + invoicing;
}

std::string PayeeLine(const std::string& code, const std::string& name, char letter) {
  return FixedText("." + code + " " + name, 24) + letter;
}

std::string PayrollLine(const std::string& code, const std::string& name, const std::string& payCode) {
  return FixedText("/" + code + " " + name, 22) + " " + payCode;
}

}  // namespace

bool WriteDemoClient(const std::string& directory) {
  if (!Exists("FICA.RAT")) ClientBuilder::WriteFicaRates("6.2", "168600", "1.45");
  WriteTablesWhenMissing();

  // The builder appends to an existing chart and transaction file, so the exact size checks at the
  // end need a directory that starts without them.
  ClientBuilder client(directory);
  ClientSetup settings;
  client.WriteClient(settings);

  const std::vector<AccountSetup> chart = Chart();
  client.AddAccounts(chart);
  client.AddSynonym("AP", "2010");
  client.AddSynonym("AR", "1200");
  client.AddSynonym("CASH", "1010");
  // PC leads to another synonym, not to an account number, so resolving it takes two steps: PC,
  // PETTY, 1030.
  client.AddSynonym("PC", "PETTY");
  client.AddSynonym("PETTY", "1030");
  client.AddSynonym("RENT", "6010");
  client.AddSynonym("SALES", "4010");

  client.AddEmployee({"E01", "JANE DOE", "5100", "2110", "2120", "2130", 'S', '1', 'W', "KS", 0, 0, 0, 0,
                      Dollars(52800.00)});
  client.AddEmployee({"E02", "ROBERT SMITH", "5100", "2110", "2120", "2130", 'M', '2', 'B', "KS", 0, 0, 0,
                      0, Dollars(41250.00)});
  client.AddEmployee({"E03", "MARIA GARCIA", "5100", "2110", "2120", "2130", 'S', '0', 'S', "KS",
                      Dollars(1500.00), Dollars(150.00), Dollars(45.00), 0, Dollars(31500.00)});

  client.AddPayee({"ELEC", "CITY ELECTRIC UTILITY", "6020", 'I'});
  client.AddPayee({"OFFICE", "OFFICE SUPPLY DEPOT", "6100", 'I'});
  client.AddPayee({"PARKSD", "PARKSIDE PROPERTIES", "6010", 'I'});
  client.AddPayee({"SMITHC", "SMITH CPA GROUP", "6700", '7'});

  client.AddCustomer({"ACME", "ACME HARDWARE SUPPLY", Dollars(2500.00), "102826", "110126"});
  client.AddCustomer({"BAKER", "BAKER & SONS BAKERY", Dollars(1900.00), "101526", "103026"});
  client.AddCustomer({"CARSON", "CARSON CONSTRUCTION LLC", Dollars(4000.00), "103126", ""});
  client.AddCustomer({"DELTA", "DELTA MARINE SERVICES", 0, "", ""});

  // One weekly check of Jane Doe, withheld by the tables above.
  const MoneyCents gross = Dollars(1200.00);
  // Worked out by hand at the default rates, not read from FICA.RAT: 6.2% of 1200.00 is 74.40 and
  // 1.45% is 17.40, together 91.80.
  const MoneyCents fica = -(Dollars(74.40) + Dollars(17.40));
  const MoneyCents federal = -ComputeWithholding("F", "W", "S", 1, gross);
  const MoneyCents state = -ComputeWithholding("S", "W", "S", 1, gross, "KS");
  // Net pay is the balancing figure, so the five lines of check 3301 sum to zero whatever the
  // tables withhold.
  const MoneyCents net = -(gross + fica + federal + state);

  // The lines of each reference sum to zero. Keep it so when adding lines, or the control total
  // and the posted accounts go out of balance.
  const std::vector<TransactionSetup> lines = {
      {"GJ", "110226", "1001", "Additional owner investment", "1010", Dollars(5000.00)},
      {"GJ", "110226", "1001", "Additional owner investment", "3010", Dollars(-5000.00)},
      {"SJ", "110526", "2045", "Invoice 2045", "1200", Dollars(1250.00)},
      {"SJ", "110526", "2045", CustomerLine("ACME", "ACME HARDWARE SUPPLY", 'I'), "4010", Dollars(-1250.00)},
      {"CR", "111226", "2045", CustomerLine("ACME", "ACME HARDWARE SUPPLY", 'P'), "1010", Dollars(500.00)},
      {"CR", "111226", "2045", "Payment on account", "1200", Dollars(-500.00)},
      {"PJ", "111426", "7731", PayeeLine("OFFICE", "OFFICE SUPPLY DEPOT", 'I'), "6100", Dollars(85.40)},
      {"PJ", "111426", "7731", "Office supplies on account", "2010", Dollars(-85.40)},
      {"PR", "112026", "3301", PayrollLine("E01", "JANE DOE", "GP"), "5100", gross},
      {"PR", "112026", "3301", PayrollLine("E01", "JANE DOE", "FI"), "2110", fica},
      {"PR", "112026", "3301", PayrollLine("E01", "JANE DOE", "FW"), "2120", federal},
      {"PR", "112026", "3301", PayrollLine("E01", "JANE DOE", "SW"), "2130", state},
      {"PR", "112026", "3301", "Net pay check 3301", "1020", net},
      {"GJ", "112826", "1002", "Reviewed with owner", "*", 0},
  };
  client.AddTransactions(lines);

  // Post the lines to the chart totals and the subledgers the way the
  // program does, so the demo files agree with each other.
  PostingSession session;
  session.clientDirectory = directory;
  for (const TransactionSetup& line : lines) {
    if (line.account == "*") continue;
    UpdateAccountTotals(session, line.journal, line.account, line.amount, false);
    // The marker is cut off the front and the last character is the code. This needs a description
    // that is not empty, as in all the lines above. Only "$" and "." lines reach a subledger;
    // payroll and plain lines stop at the account totals.
    const std::string text = line.description.substr(1);
    const std::string code(1, line.description.back());
    if (line.description[0] == '$')
      UpdateReceivables(session, line.reference, text, code, line.amount, line.date);
    else if (line.description[0] == '.' && settings.payablesFlag == 'Y')
      UpdatePayables(session, line.reference, text, code, line.amount, line.date);
  }
  // The posting session has to let go of its files before AddInvoice opens the invoice file
  // exclusively and the sizes are read.
  session.CloseAllFiles();

  // The invoices of earlier periods behind the customers' opening balances,
  // so each balance is what its open invoices add up to.
  struct Opening {
    const char* code;
    const char* reference;
    const char* description;
    const char* date;
    MoneyCents amount;
  };
  // AddInvoice does not touch the customer record, so these amounts are not counted twice. They
  // must match the balances given to AddCustomer, and their sum, 2500 + 1900 + 4000 = 8400,
  // matches the opening balance of account 1200.
  for (const Opening& o : {Opening{"ACME", "1988", "Hardware order", "102826", Dollars(2500.00)},
                           Opening{"BAKER", "1975", "Oven service", "101526", Dollars(1900.00)},
                           Opening{"CARSON", "2031", "Site equipment", "103126", Dollars(4000.00)}}) {
    InvoiceRecord invoice;
    invoice.description = o.description;
    invoice.date = o.date;
    invoice.field74 = invoice.field77 = "  1";
    invoice.invoiced = o.amount;
    client.AddInvoice(true, o.code, o.reference, invoice);
  }

  // Sizes must match exactly, so a leftover or lost record gives false. The 3 is the number of
  // AddEmployee calls above and has to change with them.
  return ReadFileBytes(client.Path("GLCOA")).size() == chart.size() * CoaRecord::kSize &&
         ReadFileBytes(client.Path("EMPLOYEE.FIL")).size() == 3 * EmployeeRecord::kSize &&
         ReadFileBytes(client.Path("GLTRAN.")).size() == lines.size() * GlTranRecord::kSize &&
         ReadFileBytes(client.Path("GLTRAN.CTL")).size() == GlTranControl::kSize;
}
