// The employee update and the period close over three periods of a small
// client, one of them the end of its fiscal year; the reopen; and a fault
// at every file call of a close.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "ledger/chart.h"
#include "ledger/post_transaction.h"
#include "modules/close/employee_update.h"
#include "modules/close/period_close.h"
#include "modules/reports/client_books.h"
#include "payroll/employee.h"
#include "records/fixed_text.h"
#include "session/client_file.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "support/typed_lines.h"

namespace {

constexpr const char* kClient = "CLOSE";
// The files that BookBytes compares byte by byte. A book file left out here could change in a
// close or a reopen without these comparisons noticing.
const char* const kBookFiles[] = {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA", "EMPLOYEE.FIL"};

using Line = TypedLine;

// Posts lines through the program's own posting, as typed.
void Post(const std::vector<Line>& lines) { PostTypedLines(kClient, lines); }

std::map<std::string, std::vector<std::uint8_t>> BookBytes() {
  std::map<std::string, std::vector<std::uint8_t>> bytes;
  for (const char* name : kBookFiles) bytes[name] = ReadFileBytes(std::string(kClient) + "\\" + name);
  return bytes;
}

// Account number -> the balance its information line shows.
std::map<std::string, MoneyCents> Balances(const std::string& client = kClient) {
  ClientBooks books;
  std::string error;
  EXPECT_TRUE(LoadClientBooks(client, books, error)) << error;
  std::map<std::string, MoneyCents> out;
  for (const BookAccount& a : books.accounts) out[TrimRightBlanks(a.number)] = books.Balance(a);
  return out;
}

MoneyCents YearToDateGross() {
  PostingSession s;
  StartTestSession(s, kClient);
  OpenEmployeeFiles(s);
  LoadEmployee(s, "E1");
  MoneyCents gross = s.employee.yearToDateGross;
  EndSessionCore(s);
  return gross;
}

// The client starts in November 2026 with a fiscal year that ends on 12/31, so its first close is
// an ordinary one and its second a year end. dir is built with the fixture object, before SetUp
// writes any file, and each test gets a new one.
class PeriodCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientFixture c(kClient);
    ClientSetup setup;
    setup.periodEnd = "113026";
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    setup.payablesFlag = 'N';
    setup.timeLogFlag = 'N';
    c.WriteClient(setup);
    ClientFields fields;
    ASSERT_TRUE(ReadClientFields(kClient, fields));
    fields.retainedEarningsAccount = "3900";
    // A result that tests true means the write failed, hence ASSERT_FALSE.
    ASSERT_FALSE(WriteClientFields(kClient, fields));
    // Debits are positive and credits negative. Cash of 1000.00 and retained earnings of -1000.00
    // add up to zero, which the sum check after the year end relies on.
    c.AddAccounts({AccountSetup{"1010", "Cash", true, "RA", 0, 0, 0, 100000},
                   AccountSetup{"2110", "Withheld", true, "RL", 0, 0, 0, 0},
                   AccountSetup{"3900", "Retained Earnings", true, "RE", 0, 0, 0, -100000},
                   AccountSetup{"4010", "Sales", true, "RI", 0, 0, 0, 0},
                   AccountSetup{"5010", "Wages", true, "RX", 0, 0, 0, 0}});
    EmployeeSetup e = fixture::Employee("E1", "EVA ONE");
    e.grossPayAccount = "5010";
    e.ficaAccount = e.federalAccount = e.stateAccount = "2110";
    e.payFrequency = 'M';
    c.AddEmployee(e);
    // 6.2 and 1.45 percent make 7.65, and 7.65 percent of the 200.00 wages is the 15.30 that
    // PostNovember withholds.
    ClientFixture::WriteFicaRates("6.2", "100000", "1.45");
  }

  void PostNovember() {
    // Both halves balance: 500.00 - 500.00, and 200.00 - 15.30 - 184.70. A journal total other
    // than zero would have the close refused.
    Post({{"GJ", "111026", "R1", "Cash sale", "1010", "500.00"},
          {"GJ", "111026", "R1", "Cash sale", "4010", "-500.00"},
          {"PR", "112026", "C1", "/E1 EVA ONE            GP", "5010", "200.00"},
          {"PR", "112026", "C1", "/E1 EVA ONE            FI", "2110", "-15.30"},
          {"PR", "112026", "C1", "Net pay C1", "1010", "-184.70"}});
  }

