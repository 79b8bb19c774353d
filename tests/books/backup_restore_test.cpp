// journal-books backup and restore: a client with a closed period's archive
// goes into one file and comes back byte for byte; a damaged backup is
// refused, naming what fails, with nothing written anywhere; the backup only
// reads the client and never follows a link in it.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "books/run_books.h"
#include "modules/backup/backup_archive.h"
#include "modules/check/client_check.h"
#include "modules/close/period_close.h"
#include "modules/maintenance/maintenance_change.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/file_tree.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Used both as the client's directory, relative to the working directory, and as the client name
// expected in the manifest.
constexpr const char* kClient = "ACME";
// Lies beside the client directory, not in it, because an output inside the client is refused.
constexpr const char* kBackup = "acme.tar.zst";

// One member of a hand-made archive.
struct Member {
  // The defaults describe a regular file, so a path and its bytes are enough for an ordinary
  // member. A hard link keeps the type AE_IFREG and is told apart only by the flag.
  Member(std::string p, std::string b, unsigned t = AE_IFREG, std::string l = "", bool hard = false)
      : path(std::move(p)), bytes(std::move(b)), type(t), link(std::move(l)), hardLink(hard) {}
  std::string path;
  std::string bytes;
  // One of libarchive's AE_IF... file types; MakeArchive passes it on as it is, so a test can ask
  // for a device or a folder as easily as a file.
  unsigned type;
  std::string link;  // a symbolic or hard link's target
  bool hardLink;
};

// A tar archive compressed with zstd holding exactly these members.
std::string MakeArchive(const std::vector<Member>& members) {
  // Filled by the write callback below through its address, so it must outlive the archive handle;
  // it holds the complete archive only after archive_write_close.
  std::string out;
  archive* a = archive_write_new();
  archive_write_add_filter_zstd(a);
  archive_write_set_format_pax_restricted(a);
  // A last block size of 1 turns off padding, so the string ends where the compressed data ends.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open2(
      a, &out, nullptr,
      [](archive*, void* o, const void* d, size_t n) -> la_ssize_t {
        static_cast<std::string*>(o)->append(static_cast<const char*>(d), n);
        // Returning n tells libarchive that the whole block was taken.
        return static_cast<la_ssize_t>(n);
      },
      nullptr, nullptr);
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.path.c_str());
    archive_entry_set_filetype(e, m.type);
    archive_entry_set_perm(e, 0644);
    if (m.hardLink) archive_entry_set_hardlink(e, m.link.c_str());
    if (m.type == AE_IFLNK) archive_entry_set_symlink(e, m.link.c_str());
    // The header's size must agree with the data that follows it. Links, folders and devices carry
    // no data, so they get 0 even if the member was given bytes.
    archive_entry_set_size(e, m.type == AE_IFREG && !m.hardLink ? static_cast<la_int64_t>(m.bytes.size()) : 0);
    // A fatal assertion needs a function returning void, so a header that libarchive rejects is
    // recorded as a failure under its path and the loop goes on.
    EXPECT_EQ(archive_write_header(a, e), ARCHIVE_OK) << m.path;
    if (!m.bytes.empty() && m.type == AE_IFREG && !m.hardLink) archive_write_data(a, m.bytes.data(), m.bytes.size());
    archive_entry_free(e);
  }
  // Closing flushes what the zstd filter and the tar format still hold, including the end of the
  // archive. Reading the string before this would give a cut-off file.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// A client's books: the blank undo file a change leaves behind is the
// change journal's, and no backup takes it.
Tree BooksOf(const std::string& directory) { return TakeTree(directory, false); }

// The names whose entries differ between two trees, for a failure message.
std::string Differences(const Tree& a, const Tree& b) {
  // The first pass finds names that are missing from b or differ there, the second those only in
  // b, so a name is listed once. With a = {X:1, Y:1} and b = {X:2, Z:1} the result is "differing:
  // X Y Z".
  std::string names;
  for (const auto& [name, what] : a)
    if (!b.count(name) || b.at(name) != what) names += " " + name;
  for (const auto& [name, what] : b)
    if (!a.count(name)) names += " " + name;
  return "differing:" + names;
}

