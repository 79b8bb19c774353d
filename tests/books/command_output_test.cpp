// What journal-books writes and reads by name: an output never lands in
// the client it only reads, a failed write is a failed command that leaves
// the target as it was, and an input that is not a plain file of a usable
// size is refused before it is read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "books/command_line.h"
#include "demo/demo_client.h"
#include "run_books.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

auto& Contents = FileContents;
auto& Write = WriteFileBytes;

// Every entry under the working directory: a file's bytes (a large one's
// size), a link's target.
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string path = entry.path().string();
    if (entry.is_symlink())
      entries[path] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      entries[path] = entry.file_size() > (1u << 20) ? "size " + std::to_string(entry.file_size()) : Contents(path);
    else
      entries[path] = "(other)";
  }
  return entries;
}

// The demo client with a copy of its books as the archive of a closed period.
void DemoWithArchive() {
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  fs::create_directory("DEMO/PERIOD-103126");
  for (const char* name : {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA", "COA.NDX", "SYNONYM.NDX"})
    fs::copy_file(std::string("DEMO/") + name, std::string("DEMO/PERIOD-103126/") + name);
}

// Every command that writes an output file, with OUT where the file goes.
const std::vector<std::vector<std::string>>& FileOutputCommands() {
  static const std::vector<std::vector<std::string>> commands = {
      {"export", "DEMO", "--format", "ledger", "--output", "OUT"},
      {"export", "DEMO", "--format", "csv", "--output", "OUT"},
      {"export", "DEMO", "--format", "csv", "--period", "103126", "--output", "OUT"},
      {"report", "journal", "DEMO", "--csv", "OUT"},
      {"report", "ledger", "DEMO", "--csv", "OUT"},
      {"report", "trial-balance", "DEMO", "--csv", "OUT"},
      {"report", "open-invoices", "DEMO", "--csv", "OUT"},
      {"report", "payroll", "DEMO", "--csv", "OUT"},
      {"report", "trial-balance", "DEMO/PERIOD-103126", "--csv", "OUT"},
  };
  return commands;
}

std::vector<std::string> With(std::vector<std::string> args, const std::string& output) {
  for (std::string& a : args)
    if (a == "OUT") a = output;
  return args;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// An output that is the client, one of its files under any name, or a
// place inside it or its archive is refused before anything is written:
// every file of the client, the archive and around them stays as it was.
TEST(BooksOutput, AnOutputInsideTheClientIsRefusedAndNothingIsWritten) {
  TempDir temp;
  DemoWithArchive();
  fs::create_directory("elsewhere");
  fs::create_symlink("../DEMO/GLCOA", "elsewhere/chart-link");
  fs::create_hard_link("DEMO/CLIENT", "elsewhere/client-copy");
  fs::create_symlink("DEMO", "demo-link");
  const char* targets[] = {
      "DEMO/GLTRAN",          "DEMO/GLCOA",           "./elsewhere/../DEMO/COA.NDX", "DEMO/glcoa",
      "DEMO/new.csv",         "DEMO",                 "elsewhere/chart-link",        "elsewhere/client-copy",
      "demo-link/GLTRAN.CTL", "DEMO/PERIOD-103126/GLTRAN", "DEMO/PERIOD-103126/out.csv",
  };
  const std::map<std::string, std::string> before = Snapshot();
  for (const std::vector<std::string>& command : FileOutputCommands()) {
    for (const char* target : targets) {
      const std::vector<std::string> args = With(command, target);
      SCOPED_TRACE(Joined(args));
      BooksRun run = Books(args);
      EXPECT_EQ(run.code, kBooksFailed);
      EXPECT_NE(run.err.find("the output " + std::string(target)), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(", and no output goes into a client; nothing was written."), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty());
      EXPECT_EQ(Snapshot(), before);
    }
  }
  // Beside the client the same commands write their output.
  for (const std::vector<std::string>& command : FileOutputCommands()) {
    const std::vector<std::string> args = With(command, "elsewhere/out.txt");
    SCOPED_TRACE(Joined(args));
    fs::remove("elsewhere/out.txt");
    BooksRun run = Books(args);
    EXPECT_EQ(run.code, kBooksOk) << run.err;
    EXPECT_FALSE(Contents("elsewhere/out.txt").empty());
  }
}

// A full disk: the output is not written, the command fails with the
// reason, the old file stays whole and nothing is left beside it.
TEST(BooksOutput, AFullDiskFailsTheCommandAndKeepsTheOldFile) {
  TempDir temp;
  DemoWithArchive();
  SmallFileSystem small("small");
  if (!small.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
  Write("small/out.txt", "the last output\n");
  small.Fill();
  ASSERT_LT(fs::space("small").available, 4096u);
  const std::map<std::string, std::string> before = Snapshot();
  for (const std::vector<std::string>& command : FileOutputCommands()) {
    for (const char* target : {"small/out.txt", "/dev/full"}) {
      const std::vector<std::string> args = With(command, target);
      SCOPED_TRACE(Joined(args));
      BooksRun run = Books(args);
      EXPECT_EQ(run.code, kBooksFailed);
      EXPECT_NE(run.err.find(std::string(target) + " cannot be written (No space left on device)"), std::string::npos)
          << run.err;
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// Every import takes only a plain file of a size it can use: a directory,
// a device, a pipe or a file beyond the limit is named and refused before
// it is read, and the client is as it was.
TEST(BooksInput, AnInputThatIsNoPlainFileOrTooLargeIsRefused) {
  TempDir temp;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  {
    std::ofstream("huge.csv");
    fs::resize_file("huge.csv", kMaxCsvInputBytes + 1);  // sparse: nothing to read but its size
    std::ofstream("huge.map");
    fs::resize_file("huge.map", kMaxMapInputBytes + 1);
  }
  Write("bank.map", "date = Date\ndescription = Description\namount = Amount\nbank-account = 1010\ndefault = 6100\n");
  Write("bank.csv", "Date,Description,Amount\n11/03/2026,COFFEE,-4.50\n");
  struct Input {
    const char* name;
    const char* says;
  } inputs[] = {
      {"folder", "folder is a directory, not a file; nothing was written."},
      {"pipe", "pipe is a pipe, not a file; nothing was written."},
      {"/dev/zero", "/dev/zero is a device, not a file; nothing was written."},
      {"huge.csv", "huge.csv is larger than the 67,108,864 bytes this command reads; nothing was written."},
  };
  const std::map<std::string, std::string> before = Snapshot();
  for (const Input& input : inputs) {
    std::vector<std::vector<std::string>> commands = {
        {"import", "DEMO", input.name, "--map", "bank.map"},
        {"import", "DEMO", input.name, "--map", "bank.map", "--dry-run"},
    };
    for (const char* master : {"chart", "synonyms", "customers", "payees", "employees"})
      commands.push_back({master, "import", "DEMO", input.name});
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(Joined(args));
      BooksRun run = Books(args);
      EXPECT_EQ(run.code, kBooksFailed);
      EXPECT_NE(run.err.find(input.says), std::string::npos) << run.err;
      EXPECT_EQ(Snapshot(), before);
    }
  }
  // The map is held to its own, smaller limit and to the same kinds.
  for (const char* map : {"folder", "pipe", "/dev/zero", "huge.map"}) {
    SCOPED_TRACE(map);
    BooksRun run = Books({"import", "DEMO", "bank.csv", "--map", map});
    EXPECT_EQ(run.code, kBooksFailed);
    EXPECT_NE(run.err.find(std::string("journal-books import: ") + map + " is "), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(), before);
  }
  BooksRun fine = Books({"import", "DEMO", "bank.csv", "--map", "bank.map", "--dry-run"});
  EXPECT_EQ(fine.code, kBooksOk) << fine.err;
}

}  // namespace
