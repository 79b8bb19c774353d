/*
 * Checks RecordFile against real files: where records lie, how they are counted, what reads past
 * the end return, how failures are reported and who may open a file at the same time. FileBytes
 * and WriteBytes go round RecordFile, so the layout is checked independently of it. Sharing claims
 * hold between processes, so those tests put their questions to a forked OtherProcess, which has
 * to be created before the test opens its own file. A FileSystem that refuses write access is
 * installed to force the read-only fallback.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/file_system.h"
#include "records/record_file.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an empty
  // vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, std::size_t count, std::uint8_t value) {
  // Truncating lets a test reuse one name and still get exactly count bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string(count, static_cast<char>(value));
}

std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t value) {
  return std::vector<std::uint8_t>(size, value);
}

TEST(RecordFile, OpenCreatesAMissingFileEmpty) {
  TempDir dir;
  RecordFile file;
  ASSERT_TRUE(file.Open("NEW.DAT", 10, ShareMode::Exclusive));
  EXPECT_TRUE(std::filesystem::exists("NEW.DAT"));
  EXPECT_EQ(file.SizeBytes(), 0);
  EXPECT_EQ(file.RecordCount(), 0);
}

TEST(RecordFile, RecordNStartsAtNMinusOneTimesSize) {
  TempDir dir;
  RecordFile file;
  ASSERT_TRUE(file.Open("R.DAT", 10, ShareMode::Exclusive));
  // Record 3 covers bytes 20 to 29, so writing it to an empty file must leave records 1 and 2 as
  // 20 zero bytes.
  ASSERT_TRUE(file.Write(3, Filled(10, 0xAB)));
  file.Close();
  std::vector<std::uint8_t> bytes = FileBytes("R.DAT");
  ASSERT_EQ(bytes.size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(bytes[i], i >= 20 ? 0xAB : 0) << i;
}

TEST(RecordFile, CountRoundsHalfToEven) {
  TempDir dir;
  // The count is the size divided by the record length, with halves going to the even number: 25
  // bytes are 2.5 records and count as 2, 35 are 3.5 and count as 4. A trailing partial record is
  // therefore counted only sometimes.
  struct Case {
    std::size_t bytes;
    std::int64_t count;
  } cases[] = {{0, 0}, {4, 0}, {5, 0}, {6, 1}, {15, 2}, {24, 2}, {25, 2}, {26, 3}, {35, 4}};
  for (auto& c : cases) {
    WriteBytes("C.DAT", c.bytes, 1);
    RecordFile file;
    ASSERT_TRUE(file.Open("C.DAT", 10, ShareMode::Exclusive));
    EXPECT_EQ(file.RecordCount(), c.count) << c.bytes << " bytes";
  }
}

TEST(RecordFile, ReadsPastTheEndGiveZeros) {
  TempDir dir;
  WriteBytes("P.DAT", 25, 7);
  RecordFile file;
  ASSERT_TRUE(file.Open("P.DAT", 10, ShareMode::Exclusive));
  // The trailing partial record: five stored bytes, then zeros.
  std::vector<std::uint8_t> partial = file.Read(3);
  EXPECT_EQ(partial, (std::vector<std::uint8_t>{7, 7, 7, 7, 7, 0, 0, 0, 0, 0}));
  // Record 9 would start at byte 80 of a 25-byte file; that is a read of zeros, not a failure.
  EXPECT_EQ(file.Read(9), Filled(10, 0));
  EXPECT_FALSE(file.LastFailed());
  // The filler is neither 7 nor 0, so a byte that ReadRange leaves untouched shows up below.
  std::vector<std::uint8_t> range(40, 0xEE);
  // Four records from record 2 on: bytes 10 to 24 are stored, which gives 15 sevens, and the other
  // 25 bytes must be set to zero.
  ASSERT_TRUE(file.ReadRange(2, 4, range.data()));
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(range[i], i < 15 ? 7 : 0) << i;
  // Reading never lengthens the file.
  EXPECT_EQ(file.SizeBytes(), 25);
}

TEST(RecordFile, ClosedFileReadsZerosAndWritesNothing) {
  TempDir dir;
  WriteBytes("Z.DAT", 10, 5);
  RecordFile file;
  ASSERT_TRUE(file.Open("Z.DAT", 10, ShareMode::Exclusive));
  file.Close();
  // The result still has the full record length, so only LastFailed tells this apart from a stored
  // record of zeros.
  EXPECT_EQ(file.Read(1), Filled(10, 0));
  EXPECT_TRUE(file.LastFailed());
  EXPECT_FALSE(file.Write(1, Filled(10, 9)));
  EXPECT_TRUE(file.LastFailed());
  EXPECT_EQ(FileBytes("Z.DAT"), Filled(10, 5));
}

// Refuses every read-write open, as a file the user may not write would.
class NoWriteFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    // O_RDONLY is zero on Linux and cannot be tested as a bit, so the access mode is masked out
    // and compared.
    if ((flags & O_ACCMODE) != O_RDONLY) {
      errno = EACCES;
      return -1;
    }
    return FileSystem::Open(path, flags, mode);
  }
};

TEST(RecordFile, ReadOnlyFallbackReadsButNeverWrites) {
  TempDir dir;
  WriteBytes("RO.DAT", 10, 3);
  NoWriteFileSystem noWrite;
  // The replacement has to be in place before the opens. It is a local object, so the previous
  // file system goes back before the test ends.
  FileSystem* previous = InstallFileSystem(&noWrite);
  RecordFile withoutFallback, file;
  // The file could be read, but without the fourth argument Open does not settle for that.
  EXPECT_FALSE(withoutFallback.Open("RO.DAT", 10, ShareMode::Exclusive));
  ASSERT_TRUE(file.Open("RO.DAT", 10, ShareMode::Exclusive, true));
  EXPECT_TRUE(file.IsReadOnly());
  EXPECT_EQ(file.Read(1), Filled(10, 3));
  EXPECT_FALSE(file.Write(1, Filled(10, 9)));
  EXPECT_TRUE(file.LastFailed());
  file.Close();
  InstallFileSystem(previous);
  EXPECT_EQ(FileBytes("RO.DAT"), Filled(10, 3));
}

// Another process of the suite: forked before this process opens anything,
// so it shares none of its descriptors, and asked to try opens by pipe.
class OtherProcess {
 public:
  // Two pipes are needed because each carries data one way: requests to the child, answers back.
  OtherProcess() {
    int toChild[2], toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild[1]);
      ::close(toParent[0]);
      // Serve never returns, so the child cannot go on into the test body as a second copy of the
      // test.
      Serve(toChild[0], toParent[1]);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    requests_ = toChild[1];
    answers_ = toParent[0];
  }
  // The request pipe must be closed before the wait: the child leaves its loop only at end of
  // input, and waiting first would block for good.
  ~OtherProcess() {
    ::close(requests_);  // the child ends at end of input
    ::close(answers_);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  // Opens and at once closes path in the other process.
  bool CanOpen(const std::string& path, ShareMode share, bool readOnlyFallback = false) {
    // A request is two flag bytes, the path and a newline. The flags are 0 or 1 and so cannot be
    // taken for the newline, but the path must not contain one.
    char request[2] = {static_cast<char>(share == ShareMode::Exclusive), static_cast<char>(readOnlyFallback)};
    std::string message = std::string(request, 2) + path + '\n';
    if (::write(requests_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) return false;
    char answer = 0;
    // A lost connection counts as a refusal, as only a 'Y' means opened.
    return ::read(answers_, &answer, 1) == 1 && answer == 'Y';
  }

 private:
  [[noreturn]] static void Serve(int in, int out) {
    std::string buffer;
    char c;
    while (::read(in, &c, 1) == 1) {
      if (c != '\n') {
        buffer += c;
        continue;
      }
      // A new object serves each request and is closed before the answer is sent, so the child
      // holds no claim by the time CanOpen returns.
      RecordFile file;
      bool opened = file.Open(buffer.substr(2), 10, buffer[0] ? ShareMode::Exclusive : ShareMode::AllowRead,
                              buffer[1] != 0);
      file.Close();
      char answer = opened ? 'Y' : 'N';
      if (::write(out, &answer, 1) != 1) break;
      buffer.clear();
    }
    ::_exit(0);
  }
  pid_t pid_ = -1;
  int requests_ = -1, answers_ = -1;
};

TEST(RecordFile, SharingRulesBetweenProcesses) {
  TempDir dir;
  OtherProcess other;
  // While one process has the file open, every pairing listed is refused. AllowRead against
  // AllowRead fails too, because the second process also asks to write.
  struct Case {
    ShareMode held, asked;
    bool readOnlyFallback;
  } cases[] = {
      {ShareMode::AllowRead, ShareMode::AllowRead, false},  // a second writer
      {ShareMode::AllowRead, ShareMode::Exclusive, false},
      {ShareMode::Exclusive, ShareMode::AllowRead, false},
      {ShareMode::Exclusive, ShareMode::Exclusive, false},
      {ShareMode::Exclusive, ShareMode::Exclusive, true},   // not even for reading
  };
  for (auto& c : cases) {
    RecordFile held;
    ASSERT_TRUE(held.Open("S.DAT", 10, c.held));
    EXPECT_FALSE(other.CanOpen("S.DAT", c.asked, c.readOnlyFallback))
        << static_cast<int>(c.held) << " vs " << static_cast<int>(c.asked);
    held.Close();
    // Once closed, the other process gets it.
    EXPECT_TRUE(other.CanOpen("S.DAT", c.asked, c.readOnlyFallback));
  }
}

// The claim belongs to the process, not to the single RecordFile: both opens succeed and the
// second may write while the first is open.
TEST(RecordFile, OpensInOneProcessDoNotRefuseEachOther) {
  TempDir dir;
  OtherProcess other;
  for (ShareMode share : {ShareMode::AllowRead, ShareMode::Exclusive}) {
    RecordFile first, second;
    ASSERT_TRUE(first.Open("O.DAT", 10, share));
    ASSERT_TRUE(second.Open("O.DAT", 10, share));
    EXPECT_TRUE(second.Write(1, Filled(10, 4)));
    // Closing one keeps the other's claim against other processes.
    second.Close();
    // POSIX record locks taken with fcntl vanish when the process closes any descriptor of the
    // file, so a claim resting on them alone would fail here.
    EXPECT_FALSE(other.CanOpen("O.DAT", share));
    first.Close();
    EXPECT_TRUE(other.CanOpen("O.DAT", share));
  }
}

// A program started while a file is open (the editor, the help viewer) must
// not inherit the file's sharing claim: once this process closes the file,
// others get it even though the started program still runs.
TEST(RecordFile, StartedProgramDoesNotKeepTheClaim) {
  TempDir dir;
  OtherProcess other;
  RecordFile held;
  ASSERT_TRUE(held.Open("E.DAT", 10, ShareMode::Exclusive));
  // The fork copies the open descriptor, and a close-on-exec descriptor goes only at the exec,
  // hence the pause before held is closed. The three seconds of sleep keep the program running
  // past the check.
  pid_t editor = ::fork();
  if (editor == 0) {
    ::execl("/bin/sleep", "sleep", "3", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::usleep(100000);  // let it reach exec
  held.Close();
  EXPECT_TRUE(other.CanOpen("E.DAT", ShareMode::Exclusive));
  ::kill(editor, SIGTERM);
  // The started program also inherited the request pipe of OtherProcess, so it must be gone before
  // that destructor waits for its child to see end of input.
  int status;
  ::waitpid(editor, &status, 0);
}

TEST(AppendTextFile, CreatesAndAppends) {
  TempDir dir;
  std::filesystem::create_directory("C");
  // The path takes the backslash form, like RecordFile::Open. The line ends come from the caller,
  // and the bytes are stored as given.
  ASSERT_TRUE(AppendTextFile("C\\LOG", "ab\r\n"));
  ASSERT_TRUE(AppendTextFile("C\\LOG", "cd\r\n"));
  std::vector<std::uint8_t> bytes = FileBytes("C/LOG");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ab\r\ncd\r\n");
}

}  // namespace