class BackupRestore : public ::testing::Test {
 protected:
  // Builds a client with both an archived period and an open one: F1 is entered and closed into
  // PERIOD-093026, then F2 is entered in the next period. The order matters, since a line added
  // before the close would be part of what is closed.
  void SetUp() override {
    ClientFixture c(kClient);
    ClientSetup setup;
    setup.periodEnd = "093026";
    setup.fiscalYearEnd = 1231;
    setup.firstIncomeAccount = "4000";
    setup.payablesFlag = 'N';
    setup.timeLogFlag = 'N';
    c.WriteClient(setup);
    // The figures balance: 12500 against -12500, the same amounts as F1's two lines, and 40000
    // against -40000.
    c.AddAccounts({AccountSetup{"1010", "Bank", true, "RA", 12500, 0, 0, 40000},
                   AccountSetup{"3900", "Retained Earnings", true, "RE", 0, 0, 0, -40000},
                   AccountSetup{"4010", "Fees", true, "RI", 0, -12500, 0, 0}});
    c.AddTransactions({{"GJ", "091526", "F1", "Fees", "1010", 12500}, {"GJ", "091526", "F1", "Fees", "4010", -12500}});
    // A fatal failure in SetUp keeps the test body from running, so no test works on a client
    // whose period was not closed.
    ASSERT_TRUE(ClosePeriod(ClientAccess::LockHeldByCaller(kClient)).change.Made());
    // These lines are added without the accounts' period totals being raised. The last test relies
    // on that: the 700 here is the 7.00 its two findings name.
    c.AddTransactions({{"GJ", "101026", "F2", "Fees", "1010", 700}, {"GJ", "101026", "F2", "Fees", "4010", -700}});
    // Later tests spell this folder name out in paths and in expected messages, so it has to
    // follow from the period end set above.
    ASSERT_TRUE(fs::is_directory("ACME/PERIOD-093026"));
  }

  // A fixture member, so it is made anew for each test and exists before SetUp writes the client
  // by its relative path.
  TempDir dir;
};

TEST_F(BackupRestore, ARestoredClientIsTheClientByteForByteArchivesIncluded) {
  // Taken before the backup runs, so the same tree serves twice: to show that the backup left the
  // client alone and that the restored copy equals it.
  const Tree client = BooksOf(kClient);
  BooksRun backup = Books({"backup", kClient, "--output", kBackup});
  ASSERT_EQ(backup.code, 0) << backup.err;
  // Entries left out of a backup are reported on the error stream, so an empty one here means that
  // nothing was skipped.
  EXPECT_EQ(backup.err, "");
  EXPECT_EQ(BooksOf(kClient), client) << "the backup wrote inside the client";
  BooksRun restore = Books({"restore", kBackup, "COPY"});
  ASSERT_EQ(restore.code, 0) << restore.err;
  EXPECT_EQ(BooksOf("COPY"), client) << Differences(BooksOf("COPY"), client);
  // Equal trees alone would not show that the archived period was compared at all; this makes sure
  // that its files are in the tree.
  EXPECT_NE(client.count("PERIOD-093026/GLTRAN"), 0u);
  // The file is a plain tar with zstd whose manifest comes first.
  BackupContents contents;
  std::string reason;
  ASSERT_TRUE(DecodeBackup(FileContents(kBackup), contents, reason)) << reason;
  EXPECT_EQ(contents.client, kClient);
}

TEST_F(BackupRestore, WithoutANameTheBackupIsNamedAfterTheClientAndTimeInTheWorkingDirectory) {
  BooksRun backup = Books({"backup", kClient});
  ASSERT_EQ(backup.code, 0) << backup.err;
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".zst") made.push_back(e.path().filename().string());
  // Fatal, because the checks below read made[0].
  ASSERT_EQ(made.size(), 1u);
  // The pattern text is used only for its length, 28 characters, while the prefix fixes the
  // client's name and the century. The digits of the date and time are not compared, since they
  // depend on when the test runs.
  EXPECT_TRUE(made[0].rfind("ACME-20", 0) == 0 && made[0].size() == std::string("ACME-yyyymmdd-hhmmss.tar.zst").size())
      << made[0];
  EXPECT_NE(backup.out.find(made[0]), std::string::npos);
}

