#pragma once
// journal-books import run against a small client: the client, its
// files' bytes, and the command run on a map and a CSV written for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_books.h"
#include "support/entry_harness.h"
#include "support/file_contents.h"

namespace import_test {

namespace fs = std::filesystem;

// Every file of a client directory with its bytes. The blank undo file a
// change leaves until the lock is let go is no part of the books.
inline std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name == "POSTING.JNL" || IsClientLockFile(name)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  return files;
}

using Files = std::map<std::string, std::string>;

// The names of the files that differ between two snapshots ("" when none).
inline std::string DifferingFiles(const Files& a, const Files& b) {
  std::string names;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end() || it->second != bytes) names += name + " ";
  }
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) names += name + " ";
  return names;
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

using entry_test::EntryTest;

class ImportTest : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    client.AddAccounts({entry_test::Account("4000", "SALES")});
    client.AddSynonym("CASH", "1000");
    client.AddSynonym("RENT", "5000");
    client.AddCustomer(fixture::Customer("C100", "MAIN STREET SUPPLY COMPANY"));
    AddNumberedLines(3);
  }

  BooksRun Import(const std::string& directory, const std::string& map, const std::string& csv,
                  std::vector<std::string> more = {}) {
    WriteFile("import.map", map);
    WriteFile("import.csv", csv);
    std::vector<std::string> args = {"import", directory, "import.csv", "--map", "import.map"};
    args.insert(args.end(), more.begin(), more.end());
    return Books(args);
  }

  // The client as it stands, copied to another directory for the import.
  void CopyClientTo(const std::string& directory) {
    fs::copy("DEMO", directory, fs::copy_options::recursive);
  }

  // Starts the entry line on the client with the journal code given.
  void StartTyping(const std::string& journal) {
    Start();
    ui.state.autoComplete = false;
    window.Click(kJournalField);
    window.Replace(kJournalField, journal);
    window.Enter();
  }
};

}  // namespace import_test
