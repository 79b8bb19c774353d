#include "records/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

int FilesIn(const std::string& directory) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// Whatever call fails, the old notes stay as they were, no new file is left
// beside them, and the failure names the file and the reason.
TEST(ReplaceTextFile, AFailedCallKeepsTheOldFile) {
  TempDir temp;
  std::filesystem::create_directory("DEMO");
  const std::string path = "DEMO/noteDecember2026.TXT";
  struct Case {
    FsCall call;
    int error;
    FileFailure::Action action;
  } cases[] = {
      {FsCall::Open, EACCES, FileFailure::Action::Write},
      {FsCall::Write, ENOSPC, FileFailure::Action::Write},
      {FsCall::Sync, EIO, FileFailure::Action::Save},
      {FsCall::Rename, EIO, FileFailure::Action::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FsCallName(c.call));
    Write(path, "Old notes\r\n");
    FaultyFileSystem fs;
    fs.FailNth(c.call, 1, c.error);
    FileFailure failure;
    bool oldFileKept = false;
    EXPECT_FALSE(ReplaceTextFile(path, "New notes\r\n", failure, oldFileKept));
    EXPECT_TRUE(fs.Fired());
    EXPECT_TRUE(oldFileKept);
    EXPECT_EQ(failure.action, c.action);
    EXPECT_EQ(failure.error, c.error);
    EXPECT_EQ(failure.file, "noteDecember2026.TXT");
    EXPECT_EQ(Contents(path), "Old notes\r\n");
    EXPECT_EQ(FilesIn("DEMO"), 1);
  }
}

// The new contents are synced before the rename, and the directory after
// it; a directory that cannot be synced leaves the new contents standing
// and says so.
TEST(ReplaceTextFile, ReplacesSyncedAndKeepsThePermissions) {
  TempDir temp;
  const std::string path = "note.TXT";
  Write(path, "Old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  {
    FaultyFileSystem fs;
    FileFailure failure;
    bool oldFileKept = true;
    EXPECT_TRUE(ReplaceTextFile(path, std::string("New\0notes", 9), failure, oldFileKept));
    EXPECT_EQ(fs.Count(FsCall::Sync), 2);  // the file, then the directory
    EXPECT_EQ(fs.Count(FsCall::Rename), 1);
  }
  EXPECT_EQ(Contents(path), std::string("New\0notes", 9));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  FaultyFileSystem fs;
  fs.FailNth(FsCall::Sync, 2, EIO);
  FileFailure failure;
  bool oldFileKept = true;
  EXPECT_FALSE(ReplaceTextFile(path, "Newer", failure, oldFileKept));
  EXPECT_FALSE(oldFileKept);
  EXPECT_EQ(failure.action, FileFailure::Action::Save);
  EXPECT_EQ(Contents(path), "Newer");
  EXPECT_EQ(FilesIn("."), 1);
}

// Only a regular file of a sane size is read; a link under the note's name
// is not followed and a pipe does not block.
TEST(ReadTextFile, ReadsOnlyARegularFileOfASaneSize) {
  TempDir temp;
  Write("note.TXT", "Caf\xE9 \xA3\r\n");
  std::string bytes;
  FileFailure failure;
  ASSERT_TRUE(ReadTextFile("note.TXT", 100, bytes, failure));
  EXPECT_EQ(bytes, "Caf\xE9 \xA3\r\n");

  EXPECT_FALSE(ReadTextFile("note.TXT", 5, bytes, failure));
  EXPECT_EQ(failure.error, EFBIG);
  ASSERT_EQ(::symlink("note.TXT", "link.TXT"), 0);
  EXPECT_FALSE(ReadTextFile("link.TXT", 100, bytes, failure));
  EXPECT_EQ(failure.action, FileFailure::Action::Open);
  ASSERT_EQ(::mkfifo("pipe.TXT", 0600), 0);
  EXPECT_FALSE(ReadTextFile("pipe.TXT", 100, bytes, failure));
  EXPECT_EQ(failure.action, FileFailure::Action::Open);

  FaultyFileSystem fs;
  fs.FailNth(FsCall::Read, 1, EIO);
  EXPECT_FALSE(ReadTextFile("note.TXT", 100, bytes, failure));
  EXPECT_EQ(failure.action, FileFailure::Action::Read);
  EXPECT_EQ(failure.error, EIO);
}

}  // namespace
