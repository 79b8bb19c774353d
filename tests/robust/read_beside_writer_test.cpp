// Reading commands beside a posting session: the session keeps every other
// writer out for its whole run, but a reader is kept waiting only while
// one change is written, and never sees half of one.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "books/books_command.h"
#include "demo/demo_client.h"
#include "ledger/all_or_nothing.h"
#include "records/client_lock_file.h"
#include "session/client_lock.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {

struct Outcome {
  int code;
  std::string out, err;
};
Outcome Books(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = RunBooks(args, out, err);
  return {code, out.str(), err.str()};
}

// The debit and credit totals of the trial balance's last line, in cents.
bool TrialBalanceTotals(const std::string& csv, long long& debit, long long& credit) {
  const std::size_t at = csv.rfind("\n,Total,");
  if (at == std::string::npos) return false;
  const std::string line = csv.substr(at + 8);
  const std::size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  debit = std::llround(std::stod(line.substr(0, comma)) * 100);
  credit = std::llround(std::stod(line.substr(comma + 1)) * 100);
  return true;
}

// The kinds of writer beside which the reports run: the window's engine,
// posting one line per change, and an import of many rows in one change.
enum class Writer { Session, Import };

// Runs the writer in a child process; returns its pid once it holds the
// client (for the session) or has started (for the import). The child ends
// on its own after its work.
pid_t StartWriter(Writer writer, int changes) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child != 0) {
    ::close(ready[1]);
    char byte = 0;
    if (child < 0 || ::read(ready[0], &byte, 1) != 1 || byte != 'y') {
      ::close(ready[0]);
      return -1;
    }
    ::close(ready[0]);
    return child;
  }
  ::close(ready[0]);
  if (writer == Writer::Import) {
    std::string rows = "date,reference,description,account,amount\n";
    for (int i = 0; i < changes; ++i)
      rows += "11/15/2026," + std::to_string(i) + ",Row " + std::to_string(i) + "," + (i % 2 ? "4010" : "1010") +
              "," + (i % 2 ? "-1.00" : "1.00") + "\n";
    WriteFileBytes("rows.csv", rows);
    WriteFileBytes("rows.map", "date = date\nreference = reference\ndescription = description\naccount = account\n"
                               "amount = amount\n");
    if (::write(ready[1], "y", 1) != 1) _exit(2);
    for (int round = 0; round < 3; ++round) {
      // Each import is one change: all its rows or none. The rows balance
      // in pairs, and there is an even number of them.
      std::ostringstream out, err;
      if (RunBooks({"import", "DEMO", "rows.csv", "--map", "rows.map", "--include-duplicates"}, out, err) != 0) {
        std::fputs(err.str().c_str(), stderr);
        _exit(3);
      }
    }
    _exit(0);
  }
  ClientLock lock;
  if (lock.Acquire("DEMO") != ClientLockStatus::Acquired) _exit(2);
  PostingSession session;
  StartTestSession(session, "DEMO");
  if (::write(ready[1], "y", 1) != 1) _exit(2);
  for (int i = 0; i < changes; ++i) {
    LineToPost line;
    line.number = std::to_string(session.recordCount + 1);
    line.journal = "GJ";
    line.date = "111526";
    line.reference = "R" + std::to_string(i);
    line.description = "Line " + std::to_string(i);
    line.account = i % 2 ? "4010" : "1010";
    line.amount = i % 2 ? "-1.00" : "1.00";
    FileFailure failure;
    if (PostTransactionAllOrNothing(session, line, failure).status != PostStatus::Stored) _exit(3);
  }
  session.CloseAllFiles();
  _exit(0);
}

bool Ended(pid_t child, int& status) { return ::waitpid(child, &status, WNOHANG) == child; }

TEST(ReadBesideWriter, EveryReportSeesAWholeNumberOfChanges) {
  for (Writer writer : {Writer::Session, Writer::Import}) {
    SCOPED_TRACE(writer == Writer::Session ? "posting session" : "import");
    TempDir dir;
    ASSERT_TRUE(WriteDemoClient("DEMO"));
    Outcome start = Books({"report", "trial-balance", "DEMO", "--csv", "-"});
    long long debit0 = 0, credit0 = 0;
    ASSERT_TRUE(TrialBalanceTotals(start.out, debit0, credit0)) << start.out;
    ASSERT_EQ(debit0, credit0);

    const pid_t child = StartWriter(writer, writer == Writer::Session ? 300 : 2000);
    ASSERT_GT(child, 0);
    int status = 0, reports = 0, halfWays = 0;
    bool ended = false;
    long long lastDebit = debit0;
    // Until the writer is done: each report is checked, and so is the
    // check of the whole client (control count and total against the
    // lines, every account's period totals against the lines).
    while (!ended || reports < 4) {
      ended = ended || Ended(child, status);
      Outcome check = Books({"check", "DEMO"});
      EXPECT_EQ(check.code, kBooksOk) << check.out << check.err;
      Outcome report = Books({"report", "trial-balance", "DEMO", "--csv", "-"});
      ASSERT_EQ(report.code, kBooksOk) << report.err;
      long long debit = 0, credit = 0;
      ASSERT_TRUE(TrialBalanceTotals(report.out, debit, credit)) << report.out;
      // One change of the session posts one line of 1.00, so a whole number
      // of them leaves the debits ahead by 1.00 at most; an import posts
      // whole pairs.
      const long long ahead = debit - credit;
      EXPECT_TRUE(ahead == 0 || (writer == Writer::Session && ahead == 100)) << ahead;
      EXPECT_GE(debit, lastDebit) << "a later report never sees less";
      halfWays += ahead != 0;
      lastDebit = debit;
      ++reports;
      if (reports > 5000) break;
    }
    if (!ended) ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Outcome last = Books({"report", "trial-balance", "DEMO", "--csv", "-"});
    long long debit = 0, credit = 0;
    ASSERT_TRUE(TrialBalanceTotals(last.out, debit, credit));
    EXPECT_EQ(debit - debit0, writer == Writer::Session ? 150 * 100 : 3 * 1000 * 100) << "every change made";
    EXPECT_EQ(debit, credit);
    std::printf("%s: %d reports beside it, %d of them between the two lines of an entry\n",
                writer == Writer::Session ? "session" : "import", reports, halfWays);
  }
}

