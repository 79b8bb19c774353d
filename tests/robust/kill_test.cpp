// A child process runs a seeded workload of mixed postings, rewrites,
// deletes and inserts on the demo client and reports each finished
// operation through a pipe; the parent kills it with SIGKILL at random
// points and starts it again, recovery first. After every kill the books
// must be exactly those of a shadow client that ran the same operations
// without interruption -- either up to the last operation reported
// finished, or one further (finished but not yet reported) -- and must
// agree with themselves: the control count fits the file, the bank
// reconciliation's state names the lines it cleared, the journal total
// is the sum of the non-memo lines, and every account's period totals, every
// invoice and every customer balance are what the lines imply from the
// known start.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/bank_books.h"
#include "support/book_files.h"
#include "demo/demo_client.h"
#include "ledger/all_or_nothing.h"
#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "records/change_recovery.h"
#include "records/file_failure.h"
#include "records/file_system.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "records/money.h"
#include "session/client_lock.h"
#include "store/gltran_record.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {

constexpr int kOperations = 1000;
constexpr int kLeastKills = 200;
constexpr std::uint64_t kSeed = 20261130;

const LocalClock kClock = FixedClock(2026, 11, 30);

// The shadow runs in the test process, where nothing is killed: its syncs
// buy nothing and are skipped.
class NoSyncFileSystem : public FileSystem {
 public:
  int FDataSync(int) override { return 0; }
  int FSync(int) override { return 0; }
  int SyncDirectory(const std::string&) override { return 0; }
  int SyncFileSystem(const std::string&) override { return 0; }
};

std::string Amount(MoneyCents cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
  return text;
}

// Operation i of the workload, worked out from the seed, i and the number
// of lines: the same in the child and in the shadow.
bool RunOperation(PostingSession& s, int i) {
  std::mt19937_64 random(kSeed * 1000003u + static_cast<std::uint64_t>(i));
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  static const char* const kAccounts[] = {"1010", "6010", "6100", "4010", "1300", "5010", "9999"};
  static const char* const kJournals[] = {"GJ", "SJ", "CR", "PADJ"};
  static const char* const kCustomers[] = {"ACME", "BAKER"};
  static const char* const kReferences[] = {"2045", "2050", "2051"};
  static const char kCodes[] = {'I', 'P', 'D', 'A', 'X'};
  const int count = s.recordCount;
  const MoneyCents cents = static_cast<MoneyCents>(pick(200001)) - 100000;
  const std::string id = std::to_string(i);
  std::string journal = kJournals[pick(4)];
  std::string reference = "R" + std::to_string(i % 1000);
  std::string description = "Operation " + id;
  std::string account = kAccounts[pick(7)];
  const int kind = pick(100);
  const int shape = pick(10);
  if (shape < 2) {
    description = "Operation " + id + " with a description far too long for one line";
  } else if (shape < 4) {
    const char* customer = kCustomers[pick(2)];
    reference = kReferences[pick(3)];
    description = std::string("$") + customer + " op " + id + " " + kCodes[pick(5)];
    account = "1200";
  } else if (shape < 5) {
    account = "*";
  }
  FileFailure failure;
  if (kind < 60 || count < 2) {
    const LineToPost post{std::to_string(count + 1), journal, "113026", reference, description, account, Amount(cents)};
    return PostTransactionAllOrNothing(s, post, failure).status == PostStatus::Stored;
  }
  const int line = 1 + pick(count);
  if (kind < 75) {
    if (description.size() > 25) description.resize(25);
    const LineToPost post{std::to_string(line), journal, "113026", reference, description, account, Amount(cents)};
    return PostTransactionAllOrNothing(s, post, failure).status == PostStatus::Stored;
  }
  if (kind < 88) {
    char number[8];
    std::snprintf(number, sizeof number, "%4d", line % 10000);
    return DeletePostedLineAllOrNothing(s, number, failure).status == PostStatus::Stored;
  }
  if (description.size() > 25) description.resize(25);
  const LineToPost post{std::to_string(line), journal, "113026", reference, description, account, Amount(cents)};
  return InsertPostedLineAllOrNothing(s, post, failure).status == PostStatus::Stored;
}

// The program's start, as the child runs it: lock, recovery, start-up.
bool OpenClient(PostingSession& s, ClientLock& lock, const std::string& directory) {
  if (lock.Acquire(directory) != ClientLockStatus::Acquired) return false;
  if (RecoverChangeJournal(directory) == RecoveryResult::Failed) return false;
  return StartTestSession(s, directory, kClock).journalWritable;
}

[[noreturn]] void RunChild(int first, int report) {
  InstallFileSystem(nullptr);
  PostingSession s;
  ClientLock lock;
  if (!OpenClient(s, lock, "DEMO")) _exit(3);
  for (int i = first; i < kOperations; ++i) {
    if (!RunOperation(s, i)) _exit(4);
    if (::write(report, &i, sizeof i) != sizeof i) _exit(5);
  }
  EndSessionCore(s, kClock);
  _exit(0);
}