  ChangeResult Update() { return UpdateEmployees(ClientAccess::LockHeldByCaller(kClient)).change; }
  CloseResult Close() { return ClosePeriod(ClientAccess::LockHeldByCaller(kClient)); }

  TempDir dir;
};

TEST_F(PeriodCloseTest, TheEmployeeUpdateTwiceGivesTheSameFileAndTheSameYearToDate) {
  PostNovember();
  const MoneyCents before = YearToDateGross();
  EXPECT_EQ(before, 20000);
  ASSERT_TRUE(Update().Made());
  const auto once = ReadFileBytes(std::string(kClient) + "\\EMPLOYEE.FIL");
  EXPECT_EQ(YearToDateGross(), before);  // now in the file instead of only in the journal
  ASSERT_TRUE(Update().Made());
  // The update has to set the totals, not add to them; adding twice would make the gross 400.00.
  EXPECT_EQ(ReadFileBytes(std::string(kClient) + "\\EMPLOYEE.FIL"), once);
  EXPECT_EQ(YearToDateGross(), before);
  EmployeeUpdateResult preview = PreviewEmployeeUpdate(kClient);
  ASSERT_EQ(preview.rows.size(), 1u);
  EXPECT_EQ(preview.rows[0].periodAfter[0], 20000);
  EXPECT_EQ(preview.rows[0].periodAfter[1], 1530);  // FICA withheld, as a positive total
  EXPECT_EQ(preview.rows[0].yearAfter[0], 20000);
  EXPECT_TRUE(EmployeeUpdateCurrent(kClient));
}

TEST_F(PeriodCloseTest, ThreePeriodsAcrossAFiscalYearEndAndAReopen) {
  PostNovember();
  // Refused until the employee file holds the period's payroll.
  CloseResult refused = Close();
  EXPECT_EQ(refused.change.status, ChangeResult::Status::Refused);
  EXPECT_NE(refused.change.reason.find("Update Employees"), std::string::npos) << refused.change.reason;
  ASSERT_TRUE(Update().Made());

  // November: not a fiscal year end; every balance carries forward.
  std::map<std::string, MoneyCents> november = Balances();
  CloseResult first = Close();
  ASSERT_TRUE(first.change.Made()) << first.change.Message();
  EXPECT_EQ(first.newPeriodEnd, "123126");
  EXPECT_FALSE(first.yearEnd);
  EXPECT_EQ(Balances(), november);
  ClientBooks archived;
  std::string error;
  // The archive is read like a client of its own. It keeps the five November lines and the old
  // period end, while the live books start with no lines.
  ASSERT_TRUE(LoadClientBooks(ArchiveClientDirectory(kClient, "113026"), archived, error)) << error;
  EXPECT_EQ(archived.lines.size(), 5u);
  EXPECT_EQ(archived.settings.periodEnd, "113026");
  ClientBooks fresh;
  ASSERT_TRUE(LoadClientBooks(kClient, fresh, error));
  EXPECT_TRUE(fresh.lines.empty());
  EXPECT_EQ(fresh.settings.periodEnd, "123126");
  // The next period's FICA starts from the updated year-to-date gross.
  EXPECT_EQ(YearToDateGross(), 20000);

  // December closes the fiscal year: net income (sales 800.00 less wages
  // 200.00) goes to retained earnings; income accounts start at zero.
  Post({{"GJ", "121526", "R2", "Cash sale", "1010", "300.00"}, {"GJ", "121526", "R2", "Cash sale", "4010", "-300.00"}});
  ASSERT_TRUE(Update().Made());
  const auto beforeYearEnd = BookBytes();
  std::map<std::string, MoneyCents> december = Balances();
  CloseResult second = Close();
  ASSERT_TRUE(second.change.Made()) << second.change.Message();
  EXPECT_TRUE(second.yearEnd);
  EXPECT_EQ(second.newPeriodEnd, "013127");
  // Sales of 500.00 and 300.00 are -800.00 as credits; with 200.00 of wages that leaves -600.00, a
  // profit. Retained earnings go from -1000.00 to -1600.00, matched by cash of 1615.30 less the
  // 15.30 withheld.
  EXPECT_EQ(second.netIncomeCents, -60000);
  std::map<std::string, MoneyCents> january = Balances();
  for (const char* sheet : {"1010", "2110"}) EXPECT_EQ(january[sheet], december[sheet]) << sheet;
  EXPECT_EQ(january["3900"], -160000);
  EXPECT_EQ(january["4010"], 0);
  EXPECT_EQ(january["5010"], 0);
  MoneyCents sum = 0;
  for (const auto& [n, b] : january) sum += b;
  EXPECT_EQ(sum, 0);  // the balance sheet balances
  EXPECT_EQ(YearToDateGross(), 0);  // a new calendar year

  // Reopen restores every byte; closing again gives the same books.
  const auto afterYearEnd = BookBytes();
  ChangeResult reopened = ReopenPeriod(ClientAccess::LockHeldByCaller(kClient));
  ASSERT_TRUE(reopened.Made()) << reopened.Message();
  EXPECT_EQ(BookBytes(), beforeYearEnd);
  ASSERT_TRUE(Close().change.Made());
  EXPECT_EQ(BookBytes(), afterYearEnd);

  // January: a line posted, and the reopen is refused.
  Post({{"GJ", "011027", "R3", "Cash sale", "1010", "10.00"}, {"GJ", "011027", "R3", "Cash sale", "4010", "-10.00"}});
  ChangeResult late = ReopenPeriod(ClientAccess::LockHeldByCaller(kClient));
  EXPECT_EQ(late.status, ChangeResult::Status::Refused);
  EXPECT_NE(late.reason.find("posted"), std::string::npos);
  // -10.00 is the January sale alone; with last year's sales still in it the balance would be
  // -810.00.
  EXPECT_EQ(Balances()["4010"], -1000);  // income starts the new year from zero
}

