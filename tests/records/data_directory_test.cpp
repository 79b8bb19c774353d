// The shared files: the working directory first, then the installed data
// directory, then the working directory again (where a missing file is made).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "records/client_path.h"
#include "records/data_directory.h"
#include "support/temp_dir.h"

namespace {

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

class ScopedDataDirectory {
 public:
  explicit ScopedDataDirectory(const std::string& directory) {
    if (const char* old = std::getenv("JOURNAL_POSTING_DATA")) saved_ = old, had_ = true;
    ::setenv("JOURNAL_POSTING_DATA", directory.c_str(), 1);
  }
  ~ScopedDataDirectory() {
    if (had_) ::setenv("JOURNAL_POSTING_DATA", saved_.c_str(), 1);
    else ::unsetenv("JOURNAL_POSTING_DATA");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(SharedFiles, WorkingDirectoryFirstThenTheDataDirectory) {
  TempDir dir;
  const std::string data = dir.path() + "/share";
  std::filesystem::create_directory(data);
  ScopedDataDirectory scoped(data);
  EXPECT_EQ(InstalledDataDirectory(), data);

  EXPECT_EQ(SharedFilePath("FICA.RAT"), "FICA.RAT");  // in neither: made here
  Touch(data + "/FICA.RAT");
  Touch(data + "/feds.tbl");
  EXPECT_EQ(ResolveSuitePath(SharedFilePath("FICA.RAT")), data + "/FICA.RAT");
  EXPECT_EQ(ResolveSuitePath(SharedFilePath("FEDS.tbl")), data + "/feds.tbl");  // matched without case
  Touch("fica.rat");
  EXPECT_EQ(SharedFilePath("FICA.RAT"), "FICA.RAT");  // the working directory's copy wins
}

TEST(SharedFiles, DefaultDataDirectoryIsBesideTheProgramsBin) {
  ScopedDataDirectory scoped("");
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(InstalledDataDirectory(), (program.parent_path().parent_path() / "share" / "journal-posting").string());
}

}  // namespace
