// Hostile client files: every file of the demo client, and the working
// directory's rate and tax-table files, replaced in turn by a huge sparse
// file (64 GB and 1 TB, its real bytes at the front), a pipe, a directory, a
// link to a file outside the client and a link to a place outside it that
// does not exist; and the cases that were found by hand. Each case runs in
// a child process, as the program would run: recovery, start-up, an
// account validation, a posting, a receivables posting to a new invoice, a
// payables posting, a delete, an insert, the journal notes and the end of the session. The
// child must end by itself (no abort) before the parent gives up on it (no
// hang), nothing outside the client directory may change, and every file
// refused or found damaged must be named in what the user is told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/demo_books.h"
#include "support/book_files.h"
#include "demo/demo_client.h"
#include "ledger/all_or_nothing.h"
#include "ledger/chart.h"
#include "records/change_recovery.h"
#include "records/file_failure.h"
#include "records/file_system.h"
#include "records/record_file.h"
#include "session/client_lock.h"
#include "store/start_up.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/effects/file_notices.h"
#include "ui/dialogs/journal_notes.h"
#include "ui/ui_context.h"
#include "support/test_session.h"

namespace {

namespace fs = std::filesystem;

const LocalClock kClock = FixedClock(2026, 11, 30);

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A file outside the client that a link may point at, and a place outside
// it where nothing may appear.
const char* const kOutside = "OUTSIDE";
const char* const kVictim = "OUTSIDE/victim";
const char* const kNowhere = "OUTSIDE/created-through-a-link";
const books::Bytes kVictimBytes = {'k', 'e', 'e', 'p', '\n'};

void WriteDemo() {
  RestoreDemoClient();
  fs::create_directory(kOutside);
  books::Write(kVictim, kVictimBytes);
}

// One session as the program runs it, with everything the user would be
// told: the refusals of start-up, the reports of changes not made, the
// damaged files and the window's message boxes.
std::vector<std::string> RunSession() {
  std::vector<std::string> told;
  ClientLock lock;
  if (!AcquireClientLock(lock, "DEMO")) return {ClientInUseMessage("DEMO")};
  if (lock.Held() && RecoverChangeJournal("DEMO") == RecoveryResult::Failed) {
    told.push_back(ClientRecoveryFailedMessage("DEMO"));
    for (const FileNotice& notice : TakeFileNotices()) told.push_back(FileNoticeMessage(notice));
    return told;
  }
  PostingSession session;
  const StartStatus status = StartTestSession(session, "DEMO", kClock);
  if (!status.journalWritable) {
    EndSessionCore(session, kClock);
    return {UnwritableClientMessage(session.clientDirectory, status)};
  }
  FakeWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui{session, window, dialogs, suite, nullptr};
  auto damaged = [&] {
    for (const FileNotice& notice : TakeFileNotices()) told.push_back(FileNoticeMessage(notice));
  };
  damaged();

  ValidateAccount(session, "6010");
  damaged();
  auto change = [&](const char* notDone, auto operation) {
    FileFailure failure;
    operation(failure);
    if (failure) told.push_back(ChangeNotMadeMessage(notDone, failure, false));
    damaged();
  };
  change("posting", [&](FileFailure& f) {
    PostTransactionAllOrNothing(session, LineOfTexts({std::to_string(session.recordCount + 1), "GJ", "113026", "R900", "Rent for November", "6010",
                    "1100.00"}), f);
  });
  change("receivables posting", [&](FileFailure& f) {
    PostTransactionAllOrNothing(session, LineOfTexts({std::to_string(session.recordCount + 1), "SJ", "113026", "2050", "$BAKER Bakery order I",
                    "1200", "-300.00"}), f);
  });
  change("payables posting", [&](FileFailure& f) {
    PostTransactionAllOrNothing(session, LineOfTexts({std::to_string(session.recordCount + 1), "PJ", "113026", "3050", ".OFFICE Paper and toner I",
                    "6010", "-45.00"}), f);
  });
  change("delete", [&](FileFailure& f) { DeletePostedLineAllOrNothing(session, "   5", f); });
  change("insert", [&](FileFailure& f) {
    InsertPostedLineAllOrNothing(session, LineOfTexts({"2", "GJ", "110126", "1000", "$CARSON Opening invoice I", "1200", "75.25"}), f);
  });
  OpenJournalNotes(ui);
  damaged();
  for (const FakeWindow::Message& m : window.Messages()) told.push_back(m.text);
  EndSessionCore(session, kClock);
  return told;
}

enum class Ending { Exited, Crashed, Hung };

struct ChildRun {
  Ending ending = Ending::Crashed;
  int signal = 0;
  std::vector<std::string> told;
};

// Runs RunSession in a child and collects what it told; a child still
// running after the limit is killed. The limit is only a guard against a
// hang: a session takes a fraction of a second, under the sanitizers too.
ChildRun RunInChild() {
  constexpr int kLimitMs = 20000;
  ChildRun run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string out;
    // An exception escaping is what ends the program with an abort; it
    // must not reach the test runner's own handler in this copy of it.
    try {
      for (const std::string& text : RunSession()) out += text + '\x1e';
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child aborted: %s\n", e.what());
      ::_exit(134);
    } catch (...) {
      ::_exit(134);
    }
    for (std::size_t done = 0; done < out.size();) {
      ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(3);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  bool hung = false;
  for (;;) {
    pollfd p{pipeFds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, kLimitMs);
    if (ready <= 0) {
      hung = true;
      break;
    }
    char buffer[4096];
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  if (hung) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (hung) {
    run.ending = Ending::Hung;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.ending = Ending::Exited;
  } else {
    run.ending = Ending::Crashed;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : WIFEXITED(status) && WEXITSTATUS(status) == 134 ? SIGABRT : 0;
  }
  for (std::size_t from = 0, at; (at = out.find('\x1e', from)) != std::string::npos; from = at + 1)
    run.told.push_back(out.substr(from, at - from));
  return run;
}

// Records the name of every file a session opens, to know which files the
// driven session uses at all.
class OpenRecorder : public FileSystem {
 public:
  OpenRecorder() : previous_(InstallFileSystem(this)) {}
  ~OpenRecorder() override { InstallFileSystem(previous_); }
  int Open(const std::string& path, int flags, mode_t mode) override {
    opened.insert(Lower(path.substr(path.rfind('/') + 1)));
    return FileSystem::Open(path, flags, mode);
  }
  std::set<std::string> opened;

 private:
  FileSystem* previous_;
};

enum class Kind { Sparse64G, Sparse1T, Pipe, Directory, LinkOutside, DanglingLink };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Sparse64G: return "sparse 64 GB";
    case Kind::Sparse1T: return "sparse 1 TB";
    case Kind::Pipe: return "pipe";
    case Kind::Directory: return "directory";
    case Kind::LinkOutside: return "link to a file outside";
    case Kind::DanglingLink: return "dangling link to outside";
  }
  return "";
}

struct Target {
  std::string directory;  // "DEMO" or "."
  std::string name;
  std::string Path() const { return directory == "." ? name : directory + "/" + name; }
};

// Puts the hostile file in place of target.
void MakeHostile(const Target& target, Kind kind) {
  const std::string path = target.Path();
  // A link is made relative to the file's own directory.
  const std::string up = target.directory == "." ? "" : "../";
  switch (kind) {
    case Kind::Sparse64G:
    case Kind::Sparse1T: {
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
      ASSERT_GE(fd, 0) << path;
      const off_t size = kind == Kind::Sparse64G ? off_t{64} << 30 : off_t{1} << 40;
      ASSERT_EQ(::ftruncate(fd, size), 0) << path;
      ::close(fd);
      break;
    }
    case Kind::Pipe:
      fs::remove(path);
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path;
      break;
    case Kind::Directory:
      fs::remove(path);
      fs::create_directory(path);
      break;
    case Kind::LinkOutside:
      fs::remove(path);
      fs::create_symlink(up + kVictim, path);
      break;
    case Kind::DanglingLink:
      fs::remove(path);
      fs::create_symlink(up + kNowhere, path);
      break;
  }
}

bool Names(const std::vector<std::string>& told, const std::string& name) {
  const std::string wanted = Lower(name);
  return std::any_of(told.begin(), told.end(), [&](const std::string& text) {
    return Lower(text).find(wanted) != std::string::npos;
  });
}

// Files whose records are scanned from the first to the last: huge ones
// must be reported as damaged when the session reads them.
bool IsScanned(const std::string& name) {
  const std::string lower = Lower(name);
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::strlen(tail);
    return lower.size() >= n && lower.compare(lower.size() - n, n, tail) == 0;
  };
  return endsWith(".ndx") || endsWith(".idx") || endsWith(".rdx") || endsWith(".pdx");
}