TEST_F(PeriodCloseTest, RefusalsNameTheirReason) {
  Post({{"GJ", "111026", "R1", "Unbalanced", "1010", "5.00"}});
  std::vector<std::string> refusals = CloseRefusals(kClient);
  ASSERT_FALSE(refusals.empty());
  EXPECT_NE(refusals[0].find("journal total is 5.00"), std::string::npos) << refusals[0];

  // A fiscal year end with no retained earnings account is refused at that close only.
  Post({{"GJ", "111026", "R1", "Unbalanced", "4010", "-5.00"}});
  ClientFields fields;
  ReadClientFields(kClient, fields);
  fields.retainedEarningsAccount = "";
  fields.periodEnd = "123126";
  ASSERT_FALSE(WriteClientFields(kClient, fields));
  refusals = CloseRefusals(kClient, /*acceptDates=*/true);  // November's lines are before December
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find("no retained earnings account"), std::string::npos) << refusals[0];
  fields.periodEnd = "113026";
  ASSERT_FALSE(WriteClientFields(kClient, fields));
  EXPECT_TRUE(CloseRefusals(kClient).empty());
}

// At the year's close the net income goes only to an equity account (or, in
// a chart without kinds, to any postable one): an income account there
// would be emptied again at the next year's close.
TEST_F(PeriodCloseTest, TheRetainedEarningsAccountOfAYearEndMustBeEquity) {
  ClientFields fields;
  ASSERT_TRUE(ReadClientFields(kClient, fields));
  fields.periodEnd = "123126";
  struct Case {
    const char* account;
    const char* refusal;  // "" when the close may go on
  };
  for (const Case& c : {Case{"3900", ""}, Case{"4010", "is an income account"}, Case{"1010", "is an asset account"},
                        Case{"2110", "is a liability account"}, Case{"5010", "is an expense account"}}) {
    SCOPED_TRACE(c.account);
    fields.retainedEarningsAccount = c.account;
    ASSERT_FALSE(WriteClientFields(kClient, fields));
    const std::vector<std::string> refusals = CloseRefusals(kClient);
    if (*c.refusal == 0) {
      EXPECT_TRUE(refusals.empty()) << (refusals.empty() ? "" : refusals[0]);
    } else {
      ASSERT_EQ(refusals.size(), 1u);
      EXPECT_NE(refusals[0].find(std::string("retained earnings account ") + c.account), std::string::npos)
          << refusals[0];
      EXPECT_NE(refusals[0].find(c.refusal), std::string::npos) << refusals[0];
    }
  }
}

