// When start-up cannot get the journal store for writing, the message names
// the cause, not a guess between "another session" and "cannot be written".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "records/file_system.h"
#include "store/start_up.h"
#include "support/client_fixture.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {

namespace fs = std::filesystem;


// Another process holding GLTRAN for writing: the sharing lock every
// writer takes, held from a descriptor of its own (an open file
// description of its own conflicts like another process's).
class ForeignWriter {
 public:
  // The path is relative, so the object must be made while the test's client directory lies under
  // the working directory. A failed open leaves fd_ at -1 and locked_ false, which the test
  // asserts on before it relies on the lock.
  ForeignWriter() : fd_(::open("DEMO/GLTRAN", O_RDWR | O_CREAT, 0666)) {
    // The braces also zero l_pid, which F_OFD_SETLK requires; any other value there fails with
    // EINVAL.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // One byte at 2^62 + 1, far past any data: a range lock may lie beyond the end of the file, so
    // it covers no record.
    fl.l_start = (off_t{1} << 62) + 1;
    fl.l_len = 1;
    locked_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }
  ~ForeignWriter() {
    // Closing the only descriptor of this open file description drops the lock, so no separate
    // unlock is needed.
    if (fd_ >= 0) ::close(fd_);
  }
  bool Locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

TEST(StartRefusal, TheMessageNamesTheCause) {
  struct Case {
    const char* name;
    const char* argumentText;
    std::function<void()> plant;
    int failOpensWith;  // every open fails with this errno; 0 for none
    const char* expected;
  };
  // The first two characters are the launch code and the rest is the directory as typed. "01DEMO "
  // therefore asks for "DEMO " with its blank, not for the DEMO that the fixture writes.
  const Case cases[] = {
      {"a trailing blank in the client name", "01DEMO ", [] {}, 0, "The client directory \"DEMO \" was not found."},
      {"a client directory that does not exist", "01ACME", [] {}, 0, "The client directory \"ACME\" was not found."},
      {"GLTRAN a directory", "01DEMO",
       [] {
         // The plants clear the name first, because a directory, pipe or link cannot be made over
         // an existing file.
         fs::remove("DEMO/GLTRAN");
         fs::create_directory("DEMO/GLTRAN");
       },
       0, "DEMO/GLTRAN is not a regular file"},
      {"GLTRAN.CTL a pipe", "01DEMO",
       [] {
         fs::remove("DEMO/GLTRAN.CTL");
         ASSERT_EQ(::mkfifo("DEMO/GLTRAN.CTL", 0666), 0);
       },
       0, "DEMO/GLTRAN.CTL is not a regular file"},
      {"GLTRAN a dangling link", "01DEMO",
       [] {
         fs::remove("DEMO/GLTRAN");
         fs::create_symlink("../elsewhere/GLTRAN", "DEMO/GLTRAN");
       },
       0, "DEMO/GLTRAN is not a regular file (it is a symbolic link, which is not followed)"},
      {"GLTRAN a link to /dev/zero", "01DEMO",
       [] {
         fs::remove("DEMO/GLTRAN");
         fs::create_symlink("/dev/zero", "DEMO/GLTRAN");
       },
       0, "DEMO/GLTRAN is not a regular file (it is a symbolic link"},
      {"a read-only file system", "01DEMO", [] {}, EROFS, "DEMO/GLTRAN is on a read-only file system"},
      {"no permission to write", "01DEMO", [] {}, EACCES, "DEMO/GLTRAN is read-only (Permission denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ClientFixture client("DEMO");
    client.WriteClient(ClientSetup{});
    // Planted after WriteClient, which would otherwise meet the pipe or link in place of its own
    // file.
    c.plant();
    PostingSession session;
    StartStatus status;
    {
      // The faults last only for the start. The message is built after they are gone, so the errno
      // has to travel in status.
      FaultyFileSystem faults;
      if (c.failOpensWith != 0) faults.FailNth(FsCall::Open, 1, c.failOpensWith, true);
      status = StartSessionCore(session, c.argumentText, ZeroTime);
    }
    // Ended before the assertions, because a failed ASSERT returns at once and would skip it.
    EndSessionCore(session, ZeroTime);
    ASSERT_FALSE(status.journalWritable);
    const std::string message = UnwritableClientMessage(session.clientDirectory, status);
    // A substring is enough, which lets the /dev/zero row stop at "symbolic link".
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_EQ(message.find("another"), std::string::npos) << "not a guess at another session: " << message;
    // "../elsewhere/GLTRAN" resolves from DEMO, so a followed link would lead to elsewhere in the
    // working directory.
    EXPECT_FALSE(fs::exists("elsewhere")) << "nothing is created through a link";
  }
}

TEST(StartRefusal, AJournalHeldByAnotherWriterIsInUse) {
  TempDir dir;
  ClientFixture client("DEMO");
  client.WriteClient(ClientSetup{});
  // Lives to the end of the test, so the lock is held through the whole start and end of the
  // session.
  ForeignWriter other;
  ASSERT_TRUE(other.Locked());
  PostingSession session;
  const StartStatus status = StartTestSession(session, "DEMO", ZeroTime);
  EndSessionCore(session, ZeroTime);
  ASSERT_FALSE(status.journalWritable);
  EXPECT_EQ(status.journalError, kFileInUse);
  const std::string message = UnwritableClientMessage(session.clientDirectory, status);
  EXPECT_NE(message.find("The journal of client DEMO is open in another session (DEMO/GLTRAN is in use)"),
            std::string::npos)
      << message;
}

}  // namespace