TEST_F(BackupRestore, AnOutputInsideTheClientOrOneThatCannotBeWrittenIsRefusedAndLeavesNoFile) {
  const Tree before = TakeTree(".");
  // The third case names one of the client's own files, which a careless write would overwrite
  // with the backup; comparing trees shows that GLTRAN keeps its contents. The last case fails for
  // another reason, a folder that does not exist, and so has its own message.
  const std::pair<const char*, const char*> cases[] = {{"ACME/b.tar.zst", "nothing was written"},
                                                       {"ACME/PERIOD-093026/b.tar.zst", "nothing was written"},
                                                       {"ACME/GLTRAN", "nothing was written"},
                                                       {"NOWHERE/b.tar.zst", "cannot be written"}};
  for (const auto& [output, said] : cases) {
    SCOPED_TRACE(output);
    BooksRun backup = Books({"backup", kClient, "--output", output});
    EXPECT_EQ(backup.code, 1);
    EXPECT_NE(backup.err.find(said), std::string::npos) << backup.err;
    EXPECT_EQ(TakeTree("."), before);
  }
  // The default name lands in the working directory: inside the client when
  // the command runs there.
  fs::current_path(kClient);
  BooksRun backup = Books({"backup", "."});
  // Back to the starting directory before the tree is taken, so that its names are relative to the
  // same place as those in the earlier tree.
  fs::current_path("..");
  EXPECT_EQ(backup.code, 1);
  EXPECT_EQ(TakeTree("."), before);
}

// A disk that takes only part of the backup: the command fails, says so,
// and leaves no part of a file under the name or beside it. The file-size
// limit makes every write past 512 bytes fail for real.
TEST_F(BackupRestore, ABackupThatCannotBeWrittenWholeLeavesNoFile) {
  const Tree before = TakeTree(".");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
  // the write returns an error instead, which the command can then handle.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the saved values can be put
  // back without special rights.
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  BooksRun backup = Books({"backup", kClient, "--output", kBackup});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // The limit and the handler are restored before the results are checked, so the test's own
  // output is not subject to the 512 bytes.
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(backup.code, 1);
  EXPECT_NE(backup.err.find("nothing was written"), std::string::npos) << backup.err;
  // The whole working directory is compared, not just the requested name, so a partial file left
  // under a temporary name would show too.
  EXPECT_EQ(TakeTree("."), before);
}

TEST_F(BackupRestore, LinksAndForeignFoldersInTheClientAreLeftOutAndSaid) {
  // Stands outside the client with a text that can be recognised, so that its bytes would give
  // away a link that was followed.
  WriteFileBytes("secret.txt", "not the client's\n");
  // A relative link target is resolved from the folder holding the link, so this one leads out of
  // ACME to the file just written.
  fs::create_symlink("../secret.txt", "ACME/NOTES.TXT");
  fs::create_symlink("../secret.txt", "ACME/PERIOD-093026/EXTRA");
  fs::create_directories("ACME/drafts");
  WriteFileBytes("ACME/drafts/a.txt", "draft\n");
  BooksRun backup = Books({"backup", kClient, "--output", kBackup});
  // Leaving entries out is a warning, not a failure: the exit code stays 0 and the error stream
  // names what was skipped.
  ASSERT_EQ(backup.code, 0) << backup.err;
  EXPECT_NE(backup.err.find("NOTES.TXT is a link"), std::string::npos) << backup.err;
  EXPECT_NE(backup.err.find("PERIOD-093026/EXTRA is a link"), std::string::npos) << backup.err;
  EXPECT_NE(backup.err.find("drafts is a folder"), std::string::npos) << backup.err;
  BackupContents contents;
  std::string reason;
  ASSERT_TRUE(DecodeBackup(FileContents(kBackup), contents, reason)) << reason;
  for (const BackupFile& f : contents.files) {
    EXPECT_NE(f.name, "NOTES.TXT");
    EXPECT_EQ(f.name.find("drafts"), std::string::npos);
    // Searches the contents as well as the names, so the outside text is found under whatever name
    // it might have been stored.
    EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()).find("not the client's"), std::string::npos);
  }
}

