// A change that makes or takes away a subdirectory of the client with its
// files: the undo file's third version, what recovery does with each kind
// after a crash, and that nothing it did not make is removed, nor any link
// followed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/change_recovery.h"
#include "records/file_transaction.h"
#include "records/record_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const char* const kClient = "CL";

Bytes B(const std::string& text) { return {text.begin(), text.end()}; }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

UndoPlan::Subdirectory Sub(const std::string& name, bool removed, std::vector<std::pair<std::string, std::string>> files) {
  UndoPlan::Subdirectory sub{name, removed, {}};
  for (auto& [file, text] : files) {
    Bytes bytes = B(text);
    UndoPlan::Subdirectory::Entry e{file, static_cast<std::int64_t>(bytes.size()), ContentCheck(bytes.data(), bytes.size())};
    if (removed) e.bytes = bytes;
    sub.entries.push_back(e);
  }
  return sub;
}

// An undo file left by a change that was under way: GLTRAN grew from "old"
// and the subdirectory was being made or taken away.
void LeavePendingUndo(const UndoPlan::Subdirectory& sub) {
  UndoPlan plan;
  plan.knowsNewBytes = true;
  UndoPlan::File gltran{"GLTRAN", false, 3, {}, 6, {}};
  std::uint64_t fnv = 1469598103934665603ull;  // 64-bit FNV-1a of "new", the check of a written range
  for (char c : std::string("new")) fnv = (fnv ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
  gltran.written.push_back({3, 3, fnv});
  plan.files.push_back(gltran);
  plan.subdirectories.push_back(sub);
  Bytes bytes = EncodeUndoPlan(plan);
  std::ofstream(std::string(kClient) + "/" + kChangeJournalName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(SubdirectoryUndo, TheThirdVersionIsWrittenOnlyWithSubdirectoriesAndDecodesWhole) {
  UndoPlan plan;
  plan.knowsNewBytes = true;
  plan.files.push_back({"GLTRAN", false, 10, {{0, Bytes(4, 'a')}}, 12, {{0, 4, 99}}});
  Bytes second = EncodeUndoPlan(plan);
  EXPECT_EQ(std::string(second.begin() + 24, second.begin() + 32), "JPUNDO02");

  plan.subdirectories = {Sub("PERIOD-113026", false, {{"CLIENT", "abc"}, {"MANIFEST", "m"}}),
                         Sub("PERIOD-103126", true, {{"GLTRAN", "old lines"}})};
  Bytes third = EncodeUndoPlan(plan);
  EXPECT_EQ(std::string(third.begin() + 24, third.begin() + 32), "JPUNDO03");
  UndoPlan back;
  ASSERT_TRUE(DecodeUndoPlan(third.data(), third.size(), back));
  ASSERT_EQ(back.subdirectories.size(), 2u);
  EXPECT_EQ(back.subdirectories[0].name, "PERIOD-113026");
  EXPECT_FALSE(back.subdirectories[0].removed);
  ASSERT_EQ(back.subdirectories[0].entries.size(), 2u);
  EXPECT_EQ(back.subdirectories[0].entries[1].name, "MANIFEST");
  EXPECT_EQ(back.subdirectories[0].entries[0].size, 3);
  EXPECT_TRUE(back.subdirectories[0].entries[0].bytes.empty());
  EXPECT_TRUE(back.subdirectories[1].removed);
  EXPECT_EQ(back.subdirectories[1].entries[0].bytes, B("old lines"));
  EXPECT_EQ(back.files.size(), 1u);

  // A name that leaves the client directory, or one cut off, is no undo file.
  for (const char* bad : {"..", "A/B", ""}) {
    UndoPlan hostile = plan;
    hostile.subdirectories[0].name = bad;
    Bytes bytes = EncodeUndoPlan(hostile);
    EXPECT_FALSE(DecodeUndoPlan(bytes.data(), bytes.size(), back)) << bad;
    hostile = plan;
    hostile.subdirectories[1].entries[0].name = bad;
    bytes = EncodeUndoPlan(hostile);
    EXPECT_FALSE(DecodeUndoPlan(bytes.data(), bytes.size(), back)) << bad;
  }
}

// A kill part way through making the subdirectory: recovery removes the
// files the change named and then the directory, but a file it did not
// make stays, and so does the directory holding it.
TEST(SubdirectoryUndo, RecoveryRemovesOnlyWhatTheChangeMade) {
  TempDir dir;
  fs::create_directory(kClient);
  WriteText("CL/GLTRAN", "oldne");  // half of "new" written
  fs::create_directory("CL/ARCHIVE");
  WriteText("CL/ARCHIVE/CLIENT", "ab");  // cut while written
  LeavePendingUndo(Sub("ARCHIVE", false, {{"CLIENT", "abc"}, {"GLTRAN", "lines"}}));
  ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
  EXPECT_EQ(Read("CL/GLTRAN"), "old");
  EXPECT_FALSE(fs::exists(fs::symlink_status("CL/ARCHIVE")));

  // The same with a file of the user's in it.
  WriteText("CL/GLTRAN", "oldne");
  fs::create_directory("CL/ARCHIVE");
  WriteText("CL/ARCHIVE/CLIENT", "abc");
  WriteText("CL/ARCHIVE/notes.txt", "mine");
  LeavePendingUndo(Sub("ARCHIVE", false, {{"CLIENT", "abc"}, {"GLTRAN", "lines"}}));
  ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
  EXPECT_FALSE(fs::exists("CL/ARCHIVE/CLIENT"));
  EXPECT_EQ(Read("CL/ARCHIVE/notes.txt"), "mine");

  // A link under the name is never followed: what it points at stays.
  fs::remove_all("CL/ARCHIVE");
  fs::create_directory("OUTSIDE");
  WriteText("OUTSIDE/CLIENT", "abc");
  fs::create_directory_symlink("../OUTSIDE", "CL/ARCHIVE");
  WriteText("CL/GLTRAN", "oldne");
  LeavePendingUndo(Sub("ARCHIVE", false, {{"CLIENT", "abc"}}));
  ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
  EXPECT_EQ(Read("OUTSIDE/CLIENT"), "abc");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("CL/ARCHIVE")));
}

// A kill part way through taking a subdirectory away: recovery makes it
// again with every file as it was; once it is wholly gone and the other
// files hold the new bytes, the change is kept.
TEST(SubdirectoryUndo, RecoveryPutsBackWhatTheChangeTookAwayOrKeepsAWholeChange) {
  TempDir dir;
  fs::create_directory(kClient);
  WriteText("CL/GLTRAN", "oldnew");
  fs::create_directory("CL/ARCHIVE");
  WriteText("CL/ARCHIVE/GLCOA", "chart");  // CLIENT already removed
  LeavePendingUndo(Sub("ARCHIVE", true, {{"CLIENT", "settings"}, {"GLCOA", "chart"}}));
  ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::RolledBack);
  EXPECT_EQ(Read("CL/GLTRAN"), "old");
  EXPECT_EQ(Read("CL/ARCHIVE/CLIENT"), "settings");
  EXPECT_EQ(Read("CL/ARCHIVE/GLCOA"), "chart");
  EXPECT_EQ(fs::status("CL/ARCHIVE/CLIENT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  fs::remove_all("CL/ARCHIVE");
  WriteText("CL/GLTRAN", "oldnew");
  LeavePendingUndo(Sub("ARCHIVE", true, {{"CLIENT", "settings"}}));
  ASSERT_EQ(RecoverChangeJournal(kClient), RecoveryResult::Finished);
  EXPECT_EQ(Read("CL/GLTRAN"), "oldnew");
  EXPECT_FALSE(fs::exists("CL/ARCHIVE"));
}

// Through a transaction: the subdirectory appears with the change, in the
// order given; a name already taken fails the whole change and is left as
// it was.
TEST(SubdirectoryUndo, ATransactionMakesAndTakesAwayASubdirectoryWithItsOtherChanges) {
  TempDir dir;
  fs::create_directory(kClient);
  WriteText("CL/GLTRAN", "old");
  auto change = [](bool removed) {
    FileTransaction t(kClient);
    RecordFile lines;
    EXPECT_TRUE(lines.Open(t, "CL\\GLTRAN", 1, ShareMode::AllowRead));
    EXPECT_TRUE(lines.WriteRange(1, 3, reinterpret_cast<const std::uint8_t*>(removed ? "old" : "new")));
    lines.Close();
    std::vector<FileTransaction::SubdirectoryFile> files = {{"CLIENT", B("abc")}, {"MANIFEST", B("m")}};
    EXPECT_TRUE(removed ? t.RemoveSubdirectory("ARCHIVE", files) : t.MakeSubdirectory("ARCHIVE", files));
    bool made = t.Commit();
    return std::make_pair(made, t.Failure().Describe());
  };
  ASSERT_TRUE(change(false).first);
  EXPECT_EQ(Read("CL/GLTRAN"), "new");
  EXPECT_EQ(Read("CL/ARCHIVE/CLIENT"), "abc");
  EXPECT_EQ(Read("CL/ARCHIVE/MANIFEST"), "m");
  ASSERT_TRUE(change(true).first);
  EXPECT_EQ(Read("CL/GLTRAN"), "old");
  EXPECT_FALSE(fs::exists("CL/ARCHIVE"));

  WriteText("CL/ARCHIVE", "the user's file");
  auto [made, why] = change(false);
  EXPECT_FALSE(made);
  EXPECT_NE(why.find("ARCHIVE"), std::string::npos) << why;
  EXPECT_EQ(Read("CL/GLTRAN"), "old");
  EXPECT_EQ(Read("CL/ARCHIVE"), "the user's file");
  EXPECT_FALSE(HasPendingUndo(kClient));
}

}  // namespace
