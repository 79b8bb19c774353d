#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records/client_path.h"
#include "records/record_file.h"
#include "support/temp_dir.h"

namespace {

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << ""; }

TEST(ClientPath, SuiteSpellingBecomesAPathOfThisSystem) {
  TempDir dir;
  std::filesystem::create_directory("DEMO");
  Touch("DEMO/PAYEE.Fil");
  Touch("DEMO/EMPLOYEE.FIL");
  Touch("FICA.RAT");
  struct Case {
    const char* suitePath;
    const char* path;
  } cases[] = {
      {"DEMO\\GLTRAN.", "DEMO/GLTRAN"},           // trailing dot: no extension
      {"DEMO\\GLTRAN.CTL", "DEMO/GLTRAN.CTL"},
      {"DEMO\\PAYee.FIL", "DEMO/PAYEE.Fil"},      // existing file found without regard to case
      {"DEMO\\EMPLoyee.FIL", "DEMO/EMPLOYEE.FIL"},
      {"demo\\PAYEE.FIL", "DEMO/PAYEE.Fil"},      // the directory too
      {"DEMO\\ARCUST.Fil", "DEMO/ARCUST.Fil"},    // missing: the program's spelling
      {"fica.rat", "FICA.RAT"},                   // working directory
      {"DEMO\\..", ""},                           // not a file name
      {"DEMO\\", ""},
  };
  for (auto& c : cases) EXPECT_EQ(ResolveSuitePath(c.suitePath), c.path) << c.suitePath;
  // Joining keeps the trailing dot; only ResolveSuitePath drops it, as the GLTRAN. row above
  // shows.
  EXPECT_EQ(SuitePath("DEMO", "GLTRAN."), "DEMO\\GLTRAN.");
}

TEST(ClientPath, OpenCreatesWithTheProgramsSpellingAndReusesExisting) {
  TempDir dir;
  std::filesystem::create_directory("ACME");
  {
    // The block ends this object's life before the second open, so the count below comes from the
    // file on disk.
    RecordFile file;
    ASSERT_TRUE(file.Open("ACME\\ARCUST.Fil", 10, ShareMode::Exclusive));
    ASSERT_TRUE(file.Write(1, std::vector<std::uint8_t>(10, 1)));
  }
  EXPECT_TRUE(std::filesystem::exists("ACME/ARCUST.Fil"));
  RecordFile again;
  ASSERT_TRUE(again.Open("ACME\\arcust.FIL", 10, ShareMode::Exclusive));
  // The 10 bytes written make one record; a new file under the other spelling would count 0.
  EXPECT_EQ(again.RecordCount(), 1);
  EXPECT_FALSE(std::filesystem::exists("ACME/arcust.FIL"));
}

TEST(ClientPath, MissingClientDirectoryFailsTheOpen) {
  TempDir dir;
  RecordFile file;
  // Open makes a missing file but not a missing directory.
  EXPECT_FALSE(file.Open("NOSUCH\\GLTRAN.", 54, ShareMode::AllowRead));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(std::filesystem::exists("NOSUCH"));
}

// A change that creates many files in one directory reads it once: the
// names already there are still found without regard to case, and a name
// missing keeps the spelling it was first asked in.
TEST(ClientPath, AListingScopeMatchesAsAFreshReadWould) {
  TempDir dir;
  std::filesystem::create_directory("ACME");
  Touch("ACME/Smith.RDX");
  {
    DirectoryListingScope scope;
    EXPECT_EQ(ResolveSuitePath("ACME\\SMITH.Rdx"), "ACME/Smith.RDX");
    EXPECT_EQ(ResolveSuitePath("ACME\\JONES.Rdx"), "ACME/JONES.Rdx");
    RecordFile created;
    ASSERT_TRUE(created.Open("ACME\\JONES.Rdx", 14, ShareMode::Exclusive));
    EXPECT_EQ(ResolveSuitePath("ACME\\jones.rdx"), "ACME/JONES.Rdx");
    EXPECT_EQ(ResolveSuitePath("ACME\\smith.rdx"), "ACME/Smith.RDX");
    DirectoryListingScope inner;  // nested: the same listing
    EXPECT_EQ(ResolveSuitePath("ACME\\Jones.RDX"), "ACME/JONES.Rdx");
  }
  // Outside the scope a name made meanwhile by another program is seen.
  Touch("ACME/Brown.rdx");
  EXPECT_EQ(ResolveSuitePath("ACME\\BROWN.Rdx"), "ACME/Brown.rdx");
}

}  // namespace