TEST_F(BackupRestore, TheLockFileWithItsHolderIsNoPartOfTheBackup) {
  WriteFileBytes("ACME/CLIENT.LCK", "user clerk\nmachine front-desk\nprocess 4242\n");
  // The archived period gets a lock file too, as leaving one out only at the top level would not
  // be enough.
  WriteFileBytes("ACME/PERIOD-093026/CLIENT.LCK", "user clerk\nmachine front-desk\nprocess 4243\n");
  BooksRun backup = Books({"backup", kClient, "--output", kBackup});
  ASSERT_EQ(backup.code, 0) << backup.err;
  BackupContents contents;
  std::string reason;
  ASSERT_TRUE(DecodeBackup(FileContents(kBackup), contents, reason)) << reason;
  // Without this the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(contents.files.empty());
  // Searches within the name rather than comparing it whole, so PERIOD-093026/CLIENT.LCK is caught
  // as well.
  for (const BackupFile& f : contents.files) EXPECT_EQ(f.name.find("CLIENT.LCK"), std::string::npos) << f.name;
  ASSERT_EQ(Books({"restore", kBackup, "COPY"}).code, 0);
  EXPECT_FALSE(fs::exists("COPY/CLIENT.LCK"));
}

TEST_F(BackupRestore, ADamagedBackupIsRefusedNamingWhatFailsAndNothingIsWritten) {
  ASSERT_EQ(Books({"backup", kClient, "--output", kBackup}).code, 0);
  const std::string good = FileContents(kBackup);
  BackupContents contents;
  std::string reason;
  ASSERT_TRUE(DecodeBackup(good, contents, reason)) << reason;
  // Encoded from the undamaged contents and reused in most cases. A case that changes a file's
  // bytes therefore still carries the manifest entry of the original file, and the two disagree.
  const std::string manifest = EncodeBackupManifest(contents);
  // The good archive's members, to be changed one way per case.
  auto members = [&] {
    // The manifest goes first because a restore refuses an archive in which another member
    // precedes it. Each call builds a new list, so the damage done by one case does not reach the
    // next.
    std::vector<Member> m{Member(kBackupManifestName, manifest)};
    for (const BackupFile& f : contents.files)
      m.emplace_back("client/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
    return m;
  };
  // Returns a reference into the list, so a case can alter or replace the member in place; adding
  // members afterwards may make that reference invalid.
  auto find = [](std::vector<Member>& m, const std::string& path) -> Member& {
    for (Member& x : m)
      if (x.path == path) return x;
    // An unknown path fails the test, but a reference must still be returned, so the first member
    // stands in.
    ADD_FAILURE() << path;
    return m[0];
  };
  struct Case {
    const char* what;
    // A function rather than finished bytes, so that an archive is built only when the loop
    // reaches its case. The lambdas refer to locals of this test and must not outlive it.
    std::function<std::string()> archive;
    std::string named;  // what the refusal must name
  };
  const std::vector<Case> cases = {
      {"a flipped byte in a file",
       [&] {
         auto m = members();
         // Flipping one bit leaves the file's length as it was, so a comparison of sizes could not
         // find the damage. Index 70 has to lie within GLCOA's bytes.
         find(m, "client/GLCOA").bytes[70] ^= 0x01;
         return MakeArchive(m);
       },
       "GLCOA does not match"},
      {"a flipped byte in an archived period's file",
       [&] {
         auto m = members();
         find(m, "client/PERIOD-093026/GLTRAN").bytes[5] ^= 0x40;
         return MakeArchive(m);
       },
       "PERIOD-093026/GLTRAN does not match"},
      {"a flipped byte of the compressed file", [&] { std::string b = good; b[b.size() / 2] ^= 0x10; return b; }, ""},
      {"a file missing",
       [&] {
         auto m = members();
         // Only the member goes; the manifest still lists GLTRAN.CTL, and that is what the refusal
         // reports.
         m.erase(std::find_if(m.begin(), m.end(), [](const Member& x) { return x.path == "client/GLTRAN.CTL"; }));
         return MakeArchive(m);
       },
       "GLTRAN.CTL, named in the manifest, is missing"},
      {"a truncated archive", [&] { return good.substr(0, good.size() * 2 / 3); }, "cut short"},
      {"a name with ../",
       [&] {
         auto m = members();
         m.emplace_back("client/../EVIL", "x");
         return MakeArchive(m);
       },
       "client/../EVIL is a name outside the client"},
      {"an absolute name",
       [&] {
         auto m = members();
         // Inserted at position 1, after the manifest, so that the refusal is about the name and
         // not about the order.
         m.insert(m.begin() + 1, Member("/EVIL", "x"));
         return MakeArchive(m);
       },
       "/EVIL is a name outside the client"},
      {"a symbolic link",
       [&] {
         auto m = members();
         // Put in the place of the real member under the same name, so the set of names still
         // matches the manifest and only the member's kind is wrong.
         find(m, "client/GLCOA") = Member("client/GLCOA", "", AE_IFLNK, "../../outside");
         return MakeArchive(m);
       },
       "client/GLCOA is not a plain file"},
      {"a hard link",
       [&] {
         auto m = members();
         // The entry's type is still a regular file here, so a reader that looked at the type
         // alone would miss the link.
         find(m, "client/GLCOA") = Member("client/GLCOA", "", AE_IFREG, "client/CLIENT", true);
         return MakeArchive(m);
       },
       "client/GLCOA is not a plain file"},
      {"a device",
       [&] {
         auto m = members();
         m.emplace_back("client/TTY", "", AE_IFCHR);
         return MakeArchive(m);
       },
       "client/TTY is not a plain file"},
      {"a name given twice",
       [&] {
         auto m = members();
         // Passing an element of the vector to its own push_back is allowed by the standard
         // library, even when the vector has to grow.
         m.push_back(find(m, "client/CLIENT"));
         return MakeArchive(m);
       },
       "CLIENT is given twice"},
      {"a file the manifest does not name",
       [&] {
         auto m = members();
         m.emplace_back("client/EXTRA.FIL", "x");
         return MakeArchive(m);
       },
       "EXTRA.FIL is in the archive but not in its manifest"},
      {"a file added when the backup was packed again by tar, folders and all",
       [&] {
         auto m = members();
         // Folder entries for the client and its period are accepted in a repacked backup. This
         // case shows that accepting them does not let an unlisted file through.
         m.insert(m.begin() + 1, Member("client/", "", AE_IFDIR));
         m.insert(m.begin() + 2, Member("client/PERIOD-093026/", "", AE_IFDIR));
         m.emplace_back("client/EXTRA.FIL", "x");
         return MakeArchive(m);
       },
       "EXTRA.FIL is in the archive but not in its manifest"},
      {"a folder no backup makes",
       [&] {
         auto m = members();
         // Only the folders a backup's own files lie in are tolerated; NOTES holds none of them,
         // so its entry is refused like a device or a link.
         m.emplace_back("client/NOTES/", "", AE_IFDIR);
         return MakeArchive(m);
       },
       "client/NOTES/ is not a plain file"},
      {"a manifest, sealed, that names no CLIENT",
       [&] {
         // The manifest is encoded again after CLIENT is removed, so its seal and its list agree
         // with the members. The absence of CLIENT is then the only thing left to refuse.
         BackupContents without = contents;
         std::erase_if(without.files, [](const BackupFile& f) { return f.name == "CLIENT"; });
         std::vector<Member> m{Member(kBackupManifestName, EncodeBackupManifest(without))};
         for (const BackupFile& f : without.files)
           m.emplace_back("client/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
         return MakeArchive(m);
       },
       "names no CLIENT file"},
      {"a sealed manifest promising more than a backup holds",
       [&] {
         // Written by hand, because contents of this size could not sensibly be held in memory.
         // The count of 6 is CLIENT plus BIG0 to BIG4, and the archive contains the manifest
         // alone, so the refusal has to come from the promised sizes.
         std::string text = std::string(kBackupManifestHead) + "\nclient ACME\ntaken " + contents.taken + "\nfiles 6\n" +
                            "file 302 " + std::string(64, 'b') + " CLIENT\n";
         for (int i = 0; i < 5; ++i)
           text += "file " + std::to_string(kMaxBackupFile) + " " + std::string(64, 'a') + " BIG" + std::to_string(i) + "\n";
         // The seal is the SHA-256 of all the text before the end line, so it must be computed
         // last; a line added after it would make the manifest count as damaged instead.
         text += "end " + Sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) + "\n";
         return MakeArchive({Member(kBackupManifestName, text)});
       },
       "come to more than the 4 GiB a backup may hold"},
      {"one name spelled two ways, each sealed in the manifest",
       [&] {
         BackupContents twice = contents;
         BackupFile other;
         for (const BackupFile& f : twice.files)
           if (f.name == "CLIENT") other = f;
         // Differs from CLIENT only in case. Where a file system ignores case, the two would be
         // one file and the second would overwrite the first.
         other.name = "client";
         other.bytes.assign({'x'});
         twice.files.push_back(other);
         std::vector<Member> m{Member(kBackupManifestName, EncodeBackupManifest(twice))};
         for (const BackupFile& f : twice.files)
           m.emplace_back("client/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
         return MakeArchive(m);
       },
       "names CLIENT and client, one file name spelled two ways"},
      {"a changed manifest",
       [&] {
         auto m = members();
         std::string& text = m[0].bytes;
         // The offset 7 skips "client " and lands on the A, so the line becomes "client XCME"
         // while the seal still belongs to the old text.
         text[text.find("client ACME") + 7] = 'X';
         return MakeArchive(m);
       },
       "BACKUP-MANIFEST is damaged"},
      {"no manifest",
       [&] {
         auto m = members();
         // With the manifest gone, a client file is the first member, hence a message about order
         // rather than about a missing manifest.
         m.erase(m.begin());
         return MakeArchive(m);
       },
       "comes before the manifest"},
  };
  // A control: it shows that the good backup restores, so the refusals below are due to the
  // damage. The copy is removed so that it is not part of the tree compared afterwards.
  ASSERT_EQ(Books({"restore", kBackup, "SOUND"}).code, 0) << "the undamaged archive restores";
  fs::remove_all("SOUND");
  const Tree before = TakeTree(".");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("damaged.tar.zst", c.archive());
    // Taken after the damaged archive is written, so the archive itself is no difference and
    // anything else that appears is.
    const Tree withArchive = TakeTree(".");
    // Each archive is tried against a new name and against the existing client with --replace,
    // where a late refusal could already have moved or altered the books.
    for (const bool replace : {false, true}) {
      std::vector<std::string> args = {"restore", "damaged.tar.zst", replace ? kClient : "NEWCLIENT"};
      if (replace) args.push_back("--replace");
      BooksRun run = Books(args);
      EXPECT_EQ(run.code, 1);
      EXPECT_NE(run.err.find("damaged.tar.zst cannot be restored"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("Nothing was written"), std::string::npos) << run.err;
      EXPECT_EQ(TakeTree("."), withArchive);
    }
    fs::remove("damaged.tar.zst");
  }
  // Compared once more after the loop, with the last damaged archive removed, against the tree
  // from before the first case.
  EXPECT_EQ(TakeTree("."), before);
}

TEST_F(BackupRestore, AnExistingClientIsReplacedOnlyWithReplaceAndKeptBesideIt) {
  ASSERT_EQ(Books({"backup", kClient, "--output", kBackup}).code, 0);
  const Tree backedUp = BooksOf(kClient);
  // Makes the live client differ from the backup, so that a refused restore and a completed one
  // leave different trees. The assertion below confirms that they do differ.
  ClientFixture(kClient).AddTransactions({{"GJ", "101226", "F3", "Fees", "1010", 100}});
  const Tree changed = BooksOf(kClient);
  ASSERT_NE(changed, backedUp);
  BooksRun refused = Books({"restore", kBackup, kClient});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("ACME exists already; give --replace"), std::string::npos) << refused.err;
  EXPECT_EQ(BooksOf(kClient), changed);
  // The archived period counts as a client directory too, so a target beneath it is refused as one
  // directly in ACME is.
  for (const char* inside : {"ACME/INNER", "ACME/PERIOD-093026/INNER"}) {
    BooksRun nested = Books({"restore", kBackup, inside});
    EXPECT_EQ(nested.code, 1) << inside;
    EXPECT_NE(nested.err.find("a client is not restored inside a client"), std::string::npos) << nested.err;
  }
  EXPECT_EQ(BooksOf(kClient), changed);
  fs::create_symlink(kClient, "LINKED");
  // Refused even with --replace: a link to a client is not taken for the client, and ACME behind
  // it must stay as changed.
  BooksRun linked = Books({"restore", kBackup, "LINKED", "--replace"});
  EXPECT_EQ(linked.code, 1);
  EXPECT_NE(linked.err.find("LINKED is a link"), std::string::npos) << linked.err;
  EXPECT_EQ(BooksOf(kClient), changed);

  BooksRun replaced = Books({"restore", kBackup, kClient, "--replace"});
  ASSERT_EQ(replaced.code, 0) << replaced.err;
  EXPECT_EQ(BooksOf(kClient), backedUp);
  std::string kept;
  // The full name is not known beforehand, so the folder is found by its prefix; the output must
  // then name exactly this folder.
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().rfind("ACME.before-restore-", 0) == 0) kept = e.path().filename().string();
  ASSERT_FALSE(kept.empty());
  // The replaced client is kept with the entry made after the backup, so work the backup does not
  // hold can still be recovered.
  EXPECT_EQ(BooksOf(kept), changed);
  EXPECT_NE(replaced.out.find("kept as " + kept), std::string::npos) << replaced.out;
}

