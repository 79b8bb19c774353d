// Every file-system call a posting, a rewrite, a delete, an insert or a
// finished bank statement makes
// on the demo client is failed in turn: the failure is reported, the
// session is as before, and once the client is opened again the books are
// exactly as before the operation. The exception is the operation's last
// write, the unsynced blank of the undo file: the change is on disk before
// it, so the operation is made, and the undo file left valid is recognised
// as finished when the client is opened again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/demo_books.h"
#include "support/bank_books.h"
#include "support/book_files.h"
#include "demo/demo_client.h"
#include "ledger/all_or_nothing.h"
#include "modules/reconcile/reconciliation.h"
#include "records/change_recovery.h"
#include "records/file_failure.h"
#include "store/start_up.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {

const LocalClock kClock = FixedClock(2026, 11, 30);

struct Operation {
  const char* name;
  LineToPost line;  // the entry line as typed
  std::function<bool(PostingSession&, const LineToPost&, FileFailure&)> run;  // true when made
  bool reconciled = false;  // the client's cash account has a reconciliation state
  // What the window has done before the change (outside the faults).
  std::function<void()> prepare = {};
};

// The cash account's lines 1 and 5: 1 cleared, 5 marked.
void WriteReconciliation() { ASSERT_EQ(WriteClearedState("DEMO", {"1010"}, "112526"), 2); }

// The statement in progress of the cash account, as the window opened it,
// finished with its mark.
Reconciliation& OpenStatement() {
  static Reconciliation r;
  return r;
}
void PrepareStatement() {
  std::string refusal;
  ASSERT_TRUE(OpenReconciliation("DEMO", {"1010", "", std::nullopt}, OpenStatement(), refusal)) << refusal;
  OpenStatement().statementBalance = OpenStatement().ClearedBalance();
}
bool FinishStatement(PostingSession&, const LineToPost&, FileFailure& failure) {
  const ChangeResult c = SaveReconciliation(ClientAccess::LockHeldByCaller("DEMO"), OpenStatement(), true);
  failure = c.failure;
  if (c.status == ChangeResult::Status::Refused) ADD_FAILURE() << "refused: " << c.reason;
  return c.Made();
}

bool Post(PostingSession& s, const LineToPost& line, FileFailure& failure) {
  PostResult r = PostTransactionAllOrNothing(s, line, failure);
  return !failure && r.status == PostStatus::Stored;
}

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"posting", LineOfTexts({"15", "GJ", "113026", "R900", "Rent for November", "6010", "1100.00"}),
       Post},
      {"posting with a memo split",
       LineOfTexts({"15", "GJ", "113026", "R901", "Rent for November and December paid ahead", "6010", "2200.00"}),
       Post},
      {"receivables posting to a new invoice",
       LineOfTexts({"15", "SJ", "113026", "2050", "$BAKER Bakery order I", "1200", "-300.00"}),
       Post},
      {"receivables payment on an invoice",
       LineOfTexts({"15", "CR", "113026", "2045", "$ACME Second payment P", "1010", "-200.00"}),
       Post},
      {"rewrite of a receivables line",
       LineOfTexts({"4", "SJ", "110526", "2045", "$ACME Corrected invoice I", "4020", "-1300.00"}),
       Post},
      {"delete", LineToPost{},
       [](PostingSession& s, const LineToPost&, FileFailure& f) {
         LineChange c = DeletePostedLineAllOrNothing(s, "   5", f);
         return !f && c.status == PostStatus::Stored;
       }},
      {"insert",
       LineOfTexts({"2", "GJ", "110126", "1000", "$CARSON Opening invoice I", "1200", "75.25"}),
       [](PostingSession& s, const LineToPost& line, FileFailure& f) {
         LineChange c = InsertPostedLineAllOrNothing(s, line, f);
         return !f && c.status == PostStatus::Stored;
       }},
      {"delete of a cleared cash line, the marked one below moving up", LineToPost{},
       [](PostingSession& s, const LineToPost&, FileFailure& f) {
         LineChange c = DeletePostedLineAllOrNothing(s, "   1", f);
         return !f && c.status == PostStatus::Stored && c.takenOff.size() == 1;
       },
       true},
      {"a bank statement finished", LineToPost{}, FinishStatement, true, PrepareStatement},
  };
  return operations;
}

// What the session holds that an operation may change.
struct SessionView {
  int count;
  MoneyCents journalTotal, referenceTotal;
  std::vector<std::string> lines;
  std::array<std::uint8_t, PostedLine::kSize> lastTaken;  // the entry line's defaults follow it
  bool lineTaken;

  explicit SessionView(const PostingSession& s)
      : count(s.recordCount),
        journalTotal(s.journalTotal),
        referenceTotal(s.referenceTotal),
        lastTaken(s.lastTaken.Bytes()),
        lineTaken(s.lineTaken) {
    for (int n = 1; n <= static_cast<int>(s.lines.size()); ++n) lines.push_back(s.ListLine(n));
  }
  bool operator==(const SessionView&) const = default;
};

struct Fault {
  FsCall kind;
  int error;
  bool persistent;
};

