// journal-books as a process: standard output that cannot be written (a
// full disk, a device that takes nothing) fails the run with the reason,
// whatever the command printed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "support/file_contents.h"
#include "demo/demo_client.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

auto& Contents = FileContents;

struct ProgramRun {
  int code = -1;
  std::string err;
};

// Runs journal-books through the shell with the redirections given as they
// are ("2>>DEMO/GLTRAN <bad.csv"); err is what program.err then holds.
ProgramRun RunWith(const std::string& args, const std::string& redirections) {
  const std::string command =
      std::string("QT_QPA_PLATFORM=offscreen ") + JP_BOOKS_PROGRAM + " " + args + " " + redirections;
  int status = std::system(command.c_str());
  ProgramRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = Contents("program.err");
  return run;
}

// Runs journal-books with args (no quoting needed) and standard output sent
// to output (added to its end with append).
ProgramRun RunProgram(const std::string& args, const std::string& output, bool append = false) {
  return RunWith(args, (append ? ">>" : ">") + output + " 2>program.err </dev/null");
}

// Every command that writes to standard output, over a client that gives
// it something to write.
const char* const kStandardOutputCommands[] = {
    "--help",
    "report journal DEMO",
    "report trial-balance DEMO --text",
    "report ledger DEMO --csv -",
    "export DEMO --format ledger",
    "export DEMO --format csv --output -",
    "chart export DEMO",
    "synonyms export DEMO",
    "customers export DEMO",
    "payees export DEMO",
    "employees export DEMO",
    "check BAD",
    "import DEMO bank.csv --map bank.map --dry-run",
};

class StandardOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteDemoClient("DEMO"));
    std::ofstream("bank.map") << "date = Date\ndescription = Description\namount = Amount\n"
                                 "bank-account = 1010\ndefault = 6100\n";
    std::ofstream("bank.csv") << "Date,Description,Amount\n11/03/2026,COFFEE,-4.50\n";
    // A client whose journal file is cut short, so that check has findings
    // to print.
    ASSERT_TRUE(WriteDemoClient("BAD"));
    fs::resize_file("BAD/GLTRAN", 54);
  }
  TempDir temp_;
};

TEST_F(StandardOutput, ADeviceThatTakesNothingFailsTheRun) {
  for (const char* args : kStandardOutputCommands) {
    SCOPED_TRACE(args);
    // check says it found something with 1 either way.
    ProgramRun sent = RunProgram(args, "/dev/null");
    EXPECT_EQ(sent.code, std::string(args) == "check BAD" ? 1 : 0) << sent.err;
    ProgramRun written = RunProgram(args, "out.txt");
    EXPECT_FALSE(Contents("out.txt").empty());
    ProgramRun full = RunProgram(args, "/dev/full");
    EXPECT_EQ(full.code, 1);
    EXPECT_NE(full.err.find("journal-books: standard output could not be written (No space left on device)."),
              std::string::npos)
        << full.err;
  }
}

TEST_F(StandardOutput, AFullFileSystemFailsTheRun) {
  SmallFileSystem small("small");
  if (!small.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
  small.Fill();
  ASSERT_LT(fs::space("small").available, 4096u);
  for (const char* args : {"report ledger DEMO", "export DEMO --format ledger", "chart export DEMO"}) {
    SCOPED_TRACE(args);
    ProgramRun run = RunProgram(args, "small/out.txt");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("(No space left on device)"), std::string::npos) << run.err;
  }
}

// Standard output that the shell opened on one of the client's files is
// refused before a byte is written, by reading and changing commands alike.
TEST_F(StandardOutput, SentIntoAClientFileItIsRefused) {
  std::filesystem::create_hard_link("DEMO/COA.NDX", "index-copy");
  struct Case {
    const char* args;
    const char* target;
    int code;
  } cases[] = {
      {"report journal DEMO", "DEMO/GLTRAN", 1},
      {"export DEMO --format ledger", "DEMO/GLCOA", 1},
      {"chart export DEMO", "index-copy", 1},
      {"check DEMO", "DEMO/CLIENT", 1},
      {"import DEMO bank.csv --map bank.map", "DEMO/GLTRAN.CTL", 1},
      {"update-employees DEMO", "DEMO/EMPLOYEE.FIL", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator("DEMO"))
      if (!IsClientLockFile(entry.path().string())) before[entry.path().string()] = Contents(entry.path());
    ProgramRun run = RunProgram(c.args, c.target, /*append=*/true);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find("standard output is one of the files of DEMO, and no output goes into a client; "
                           "nothing was written."),
              std::string::npos)
        << run.err;
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator("DEMO"))
      if (!IsClientLockFile(entry.path().string())) after[entry.path().string()] = Contents(entry.path());
    EXPECT_EQ(after, before);
  }
}

