/*
 * Checks the pick lists for accounts, employees, payees, customers and synonyms: the lines read
 * from the client's files, the dialog layout and the text handed back. A test writes records
 * through client, queues an answer in dialogs and calls ShowSelectionList, then inspects the
 * recorded request and the returned string. ReadSelectionLines, BuildSelectionListRequest and
 * SelectionListLine are also called directly, so that reading, layout and line format can be
 * checked without a dialog.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "records/client_path.h"
#include "support/fake_screen.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/dialogs/selection_lists.h"

namespace {

using fixture::Account;
using fixture::Customer;
using fixture::Employee;
using fixture::Payee;

// The suite path uses backslashes, so it is resolved before stat sees it. Success means that
// something exists at the path, whatever its type or size.
bool FileExists(const std::string& suitePath) {
  struct stat st;
  return ::stat(ResolveSuitePath(suitePath).c_str(), &st) == 0;
}

// The name must not be longer than 30 characters: the subtraction is unsigned and would wrap to a
// huge count, making the string constructor throw.
std::string Name30(const std::string& name) { return name + std::string(30 - name.size(), ' '); }

class SelectionListTest : public FakeScreenTest {
 protected:

  void SetUp() override { session.clientDirectory = "DEMO"; }

  // Opens a list and answers it by choosing a line (-1: nothing).
  std::string Choose(int kind, int currentField, int answer) {
    // The answer is queued before the call because the dialog takes it while ShowSelectionList
    // runs. It is a line index from 0.
    dialogs.listAnswers.push_back(answer);
    return ShowSelectionList(ui, kind, currentField);
  }
  // Call this after a list has been shown, since back() on an empty container is undefined. Fetch
  // it again after showing another list instead of keeping the reference.
  const SelectionListRequest& Shown() const { return dialogs.listsShown.back(); }
};

// Each list reads its own files and builds "key padded to 7 + name" lines
// in file order, leaving out deleted entries and accounts without postings.
TEST_F(SelectionListTest, LinesOfEveryKindKeepFileOrderAndLeaveOutHiddenEntries) {
  // 4010 is added before 1000 on purpose: the expected lines keep that order, so a sorted list
  // would fail.
  client.AddAccount(Account("4010", "SALES"));
  client.AddAccount(Account("1000", "CASH IN BANK"));
  client.AddAccount(Account("1500", "HEADING ONLY", false));
  // "R" in the twelfth code character alone also makes an account postable.
  client.AddAccount(Account("2000", "PAYABLES", true, "           R               "));
  // A deleted entry is recognised by this text in its name; the same marker is used below for
  // employees, payees and customers.
  client.AddAccount(Account("3000", "***DELETED***"));
  client.AddEmployee(Employee("E2", "SMITH JOHN"));
  client.AddEmployee(Employee("E1", "***DELETED***"));
  client.AddPayee(Payee("P1", "ACME SUPPLY"));
  client.AddPayee(Payee("P2", "***DELETED***"));
  client.AddCustomer(Customer("C100", "ABC COMPANY"));
  client.AddCustomer(Customer("C200", "***DELETED***"));
  client.AddSynonym("CASH", "1000");
  client.AddSynonym("SALES", "4010");

  struct Case {
    int kind;
    std::vector<std::string> lines;
  };
  // Synonym lines differ from the others: after the code padded to 7 comes the account number
  // padded to 6, not a 30-character name.
  const Case cases[] = {
      {kChartList, {"4010   " + Name30("SALES"), "1000   " + Name30("CASH IN BANK"),
                    "2000   " + Name30("PAYABLES")}},
      {kEmployeeList, {"E2     " + Name30("SMITH JOHN")}},
      {kPayeeList, {"P1     " + Name30("ACME SUPPLY")}},
      {kCustomerList, {"C100   " + Name30("ABC COMPANY")}},
      {kSynonymList, {"CASH   1000  ", "SALES  4010  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Field 0 is no kind's target field, so the lists open in view-only mode and the lines are the
    // same as in a direct read.
    ShowSelectionList(ui, c.kind, 0);
    EXPECT_EQ(Shown().lines, c.lines);
    EXPECT_EQ(ReadSelectionLines(session, c.kind), c.lines);
  }
  // After a list none of its files is left open.
  EXPECT_FALSE(session.chart.accounts.IsOpen());
  EXPECT_FALSE(session.chart.index.IsOpen());
  EXPECT_FALSE(session.chart.synonyms.IsOpen());
  EXPECT_FALSE(session.employees.master.IsOpen());
  EXPECT_FALSE(session.payees.index.IsOpen());
}

// Select mode only from the field the code goes into; the returned text is
// the kind's prefix and the line's key padded to 6.
TEST_F(SelectionListTest, SelectModeReturnsPrefixAndKeyViewOnlyReturnsNothing) {
  client.AddAccount(Account("4010", "SALES"));
  client.AddEmployee(Employee("E2", "SMITH JOHN"));
  client.AddPayee(Payee("P1", "ACME SUPPLY"));
  client.AddCustomer(Customer("C100", "ABC COMPANY"));
  client.AddSynonym("CASH", "1000");

  struct Case {
    int kind, targetField;
    std::string selected, title, viewTitle;
  };
  // For example, the chart line for 4010 gives the prefix -1 and the key padded to "4010  ",
  // together "-14010  ". Accounts and synonyms go into field 106, the other kinds into field 105.
  const Case cases[] = {
      {kChartList, 106, "-14010  ", "Chart of Accounts (select)", "Chart of Accounts (view only)"},
      {kEmployeeList, 105, "-2E2    ", "Employees (select)", "Employees (view only)"},
      {kPayeeList, 105, "-3P1    ", "Payees (select)", "Payees (view only)"},
      {kCustomerList, 105, "-6C100  ", "Customers (select)", "Customers (view only)"},
      {kSynonymList, 106, "-4CASH  ", "Synonyms select", "Synonyms view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(Choose(c.kind, c.targetField, 0), c.selected);
    EXPECT_TRUE(Shown().selectMode);
    EXPECT_EQ(Shown().title, c.title);
    EXPECT_EQ(Choose(c.kind, c.targetField, -1), "");  // Cancel / nothing selected

    // For employees, payees and customers the wrong field is 106, which does select for accounts
    // and synonyms. This shows that the mode depends on the pairing of kind and field, not on the
    // field alone.
    int other = c.targetField == 106 ? 103 : 106;
    EXPECT_EQ(Choose(c.kind, other, 0), "");  // a line clicked in view-only mode
    EXPECT_FALSE(Shown().selectMode);
    EXPECT_EQ(Shown().title, c.viewTitle);
  }
}

TEST_F(SelectionListTest, DialogLayoutFollowsModeAndKind) {
  // These two buttons belong to the ordinary select mode. View-only mode has just Cancel, and the
  // synonym list has a single button in both modes, OK to select and Cancel to view.
  const SelectionListButton ok{602, "&OK", 30}, cancel{603, "&Cancel", 75};

  SelectionListRequest chart = BuildSelectionListRequest(kChartList, {}, true);
  EXPECT_EQ(chart.heading, "Number\t\tDesctiption");
  EXPECT_EQ(chart.buttons, (std::vector<SelectionListButton>{ok, cancel}));
  EXPECT_EQ(chart.horizontalExtent, 250);
  EXPECT_EQ(chart.width, 150);
  EXPECT_EQ(chart.listWidth, 140);
  EXPECT_EQ(chart.left, 40);
  EXPECT_EQ(chart.top, 30);

  SelectionListRequest view = BuildSelectionListRequest(kEmployeeList, {}, false);
  EXPECT_EQ(view.heading, "Number\t\tName");
  EXPECT_EQ(view.buttons, (std::vector<SelectionListButton>{{603, "&Cancel", 55}}));
  EXPECT_EQ(view.horizontalExtent, 0);

  SelectionListRequest synonymSelect = BuildSelectionListRequest(kSynonymList, {"CASH   1000  "}, true);
  EXPECT_EQ(synonymSelect.heading, "Code\t     Acct");
  EXPECT_EQ(synonymSelect.buttons, (std::vector<SelectionListButton>{{602, "&OK", 25}}));
  EXPECT_EQ(synonymSelect.width, 90);
  EXPECT_EQ(synonymSelect.listWidth, 80);
  // One line would give the clamped height of 42 in the other lists, but synonyms get 104. Their
  // margins differ too: the dialog is 26 higher than the list and the button sits 10 below it,
  // against 32 and 16 for payees.
  EXPECT_EQ(synonymSelect.listHeight, 104);
  EXPECT_EQ(synonymSelect.height, 130);
  EXPECT_EQ(synonymSelect.buttonTop, 114);
  SelectionListRequest synonymView = BuildSelectionListRequest(kSynonymList, {}, false);
  EXPECT_EQ(synonymView.buttons, (std::vector<SelectionListButton>{{603, "&Cancel", 25}}));

  // An unknown kind still yields a request, with an empty title.
  EXPECT_EQ(BuildSelectionListRequest(99, {}, true).title, "");
}

// The list is 10 units a line plus 4, but never under 42 or over 170.
TEST_F(SelectionListTest, ListHeightIsClampedBetween42And170) {
  struct Case {
    std::size_t lines;
    int listHeight;
  };
  // The cases sit on both sides of the limits: 3 lines give 34, raised to 42, and 4 give 44; 16
  // give 164, and 17 would give 174, cut to 170.
  for (Case c : {Case{0, 42}, Case{3, 42}, Case{4, 44}, Case{16, 164}, Case{17, 170}, Case{20, 170}}) {
    SCOPED_TRACE(c.lines);
    SelectionListRequest r =
        BuildSelectionListRequest(kPayeeList, std::vector<std::string>(c.lines, "X"), true);
    EXPECT_EQ(r.listHeight, c.listHeight);
    EXPECT_EQ(r.height, c.listHeight + 32);
    EXPECT_EQ(r.buttonTop, c.listHeight + 16);
  }
}

TEST_F(SelectionListTest, MissingCustomerFilesAreCreatedEmpty) {
  // No customer has been added, so the files must be absent at this point; otherwise the checks
  // below would not prove that the list created them.
  ASSERT_FALSE(FileExists("DEMO\\ARCUST.IDX"));
  // A line is chosen although the list is empty, and the result must still be an empty string.
  EXPECT_EQ(Choose(kCustomerList, 105, 0), "");
  EXPECT_TRUE(Shown().lines.empty());
  // An empty list has the minimum height of 42, and 42 + 32 = 74.
  EXPECT_EQ(Shown().height, 74);
  EXPECT_TRUE(FileExists("DEMO\\ARCUST.IDX"));
  EXPECT_TRUE(FileExists("DEMO\\ARCUST.Fil"));
  EXPECT_EQ(ReadFileBytes("DEMO\\ARCUST.Fil").size(), 0u);
}

// Index entries that point at no master record show their key with a blank
// name (nothing is read outside the file); in the chart they cannot be
// postable and are left out.
TEST_F(SelectionListTest, EntriesPointingOutsideTheMasterFile) {
  client.AddPayee(Payee("P1", "ACME SUPPLY"));
  // The last argument is the master record number. Records count from 1, so 0 and -4 lie before
  // the file and 9 lies past its single payee.
  client.AddIndexEntry("PAYEE.IDX", "P0", 0);
  client.AddIndexEntry("PAYEE.IDX", "PNEG", -4);
  client.AddIndexEntry("PAYEE.IDX", "PFAR", 9);
  client.AddAccount(Account("1000", "CASH"));
  client.AddIndexEntry("COA.NDX", "9999", 7);

  EXPECT_EQ(ReadSelectionLines(session, kPayeeList),
            (std::vector<std::string>{"P1     " + Name30("ACME SUPPLY"), "P0     " + Name30(""),
                                      "PNEG   " + Name30(""), "PFAR   " + Name30("")}));
  EXPECT_EQ(ReadSelectionLines(session, kChartList),
            (std::vector<std::string>{"1000   " + Name30("CASH")}));
}

// The line store holds 2001 lines; a longer file shows its first 2001.
TEST_F(SelectionListTest, LongListsKeepTheFirst2001Lines) {
  // The codes run from S0000 to S2004. The first 2001 end at S2000, so the last four are dropped.
  for (int i = 0; i < 2005; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "S%04d", i);
    client.AddSynonym(code, "1000");
  }
  std::vector<std::string> lines = ReadSelectionLines(session, kSynonymList);
  // A fatal check, so that front() and back() are not reached with an empty vector.
  ASSERT_EQ(lines.size(), kSelectionLineLimit);
  EXPECT_EQ(lines.front(), "S0000  1000  ");
  EXPECT_EQ(lines.back(), "S2000  1000  ");
}

TEST_F(SelectionListTest, OtherKindsShowNothing) {
  EXPECT_EQ(ShowSelectionList(ui, 99, 106), "");
  EXPECT_EQ(ShowSelectionList(ui, 0, 106), "");
  // The unknown kinds return before any dialog is requested, which is why no answer is queued.
  EXPECT_TRUE(dialogs.listsShown.empty());
}

TEST(SelectionListLineTest, KeyIsPaddedOrCutToSeven) {
  EXPECT_EQ(SelectionListLine("1000", "CASH"), "1000   CASH");
  // A key of seven or more characters leaves no gap before the name: ABCDEFGHI is cut to ABCDEFG
  // and N follows at once.
  EXPECT_EQ(SelectionListLine("ABCDEFGHI", "N"), "ABCDEFGN");
  EXPECT_EQ(SelectionListLine("", ""), "       ");
}

}  // namespace