TEST(OperationFaults, EveryFailedCallIsReportedAndTheBooksStayAsBefore) {
  const Fault faults[] = {
      {FsCall::Open, EACCES, false}, {FsCall::Read, EIO, false},   {FsCall::Write, ENOSPC, false},
      {FsCall::Write, ENOSPC, true}, {FsCall::Sync, EIO, false},   {FsCall::Sync, EIO, true},
      {FsCall::Unlink, EIO, false},  {FsCall::Size, EIO, false},   {FsCall::Lock, ENOLCK, false},
  };
  int tried = 0;
  for (const Operation& operation : Operations()) {
    SCOPED_TRACE(operation.name);
    // A clean run: how many calls of each kind the operation makes, and
    // what it leaves.
    std::array<int, static_cast<int>(FsCall::kCount)> calls{};
    books::Snapshot after;
    std::optional<SessionView> afterView;
    {
      TempDir dir;
      RestoreDemoClient();
      if (operation.reconciled) WriteReconciliation();
      books::Snapshot before = books::TakeBooks("DEMO");
      PostingSession session;
      StartRecoveredSession(session, "DEMO", kClock);
      if (operation.prepare) operation.prepare();
      FaultyFileSystem fs;
      FileFailure failure;
      ASSERT_TRUE(operation.run(session, operation.line, failure)) << failure.Describe();
      for (int k = 0; k < static_cast<int>(FsCall::kCount); ++k) calls[k] = fs.Count(static_cast<FsCall>(k));
      EXPECT_EQ(fs.Count(FsCall::Sync), 2) << "syncs per operation";
      after = books::TakeBooks("DEMO");
      afterView.emplace(session);
      EXPECT_NE(after, before);
    }
    for (const Fault& fault : faults) {
      for (int n = 1; n <= calls[static_cast<int>(fault.kind)]; ++n) {
        SCOPED_TRACE(std::string(FsCallName(fault.kind)) + " call " + std::to_string(n) +
                     (fault.persistent ? " and every later one" : ""));
        const bool blank = fault.kind == FsCall::Write && n == calls[static_cast<int>(FsCall::Write)];
        TempDir dir;
        RestoreDemoClient();
        if (operation.reconciled) WriteReconciliation();
        books::Snapshot before = books::TakeBooks("DEMO");
        bool made;
        {
          PostingSession session;
          StartRecoveredSession(session, "DEMO", kClock);
          if (operation.prepare) operation.prepare();
          const SessionView was(session);
          FileFailure failure;
          {
            FaultyFileSystem fs;
            fs.FailNth(fault.kind, n, fault.error, fault.persistent);
            made = operation.run(session, operation.line, failure);
            ASSERT_TRUE(fs.Fired());
          }
          if (blank) {
            EXPECT_TRUE(made) << failure.Describe();
            EXPECT_FALSE(failure);
            EXPECT_TRUE(SessionView(session) == *afterView) << "the session must be as after the operation";
          } else {
            EXPECT_FALSE(made);
            ASSERT_TRUE(failure);
            EXPECT_NE(failure.Describe().find(std::strerror(fault.error)), std::string::npos) << failure.Describe();
            EXPECT_TRUE(SessionView(session) == was) << "the session must be as before";
          }
          EndSessionCore(session, kClock);
        }
        PostingSession reopened;
        StartRecoveredSession(reopened, "DEMO", kClock);
        EXPECT_EQ(books::TakeBooks("DEMO"), blank ? after : before);
        EXPECT_EQ(StateDisagreement("DEMO"), "");
        EndSessionCore(reopened, kClock);
        ++tried;
      }
    }
  }
  std::printf("fault points tried over the posting operations: %d\n", tried);
  EXPECT_GT(tried, 100);
}

}  // namespace

namespace {

// Each operation makes its change through the session's files and leaves
// them out of any change again: the session names no change, none of its
// files is bound, and the next write through one of them reaches the disk
// at once.
TEST(OperationFaults, EachOperationLeavesTheSessionOutOfAnyChange) {
  for (const Operation& operation : Operations()) {
    SCOPED_TRACE(operation.name);
    TempDir dir;
    RestoreDemoClient();
    if (operation.reconciled) WriteReconciliation();
    PostingSession session;
    StartRecoveredSession(session, "DEMO", kClock);
    if (operation.prepare) operation.prepare();
    FileFailure failure;
    ASSERT_TRUE(operation.run(session, operation.line, failure)) << failure.Describe();
    EXPECT_EQ(session.change, nullptr);
    for (const RecordFile* file : {&session.journal.transactions, &session.journal.control, &session.chart.accounts,
                                   &session.chart.index, &session.chart.synonyms, &session.payees.master,
                                   &session.payees.index, &session.employees.master, &session.employees.index})
      EXPECT_EQ(file->Transaction(), nullptr) << file->Path();
    ASSERT_TRUE(session.journal.control.IsOpen());
    const std::vector<std::uint8_t> control = session.journal.control.Read(1);
    std::vector<std::uint8_t> marked = control;
    marked[38] = 'M';
    ASSERT_TRUE(session.journal.control.Write(1, marked));
    EXPECT_EQ(books::Read("DEMO/GLTRAN.CTL"), marked) << "straight to disk";
  }
}

}  // namespace