struct Outcome {
  int cases = 0, started = 0, refusedAtStart = 0, changesRefused = 0, damageReported = 0, untouched = 0;
};

// Checks one finished case; returns a short word for the tally.
void Judge(const std::string& label, const std::string& fileName, bool mustBeNamed, const ChildRun& run,
           Outcome& outcome) {
  SCOPED_TRACE(label);
  ++outcome.cases;
  EXPECT_EQ(run.ending, Ending::Exited) << (run.ending == Ending::Hung ? "hung" : "crashed, signal ")
                                        << run.signal;
  EXPECT_EQ(books::Read(kVictim), kVictimBytes) << "the file outside the client was changed";
  EXPECT_FALSE(fs::exists(kNowhere)) << "a file was created outside the client";
  std::size_t outsideFiles = 0;
  for (const auto& entry : fs::directory_iterator(kOutside)) {
    (void)entry;
    ++outsideFiles;
  }
  EXPECT_EQ(outsideFiles, 1u) << "something was written outside the client";
  if (mustBeNamed) {
    EXPECT_TRUE(Names(run.told, fileName)) << "nothing the user was told names " << fileName << "; told: "
                                           << (run.told.empty() ? std::string("nothing") : run.told.front());
  }
  const bool startRefused =
      !run.told.empty() && (run.told.front().find("The journal of client") == 0 ||
                            run.told.front().find("The client directory") == 0 ||
                            run.told.front().find("could not be undone") != std::string::npos);
  if (startRefused) {
    ++outcome.refusedAtStart;
    return;
  }
  ++outcome.started;
  bool refused = false, damage = false;
  for (const std::string& text : run.told) {
    refused = refused || text.find("was not ") != std::string::npos;
    damage = damage || text.find("damaged") != std::string::npos;
  }
  if (refused) ++outcome.changesRefused;
  if (damage) ++outcome.damageReported;
  if (!refused && !damage && run.told.empty()) ++outcome.untouched;
}

