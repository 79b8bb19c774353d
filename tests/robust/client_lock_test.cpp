#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "records/record_file.h"
#include "session/client_lock.h"
#include "support/temp_dir.h"

namespace {

// A child that takes the lock on CL, reopens some of the client's files the
// way a session does, reports through the pipe and then waits to be
// killed.
pid_t StartHolder() {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ClientLock lock;
    char verdict = lock.Acquire("CL") == ClientLockStatus::Acquired ? 'y' : 'n';
    for (int i = 0; i < 3; ++i) {
      RecordFile lines;
      lines.Open("CL\\GLTRAN.", 54, ShareMode::AllowRead);
      lines.Write(1, std::vector<std::uint8_t>(54, 'x'));
      lines.Close();
    }
    if (::write(ready[1], &verdict, 1) != 1) _exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char verdict = 'n';
  if (child > 0 && ::read(ready[0], &verdict, 1) != 1) verdict = 'n';
  ::close(ready[0]);
  if (verdict != 'y' && child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

void Kill(pid_t child) {
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// The lock outlives the holder's own closing and reopening of the client's
// files, refuses a second session at once, and goes with its process.
TEST(ClientLock, OneSessionPerClientUntilItsProcessEnds) {
  TempDir dir;
  std::filesystem::create_directory("CL");
  pid_t holder = StartHolder();
  ASSERT_GT(holder, 0);
  ClientLock second;
  EXPECT_EQ(second.Acquire("CL"), ClientLockStatus::HeldByOtherSession);
  EXPECT_EQ(second.Acquire("cl"), ClientLockStatus::HeldByOtherSession) << "the name is matched without case";
  EXPECT_FALSE(AcquireClientLock(second, "CL"));
  EXPECT_FALSE(second.Held());
  Kill(holder);
  EXPECT_EQ(second.Acquire("CL"), ClientLockStatus::Acquired);
  EXPECT_TRUE(second.Held());
}

TEST(ClientLock, AMissingDirectoryIsLeftToStartUp) {
  TempDir dir;
  ClientLock lock;
  EXPECT_EQ(lock.Acquire("NOPE"), ClientLockStatus::Unavailable);
  EXPECT_TRUE(AcquireClientLock(lock, "NOPE"));
  EXPECT_FALSE(lock.Held());
}

// The lock file a writer makes is writable by whoever may write the client
// directory, whatever the maker's umask, so that the others sharing the
// folder can take the lock too.
TEST(ClientLock, TheLockFileIsWritableByWhoeverMayWriteTheDirectory) {
  struct Case {
    mode_t directory;
    mode_t lockFile;
  };
  for (const Case& c : {Case{0755, 0644}, Case{0775, 0664}, Case{0777, 0666}, Case{0700, 0644}}) {
    TempDir dir;
    const mode_t before = ::umask(022);
    std::filesystem::create_directory("CL");
    ::chmod("CL", c.directory);
    ClientLock lock;
    EXPECT_EQ(lock.Acquire("CL"), ClientLockStatus::Acquired);
    struct stat st;
    ASSERT_EQ(::stat("CL/CLIENT.LCK", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.lockFile) << std::oct << c.directory;
    ::umask(before);
  }
}

TEST(ClientLock, TheMessageNamesTheClient) {
  EXPECT_NE(ClientInUseMessage("ACME").find("ACME is open in another session"), std::string::npos);
}

struct RaceBoard {
  std::atomic<int> holders;      // sessions holding the lock right now
  std::atomic<int> mostHolders;  // the most ever seen at once
  std::atomic<int> winners;
  std::atomic<int> refusals;
};

// Two processes race to open the same client: exactly one wins each round,
// and the loser's refusal arrives while the winner still holds the lock (a
// loser that waited for the lock instead would never be answered, and the
// round would run out of time).
TEST(ClientLock, TwoProcessesRacingNeverBothWrite) {
  TempDir dir;
  std::filesystem::create_directory("CL");
  void* shared = ::mmap(nullptr, sizeof(RaceBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  RaceBoard* board = new (shared) RaceBoard{};
  const int kRounds = 200;
  int badRounds = 0;
  for (int round = 0; round < kRounds; ++round) {
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    int winnersBefore = board->winners.load(), refusalsBefore = board->refusals.load();
    pid_t racers[2];
    for (pid_t& racer : racers) {
      racer = ::fork();
      ASSERT_GE(racer, 0);
      if (racer == 0) {
        ::close(start[1]);
        char go;
        if (::read(start[0], &go, 1) != 0) _exit(2);  // released when the pipe closes
        ClientLock lock;
        if (lock.Acquire("CL") != ClientLockStatus::Acquired) {
          board->refusals.fetch_add(1);
          _exit(0);
        }
        int now = board->holders.fetch_add(1) + 1;
        int most = board->mostHolders.load();
        while (now > most && !board->mostHolders.compare_exchange_weak(most, now)) {
        }
        board->winners.fetch_add(1);
        // Hold on until the other racer has been answered.
        for (int i = 0; i < 20000 && board->refusals.load() == refusalsBefore; ++i) ::usleep(100);
        board->holders.fetch_sub(1);
        _exit(board->refusals.load() == refusalsBefore ? 3 : 0);
      }
    }
    ::close(start[0]);
    ::close(start[1]);
    bool clean = true;
    for (pid_t racer : racers) {
      int status = 0;
      ::waitpid(racer, &status, 0);
      clean = clean && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!clean || board->winners.load() != winnersBefore + 1 || board->refusals.load() != refusalsBefore + 1)
      ++badRounds;
  }
  EXPECT_EQ(badRounds, 0);
  EXPECT_EQ(board->mostHolders.load(), 1);
  EXPECT_EQ(board->winners.load(), kRounds);
  std::printf("client lock races: %d rounds, %d winners, %d refusals\n", kRounds, board->winners.load(),
              board->refusals.load());
  ::munmap(shared, sizeof(RaceBoard));
}

}  // namespace
