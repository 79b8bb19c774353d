// journal-books new ended at every file-system call it makes, by a kill
// (a child process that stops dead before the call) and by the call
// failing: afterwards the working directory holds either no client or the
// whole client a clean run makes, which the check calls clean, and a
// second run (of the same client when there is none, of another when
// there is) succeeds and leaves nothing else behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book_files.h"
#include "books/books_command.h"
#include "modules/check/client_check.h"
#include "modules/client/client_creation.h"
#include "records/change_journal.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace {

struct NewRun {
  int code;
  std::string out, err;
};

NewRun New(const std::string& directory, const std::string& chart = "standard") {
  std::ostringstream out, err;
  const int code = RunBooks({"new", directory, "--name", "Acme Consulting", "--period-end", "013127",
                             "--fiscal-year-end", "1231", "--chart", chart},
                            out, err);
  return {code, out.str(), err.str()};
}

// Every entry of a directory by name: the bytes of a regular file, a mark
// for anything else. Empty files count here: a whole client has each.
std::map<std::string, books::Bytes> Entries(const std::string& directory) {
  std::map<std::string, books::Bytes> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    entries[name] = entry.is_regular_file() && !entry.is_symlink() ? books::Read(entry.path().string())
                                                                   : books::Bytes{'?', '?'};
  }
  return entries;
}

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : Entries(directory)) names.insert(name);
  return names;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What a clean run leaves, with its count of calls by kind.
struct CleanRun {
  std::map<std::string, books::Bytes> client;
  std::array<int, static_cast<int>(FsCall::kCount)> calls{};
  int total = 0;
};

CleanRun Clean(const std::string& chart) {
  CleanRun clean;
  TempDir dir;
  {
    FaultyFileSystem fs;
    const NewRun run = New("ACME", chart);
    EXPECT_EQ(run.code, kBooksOk) << run.err;
    for (int k = 0; k < static_cast<int>(FsCall::kCount); ++k) clean.calls[k] = fs.Count(static_cast<FsCall>(k));
    clean.total = fs.TotalCount();
  }
  clean.client = Entries("ACME");
  EXPECT_EQ(Names("."), std::set<std::string>{"ACME"});
  return clean;
}

// The state after an interrupted or failed run, and the run after it.
void ExpectNoneOrWhole(const CleanRun& clean, const std::string& chart) {
  if (IsDirectory("ACME")) {
    EXPECT_EQ(Entries("ACME"), clean.client) << "a client there must be the whole client";
    EXPECT_FALSE(HasPendingUndo("ACME"));
    EXPECT_TRUE(CheckClient("ACME").empty());
    const NewRun again = New("ACME", chart);
    EXPECT_EQ(again.code, kBooksFailed);
    EXPECT_NE(again.err.find("already holds a client's files"), std::string::npos) << again.err;
    const NewRun other = New("OTHER", chart);
    ASSERT_EQ(other.code, kBooksOk) << other.err;
    EXPECT_EQ(Names("."), (std::set<std::string>{"ACME", "OTHER"})) << "leftovers must be cleared";
  } else {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("ACME")));
    const NewRun again = New("ACME", chart);
    ASSERT_EQ(again.code, kBooksOk) << again.err;
    EXPECT_EQ(Entries("ACME"), clean.client);
    EXPECT_EQ(Names("."), std::set<std::string>{"ACME"}) << "leftovers must be cleared";
  }
  EXPECT_TRUE(CheckClient("ACME").empty());
}

class NewClientSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(NewClientSweep, AKillAtEveryCallLeavesNoClientOrAWholeOne) {
  const std::string chart = GetParam();
  const CleanRun clean = Clean(chart);
  ASSERT_GT(clean.total, 20);
  int none = 0, whole = 0;
  for (int n = 1; n <= clean.total; ++n) {
    SCOPED_TRACE("killed before call " + std::to_string(n) + " of " + std::to_string(clean.total));
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyFileSystem fs;
      fs.CrashAtCall(n);  // ends the child with status 0 before that call
      const NewRun run = New("ACME", chart);
      _exit(run.code == kBooksOk ? 10 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child ran to its end without reaching the call";
    (IsDirectory("ACME") ? whole : none)++;
    ExpectNoneOrWhole(clean, chart);
  }
  std::printf("kill points over new (%s chart): %d, no client after %d, whole client after %d\n", chart.c_str(),
              clean.total, none, whole);
  EXPECT_GT(none, 0);
  EXPECT_GT(whole, 0);
}

struct Fault {
  FsCall kind;
  int error;
  bool persistent;
};

TEST_P(NewClientSweep, AFailureAtEveryCallIsReportedAndLeavesNoClientOrAWholeOne) {
  const std::string chart = GetParam();
  const CleanRun clean = Clean(chart);
  const Fault faults[] = {
      {FsCall::Open, EACCES, false},       {FsCall::Read, EIO, false},    {FsCall::Write, ENOSPC, false},
      {FsCall::Write, ENOSPC, true},       {FsCall::Sync, EIO, false},    {FsCall::Sync, EIO, true},
      {FsCall::Unlink, EIO, false},        {FsCall::Size, EIO, false},    {FsCall::Lock, ENOLCK, false},
      {FsCall::Rename, EIO, false},        {FsCall::Truncate, EIO, false}, {FsCall::MakeDirectory, ENOSPC, false},
  };
  int tried = 0, failed = 0;
  for (const Fault& fault : faults) {
    for (int n = 1; n <= clean.calls[static_cast<int>(fault.kind)]; ++n) {
      SCOPED_TRACE(std::string(FsCallName(fault.kind)) + " call " + std::to_string(n) +
                   (fault.persistent ? " and every later one" : ""));
      TempDir dir;
      NewRun run;
      {
        FaultyFileSystem fs;
        fs.FailNth(fault.kind, n, fault.error, fault.persistent);
        run = New("ACME", chart);
        ASSERT_TRUE(fs.Fired());
      }
      if (run.code == kBooksOk) {
        EXPECT_EQ(Entries("ACME"), clean.client) << "new said the client was created";
      } else {
        ++failed;
        EXPECT_EQ(run.code, kBooksFailed);
        EXPECT_NE(run.err.find(std::strerror(fault.error)), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Nothing was changed"), std::string::npos) << run.err;
        EXPECT_FALSE(IsDirectory("ACME")) << "a failed new leaves no client";
      }
      ExpectNoneOrWhole(clean, chart);
      ++tried;
    }
  }
  std::printf("fault points tried over new (%s chart): %d, %d of them reported as failed\n", chart.c_str(), tried,
              failed);
  EXPECT_GT(failed, 20);
}

INSTANTIATE_TEST_SUITE_P(Charts, NewClientSweep, ::testing::Values("standard", "empty"));

}  // namespace
