// journal-books new ended at every file-system call it makes, by a kill
// (a child process that stops dead before the call) and by the call
// failing: afterwards the working directory holds either no client or the
// whole client a clean run makes, which the check calls clean, and a
// second run (of the same client when there is none, of another when
// there is) succeeds and leaves nothing else behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "books/books_command.h"
#include "modules/check/client_check.h"
#include "modules/client/client_creation.h"
#include "records/change_recovery.h"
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

// How a run starts: the chart, and whether DIR is there already as an
// empty directory of the user's (with permissions of its own).
struct Setting {
  const char* chart;
  bool existing;
};

void Prepare(const Setting& setting) {
  if (setting.existing) {
    ASSERT_EQ(::mkdir("ACME", 0750), 0);
  }
}

// ACME holds a client (anything at all, which must then be the whole one).
bool HoldsClient() { return IsDirectory("ACME") && !Names("ACME").empty(); }

CleanRun Clean(const Setting& setting) {
  const std::string chart = setting.chart;
  CleanRun clean;
  TempDir dir;
  Prepare(setting);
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
void ExpectNoneOrWhole(const CleanRun& clean, const Setting& setting) {
  const std::string chart = setting.chart;
  if (HoldsClient()) {
    EXPECT_EQ(Entries("ACME"), clean.client) << "a client there must be the whole client";
    struct stat st;
    ASSERT_EQ(::stat("ACME", &st), 0);
    if (setting.existing) {
      EXPECT_EQ(st.st_mode & 07777, 0750u) << "the user's directory keeps its permissions";
    }
    EXPECT_FALSE(HasPendingUndo("ACME"));
    EXPECT_TRUE(CheckClient("ACME").empty());
    const NewRun again = New("ACME", chart);
    EXPECT_EQ(again.code, kBooksFailed);
    EXPECT_NE(again.err.find("already holds a client's files"), std::string::npos) << again.err;
    const NewRun other = New("OTHER", chart);
    ASSERT_EQ(other.code, kBooksOk) << other.err;
    EXPECT_EQ(Names("."), (std::set<std::string>{"ACME", "OTHER"})) << "leftovers must be cleared";
  } else {
    if (setting.existing) {
      EXPECT_TRUE(IsDirectory("ACME")) << "the user's empty directory stays";
    } else {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("ACME")));
    }
    const NewRun again = New("ACME", chart);
    ASSERT_EQ(again.code, kBooksOk) << again.err;
    EXPECT_EQ(Entries("ACME"), clean.client);
    EXPECT_EQ(Names("."), std::set<std::string>{"ACME"}) << "leftovers must be cleared";
  }
  EXPECT_TRUE(CheckClient("ACME").empty());
}

class NewClientSweep : public ::testing::TestWithParam<Setting> {};

TEST_P(NewClientSweep, AKillAtEveryCallLeavesNoClientOrAWholeOne) {
  const std::string chart = GetParam().chart;
  const CleanRun clean = Clean(GetParam());
  ASSERT_GT(clean.total, 20);
  int none = 0, whole = 0;
  for (int n = 1; n <= clean.total; ++n) {
    SCOPED_TRACE("killed before call " + std::to_string(n) + " of " + std::to_string(clean.total));
    TempDir dir;
    Prepare(GetParam());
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
    (HoldsClient() ? whole : none)++;
    ExpectNoneOrWhole(clean, GetParam());
  }
  std::printf("kill points over new (%s chart%s): %d, no client after %d, whole client after %d\n", chart.c_str(),
              GetParam().existing ? ", an empty directory there" : "", clean.total, none, whole);
  EXPECT_GT(none, 0);
  EXPECT_GT(whole, 0);
}

struct Fault {
  FsCall kind;
  int error;
  bool persistent;
};

