// The files a command is given by name: inputs that are not plain files
// or are too large, outputs that land in a protected directory, and
// outputs whose writes fail.

#include "records/command_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "support/faulty_file_system.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

auto& Contents = FileContents;
auto& Write = WriteFileBytes;

// The names in a directory, for "nothing was left behind".
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Standard input taken from path for the life of the object.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(const char* path) : saved_(::dup(STDIN_FILENO)) {
    int fd = ::open(path, O_RDONLY);
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  }
  ~StandardInputFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST(ReadCommandFile, OnlyARegularFileWithinTheLimitIsRead) {
  TempDir temp;
  Write("rows.csv", "a,b\r\n1,2\r\n");
  fs::create_symlink("rows.csv", "link.csv");
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  Write("big.csv", std::string(101, 'x'));
  struct Case {
    const char* path;
    bool read;
    const char* says;  // a part of the reason; empty when read
  } cases[] = {
      {"rows.csv", true, ""},
      {"link.csv", true, ""},  // a link the user names leads to the file
      {"folder", false, "folder is a directory, not a file"},
      {"pipe", false, "pipe is a pipe, not a file"},
      {"/dev/zero", false, "/dev/zero is a device, not a file"},
      {"big.csv", false, "big.csv is larger than the 100 bytes this command reads"},
      {"missing.csv", false, "missing.csv cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "left over", reason;
    EXPECT_EQ(ReadCommandFile(c.path, 100, bytes, reason), c.read);
    if (c.read) {
      EXPECT_EQ(bytes, "a,b\r\n1,2\r\n");
    } else {
      EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
      EXPECT_TRUE(bytes.empty());
    }
  }
  // Exactly the limit is still taken.
  std::string bytes, reason;
  EXPECT_TRUE(ReadCommandFile("big.csv", 101, bytes, reason)) << reason;
  EXPECT_EQ(bytes.size(), 101u);
}

// An endless standard input stops at the limit instead of growing without
// bound; a short one is read whole.
TEST(ReadCommandFile, StandardInputIsReadUpToTheLimit) {
  TempDir temp;
  std::string bytes, reason;
  {
    StandardInputFrom zero("/dev/zero");
    EXPECT_FALSE(ReadCommandFile("-", 1 << 20, bytes, reason));
    EXPECT_EQ(reason, "standard input is larger than the 1,048,576 bytes this command reads");
    EXPECT_TRUE(bytes.empty());
  }
  Write("short.csv", "x,y\n");
  {
    StandardInputFrom file("short.csv");
    EXPECT_TRUE(ReadCommandFile("-", 1 << 20, bytes, reason)) << reason;
    EXPECT_EQ(bytes, "x,y\n");
  }
  {
    StandardInputFrom folder(".");
    EXPECT_FALSE(ReadCommandFile("-", 1 << 20, bytes, reason));
    EXPECT_EQ(reason, "standard input is a directory, not a file");
  }
}

// Every way of naming the client's files or a place inside it is seen,
// whatever the spelling; places outside it are not refused.
TEST(OutputInsideDirectory, TheClientIsKnownByIdentityNotByName) {
  TempDir temp;
  fs::create_directories("ACME/PERIOD-123126");
  fs::create_directories("ACME2");
  fs::create_directories("other/deeper");
  for (const char* name : {"ACME/GLTRAN", "ACME/GLCOA", "ACME/PERIOD-123126/GLTRAN", "ACME2/GLTRAN"}) Write(name, "b");
  fs::create_symlink("ACME/GLTRAN", "link-to-gltran");
  fs::create_symlink("ACME", "link-to-acme");
  fs::create_symlink("../ACME/GLCOA", "other/link-to-glcoa");
  fs::create_hard_link("ACME/GLCOA", "other/hard-glcoa");
  fs::create_hard_link("ACME/PERIOD-123126/GLTRAN", "hard-archived");
  struct Case {
    const char* path;
    const char* says;  // a part of the refusal; empty for none
  } cases[] = {
      {"ACME/GLTRAN", "is one of the files of ACME"},
      {"./other/../ACME/GLTRAN", "is one of the files of ACME"},
      {"other/deeper/../../ACME/GLCOA", "is one of the files of ACME"},
      {"ACME/glcoa", "would be inside ACME"},  // a new spelling is a new file in the client
      {"ACME/new-report.csv", "would be inside ACME"},
      {"ACME/PERIOD-123126/GLTRAN", "is one of the files of ACME"},
      {"ACME/PERIOD-123126/out.csv", "would be inside ACME"},
      {"ACME", "is ACME itself"},
      {"ACME/", "is ACME itself"},
      {"link-to-gltran", "is one of the files of ACME"},
      {"link-to-acme/out.csv", "would be inside ACME"},
      {"other/link-to-glcoa", "is one of the files of ACME"},
      {"other/hard-glcoa", "is one of the files of ACME"},
      {"hard-archived", "is one of the files of ACME"},
      {"out.csv", ""},
      {"ACME2/GLTRAN", ""},
      {"other/deeper/GLTRAN", ""},
      {"/dev/full", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string refusal = OutputInsideDirectory(c.path, "ACME");
    if (*c.says == '\0')
      EXPECT_EQ(refusal, "");
    else
      EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
  }
  // The protected directory may itself be named any way that reaches it.
  EXPECT_NE(OutputInsideDirectory("ACME/GLTRAN", temp.path() + "/other/../ACME"), "");
  EXPECT_NE(OutputInsideDirectory(temp.path() + "/ACME/GLTRAN", "link-to-acme"), "");
}

TEST(OutputFile, AWholeOutputReplacesTheTargetAndFollowsALink) {
  TempDir temp;
  Write("report.csv", "old\n");
  fs::permissions("report.csv", fs::perms(0640));
  OutputFile output("report.csv");
  ASSERT_TRUE(output.Write("new\n")) << output.Reason();
  EXPECT_EQ(Contents("report.csv"), "new\n");
  EXPECT_EQ(fs::status("report.csv").permissions() & fs::perms::all, fs::perms(0640));

  fs::create_directory("kept");
  Write("kept/target.csv", "old\n");
  fs::create_symlink("kept/target.csv", "link.csv");
  OutputFile linked("link.csv");
  ASSERT_TRUE(linked.Write("through the link\n")) << linked.Reason();
  EXPECT_TRUE(fs::is_symlink("link.csv"));
  EXPECT_EQ(Contents("kept/target.csv"), "through the link\n");
  EXPECT_EQ(Names("."), (std::vector<std::string>{"kept", "link.csv", "report.csv"}));
  EXPECT_EQ(Names("kept"), (std::vector<std::string>{"target.csv"}));
}

// Whichever call fails, the target is as it was, no temporary file is left
// beside it and the reason is the system's own.
TEST(OutputFile, AFailedCallLeavesTheTargetAsItWas) {
  TempDir temp;
  struct Case {
    FsCall call;
    int error;
    const char* says;
  } cases[] = {
      {FsCall::Open, EACCES, "Permission denied"},
      {FsCall::Write, ENOSPC, "No space left on device"},
      {FsCall::Write, EIO, "Input/output error"},
      {FsCall::Sync, EIO, "Input/output error"},
      {FsCall::Rename, EXDEV, "Invalid cross-device link"},
  };
  for (bool existed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(FsCallName(c.call)) + (existed ? " over an old file" : " to a new file"));
      fs::remove("out.csv");
      if (existed) Write("out.csv", "old contents\n");
      FaultyFileSystem faulty;
      faulty.FailNth(c.call, 1, c.error, /*persistent=*/true);
      OutputFile output("out.csv");
      EXPECT_FALSE(output.Write(std::string(100000, 'n')));
      EXPECT_TRUE(faulty.Fired());
      EXPECT_NE(output.Reason().find(std::string("out.csv cannot be written (") + c.says + ")"), std::string::npos)
          << output.Reason();
      if (existed) {
        EXPECT_EQ(Contents("out.csv"), "old contents\n");
        EXPECT_EQ(Names("."), std::vector<std::string>{"out.csv"});
      } else {
        EXPECT_TRUE(Names(".").empty());
      }
    }
  }
}

