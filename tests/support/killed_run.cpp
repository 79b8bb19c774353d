/*
 * Forks, so that the simulated kill ends only the child, which tells the parent by its exit status
 * whether op succeeded (10) or failed (11).
 */
#include "support/killed_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/faulty_file_system.h"

bool RunKilledAt(int n, const std::function<bool()>& op) {
  pid_t pid = ::fork();
  if (pid == 0) {
    FaultyFileSystem faults;
    faults.CrashAtCall(n);
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // process.
    _exit(op() ? 10 : 11);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 11) << "the operation failed without a kill at call " << n;
  return WEXITSTATUS(status) == 10;
}
