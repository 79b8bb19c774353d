// What journal-books writes and reads by name: an output never lands in
// the client it only reads, a failed write is a failed command that leaves
// the target as it was, and an input that is not a plain file of a usable
// size is refused before it is read. A closed period's archive is read as
// a client, never changed as one.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "support/file_contents.h"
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
    if (IsClientLockFile(path)) continue;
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

// The run was refused for an output into a client, and every file is as
// it was.
void ExpectOutputRefused(const BooksRun& run, const std::string& target,
                         const std::map<std::string, std::string>& before) {
  EXPECT_EQ(run.code, kBooksFailed);
  EXPECT_NE(run.err.find("the output " + target), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(", and no output goes into a client; nothing was written."), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(Snapshot(), before);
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
      ExpectOutputRefused(Books(args), target, before);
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

// A closed period's archive, however the reading command was given it,
// brings the client that holds it under the same protection: no output
// goes into the archive or into its client.
TEST(BooksOutput, AnArchiveHoweverSpelledKeepsItsClientOutOfReach) {
  TempDir temp;
  DemoWithArchive();
  fs::create_directory("elsewhere");
  fs::create_hard_link("DEMO/CLIENT", "elsewhere/client-copy");
  fs::create_symlink("DEMO/PERIOD-103126", "archive-link");
  const char* spellings[] = {"DEMO/PERIOD-103126/", "DEMO/PERIOD-103126//", "DEMO/PERIOD-103126/.",
                             "archive-link", "archive-link/", "DEMO/../DEMO/PERIOD-103126"};
  const char* targets[] = {"DEMO/GLCOA", "DEMO/GLTRAN", "DEMO/via.csv", "elsewhere/client-copy",
                           "archive-link/../GLTRAN.CTL"};
  const std::map<std::string, std::string> before = Snapshot();
  for (const char* spelling : spellings) {
    for (const char* target : targets) {
      for (std::vector<std::string> args : {std::vector<std::string>{"report", "trial-balance", spelling, "--csv", target},
                                            {"report", "journal", spelling, "--csv", target},
                                            {"export", spelling, "--format", "csv", "--output", target}}) {
        SCOPED_TRACE(Joined(args));
        ExpectOutputRefused(Books(args), target, before);
      }
    }
  }
  // "." from inside the archive, with the output one level up.
  {
    fs::current_path("DEMO/PERIOD-103126");
    BooksRun run = Books({"report", "journal", ".", "--csv", "../zz.csv"});
    fs::current_path("../..");
    EXPECT_EQ(run.code, kBooksFailed);
    EXPECT_NE(run.err.find("the output ../zz.csv would be inside the client that holds the archive ."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Snapshot(), before);
  }
  // A directory of that name outside any client is no archive: the
  // directory around it is the user's to write in.
  fs::create_directory("loose");
  fs::copy("DEMO/PERIOD-103126", "loose/PERIOD-103126");
  BooksRun loose = Books({"report", "trial-balance", "loose/PERIOD-103126/", "--csv", "loose/out.csv"});
  EXPECT_EQ(loose.code, kBooksOk) << loose.err;
  EXPECT_FALSE(Contents("loose/out.csv").empty());
}

// A link that leads to no file yet is followed, as any link is: the file
// it names is made and the link stays. One that leads into the client is
// refused like any other way in.
TEST(BooksOutput, ALinkToNoFileYetIsFollowedAndStays) {
  TempDir temp;
  DemoWithArchive();
  fs::create_directory("out");
  fs::create_symlink("out/made.csv", "to-made");
  fs::create_symlink("to-made", "to-to-made");
  BooksRun run = Books({"export", "DEMO", "--format", "csv", "--output", "to-to-made"});
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_TRUE(fs::is_symlink("to-to-made"));
  EXPECT_TRUE(fs::is_symlink("to-made"));
  EXPECT_NE(Contents("out/made.csv").find("record,journal,date"), std::string::npos);
  // Into the client and into its archive.
  fs::create_symlink("DEMO/new.csv", "into-client");
  fs::create_symlink("DEMO/PERIOD-103126/new.csv", "into-archive");
  const std::map<std::string, std::string> before = Snapshot();
  for (const char* target : {"into-client", "into-archive"}) {
    for (const char* client : {"DEMO", "DEMO/PERIOD-103126"}) {
      SCOPED_TRACE(std::string(client) + " " + target);
      BooksRun refused = Books({"report", "journal", client, "--csv", target});
      EXPECT_EQ(refused.code, kBooksFailed);
      EXPECT_NE(refused.err.find("the output " + std::string(target) + " would be inside "), std::string::npos)
          << refused.err;
      EXPECT_EQ(Snapshot(), before);
    }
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

// A command that changes a client refuses a closed period's archive, known
// as one by being a PERIOD-... directory of a client (however it is named)
// or by its manifest when it was moved out; the reading commands go on
// reading it.
TEST(BooksArchive, NoChangingCommandTakesAClosedPeriodsArchiveForItsClient) {
  TempDir temp;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ASSERT_EQ(Books({"update-employees", "DEMO"}).code, kBooksOk);
  ASSERT_EQ(Books({"close", "DEMO"}).code, kBooksOk);
  fs::create_symlink("DEMO/PERIOD-113026", "archive-link");
  fs::create_directory("kept");
  fs::copy("DEMO/PERIOD-113026", "kept/moved");
  Write("bank.map", "date = Date\ndescription = Description\namount = Amount\nbank-account = 1010\ndefault = 6100\n");
  Write("bank.csv", "Date,Description,Amount\n11/03/2026,COFFEE,-4.50\n");
  Write("chart.csv", "account,description,kind,postable,balance_forward\n7000,New Account,expense,yes,0.00\n");
  Write("synonyms.csv", "code,account\nZZ,6100\n");
  Write("customers.csv", "code,name,address1,address2,address3,phone,contact,terms,balance\nNEWC,NEW CUSTOMER,,,,,,,0.00\n");
  Write("payees.csv", "code,name,address1,address2,address3,phone,contact,terms,account,default_code,tax_id,form_1099,"
                      "balance\nNEWP,NEW PAYEE,,,,,,,6020,I,,no,0.00\n");
  Write("employees.csv", "code,name,gross_pay_account,fica_account,federal_account,state_account,filing_status,"
                         "allowances,pay_frequency,state_code,standard_gross_pay,fixed_federal,fixed_state\n"
                         "E09,NEW PERSON,5100,2110,2120,2130,S,1,W,KS,0.00,0.00,0.00\n");
  const std::map<std::string, std::string> before = Snapshot();
  for (const char* archive : {"DEMO/PERIOD-113026", "DEMO/PERIOD-113026/", "DEMO/period-113026", "archive-link",
                              "kept/moved"}) {
    const std::string a = archive;
    const std::vector<std::vector<std::string>> changing = {
        {"import", a, "bank.csv", "--map", "bank.map"},
        {"chart", "import", a, "chart.csv"},
        {"synonyms", "import", a, "synonyms.csv"},
        {"customers", "import", a, "customers.csv"},
        {"payees", "import", a, "payees.csv"},
        {"employees", "import", a, "employees.csv"},
        {"update-employees", a},
        {"close", a},
        {"reopen", a},
        {"settings", a, "--set", "name=SOMEONE ELSE"},
    };
    for (const std::vector<std::string>& args : changing) {
      SCOPED_TRACE(Joined(args));
      BooksRun run = Books(args);
      EXPECT_EQ(run.code, kBooksFailed);
      EXPECT_NE(run.err.find(a + " is the archive of a closed period, which is kept as the close left it; give the "
                                 "client directory that holds it. Nothing was changed."),
                std::string::npos)
          << run.err;
      EXPECT_EQ(Snapshot(), before);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"report", "trial-balance", a}, {"export", a, "--format", "csv"},
          {"chart", "export", a}, {"settings", a}}) {
      SCOPED_TRACE(Joined(args));
      BooksRun run = Books(args);
      EXPECT_EQ(run.code, kBooksOk) << run.err;
      EXPECT_FALSE(run.out.empty());
    }
  }
  // The client itself is changed as ever.
  BooksRun client = Books({"synonyms", "import", "DEMO", "synonyms.csv"});
  EXPECT_EQ(client.code, kBooksOk) << client.err;
}

}  // namespace