books::Snapshot Books(const std::string& directory) {
  books::Snapshot snapshot = books::Take(directory);
  snapshot.erase("TIMESLIP");
  snapshot.erase(kChangeJournalName);  // blank between changes
  return snapshot;
}

// ---- What the lines imply -------------------------------------------------

struct Figures {
  std::map<std::string, std::array<MoneyCents, 3>> accounts;   // debits, credits, adjustments
  std::map<std::string, std::array<MoneyCents, 3>> invoices;   // invoiced, paid, discount
  std::map<std::string, MoneyCents> customers;                 // balance
  MoneyCents journalTotal = 0;
  bool operator==(const Figures&) const = default;
};

std::vector<GlTranRecord> StoredLines(const std::string& directory, int& count, double& total) {
  books::Bytes control = books::Read(directory + "/GLTRAN.CTL");
  control.resize(GlTranControl::kSize, 0);
  GlTranControl c = GlTranControl::Decode(control.data());
  count = c.count;
  total = c.total;
  books::Bytes bytes = books::Read(directory + "/GLTRAN");
  std::vector<GlTranRecord> lines;
  for (int n = 0; n < count && static_cast<std::size_t>(n + 1) * GlTranRecord::kSize <= bytes.size(); ++n)
    lines.push_back(GlTranRecord::Decode(bytes.data() + n * GlTranRecord::kSize));
  return lines;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Adds (sign +1) or takes away (-1) what the lines post.
void Post(Figures& f, const std::vector<GlTranRecord>& lines, int sign) {
  for (const GlTranRecord& line : lines) {
    if (IsMemoAccount(line.account)) continue;
    const MoneyCents cents = CentsFromDouble(line.amount) * sign;
    f.journalTotal += cents;
    const std::string account = FixedText(Trimmed(line.account), 6);
    const int bucket = line.journal == "PADJ" ? 2 : CentsFromDouble(line.amount) >= 0 ? 0 : 1;
    if (f.accounts.count(account)) f.accounts[account][static_cast<std::size_t>(bucket)] += cents;
    const std::string description = Trimmed(line.description);
    if (description.empty() || description[0] != '$') continue;
    std::string code = description.substr(1, description.find(' ') == std::string::npos ? 6 : description.find(' ') - 1);
    code = FixedText(code.substr(0, 6), 6);
    std::string reference = line.reference;
    for (char& c : reference)
      if (c == '\0') c = ' ';
    const std::string key = code + InvoiceIndexEntry::KeyOf(reference) + "  ";
    auto& invoice = f.invoices[key];
    switch (description.back()) {
      case 'I': case 'A': invoice[0] -= cents; break;
      case 'P': invoice[1] += cents; break;
      case 'D': invoice[2] += cents; break;
      default: continue;
    }
    if (f.customers.count(code)) f.customers[code] -= cents;
  }
}

// The figures as the files hold them.
Figures Stored(const std::string& directory) {
  Figures f;
  books::Bytes index = books::Read(directory + "/COA.NDX"), chart = books::Read(directory + "/GLCOA");
  for (std::size_t at = 0; at + IndexEntry::kSize <= index.size(); at += IndexEntry::kSize) {
    IndexEntry entry = IndexEntry::Decode(index.data() + at);
    std::size_t offset = static_cast<std::size_t>(entry.recordNumber - 1) * CoaRecord::kSize;
    if (entry.recordNumber < 1 || offset + CoaRecord::kSize > chart.size()) continue;
    CoaRecord account = CoaRecord::Decode(chart.data() + offset);
    f.accounts[entry.key] = {account.periodDebits, account.periodCredits, account.priorPeriodAdjustments};
  }
  books::Bytes invoices = books::Read(directory + "/arinvi.fil");
  for (std::size_t at = 0; at + InvoiceRecord::kSize <= invoices.size(); at += InvoiceRecord::kSize) {
    InvoiceRecord invoice = InvoiceRecord::Decode(invoices.data() + at);
    auto [it, fresh] = f.invoices.emplace(invoice.key, std::array<MoneyCents, 3>{});
    EXPECT_TRUE(fresh) << "two invoices for " << invoice.key;
    it->second = {invoice.invoiced, invoice.paid, invoice.discount};
  }
  books::Bytes customerIndex = books::Read(directory + "/ARCUST.IDX");
  books::Bytes customers = books::Read(directory + "/ARCUST.Fil");
  for (std::size_t at = 0; at + IndexEntry::kSize <= customerIndex.size(); at += IndexEntry::kSize) {
    IndexEntry entry = IndexEntry::Decode(customerIndex.data() + at);
    std::size_t offset = static_cast<std::size_t>(entry.recordNumber - 1) * CustomerRecord::kSize;
    if (entry.recordNumber < 1 || offset + CustomerRecord::kSize > customers.size()) continue;
    f.customers[entry.key] = CustomerRecord::Decode(customers.data() + offset).balance;
  }
  return f;
}

struct Start {
  Figures figures;
  std::vector<GlTranRecord> lines;
};

// Checks that the books of directory agree with themselves and with the
// known start.
void CheckBooks(const std::string& directory, const Start& start) {
  int count;
  double total;
  std::vector<GlTranRecord> lines = StoredLines(directory, count, total);
  ASSERT_GE(count, 0);
  ASSERT_EQ(static_cast<int>(lines.size()), count) << "the control count must fit the file";
  Figures stored = Stored(directory);
  EXPECT_EQ(CentsFromDouble(total), [&] {
    Figures f;
    Post(f, lines, +1);
    return f.journalTotal;
  }()) << "the journal total must be the sum of the non-memo lines";
  Figures implied = start.figures;
  Post(implied, start.lines, -1);
  Post(implied, lines, +1);
  for (const auto& [key, value] : implied.invoices)
    if (!stored.invoices.count(key)) stored.invoices[key] = {0, 0, 0};
  stored.journalTotal = implied.journalTotal;
  EXPECT_TRUE(stored.accounts == implied.accounts) << "account period totals";
  EXPECT_TRUE(stored.invoices == implied.invoices) << "invoices";
  EXPECT_TRUE(stored.customers == implied.customers) << "customer balances";
  EXPECT_EQ(StateDisagreement(directory), "") << "the reconciliation state must name the lines it cleared";
}

// Reads finished operations from the pipe until want have come or the
// child has ended; returns how many came.
int ReadReports(int pipe, int want, int& lastReported) {
  int got = 0;
  while (got < want) {
    int i;
    ssize_t n = ::read(pipe, &i, sizeof i);
    if (n != sizeof i) break;
    lastReported = i;
    ++got;
  }
  return got;
}

TEST(KillTest, BooksSurviveSigkillAtRandomPoints) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  // Every move of a line moves the reconciliation's record of it too.
  ASSERT_EQ(WriteClearedState("DEMO", {"1010", "1200", "4010", "6100", "2010"}, "112526"), 7);
  std::filesystem::copy("DEMO", "SHADOW");
  Start start;
  {
    int count;
    double total;
    start.lines = StoredLines("DEMO", count, total);
    start.figures = Stored("DEMO");
    start.figures.journalTotal = 0;
  }

  NoSyncFileSystem noSync;
  FileSystem* previous = InstallFileSystem(&noSync);
  PostingSession shadow;
  ClientLock shadowLock;
  ASSERT_TRUE(OpenClient(shadow, shadowLock, "SHADOW"));

  std::mt19937 random(kSeed);
  int done = 0;  // operations known finished: 0 .. done-1
  int kills = 0, unreported = 0, restarts = 0;
  while (done < kOperations) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      RunChild(done, pipe[1]);
    }
    ::close(pipe[1]);
    ++restarts;
    int lastReported = done - 1;
    const int want = static_cast<int>(random() % 4);
    int got = ReadReports(pipe[0], want, lastReported);
    bool killed = false;
    if (got == want) {
      // Somewhere in the next operation, or in the one after.
      ::usleep(random() % 800);
      killed = ::kill(child, SIGKILL) == 0;
    }
    int status = 0;
    // Reports that came before the kill landed still count.
    got += ReadReports(pipe[0], kOperations, lastReported);
    ::close(pipe[0]);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++kills;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
      killed = false;
    }
    (void)killed;

    // Bring the shadow up to the last reported operation.
    for (; done <= lastReported; ++done) ASSERT_TRUE(RunOperation(shadow, done)) << done;

    // The program's next start: the lock is free, recovery runs first.
    ClientLock lock;
    ASSERT_EQ(lock.Acquire("DEMO"), ClientLockStatus::Acquired) << "a killed session must not keep the lock";
    ASSERT_NE(RecoverChangeJournal("DEMO"), RecoveryResult::Failed);
    books::Snapshot now = Books("DEMO");
    books::Snapshot reported = Books("SHADOW");
    if (now != reported && done < kOperations) {
      // The operation after the last report may have finished unreported.
      ASSERT_TRUE(RunOperation(shadow, done)) << done;
      ++done;
      ++unreported;
      ASSERT_TRUE(now == Books("SHADOW")) << "after operation " << done - 1
                                          << ": the books are neither before nor after it";
    }
    ASSERT_TRUE(now == Books("SHADOW")) << "after operation " << done - 1;
    CheckBooks("DEMO", start);
    if (::testing::Test::HasFailure()) break;
  }
  EndSessionCore(shadow, kClock);
  InstallFileSystem(previous);
  std::printf("kill test: %d operations, %d restarts, %d kills survived, %d finished unreported\n", done,
              restarts, kills, unreported);
  EXPECT_EQ(done, kOperations);
  EXPECT_GE(kills, kLeastKills);
}

}  // namespace
