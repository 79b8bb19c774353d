// The commands that only read, run on folders that lack some or all of a
// client's files: each leaves the folder exactly as it was (no file made,
// no byte changed) and answers with the exit code it always gave.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo/demo_client.h"
#include "run_books.h"
#include "support/file_tree.h"
#include "support/temp_dir.h"

namespace {

struct Folder {
  const char* name;
  std::vector<const char*> removed;  // files of the demo client taken away; empty: an empty folder
};

struct Reading {
  std::vector<std::string> args;  // "@" stands for the folder
  std::vector<int> codes;         // the exit code on each folder, in order
};

std::vector<std::string> WithFolder(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& a : args) out.push_back(a == "@" ? folder : a);
  return out;
}

// The names that differ between two trees: made, gone or changed.
std::string Differences(const Tree& before, const Tree& after) {
  std::string out;
  for (const auto& [name, what] : after)
    if (!before.count(name)) out += " made " + name;
    else if (before.at(name) != what) out += " changed " + name;
  for (const auto& [name, what] : before)
    if (!after.count(name)) out += " gone " + name;
  return out;
}

TEST(ReadingCommands, MakeNoFileInAFolderThatLacksThem) {
  const std::vector<Folder> folders = {
      {"EMPTY", {}},
      {"NOCHART", {"GLCOA", "COA.NDX"}},
      {"NOJOURNAL", {"GLTRAN", "GLTRAN.CTL"}},
  };
  const std::vector<Reading> readings = {
      {{"report", "journal", "@", "--text"}, {0, 0, 0}},
      {{"report", "ledger", "@", "--text"}, {0, 0, 0}},
      {{"report", "trial-balance", "@", "--text"}, {0, 0, 0}},
      {{"report", "open-invoices", "@", "--text"}, {0, 0, 0}},
      {{"report", "payroll", "@", "--text"}, {0, 0, 0}},
      {{"report", "ytd-ledger", "@", "--text"}, {0, 0, 0}},
      {{"report", "balance-sheet", "@", "--text"}, {0, 0, 0}},
      {{"report", "income-statement", "@", "--text"}, {0, 0, 0}},
      {{"report", "reconciliation", "@", "1010"}, {1, 1, 1}},
      {{"export", "@", "--format", "ledger"}, {0, 0, 0}},
      {{"export", "@", "--format", "csv"}, {0, 0, 0}},
      {{"check", "@"}, {0, 1, 1}},
      {{"clients", "."}, {0, 0, 0}},
      {{"chart", "export", "@"}, {0, 0, 0}},
      {{"synonyms", "export", "@"}, {0, 0, 0}},
      {{"customers", "export", "@"}, {0, 0, 0}},
      {{"payees", "export", "@"}, {0, 0, 0}},
      {{"employees", "export", "@"}, {0, 0, 0}},
      {{"backup", "@", "--output", "../out.tar.zst"}, {1, 0, 0}},
  };
  for (std::size_t f = 0; f < folders.size(); ++f) {
    const Folder& folder = folders[f];
    for (const Reading& reading : readings) {
      TempDir dir;
      ASSERT_EQ(::mkdir("F", 0755), 0);
      ASSERT_EQ(::chdir("F"), 0);
      if (folder.removed.empty()) {
        ASSERT_EQ(::mkdir(folder.name, 0755), 0);
      } else {
        ASSERT_TRUE(WriteDemoClient(folder.name));
        for (const char* file : folder.removed)
          ASSERT_EQ(std::remove((std::string(folder.name) + "/" + file).c_str()), 0) << file;
      }
      const Tree before = TakeTree(".");
      BooksRun run = Books(WithFolder(reading.args, folder.name));
      std::string what = std::string(folder.name) + ": " + reading.args[0] + " " + reading.args[1];
      EXPECT_EQ(Differences(before, TakeTree(".")), "") << what;
      EXPECT_EQ(run.code, reading.codes.at(f)) << what << ": " << run.err;
      ASSERT_EQ(::chdir(".."), 0);
    }
  }
}

}  // namespace