std::vector<Target> Targets() {
  std::vector<Target> targets;
  for (const auto& [name, bytes] : DemoCopy().client) targets.push_back({"DEMO", name});
  // Files the session makes when they are missing: the time log, the undo
  // file, the new customers' invoice indexes and the period's note file.
  for (const char* name : {"TIMESLIP", kChangeJournalName, "BAKER.Rdx", "CARSON.Rdx"})
    if (!DemoCopy().client.count(name)) targets.push_back({"DEMO", name});
  {
    TempDir dir;
    books::Restore("DEMO", DemoCopy().client);
    ClientSettings settings;
    ReadClientSettings(settings, "DEMO");
    targets.push_back({"DEMO", NoteFileName(settings.periodEnd)});
  }
  // The rate file and the tax tables are bare names of the working
  // directory; they go through the same file layer.
  for (const auto& [name, bytes] : DemoCopy().working) targets.push_back({".", name});
  return targets;
}

TEST(HostileClientFiles, NoAbortNoHangNoWriteOutsideAndEveryRefusalNamed) {
  // Which files a clean session opens at all.
  std::set<std::string> used;
  {
    TempDir dir;
    WriteDemo();
    OpenRecorder recorder;
    std::vector<std::string> told = RunSession();
    EXPECT_TRUE(told.empty()) << told.front();
    used = recorder.opened;
  }

  Outcome outcome;
  std::map<std::string, int> byKind;
  for (const Target& target : Targets()) {
    for (Kind kind : {Kind::Sparse64G, Kind::Sparse1T, Kind::Pipe, Kind::Directory, Kind::LinkOutside,
                      Kind::DanglingLink}) {
      const std::string label = target.Path() + " as a " + KindName(kind);
      TempDir dir;
      WriteDemo();
      MakeHostile(target, kind);
      if (::testing::Test::HasFatalFailure()) return;
      const ChildRun run = RunInChild();
      const bool sparse = kind == Kind::Sparse64G || kind == Kind::Sparse1T;
      const bool opened = used.count(Lower(target.name)) > 0;
      Judge(label, target.name, opened && (!sparse || IsScanned(target.name)), run, outcome);
      if (std::getenv("JP_HOSTILE_TABLE"))
        std::printf("%-45s %s%s\n", label.c_str(), opened ? "used: " : "unused: ",
                    run.told.empty() ? "nothing told" : run.told.front().substr(0, 110).c_str());
      ++byKind[KindName(kind)];
    }
  }
  std::printf("hostile client files: %d cases over %zu files; started %d (changes refused in %d, damage reported "
              "in %d, nothing to report in %d), refused at start %d\n",
              outcome.cases, Targets().size(), outcome.started, outcome.changesRefused, outcome.damageReported,
              outcome.untouched, outcome.refusedAtStart);
}

