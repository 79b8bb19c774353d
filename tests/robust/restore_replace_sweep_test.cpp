// journal-books restore --replace against a kill and a failure at every
// file call: afterwards the client's name holds the old client whole or the
// restored one whole, and a failed restore leaves the working directory as
// it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include "books/books_command.h"
#include "modules/close/period_close.h"
#include "modules/maintenance/maintenance_change.h"
#include "support/client_fixture.h"
#include "support/faulty_file_system.h"
#include "support/file_tree.h"
#include "support/killed_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Restores a backup over a client that has since changed, stopping or failing the command at a
// later file call each time. The fixture builds the client, closes a period, backs it up and then
// adds a transaction, keeping snapshots of both states and of the whole working directory. Each
// pass starts from that directory and compares the result with no recovery step between.
constexpr const char* kClient = "SHOP";

int Restore() {
  std::ostringstream out, err;
  return RunBooks({"restore", "shop.tar.zst", kClient, "--replace"}, out, err);
}

class RestoreReplaceSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientFixture c(kClient);
    ClientSetup setup;
    setup.periodEnd = "043026";
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    setup.payablesFlag = 'N';
    setup.timeLogFlag = 'N';
    c.WriteClient(setup);
    c.AddAccounts({AccountSetup{"1010", "Till", true, "RA", 900, 0, 0, 0},
                   AccountSetup{"3900", "Retained Earnings", true, "RE", 0, 0, 0, 0},
                   AccountSetup{"4010", "Sales", true, "RI", 0, -900, 0, 0}});
    c.AddTransactions({{"GJ", "041026", "S1", "Sale", "1010", 900}, {"GJ", "041026", "S1", "Sale", "4010", -900}});
    ASSERT_TRUE(ClosePeriod(ClientAccess::LockHeldByCaller(kClient)).change.Made());
    std::ostringstream out, err;
    ASSERT_EQ(RunBooks({"backup", kClient, "--output", "shop.tar.zst"}, out, err), kBooksOk) << err.str();
    // The client as it was backed up, which a finished restore must reproduce.
    restored_ = TakeTree(kClient, false);
    // The client then moves on, so that the old and the restored differ.
    c.AddTransactions({{"GJ", "051026", "S2", "Sale", "1010", 300}});
    // Removed before the next two snapshots, so neither holds this file; a missing one is no error
    // here.
    fs::remove(std::string(kClient) + "/POSTING.JNL");
    old_ = TakeTree(kClient, false);
    start_ = TakeTree(".");
    // Were the two equal, the comparison could not tell a restore from no change, and the sweeps
    // would prove nothing.
    ASSERT_NE(old_, restored_);
  }

  // The client's name holds one of the two wholly; true for the restored.
  bool WhollyOldOrRestored() {
    // Looks only under the client's name, so whatever a killed run leaves beside it does not
    // count.
    const Tree now = TakeTree(kClient, false);
    if (now == restored_) return true;
    EXPECT_EQ(now, old_) << "neither the old client nor the restored one";
    return false;
  }

  TempDir dir;
  Tree restored_, old_, start_;
};

TEST_F(RestoreReplaceSweep, AKillAtEveryCallLeavesTheOldClientOrTheRestoredOneWhole) {
  int wholeOld = 0, wholeRestored = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Needed on every pass, as the one before may have replaced the client already.
    RestoreTree(start_);
    if (RunKilledAt(n, [] { return Restore() == kBooksOk; })) {
      EXPECT_TRUE(WhollyOldOrRestored());
      break;
    }
    (WhollyOldOrRestored() ? wholeRestored : wholeOld)++;
  }
  // Shows that kills landed both before and after the restored client took the name.
  EXPECT_GT(wholeOld, 10);
  EXPECT_GT(wholeRestored, 0);
}

TEST_F(RestoreReplaceSweep, AFailureAtEveryCallLeavesTheOldClientOrTheRestoredOneWhole) {
  int failures = 0;
  for (FsCall kind : {FsCall::Open, FsCall::Read, FsCall::Write, FsCall::Sync, FsCall::Unlink, FsCall::Lock,
                      FsCall::Rename, FsCall::MakeDirectory}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(FsCallName(kind)) + " " + std::to_string(n));
      RestoreTree(start_);
      int code = 0;
      bool fired = false;
      {
        FaultyFileSystem faults;
        faults.FailNth(kind, n, EIO);
        code = Restore();
        fired = faults.Fired();
      }
      // A run may report success although a fault fired; the client must still be one of the two,
      // whole.
      if (code == kBooksOk) {
        EXPECT_TRUE(WhollyOldOrRestored());
      } else {
        ++failures;
        // Stricter than after a kill: the whole directory is compared, so a leftover working file
        // or a changed client fails here.
        EXPECT_EQ(TakeTree("."), start_) << "a failed restore left something behind";
      }
      // Tested last, so the first run that meets no fault is checked too before the next kind
      // begins.
      if (!fired) break;
    }
  }
  EXPECT_GT(failures, 5);
}

}  // namespace
