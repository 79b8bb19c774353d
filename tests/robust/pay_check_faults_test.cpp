// A pay check from the payroll dialog is one change: every file-system call
// its postings and their commit make is failed in turn, and each time the
// user is told once that the check was not posted, the session and the
// list are as before the check, and once the client is opened again the
// books are exactly as before it -- never a gross pay line without its
// withholding lines. Cut off at any call, the books come back as before
// the check or with the whole check. Without a failure the check leaves
// the same bytes as posting its lines one by one, with one commit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/demo_books.h"
#include "support/book_files.h"
#include "demo/demo_client.h"
#include "ledger/all_or_nothing.h"
#include "payroll/employee.h"
#include "records/change_recovery.h"
#include "records/file_failure.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/start_up.h"
#include "support/fake_payroll_dialog.h"
#include "support/fake_window.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "ui/dialogs/payroll_dialog.h"
#include "ui/commands/posting_controller.h"
#include "support/test_session.h"

namespace {

const LocalClock kClock = FixedClock(2026, 11, 30);

// What the session and the entry line hold that the check may change.
struct SessionView {
  int count;
  MoneyCents journalTotal, referenceTotal;
  std::vector<std::string> lines;
  std::array<std::string, 8> entry;
  MoneyCents checkGross, federalCarried;

  SessionView(const PostingSession& s, const EntryState& state)
      : count(s.recordCount),
        journalTotal(s.journalTotal),
        referenceTotal(s.referenceTotal),
        entry(state.entry.text),
        checkGross(s.checkGross),
        federalCarried(s.federalCarried) {
    for (int n = 1; n <= static_cast<int>(s.lines.size()); ++n) lines.push_back(s.ListLine(n));
  }
  bool operator==(const SessionView&) const = default;
};

// The amounts of a six-line check for the demo's first employee.
const std::map<int, std::string> kTyped = {
    {kPayGrossPay, "1000.00"}, {kPayTips, "20.00"},          {kPayFederal, "-120.00"},
    {kPayState, "-35.00"},     {kPayDeductionNumber, "2"},   {kPayDeduction, "-10.00"},
    {kPayDeductionAccount, "2130"},
};

// The main window and the payroll dialog over a started session, the entry
// line as the description step hands a new payroll line to the dialog.
struct Screen {
  PostingSession session;
  FakeWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  FakePayrollDialog payroll;
  UiContext ui{session, window, dialogs, suite, &payroll};
  PostingController controller{ui};

  // atDone runs as the user presses Done: the check starts there.
  void Open(std::function<void()> atDone = [] {}) {
    StartRecoveredSession(session, "DEMO", kClock);
    std::vector<std::string> list;
    for (int n = 1; n <= static_cast<int>(session.lines.size()); ++n) list.push_back(session.ListLine(n));
    window.ListSetLines(list);
    window.Attach(&controller);
    window.SetText(kRecordNumberField, FormatNumber("####", session.recordCount + 1));
    window.SetText(kJournalField, "PR");
    window.SetText(kDateField, "113026");
    window.SetText(kReferenceField, "1001");
    window.SetText(kDescriptionField, "/E01");
    ASSERT_TRUE(LoadEmployee(session, "E01"));
    payroll.scripts.push_back([atDone](FakePayrollDialog& d) {
      for (const auto& [id, text] : kTyped) d.Type(id, text);
      atDone();
      return PayrollDialogResult::Done;
    });
  }
  std::string Run() { return RunPayrollDialog(ui); }
};

struct Fault {
  FsCall kind;
  int error;
  bool persistent;
};

class PayCheckFaults : public ::testing::Test {
 protected:
  // A clean check: the calls of each kind it makes and what it leaves.
  void SetUp() override {
    TempDir dir;
    RestoreDemoClient();
    before_ = books::TakeBooks("DEMO");
    FaultyFileSystem fs;
    Screen screen;
    screen.Open([&] { fs.Reset(); });
    const int firstLine = screen.session.recordCount + 1;
    ASSERT_EQ(screen.Run(), "1");
    for (int k = 0; k < static_cast<int>(FsCall::kCount); ++k) calls_[k] = fs.Count(static_cast<FsCall>(k));
    total_ = fs.TotalCount();
    syncs_ = fs.Count(FsCall::Sync);
    ASSERT_TRUE(screen.window.Messages().empty());
    ASSERT_EQ(screen.session.recordCount, firstLine + 5);
    after_ = books::TakeBooks("DEMO");
    fica_ = TrimBlanks(screen.payroll.showings.at(0).textsAtClose.at(kPayFica));
  }

