// The program itself, run as a child process on a client with a time log,
// is sent SIGTERM or SIGHUP as a logout or shutdown would send it. It must
// end as its close command ends it: a normal exit, the time log's ending
// line written once, the client free for the next run and no change left
// half made.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "qt/end_signals.h"
#include "records/change_recovery.h"
#include "session/client_lock.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

std::string TimeLog() {
  std::ifstream in("SIG/TIMESLIP", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits for a condition for at most a minute, so a broken child cannot hang
// the suite; how long it takes is not what is tested.
template <class Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// In this process: a raised SIGTERM does not end the process but arrives as
// received() from the event loop running at the time, here a message box's.
TEST(EndSignalsInProcess, ASignalArrivesInTheEventLoopOfAnOpenDialog) {
  EndSignals endSignals;
  ASSERT_TRUE(endSignals.Installed());
  std::vector<int> received;
  bool insideTheBox = false;
  QObject::connect(&endSignals, &EndSignals::received, [&](int s) {
    received.push_back(s);
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      insideTheBox = true;
      box->reject();
    }
  });
  QTimer::singleShot(50, [] { ::raise(SIGTERM); });
  QMessageBox box(QMessageBox::Question, "Title", "Waiting", QMessageBox::Yes | QMessageBox::No);
  QTimer::singleShot(30000, &box, &QMessageBox::reject);  // never hangs the suite
  box.exec();
  EXPECT_EQ(received, std::vector<int>{SIGTERM});
  EXPECT_TRUE(insideTheBox);
}

class EndSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(EndSignalsTest, EndsTheRunAsTheCloseCommandDoes) {
  const int signalNumber = GetParam();
  TempDir dir;
  ClientFixture client("SIG");
  ClientSetup setup;
  setup.timeLogFlag = 'Y';
  client.WriteClient(setup);
  client.AddAccounts({{"1000", "CASH IN BANK"}, {"5000", "RENT EXPENSE"}});
  client.AddTransactions({{"GEN", "113026", "1", "Rent", "5000", 10000}});

  // Everything the child needs is made before the fork: between fork and
  // exec only exec itself is called.
  std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) environment.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = JP_PROGRAM, argument = "01SIG";
  char* argv[] = {program.data(), argument.data(), nullptr};

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  // The run has started once its beginning line is in the time log; the
  // window then comes up and waits for input.
  const bool started = WaitFor([] { return Count(TimeLog(), "Session Beginning:") == 1; });
  if (started) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::kill(child, signalNumber), 0);
  // A second signal while the first is being handled changes nothing.
  ::kill(child, signalNumber);

  int status = 0;
  const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_TRUE(started);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "killed by signal " : "status ")
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : status);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  const std::string log = TimeLog();
  EXPECT_EQ(Count(log, "Session Beginning:"), 1) << log;
  EXPECT_EQ(Count(log, "Session Ending:"), 1) << log;
  EXPECT_LT(log.find("Session Beginning:"), log.find("Session Ending:"));
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");

  ClientLock lock;
  EXPECT_TRUE(AcquireClientLock(lock, "SIG"));
  EXPECT_EQ(RecoverChangeJournal("SIG"), RecoveryResult::NothingToDo);
}

INSTANTIATE_TEST_SUITE_P(LogoutAndHangUp, EndSignalsTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

}  // namespace
