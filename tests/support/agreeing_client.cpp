/*
 * Builds the client through ClientFixture with amounts in cents. The same sums are entered by hand
 * in accounts, lines, customers and the invoice, so a change to one needs its counterparts changed
 * too.
 */
#include "support/agreeing_client.h"

#include "support/client_fixture.h"

void WriteAgreeingClient(const std::string& directory) {
  ClientFixture c(directory);
  ClientSetup setup;
  setup.periodEnd = "063026";
  setup.firstIncomeAccount = "4000";
  setup.payablesFlag = 'N';
  setup.timeLogFlag = 'N';
  c.WriteClient(setup);
  // Each column cancels across the accounts: 25000 with -25000, -4000 with 4000, 10000 with
  // -10000.
  c.AddAccounts({AccountSetup{"1010", "Cash", true, "RA", 25000, 0, -4000, 10000},
                 AccountSetup{"3900", "Retained Earnings", true, "RE", 0, 0, 4000, -10000},
                 AccountSetup{"4010", "Sales", true, "RI", 0, -25000, 0, 0}});
  c.AddTransactions({{"GJ", "061026", "D1", "Deposit", "1010", 25000},
                     {"GJ", "061026", "D1", "Deposit", "4010", -25000},
                     {"PADJ", "061226", "A1", "Adjustment", "1010", -4000},
                     {"PADJ", "061226", "A1", "Adjustment", "3900", 4000}});
  c.AddCustomer({"ACME", "ACME SUPPLY", 30000});
  c.AddCustomer({"BETA", "BETA LTD", 0});
  InvoiceRecord invoice;
  invoice.invoiced = 50000;
  invoice.paid = 20000;
  c.AddInvoice(true, "ACME", "A1", invoice);
}
