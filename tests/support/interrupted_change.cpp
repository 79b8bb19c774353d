/*
 * Brings about an interrupted posting by making the change twice. The first run counts its writes;
 * the files are then put back, and the second run fails at the last of those writes. Take and Put
 * carry the files' bytes in memory between the runs, and Post does one posting in a session of its
 * own, closed before the files are touched again.
 */
#include "support/interrupted_change.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "ledger/all_or_nothing.h"
#include "records/change_recovery.h"
#include "records/file_failure.h"
#include "store/start_up.h"
#include "support/faulty_file_system.h"
#include "support/test_session.h"

namespace {

using Bytes = std::vector<char>;
using Files = std::map<std::filesystem::path, Bytes>;

Files Take(const std::string& directory) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path()] = Bytes(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void Put(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}


// Posts 1.00 to 5000 as the next line; failAtWrite > 0 makes that write of
// the change fail. Returns the writes the change made.
int Post(const std::string& clientDirectory, int failAtWrite) {
  PostingSession session;
  StartTestSession(session, clientDirectory, ZeroTime);
  const LineToPost line{std::to_string(session.recordCount + 1), "GEN", "061024", "9", "Rent", "5000", "1.00"};
  int writes = 0;
  {
    // Installed only after the session has started, so its count begins with the posting's own
    // writes.
    FaultyFileSystem fs;
    if (failAtWrite > 0) fs.FailNth(FsCall::Write, failAtWrite, EIO);
    FileFailure failure;
    const PostResult r = PostTransactionAllOrNothing(session, line, failure);
    // Stored is expected even with the failed write, because by then the posting itself is
    // complete.
    EXPECT_EQ(r.status, PostStatus::Stored) << failure.Describe();
    EXPECT_EQ(fs.Fired(), failAtWrite > 0);
    writes = fs.Count(FsCall::Write);
  }
  session.CloseAllFiles();
  return writes;
}

}  // namespace

void LeaveInterruptedPosting(const std::string& clientDirectory, bool wholly) {
  const Files before = Take(clientDirectory);
  // The blank that retires the undo file is the change's last write.
  const int writes = Post(clientDirectory, 0);
  // Files the first run created must go too, so that the second starts from the same state and
  // makes the same writes.
  for (const auto& entry : Take(clientDirectory))
    if (!before.count(entry.first)) std::filesystem::remove(entry.first);
  for (const auto& [path, bytes] : before) Put(path, bytes);

  Post(clientDirectory, writes);
  ASSERT_TRUE(HasPendingUndo(clientDirectory));
  if (!wholly) {
    const auto control = before.find(std::filesystem::path(clientDirectory) / "GLTRAN.CTL");
    ASSERT_NE(control, before.end());
    // Only this file goes back; the others keep what the posting wrote.
    Put(control->first, control->second);
  }
}