TEST(OutputFile, ADeviceIsWrittenIntoAndADirectoryRefused) {
  TempDir temp;
  OutputFile full("/dev/full");
  EXPECT_FALSE(full.Write("anything\n"));
  EXPECT_EQ(full.Reason(), "/dev/full cannot be written (No space left on device)");
  OutputFile null("/dev/null");
  EXPECT_TRUE(null.Write("anything\n")) << null.Reason();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  fs::create_directory("folder");
  OutputFile folder("folder");
  EXPECT_FALSE(folder.Write("x"));
  EXPECT_EQ(folder.Reason(), "folder is a directory");
  EXPECT_TRUE(fs::is_empty("folder"));

  OutputFile unnamed("");
  EXPECT_FALSE(unnamed.Write("x"));
  EXPECT_EQ(unnamed.Reason(), "no file was named for the output");
  EXPECT_EQ(Names("."), std::vector<std::string>{"folder"});

  // A pipe nobody reads refuses the open instead of holding the command up.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  OutputFile pipe("pipe");
  EXPECT_FALSE(pipe.Write("x"));
  EXPECT_NE(pipe.Reason().find("pipe cannot be written"), std::string::npos);
}

// A real file system that fills up: a small one mounted for the test.
TEST(OutputFile, AFullFileSystemLeavesTheTargetAsItWas) {
  TempDir temp;
  SmallFileSystem small("small");
  if (!small.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
  Write("small/out.csv", "old contents\n");
  OutputFile output("small/out.csv");
  EXPECT_FALSE(output.Write(std::string(256 * 1024, 'n')));
  EXPECT_EQ(output.Reason(), "small/out.csv cannot be written (No space left on device); the file is as it was");
  EXPECT_EQ(Contents("small/out.csv"), "old contents\n");
  EXPECT_EQ(Names("small"), std::vector<std::string>{"out.csv"});
  OutputFile fits("small/out.csv");
  EXPECT_TRUE(fits.Write("fits\n")) << fits.Reason();
  EXPECT_EQ(Contents("small/out.csv"), "fits\n");
}

TEST(CheckedOutputBuffer, AFailedWriteFailsTheStreamAndIsKept) {
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    CheckedOutputBuffer buffer(full, 16);
    std::ostream out(&buffer);
    out << std::string(40, 'x');  // more than the buffer holds: written at once
    EXPECT_FALSE(out);
    EXPECT_FALSE(buffer.Finish());
    EXPECT_EQ(buffer.Error(), ENOSPC);
  }
  {
    // Even a short output that only the last flush writes.
    CheckedOutputBuffer buffer(full, 1 << 16);
    std::ostream out(&buffer);
    out << "short\n";
    EXPECT_TRUE(out);
    EXPECT_FALSE(buffer.Finish());
    EXPECT_EQ(buffer.Error(), ENOSPC);
  }
  ::close(full);

  TempDir temp;
  int file = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  std::string expected;
  {
    CheckedOutputBuffer buffer(file, 7);
    std::ostream out(&buffer);
    for (int i = 0; i < 100; ++i) {
      out << "line " << i << '\n';
      out.put('.');
      expected += "line " + std::to_string(i) + "\n.";
    }
    EXPECT_TRUE(buffer.Finish());
    EXPECT_EQ(buffer.Error(), 0);
  }
  ::close(file);
  EXPECT_EQ(Contents("out.txt"), expected);
}

}  // namespace
