#pragma once
// A client, a started session and the real event handler behind the fake
// window, for tests that type into the entry line like a user.

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "records/fixed_text.h"
#include "store/gltran_record.h"
#include "store/journal_store.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/fake_payroll_dialog.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/lines/list_view.h"
#include "ui/commands/posting_controller.h"
#include "support/test_session.h"
#include "ui/startup.h"

namespace entry_test {

inline const LocalClock kEntryClock = FixedClock(2024, 6, 15);

using fixture::Account;

inline TransactionSetup Txn(std::string journal, std::string date, std::string reference,
                           std::string description, std::string account, MoneyCents amount) {
  return TransactionSetup{std::move(journal), std::move(date), std::move(reference),
                         std::move(description), std::move(account), amount};
}

using fixture::Payee;

using fixture::Smith;

// The suite's modules, recording each call and whether the journal store
// and the chart were open while it ran.
class RecordingSuite : public SuiteModules {
 public:
  struct Call {
    std::string name;
    int option = 0;
    bool journalOpen = false;
    bool chartOpen = false;
  };
  explicit RecordingSuite(PostingSession& session) : session_(session) {}
  void PAYEEMAINT(std::string&, std::int16_t& code) override { Record("PAYEEMAINT", code); }
  void EMPLOYEEMAINT(std::string&, std::int16_t& option) override { Record("EMPLOYEEMAINT", option); }
  void CUSTOMERMAINT(std::string&, std::int16_t& option) override { Record("CUSTOMERMAINT", option); }
  void COAMAINTENANCE(std::string&, std::int16_t& option) override { Record("COAMAINTENANCE", option); }
  std::vector<Call> calls;

 private:
  void Record(const char* name, int option) {
    calls.push_back({name, option, session_.journal.transactions.IsOpen(), session_.chart.accounts.IsOpen()});
  }
  PostingSession& session_;
};

class EntryTest : public ::testing::Test {
 protected:
  TempDir temp;
  ClientFixture client{"DEMO"};
  PostingSession session;
  FakeWindow window;
  FakeDialogs dialogs;
  RecordingSuite suite{session};
  FakePayrollDialog payrollDialog;
  UiContext ui{session, window, dialogs, suite, &payrollDialog};
  std::unique_ptr<PostingController> controller;

  // A client with a few accounts; the period ends 06/30/24.
  void WriteClient(const std::string& periodEnd = "063024", char payables = 'N', char advanced = 'N') {
    ClientSetup c;
    c.periodEnd = periodEnd;
    c.payablesFlag = payables;
    c.advancedPayrollFlag = advanced;
    c.timeLogFlag = 'N';
    client.WriteClient(c);
    client.AddAccounts({Account("1000", "CASH IN BANK"), Account("1200", "ACCOUNTS RECEIVABLE"),
                        Account("2000", "ACCOUNTS PAYABLE"), Account("2100", "FICA PAYABLE"),
                        Account("2110", "FEDERAL WH PAYABLE"), Account("2120", "STATE WH PAYABLE"),
                        Account("3000", "TOTALS", false), Account("5000", "RENT EXPENSE"),
                        Account("5100", "WAGES")});
  }

  // Starts the run as the program does and shows the first entry state.
  void Start() {
    StartTestSession(session, "DEMO", kEntryClock);
    controller = std::make_unique<PostingController>(ui);
    window.Attach(controller.get());
    ShowStartUpContents(ui);
    SetInitialEntryState(ui);
  }

  // n lines "GEN", 060124, reference n, "Line n", account 5000, n dollars.
  void AddNumberedLines(int n) {
    client.AddTransactions(fixture::NumberedLines(n, "060124"));
  }

  // Types a whole line: Enter after each field from the date on.
  void TypeLine(const std::string& date, const std::string& reference, const std::string& description,
                const std::string& account, const std::string& amount) {
    for (const std::string* text : {&date, &reference, &description, &account, &amount}) {
      const int id = window.FocusedControl();
      if (!text->empty()) window.Replace(id, *text);
      window.Enter();
    }
  }

  // What the files hold.
  GlTranRecord Stored(int n) { return StoredLine("DEMO", n); }
  int StoredCount() { return ::StoredCount("DEMO"); }

  std::string Prompt() const { return window.Text(kPromptLine); }
  const std::vector<FakeWindow::Message>& Messages() const { return window.Messages(); }
};

}  // namespace entry_test