  books::Snapshot before_, after_;
  std::array<int, static_cast<int>(FsCall::kCount)> calls_{};
  int total_ = 0;
  int syncs_ = 0;
  std::string fica_;
};

// The same lines posted one by one, each its own change: the bytes the
// check must leave, and a commit (two syncs) per line.
TEST_F(PayCheckFaults, ACheckLeavesTheBytesOfItsLinesPostedOneByOneWithOneCommit) {
  TempDir dir;
  RestoreDemoClient();
  PostingSession s;
  StartRecoveredSession(s, "DEMO", kClock);
  ASSERT_TRUE(LoadEmployee(s, "E01"));
  const std::string base = FixedText("/E01 JANE DOE", 22) + " ";
  const std::vector<std::vector<std::string>> lines = {
      {"GP", "5100", "1000.00"}, {"TP", "*", "20.00"},     {"FI", "2110", fica_},
      {"FW", "2120", "-120.00"}, {"SW", "2130", "-35.00"}, {"M2", "2130", "-10.00"},
  };
  FaultyFileSystem fs;
  for (const auto& line : lines) {
    LineToPost post{std::to_string(s.recordCount + 1), "PR", "113026", "1001", base + line[0], line[1], line[2]};
    post.fromPayrollDialog = true;
    FileFailure failure;
    ASSERT_EQ(PostTransactionAllOrNothing(s, post, failure).status, PostStatus::Stored) << failure.Describe();
  }
  EXPECT_EQ(books::TakeBooks("DEMO"), after_);
  EXPECT_EQ(fs.Count(FsCall::Sync), 2 * static_cast<int>(lines.size()));
  EXPECT_EQ(syncs_, 2) << "syncs for the whole check";
}

TEST_F(PayCheckFaults, EveryFailedCallIsReportedOnceAndTheBooksStayAsBeforeTheCheck) {
  const Fault faults[] = {
      {FsCall::Open, EACCES, false}, {FsCall::Read, EIO, false},   {FsCall::Write, ENOSPC, false},
      {FsCall::Write, ENOSPC, true}, {FsCall::Sync, EIO, false},   {FsCall::Sync, EIO, true},
      {FsCall::Unlink, EIO, false},  {FsCall::Size, EIO, false},   {FsCall::Lock, ENOLCK, false},
  };
  int tried = 0, accountChecks = 0;
  for (const Fault& fault : faults) {
    for (int n = 1; n <= calls_[static_cast<int>(fault.kind)]; ++n) {
      SCOPED_TRACE(std::string(FsCallName(fault.kind)) + " call " + std::to_string(n) +
                   (fault.persistent ? " and every later one" : ""));
      // The unsynced blank of the undo file comes after the check is on disk.
      const bool blank = fault.kind == FsCall::Write && n == calls_[static_cast<int>(FsCall::Write)];
      TempDir dir;
      RestoreDemoClient();
      {
        FaultyFileSystem fs;
        Screen screen;
        screen.Open([&] { fs.FailNth(fault.kind, n, fault.error, fault.persistent); });
        const SessionView was(screen.session, screen.ui.state);
        const std::vector<std::string> list = screen.window.List();
        // Shown again after the failure: the session and the list as before
        // the check, the dialog holding what was typed.
        std::optional<SessionView> shownAgain;
        std::vector<std::string> listShownAgain;
        std::map<int, std::string> textsShownAgain;
        screen.payroll.scripts.push_back([&](FakePayrollDialog& d) {
          shownAgain.emplace(screen.session, screen.ui.state);
          listShownAgain = screen.window.List();
          for (const auto& entry : kTyped) textsShownAgain[entry.first] = d.Text(entry.first);
          return PayrollDialogResult::Cancel;
        });
        screen.Run();
        ASSERT_TRUE(fs.Fired());
        fs.Reset();
        const auto& messages = screen.window.Messages();
        ASSERT_EQ(messages.size(), blank ? 0u : 1u);
        if (blank) {
          EXPECT_EQ(screen.payroll.showings.size(), 1u);
        } else if (messages[0].title == "Problem") {
          // A call of the account checks, before anything is posted: the
          // account is taken as not valid and the dialog comes back afresh.
          EXPECT_EQ(screen.payroll.showings.size(), 2u);
          ++accountChecks;
        } else {
          EXPECT_EQ(messages[0].title, "Error");
          EXPECT_NE(messages[0].text.find("The pay check was not posted."), std::string::npos) << messages[0].text;
          EXPECT_NE(messages[0].text.find(std::strerror(fault.error)), std::string::npos) << messages[0].text;
          ASSERT_EQ(screen.payroll.showings.size(), 2u);
          ASSERT_TRUE(shownAgain);
          EXPECT_TRUE(*shownAgain == was) << "the session must be as before the check";
          EXPECT_EQ(listShownAgain, list);
          EXPECT_EQ(textsShownAgain, kTyped) << "the dialog must hold what was typed";
          // Cancelled then: as after any Cancel.
          EXPECT_EQ(screen.ui.state.currentField, kDateField);
          EXPECT_EQ(screen.window.Text(kAmountField), "");
        }
        EndSessionCore(screen.session, kClock);
      }
      PostingSession reopened;
      StartRecoveredSession(reopened, "DEMO", kClock);
      EXPECT_EQ(books::TakeBooks("DEMO"), blank ? after_ : before_);
      EndSessionCore(reopened, kClock);
      ++tried;
    }
  }
  std::printf("fault points tried over a pay check: %d, %d of them in the account checks\n", tried,
              accountChecks);
  EXPECT_GT(tried - accountChecks, 0) << "no call of the postings was failed";
}

// The process ends at each call in turn, like a power cut: on the next
// start the books hold the whole check or none of it.
TEST_F(PayCheckFaults, ACheckCutOffAtAnyCallIsWholeOrAbsentAfterRecovery) {
  int absent = 0, whole = 0;
  for (int n = 1; n <= total_; ++n) {
    SCOPED_TRACE("cut off at call " + std::to_string(n));
    TempDir dir;
    RestoreDemoClient();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyFileSystem fs;
      Screen screen;
      screen.Open([&] { fs.CrashAtCall(n); });
      screen.Run();
      _exit(3);  // not cut off
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child ran the check to its end";
    PostingSession reopened;
    StartRecoveredSession(reopened, "DEMO", kClock);
    const books::Snapshot books = books::TakeBooks("DEMO");
    EXPECT_TRUE(books == before_ || books == after_);
    absent += books == before_;
    whole += books == after_;
    EndSessionCore(reopened, kClock);
  }
  EXPECT_GT(absent, 0);
  EXPECT_GT(whole, 0);
}

}  // namespace