TEST_P(NewClientSweep, AFailureAtEveryCallIsReportedAndLeavesNoClientOrAWholeOne) {
  const std::string chart = GetParam().chart;
  const CleanRun clean = Clean(GetParam());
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
      Prepare(GetParam());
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
        EXPECT_FALSE(HoldsClient()) << "a failed new leaves no client";
      }
      ExpectNoneOrWhole(clean, GetParam());
      ++tried;
    }
  }
  std::printf("fault points tried over new (%s chart%s): %d, %d of them reported as failed\n", chart.c_str(),
              GetParam().existing ? ", an empty directory there" : "", tried, failed);
  EXPECT_GT(failed, 20);
}

// Every entry under a directory, its subdirectories' too, by relative path.
std::map<std::string, books::Bytes> Tree(const std::string& directory) {
  std::map<std::string, books::Bytes> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string path = std::filesystem::relative(entry.path(), directory).string();
    tree[path] = entry.is_symlink()          ? books::Bytes{'-', '>'}
                 : entry.is_regular_file() ? books::Read(entry.path().string())
                                           : books::Bytes{'/'};
  }
  return tree;
}

// Leaves what a new killed half way through leaves: its marker and its
// staging directory with some of the client's files. Returns the marker's
// name.
std::string KilledHalfWay() {
  int total = 0;
  {
    TempDir counting;
    FaultyFileSystem fs;
    EXPECT_EQ(New("ACME").code, kBooksOk);
    total = fs.TotalCount();
  }
  const pid_t child = ::fork();
  if (child == 0) {
    FaultyFileSystem fs;
    fs.CrashAtCall(total / 2);
    New("ACME");
    _exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const std::string& name : Names("."))
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".mark") == 0) return name;
  ADD_FAILURE() << "no marker left";
  return "";
}

