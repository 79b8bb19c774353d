#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "records/file_transaction.h"
#include "records/record_file.h"
#include "support/temp_dir.h"
#include "ui/commands/guarded_suite_modules.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Records whether the undo file was there when a module was called.
class WatchingModules : public SuiteModules {
 public:
  void PRNTJRNL(std::string&, std::string&) override { sawUndoFile = Exists("CL/POSTING.JNL"); }
  void COAMAINTENANCE(std::string&, std::int16_t&) override { sawUndoFile = Exists("CL/POSTING.JNL"); }
  bool sawUndoFile = true;
};

}  // namespace

// The suite's other modules never find this program's undo file: the one
// kept blank between changes is removed before each call.
TEST(GuardedSuiteModules, ModulesNeverSeeTheUndoFile) {
  TempDir dir;
  ::mkdir("CL", 0777);
  {
    FileTransaction change("CL");
    RecordFile file;
    ASSERT_TRUE(file.Open(change, "CL\\GLTRAN.", 54, ShareMode::AllowRead));
    std::uint8_t record[54] = {'G', 'E', 'N'};
    ASSERT_TRUE(file.Write(1, record));
    ASSERT_TRUE(change.Commit());
  }
  ASSERT_TRUE(Exists("CL/POSTING.JNL"));  // kept for the next change

  WatchingModules modules;
  GuardedSuiteModules guarded(modules, "CL");
  std::string client = "CL", code = "FJP";
  guarded.PRNTJRNL(client, code);
  EXPECT_FALSE(modules.sawUndoFile);

  // The next change makes a new one, and the next call removes it again.
  {
    FileTransaction change("CL");
    RecordFile file;
    ASSERT_TRUE(file.Open(change, "CL\\GLTRAN.", 54, ShareMode::AllowRead));
    std::uint8_t record[54] = {'P', 'A', 'D', 'J'};
    ASSERT_TRUE(file.Write(2, record));
    ASSERT_TRUE(change.Commit());
  }
  ASSERT_TRUE(Exists("CL/POSTING.JNL"));
  modules.sawUndoFile = true;
  std::int16_t option = 0;
  guarded.COAMAINTENANCE(client, option);
  EXPECT_FALSE(modules.sawUndoFile);
}
