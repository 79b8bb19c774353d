// journal-books repair --yes against a kill and a failure at every file
// call: once recovery has run, the books are wholly as planted or wholly
// as repaired, never part of each.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "books/books_command.h"
#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "modules/check/client_check.h"
#include "records/change_recovery.h"
#include "records/packed_amount.h"
#include "support/agreeing_client.h"
#include "support/faulty_file_system.h"
#include "support/file_contents.h"
#include "support/file_tree.h"
#include "support/killed_run.h"
#include "support/temp_dir.h"

namespace {

// Runs the repair command on a client with planted faults, again and again, stopping or failing it
// at a later file call each time. The fixture keeps three snapshots: the sound client, the faulted
// one and the whole working directory. Each pass puts the directory back, runs the repair, lets
// recovery settle what was left, and compares the client with the first two.
constexpr const char* kClient = "FIX";

int Repair() {
  std::ostringstream out, err;
  return RunBooks({"repair", kClient, "--yes"}, out, err);
}

// Three files wrong at once: an account's debits, a customer's balance and
// the chart index's order.
void PlantFaults() {
  std::string coa = FileContents("FIX/GLCOA");
  EncodePackedAmount(reinterpret_cast<std::uint8_t*>(coa.data()) + CoaRecord::kPeriodDebits.offset, 100);
  WriteFileBytes("FIX/GLCOA", coa);
  std::string customers = FileContents("FIX/ARCUST.Fil");
  EncodePackedAmount(reinterpret_cast<std::uint8_t*>(customers.data()) + CustomerRecord::kBalance.offset, 0);
  WriteFileBytes("FIX/ARCUST.Fil", customers);
  // Swaps the first and third of three 8-byte entries; the middle one stays.
  const std::string index = FileContents("FIX/COA.NDX");
  WriteFileBytes("FIX/COA.NDX", index.substr(16, 8) + index.substr(8, 8) + index.substr(0, 8));
}

class RepairSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAgreeingClient(kClient);
    // Taken before the faults go in, so a repair counts only if it brings back these exact
    // contents.
    repaired_ = Client();
    PlantFaults();
    planted_ = Client();
    start_ = TakeTree(".");
    ASSERT_EQ(CheckClient(kClient).size(), 4u);
  }

  Tree Client() const { return TakeTree(kClient, false); }
  // After recovery: true when the books are as repaired.
  bool WhollyPlantedOrRepaired() {
    // Recovery has to run before the comparison, since a cut run may leave files half changed
    // until then.
    EXPECT_NE(RecoverChangeJournal(kClient), RecoveryResult::Failed);
    const Tree now = Client();
    if (now == repaired_) return true;
    EXPECT_EQ(now, planted_) << "neither as planted nor as repaired";
    return false;
  }

  TempDir dir;
  Tree repaired_, planted_, start_;
};

TEST_F(RepairSweep, AKillAtEveryCallLeavesTheBooksWhollyPlantedOrRepaired) {
  int planted = 0, repaired = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    RestoreTree(start_);
    // True means the run ended by itself: n has passed the last call, so this result is checked
    // and the sweep ends.
    if (RunKilledAt(n, [] { return Repair() == kBooksOk; })) {
      EXPECT_TRUE(WhollyPlantedOrRepaired());
      break;
    }
    (WhollyPlantedOrRepaired() ? repaired : planted)++;
  }
  // Both outcomes must occur, or the sweep could pass without a kill on either side of the change.
  EXPECT_GT(planted, 10);
  EXPECT_GT(repaired, 0);
}

TEST_F(RepairSweep, AFailureAtEveryCallLeavesTheBooksWhollyPlantedOrRepaired) {
  int failures = 0;
  for (FsCall kind : {FsCall::Open, FsCall::Read, FsCall::Write, FsCall::Sync, FsCall::Truncate, FsCall::Unlink,
                      FsCall::Size, FsCall::Lock}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(FsCallName(kind)) + " " + std::to_string(n));
      RestoreTree(start_);
      int code = 0;
      bool fired = false;
      {
        FaultyFileSystem faults;
        faults.FailNth(kind, n, EIO);
        code = Repair();
        // Read inside the block, because the faults end with it and recovery must then run without
        // them.
        fired = faults.Fired();
      }
      const bool whole = WhollyPlantedOrRepaired();
      if (code == kBooksOk) {
        EXPECT_TRUE(whole) << "said repaired, but is not";
      } else {
        ++failures;
      }
      // With three calls of a kind, n = 1 to 3 fire and n = 4 does not, which ends that kind.
      if (!fired) break;
    }
  }
  EXPECT_GT(failures, 5);
}

}  // namespace