TEST(NextPeriodEnd, MonthEndsLeapYearsAndTheYearTurn) {
  struct Case { const char *from, *to; };
  // Dates are MMDDYY and the result is the last day of the next month, not the same day: 022928
  // gives 033128. 2028 is a leap year and 2027 is not, and year 99 runs over to 00.
  for (const Case& c : {Case{"013128", "022928"}, Case{"013127", "022827"}, Case{"022928", "033128"},
                        Case{"053126", "063026"}, Case{"063026", "073126"}, Case{"123199", "013100"},
                        Case{"113026", "123126"}})
    EXPECT_EQ(NextPeriodEnd(c.from), c.to) << c.from;
  EXPECT_EQ(NextPeriodEnd("13xx26"), "");
}

// A failed file call anywhere in the close leaves the books wholly as they
// were; the archive is not left behind.
TEST_F(PeriodCloseTest, AFaultAtEveryCallLeavesTheBooksAsBefore) {
  PostNovember();
  ASSERT_TRUE(Update().Made());
  const auto before = BookBytes();
  int calls = 0;
  {
    // A first run with no fault set counts the calls and shows that the close goes through this
    // file system at all; otherwise the loops below would end at n = 1 with nothing tested.
    FaultyFileSystem fs;
    ASSERT_TRUE(Close().change.Made());
    calls = fs.Count(FsCall::Write) + fs.Count(FsCall::Sync) + fs.Count(FsCall::Open);
    for (FsCall k : {FsCall::Open, FsCall::Write, FsCall::Sync}) EXPECT_GT(fs.Count(k), 0);
  }
  const auto closed = BookBytes();
  ASSERT_TRUE(ReopenPeriod(ClientAccess::LockHeldByCaller(kClient)).Made());
  ASSERT_EQ(BookBytes(), before);
  int failures = 0;
  for (FsCall kind : {FsCall::Open, FsCall::Read, FsCall::Write, FsCall::Sync, FsCall::Truncate}) {
    // Fails call 1, then call 2 and so on, until n is past the last call of this kind and nothing
    // fires. If a close made 7 opens, n = 1 to 7 would each break one, and n = 8 would run a whole
    // close and leave the loop.
    for (int n = 1;; ++n) {
      bool fired = false;
      CloseResult r;
      {
        FaultyFileSystem fs;
        fs.FailNth(kind, n, EIO);
        r = Close();
        // Read before fs goes out of scope; the byte comparison below then runs without the fault
        // layer.
        fired = fs.Fired();
      }
      if (!fired) {  // past the last call of this kind: a whole close
        ASSERT_TRUE(r.change.Made());
        ASSERT_TRUE(ReopenPeriod(ClientAccess::LockHeldByCaller(kClient)).Made());
        break;
      }
      const auto now = BookBytes();
      // A fault need not stop the close, but then the books must be the fully closed ones, with
      // nothing in between.
      if (r.change.Made()) {
        EXPECT_EQ(now, closed) << FsCallName(kind) << " " << n;
        ASSERT_TRUE(ReopenPeriod(ClientAccess::LockHeldByCaller(kClient)).Made());
      } else {
        ++failures;
        // Earlier passes have closed and reopened the period, so this also needs the reopen to
        // have removed their archive.
        struct stat st;
        EXPECT_NE(::stat((std::string(kClient) + "/PERIOD-113026").c_str(), &st), 0) << "archive left behind";

        for (const auto& [file, bytes] : before)
          EXPECT_EQ(now.at(file), bytes) << file << " after a failed " << FsCallName(kind) << " " << n << ": "
                                         << r.change.Message();
      }
      // Every pass has to start from the same books, or the next n would test a different close.
      ASSERT_EQ(BookBytes(), before);
    }
  }
  EXPECT_GT(failures, 10) << "calls counted: " << calls;
}

}  // namespace