// Every file under DEMO, with its bytes.
std::map<std::string, std::string> ClientFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator("DEMO"))
    if (entry.is_regular_file() && !IsClientLockFile(entry.path().string()))
      files[entry.path().string()] = Contents(entry.path());
  return files;
}

// Standard error that the shell opened on one of the client's files is
// refused too, and nothing is written there: no message lands in the books.
TEST_F(StandardOutput, StandardErrorIntoAClientFileIsRefusedAndStaysEmpty) {
  std::ofstream("bad.csv") << "Date,Description,Amount\n11/03/2026,COFFEE,lots\n";
  fs::create_directory("folder");
  struct Case {
    const char* args;
    const char* target;
  } cases[] = {
      {"import DEMO bad.csv --map bank.map", "DEMO/GLTRAN"},
      {"import DEMO bank.csv --map bad.csv", "DEMO/GLTRAN.CTL"},
      {"synonyms import DEMO folder", "DEMO/SYNONYM.NDX"},
      {"report journal DEMO", "DEMO/GLCOA"},
      {"chart import DEMO bad.csv", "DEMO/COA.NDX"},
      {"check DEMO", "DEMO/CLIENT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::map<std::string, std::string> before = ClientFiles();
    ProgramRun run = RunWith(c.args, std::string(">out.txt 2>>") + c.target + " </dev/null");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(ClientFiles(), before);
    EXPECT_TRUE(Contents("out.txt").empty());
  }
}

// Standard output sent into the client through its archive, named by a
// link or another spelling, is refused as through the archive's own name.
TEST_F(StandardOutput, SentIntoTheClientThroughItsArchiveItIsRefused) {
  fs::create_directory("DEMO/PERIOD-103126");
  for (const char* name : {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA", "COA.NDX", "SYNONYM.NDX"})
    fs::copy_file(std::string("DEMO/") + name, std::string("DEMO/PERIOD-103126/") + name);
  fs::create_symlink("DEMO/PERIOD-103126", "plink");
  for (const char* args : {"report journal plink", "report journal DEMO/PERIOD-103126/.", "export plink --format csv",
                           "check plink"}) {
    SCOPED_TRACE(args);
    const std::map<std::string, std::string> before = ClientFiles();
    ProgramRun run = RunProgram(args, "DEMO/GLTRAN", /*append=*/true);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("standard output is one of the files of the client that holds the archive "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ClientFiles(), before);
  }
}

// Only one input can come from standard input; one that does is named so.
TEST_F(StandardOutput, StandardInputIsOneInputAndNamedSo) {
  const std::map<std::string, std::string> before = ClientFiles();
  ProgramRun both = RunProgram("import DEMO - --map -", "out.txt");
  EXPECT_EQ(both.code, 2);
  EXPECT_NE(both.err.find("journal-books import: the CSV and the map cannot both come from standard input"),
            std::string::npos)
      << both.err;
  std::ofstream("bad.csv") << "Date,Description,Amount\n11/03/2026,COFFEE,lots\n";
  ProgramRun csv = RunWith("import DEMO - --map bank.map", ">out.txt 2>program.err <bad.csv");
  EXPECT_EQ(csv.code, 1);
  EXPECT_NE(csv.err.find("journal-books import: standard input line 2: "), std::string::npos) << csv.err;
  std::ofstream("bad.map") << "date = Date\nthis is no setting\n";
  ProgramRun map = RunWith("import DEMO bank.csv --map -", ">out.txt 2>program.err <bad.map");
  EXPECT_EQ(map.code, 1);
  EXPECT_NE(map.err.find("journal-books import: standard input line 2: "), std::string::npos) << map.err;
  EXPECT_EQ(ClientFiles(), before);
}

// A PDF goes the way of every output file: never into the client, and a
// write that fails is a failed command.
TEST_F(StandardOutput, APdfIsAnOutputLikeAnyOther) {
  ProgramRun probe = RunProgram("report journal DEMO --pdf journal.pdf", "/dev/null");
  if (probe.code == 1 && probe.err.find("cannot write PDF") != std::string::npos)
    GTEST_SKIP() << "built without PDF";
  ASSERT_EQ(probe.code, 0) << probe.err;
  EXPECT_EQ(Contents("journal.pdf").substr(0, 5), "%PDF-");
  const std::string kept = Contents("DEMO/GLTRAN");
  ProgramRun inside = RunProgram("report journal DEMO --pdf DEMO/GLTRAN", "/dev/null");
  EXPECT_EQ(inside.code, 1);
  EXPECT_NE(inside.err.find("the output DEMO/GLTRAN is one of the files of DEMO"), std::string::npos) << inside.err;
  EXPECT_EQ(Contents("DEMO/GLTRAN"), kept);
  ProgramRun full = RunProgram("report journal DEMO --pdf /dev/full", "/dev/null");
  EXPECT_EQ(full.code, 1);
  EXPECT_NE(full.err.find("/dev/full cannot be written (No space left on device)"), std::string::npos) << full.err;
}

}  // namespace