TEST(NewClientLeftovers, OnlyTheProgramsOwnLeftoversAreCleared) {
  struct Case {
    const char* name;
    // Changes the leftover; true when the next new must clear it.
    std::function<bool(const std::string& mark, const std::string& staging)> prepare;
  } cases[] = {
      {"a run's leftover as the kill left it", [](const std::string&, const std::string&) { return true; }},
      {"a file of the user's put into the staging directory",
       [](const std::string&, const std::string& staging) {
         books::Write(staging + "/notes.txt", {'k', 'e', 'e', 'p'});
         return false;
       }},
      // The marker text is synced before the directory is made: beside a
      // marker cut short, a directory is not the program's.
      {"an empty marker beside the directory",
       [](const std::string& mark, const std::string&) {
         books::Write(mark, {});
         return false;
       }},
      {"a marker holding a beginning of its text beside the directory",
       [](const std::string& mark, const std::string&) {
         books::Bytes text = books::Read(mark);
         text.resize(text.size() / 2);
         books::Write(mark, text);
         return false;
       }},
      {"an empty marker with nothing under the directory's name",
       [](const std::string& mark, const std::string& staging) {
         std::filesystem::remove_all(staging);
         books::Write(mark, {});
         return true;
       }},
      {"a marker with other text",
       [](const std::string& mark, const std::string&) {
         books::Write(mark, {'m', 'i', 'n', 'e'});
         return false;
       }},
      {"a marker that is a link to the marker text",
       [](const std::string& mark, const std::string&) {
         std::filesystem::rename(mark, "elsewhere");
         std::filesystem::create_symlink("elsewhere", mark);
         return false;
       }},
      {"no marker beside the directory",
       [](const std::string& mark, const std::string&) {
         std::filesystem::remove(mark);
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string mark = KilledHalfWay();
    ASSERT_FALSE(mark.empty());
    const std::string staging = mark.substr(0, mark.size() - 5);
    ASSERT_TRUE(IsDirectory(staging));
    ASSERT_FALSE(IsDirectory("ACME"));
    const bool cleared = c.prepare(mark, staging);
    std::map<std::string, books::Bytes> before = Tree(".");
    const NewRun run = New("OTHER");
    ASSERT_EQ(run.code, kBooksOk) << run.err;
    std::map<std::string, books::Bytes> after = Tree(".");
    for (auto it = after.begin(); it != after.end();)
      it = it->first.rfind("OTHER", 0) == 0 ? after.erase(it) : std::next(it);
    if (cleared) {
      EXPECT_TRUE(after.empty()) << "the leftover is the program's own and goes";
    } else {
      EXPECT_EQ(after, before) << "what the program cannot tell for its own stays as it was";
    }
  }
}

// A directory of the user's under a staging name, with an empty marker
// beside it: none of it is the program's, whatever the names.
TEST(NewClientLeftovers, AnEmptyMarkerBesideAUsersDirectoryKeepsEverything) {
  TempDir dir;
  ASSERT_EQ(::mkdir(".ACME.new-6", 0755), 0);
  books::Write(".ACME.new-6/CLIENT", {'m', 'i', 'n', 'e'});
  books::Write(".ACME.new-6.mark", {});
  const std::map<std::string, books::Bytes> before = Tree(".");
  const NewRun run = New("ACME");
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  std::map<std::string, books::Bytes> after = Tree(".");
  for (auto it = after.begin(); it != after.end();) it = it->first.rfind("ACME", 0) == 0 ? after.erase(it) : std::next(it);
  EXPECT_EQ(after, before);
}

TEST(NewClientLeftovers, AMarkerARunningProgramHoldsIsLeftAlone) {
  TempDir dir;
  const std::string mark = KilledHalfWay();
  ASSERT_FALSE(mark.empty());
  // Another run still at work holds its marker's lock.
  const int held = ::open(mark.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::map<std::string, books::Bytes> before = Tree(".");
  ASSERT_EQ(New("OTHER").code, kBooksOk);
  std::map<std::string, books::Bytes> after = Tree(".");
  for (auto it = after.begin(); it != after.end();) it = it->first.rfind("OTHER", 0) == 0 ? after.erase(it) : std::next(it);
  EXPECT_EQ(after, before);
  ::close(held);
  // Once the lock is given up the leftover is cleared.
  ASSERT_EQ(New("THIRD").code, kBooksOk);
  EXPECT_EQ(Names("."), (std::set<std::string>{"OTHER", "THIRD"}));
}

TEST(NewClientLeftovers, WhatIsUnderTheNameAlreadyIsRefusedAndKept) {
  TempDir dir;
  ASSERT_EQ(::mkdir("FULL", 0755), 0);
  books::Write("FULL/notes.txt", {'x'});
  books::Write("PLAIN", {'y'});
  ASSERT_EQ(::mkdir("REAL", 0755), 0);
  std::filesystem::create_symlink("REAL", "LINK");
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"FULL", "the directory FULL is not empty (it holds notes.txt)"},
      {"PLAIN", "the name PLAIN is not a directory"},
      {"LINK", "the name LINK is a symbolic link, which is not followed"},
  };
  const std::map<std::string, books::Bytes> before = Tree(".");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NewRun run = New(c.name);
    EXPECT_EQ(run.code, kBooksFailed);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("othing was changed"), std::string::npos) << run.err;
    EXPECT_EQ(Tree("."), before);
  }
  // An empty directory is taken, and keeps its permissions.
  ASSERT_EQ(::chmod("REAL", 0750), 0);
  ASSERT_EQ(New("REAL").code, kBooksOk);
  struct stat st;
  ASSERT_EQ(::stat("REAL", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_TRUE(CheckClient("REAL").empty());
  EXPECT_TRUE(std::filesystem::is_symlink("LINK"));
}

INSTANTIATE_TEST_SUITE_P(Starts, NewClientSweep,
                         ::testing::Values(Setting{"standard", false}, Setting{"empty", false},
                                           Setting{"standard", true}),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                           return std::string(info.param.chart) + (info.param.existing ? "InAnEmptyDirectory" : "");
                         });

}  // namespace