TEST_F(BackupRestore, ABackupPackedAgainByTarWithItsFoldersRestoresWhole) {
  ASSERT_EQ(Books({"backup", kClient, "--output", kBackup}).code, 0);
  BackupContents contents;
  std::string reason;
  ASSERT_TRUE(DecodeBackup(FileContents(kBackup), contents, reason)) << reason;
  // As tar lays out what it packs: each folder before the files in it.
  std::vector<Member> m{Member(kBackupManifestName, EncodeBackupManifest(contents)), Member("client", "", AE_IFDIR)};
  bool periodFolder = false;
  for (const BackupFile& f : contents.files) {
    // Adds the folder's entry just before the first file in it and the flag keeps it from being
    // added again. The folder "client" above has no final slash and this one has, so both
    // spellings are tried.
    if (!periodFolder && f.name.rfind("PERIOD-093026/", 0) == 0) {
      m.emplace_back("client/PERIOD-093026/", "", AE_IFDIR);
      periodFolder = true;
    }
    m.emplace_back("client/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
  }
  // Makes sure that a period folder entry really went into the archive; otherwise the test would
  // pass without trying one.
  ASSERT_TRUE(periodFolder);
  WriteFileBytes("repacked.tar.zst", MakeArchive(m));
  BooksRun restore = Books({"restore", "repacked.tar.zst", "COPY"});
  ASSERT_EQ(restore.code, 0) << restore.err;
  // The hand-made members are all 0644: the names and bytes are compared.
  auto bytesOf = [](Tree tree) {
    // Drops the permissions from a file's entry: the search for a blank starts at 5, just after
    // "file ", so "file 644 abc" becomes "abc". The tree is taken by value, so the caller's copy
    // keeps its permissions.
    for (auto& [name, what] : tree)
      if (what.rfind("file ", 0) == 0) what = what.substr(what.find(' ', 5) + 1);
    return tree;
  };
  EXPECT_EQ(bytesOf(BooksOf("COPY")), bytesOf(BooksOf(kClient))) << Differences(BooksOf("COPY"), BooksOf(kClient));
}

TEST_F(BackupRestore, AFolderThatHoldsNoClientOrAnAmbiguousOneIsNeitherBackedUpNorReplaced) {
  ASSERT_EQ(Books({"backup", kClient, "--output", kBackup}).code, 0);
  fs::create_directory("EMPTY");
  fs::create_directory("DOCS");
  WriteFileBytes("DOCS/letter.txt", "kept as it is\n");
  fs::copy("ACME", "TWICE", fs::copy_options::recursive);
  // Beside the copied GLCOA this makes two names that differ only in case, which needs a file
  // system that tells them apart.
  WriteFileBytes("TWICE/glcoa", "another chart\n");
  // Taken once for the whole loop: since no case may write anything, the same tree holds after
  // each of them.
  const Tree before = TakeTree(".");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"backup", "EMPTY", "--output", "empty.tar.zst"}, "EMPTY is no client directory (it holds no CLIENT file)"},
      {{"backup", "DOCS"}, "DOCS is no client directory (it holds no CLIENT file)"},
      {{"backup", "TWICE", "--output", "twice.tar.zst"},
       "TWICE holds GLCOA and glcoa, one file name spelled two ways"},
      {{"restore", kBackup, "DOCS", "--replace"},
       "DOCS exists and is no client directory (it holds no CLIENT file), so it is not replaced"},
      {{"restore", kBackup, "EMPTY", "--replace"},
       "EMPTY exists and is no client directory (it holds no CLIENT file), so it is not replaced"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += (line.empty() ? "" : " ") + arg;
    SCOPED_TRACE(line);
    BooksRun run = Books(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // The exit code is not the only sign of success a user sees, so the output must not claim a
    // backup or a restore either.
    EXPECT_EQ(run.out.find("backed up"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("restored"), std::string::npos) << run.out;
    EXPECT_EQ(TakeTree("."), before);
  }
}

TEST_F(BackupRestore, ADirectoryWrittenWithAFinalSlashIsTheClientItselfAndAClientAboveIsNamedPlainly) {
  ASSERT_EQ(Books({"backup", kClient, "--output", kBackup}).code, 0);
  // Entered after the backup, so a replacement that really happened can be told from one that did
  // nothing.
  ClientFixture(kClient).AddTransactions({{"GJ", "101226", "F3", "Fees", "1010", 100}});
  const Tree changed = BooksOf(kClient);
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // In std::filesystem the parent of "ACME/" is "ACME", so a plain look at the parent would take
  // the client for a directory inside itself. The first two cases must therefore get the message
  // for an existing client, the other two the one for a nested target, naming the nearest client
  // directory above.
  const Case refusals[] = {
      {{"restore", kBackup, "ACME/"}, "ACME/ exists already; give --replace"},
      {{"restore", kBackup, "ACME//"}, "ACME// exists already; give --replace"},
      {{"restore", kBackup, "ACME/INNER"}, "ACME/INNER would be inside the client directory ACME, and"},
      {{"restore", kBackup, "ACME/PERIOD-093026/INNER"},
       "ACME/PERIOD-093026/INNER would be inside the client directory ACME/PERIOD-093026, and"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.args[2]);
    BooksRun run = Books(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(BooksOf(kClient), changed);
  }
  BooksRun replaced = Books({"restore", kBackup, "ACME/", "--replace"});
  ASSERT_EQ(replaced.code, 0) << replaced.err;
  EXPECT_NE(BooksOf(kClient), changed);
  // Would exist if the final slash had made the restore put the client into ACME rather than in
  // its place.
  EXPECT_FALSE(fs::exists("ACME/ACME"));
}

// A closed period's archive is kept as the close left it: a command that
// would change it is refused before it makes even the lock's file there.
TEST_F(BackupRestore, ACommandThatWouldChangeAClosedPeriodsArchiveLeavesNoFileInIt) {
  ASSERT_EQ(Books({"backup", kClient, "--output", kBackup}).code, 0);
  // The rows and the map name accounts the client has, so the import is meant to be refused for
  // its target and not for its input.
  WriteFileBytes("rows.csv", "Date,Description,Amount\n09/20/2026,Fee,1.00\n");
  WriteFileBytes("rows.map", "date = Date\ndescription = Description\namount = Amount\nbank-account = 1010\n"
                             "default = 4010\n");
  const std::string archive = "ACME/PERIOD-093026";
  // Four commands that write to the directory they are given, each with the archive in the
  // client's place; the confirming options are included so that a missing confirmation is not the
  // reason for stopping.
  const std::vector<std::vector<std::string>> commands = {
      {"restore", kBackup, archive, "--replace"},
      {"repair", archive, "--yes"},
      {"close", archive},
      {"import", archive, "rows.csv", "--map", "rows.map"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    // Taken anew for each command, so a change is charged to the command that made it.
    const Tree before = TakeTree(archive);
    BooksRun run = Books(args);
    // Any failing code will do here, as the commands need not share one; the message is what must
    // be the same.
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.err.find("is the archive of a closed period"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(archive + "/CLIENT.LCK"));
    EXPECT_EQ(TakeTree(archive), before);
  }
}

TEST_F(BackupRestore, TheCheckRunsAfterARestoreAndItsFindingsAreShown) {
  // The fixture writes lines without their accounts' totals: the backup
  // keeps the disagreement as it is, and the check reports it once the
  // client is back.
  ASSERT_EQ(CheckClient(kClient).size(), 2u);
  ASSERT_EQ(Books({"backup", kClient, "--output", kBackup}).code, 0);
  BooksRun restore = Books({"restore", kBackup, "COPY"});
  // Findings do not make the restore fail: the client is back as it was backed up, and the exit
  // code stays 0.
  ASSERT_EQ(restore.code, 0) << restore.err;
  // The 700 of F2 appears as 7.00 and -7.00 against totals of 0.00. Records 1 and 3 are the places
  // of 1010 and 4010 in the order SetUp adds the accounts.
  EXPECT_NE(restore.out.find("check finds 2 findings:\n"
                             "GLCOA: account 1010 (record 1) holds period debits of 0.00 but the period's lines "
                             "give 7.00.\n"
                             "GLCOA: account 4010 (record 3) holds period credits of 0.00 but the period's lines "
                             "give -7.00.\n"),
            std::string::npos)
      << restore.out;
}

}  // namespace