// The cases found by hand, each with what the user must be told.
TEST(HostileClientFiles, TheCasesFoundByHand) {
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* told;  // a piece of the first text shown
  };
  auto undoFileWithMagic = [](std::uint64_t claimedLength) {
    books::Bytes head = {'J', 'P', 'U', 'N', 'D', 'C', 'H', 'K'};
    for (int i = 0; i < 8; ++i) head.push_back(static_cast<std::uint8_t>(claimedLength >> (8 * i)));
    head.resize(24, 0);
    books::Write("DEMO/POSTING.JNL", head);
    ASSERT_EQ(::truncate("DEMO/POSTING.JNL", off_t{64} << 30), 0);
  };
  const Case cases[] = {
      {"a 64 GB undo file with its magic and a length of 64 GB",
       [&] { undoFileWithMagic((std::uint64_t{64} << 30) - 24); }, "POSTING.JNL"},
      {"a 64 GB undo file with its magic and a zero length", [&] { undoFileWithMagic(0); }, nullptr},
      {"a 64 GB synonym file",
       [] { ASSERT_EQ(::truncate("DEMO/SYNONYM.NDX", off_t{64} << 30), 0); }, "SYNONYM.NDX is damaged"},
      {"a 1 TB chart index", [] { ASSERT_EQ(::truncate("DEMO/COA.NDX", off_t{1} << 40), 0); }, "COA.NDX"},
      {"the undo file a pipe", [] { ASSERT_EQ(::mkfifo("DEMO/POSTING.JNL", 0666), 0); },
       "POSTING.JNL is not a regular file (a pipe, device or socket), not an undo file of this program, and was "
       "left alone"},
      {"the undo file a directory", [] { fs::create_directory("DEMO/POSTING.JNL"); },
       "POSTING.JNL is a directory, not an undo file of this program, and was left alone"},
      {"the undo file a dangling link", [] { fs::create_symlink("../OUTSIDE/created-through-a-link", "DEMO/POSTING.JNL"); },
       "POSTING.JNL is a symbolic link, not an undo file of this program, and was left alone"},
      {"the time log a link to a file outside",
       [] { fs::create_symlink("../OUTSIDE/victim", "DEMO/TIMESLIP"); }, nullptr},
      {"the lines file a link to /dev/zero",
       [] {
         fs::remove("DEMO/GLTRAN");
         fs::create_symlink("/dev/zero", "DEMO/GLTRAN");
       },
       "is not a regular file (it is a symbolic link"},
      {"the lines file a directory",
       [] {
         fs::remove("DEMO/GLTRAN");
         fs::create_directory("DEMO/GLTRAN");
       },
       "is not a regular file"},
      {"the lines file a dangling link",
       [] {
         fs::remove("DEMO/GLTRAN");
         fs::create_symlink("../OUTSIDE/created-through-a-link", "DEMO/GLTRAN");
       },
       "is not a regular file (it is a symbolic link"},
  };
  Outcome outcome;
  for (const Case& c : cases) {
    TempDir dir;
    WriteDemo();
    c.plant();
    const ChildRun run = RunInChild();
    Judge(c.name, "", false, run, outcome);
    if (c.told) {
      EXPECT_TRUE(Names(run.told, c.told)) << c.name << ": " << (run.told.empty() ? "" : run.told.front());
    }
  }
}

}  // namespace