// A second writer is refused at once while a session holds the client,
// and told who has it: the user, the machine and the process.
TEST(ReadBesideWriter, ASecondWriterIsRefusedNamingTheHolder) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(hold[1]);
    ::close(ready[0]);
    ClientLock lock;
    const char verdict = lock.Acquire("DEMO") == ClientLockStatus::Acquired ? 'y' : 'n';
    if (::write(ready[1], &verdict, 1) != 1) _exit(2);
    char byte;
    while (::read(hold[0], &byte, 1) > 0) {
    }  // until the parent closes the pipe
    _exit(0);
  }
  ::close(hold[0]);
  ::close(ready[1]);
  char verdict = 'n';
  ASSERT_EQ(::read(ready[0], &verdict, 1), 1);
  ASSERT_EQ(verdict, 'y');

  ClientLockHolder self = ParseClientLockHolder(ClientLockHolderText());
  self.process = child;
  const std::string holder = DescribeClientLockHolder(self);
  ASSERT_NE(holder.find("(process " + std::to_string(child) + ")"), std::string::npos);
  ClientLock second;
  EXPECT_EQ(second.Acquire("DEMO"), ClientLockStatus::HeldByOtherSession);
  EXPECT_EQ(second.Holder(), holder);
  Outcome change = Books({"update-employees", "DEMO"});
  EXPECT_EQ(change.code, kBooksFailed);
  EXPECT_NE(change.err.find("is open in another session by " + holder + "."), std::string::npos) << change.err;
  Outcome report = Books({"report", "journal", "DEMO"});
  EXPECT_EQ(report.code, kBooksOk) << report.err;

  ::close(hold[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The lock goes with its holder, and its text with the holder's end.
  EXPECT_EQ(second.Acquire("DEMO"), ClientLockStatus::Acquired);
  second.Release();
  EXPECT_EQ(FileContents("DEMO/" + std::string(kClientLockFileName)), "");
}

// Whether the kernel lists process pid as waiting for a flock.
bool WaitingForFlock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("-> FLOCK") != std::string::npos &&
        line.find(" " + std::to_string(pid) + " ") != std::string::npos)
      return true;
  return false;
}

// A client no writer has opened has no lock file. A reader of it then holds
// the directory's flock shared, and the first writer waits for it before
// it can change anything.
TEST(ReadBesideWriter, TheFirstWriterWaitsForAReaderThatCameBeforeTheLockFile) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ASSERT_FALSE(std::filesystem::exists("DEMO/" + std::string(kClientLockFileName)));
  int release[2], ready[2];
  ASSERT_EQ(::pipe(release), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    ::close(release[1]);
    ::close(ready[0]);
    ClientLock lock;
    const char verdict = lock.Acquire("DEMO", ClientLockMode::Shared) == ClientLockStatus::Acquired ? 'y' : 'n';
    if (::write(ready[1], &verdict, 1) != 1) _exit(2);
    char byte;
    while (::read(release[0], &byte, 1) > 0) {
    }
    WriteFileBytes("order", FileContents("order") + "reader done\n");
    _exit(0);
  }
  ::close(release[0]);
  ::close(ready[1]);
  char verdict = 'n';
  ASSERT_EQ(::read(ready[0], &verdict, 1), 1);
  ASSERT_EQ(verdict, 'y');
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(release[1]);  // the reader's release is the parent's alone
    ClientLock lock;
    const bool held = lock.Acquire("DEMO") == ClientLockStatus::Acquired;
    WriteFileBytes("order", FileContents("order") + "writer in\n");
    _exit(held ? 0 : 3);
  }
  // Until the writer is seen waiting (a minute at most, so a broken run
  // cannot hang the suite; how long it takes is not what is tested).
  bool waiting = false;
  for (int i = 0; i < 3000 && !(waiting = WaitingForFlock(writer)); ++i) ::usleep(20000);
  ::close(release[1]);
  int readerStatus = 0, writerStatus = 0;
  ::waitpid(reader, &readerStatus, 0);
  ::waitpid(writer, &writerStatus, 0);
  EXPECT_TRUE(waiting) << "the writer never waited for the reader";
  EXPECT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0);
  EXPECT_EQ(FileContents("order"), "reader done\nwriter in\n");
}

}  // namespace
