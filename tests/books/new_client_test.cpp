// journal-books new and the client set-up behind it: the CLIENT bytes, the
// empty files and the starter chart as the program reads them, the
// refusals, and the settings rewrite that keeps every other byte.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstring>

#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "ledger/coa_record.h"
#include "modules/check/client_check.h"
#include "modules/client/client_creation.h"
#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "run_books.h"
#include "session/client_file.h"
#include "session/client_lock.h"
#include "session/posting_session.h"
#include "store/start_up.h"
#include "support/journal_files.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

namespace {

// True for a directory as well as a file, since stat does not tell them apart here. Any failure of
// stat counts as absent, so a false can also mean a path that could not be reached.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The base arguments make a complete, valid command, so what a test sees comes from its extras.
// The extras go at the very end, which is why a lone --first-income truly has no value after it.
std::vector<std::string> NewArgs(std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"new", "ACME", "--name", "Acme Consulting", "--period-end", "013127",
                                   "--fiscal-year-end", "0630"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(NewClient, WritesClientFilesAndTheStandardChartAsTheProgramReadsThem) {
  TempDir dir;
  // Two of the three switches are asked for. In the bytes below they give the two Y flags, and the
  // one left out gives the N.
  BooksRun run = Books(NewArgs({"--payables", "--time-log"}));
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_NE(run.out.find("journal-posting 01ACME"), std::string::npos);

  // CLIENT: the fields at their places, every other byte a blank.
  std::vector<std::uint8_t> client = FileBytes("ACME/CLIENT");
  // Two records of 151 bytes each, which is why the last flag is placed at 151 + 92, offset 92 of
  // the second record.
  ASSERT_EQ(client.size(), 302u);
  // The expected file starts as blanks and is compared whole, so a stray zero byte in a gap
  // between fields fails the test just as a wrong field does.
  std::vector<std::uint8_t> expected(302, ' ');
  std::memcpy(expected.data(), "Acme Consulting", 15);
  expected[112] = 'Y';
  expected[114] = 'N';
  std::memcpy(expected.data() + 120, "013127", 6);
  // The fiscal year end is stored as a 16-bit number, not as text: 0630 becomes 630. The leading
  // zero is lost on disk, and the reader has to put it back to give "0630" below.
  PutInt16(expected.data() + 126, 630);
  // No --first-income was given, so this account is the default that comes with the standard
  // chart. With an empty chart the field stays blank.
  std::memcpy(expected.data() + 128, "4000", 4);
  std::memcpy(expected.data() + 140, "3900", 4);  // the standard chart's retained earnings
  expected[151 + 92] = 'Y';
  EXPECT_EQ(client, expected);

  // The program's own reader.
  ClientSettings settings;
  ReadClientSettings(settings, "ACME");
  EXPECT_EQ(settings.periodEnd, "013127");
  EXPECT_EQ(settings.fiscalYearEnd, "0630");
  // ReadClientSettings keeps the padding of the six-character field, while ReadClientFields, used
  // further down, gives the account without its trailing blanks. Code that compares the two must
  // allow for that.
  EXPECT_EQ(settings.firstIncomeAccount, "4000  ");
  EXPECT_TRUE(settings.PayablesOn());
  EXPECT_FALSE(settings.AdvancedPayrollOn());
  EXPECT_TRUE(settings.TimeLogOn());
  // A year that ends on June 30 begins in July, so July is period 1 and January, the month of
  // 013127, is period 7.
  EXPECT_EQ(settings.periodInYear, 7);

  // Every client file is there; all but CLIENT and the chart empty.
  for (const std::string& name : ClientFileNames()) {
    // A listed name may end in a dot, the form of a name without an extension. The file on disk
    // has no such dot, so it is dropped before the look-up.
    std::string file = name.back() == '.' ? name.substr(0, name.size() - 1) : name;
    ASSERT_TRUE(Exists("ACME/" + file)) << file;
    if (file != "CLIENT" && file != "GLCOA" && file != "COA.NDX") {
      EXPECT_TRUE(FileBytes("ACME/" + file).empty()) << file;
    }
  }
  // The undo file serves only while the client is being built, so a finished client directory must
  // not hold one.
  EXPECT_FALSE(Exists("ACME/POSTING.JNL"));

  // The chart: one record and one index entry per account, keys ascending
  // and unique, kinds and headings in the codes.
  const std::vector<StarterAccount>& standard = StandardChart();
  std::vector<std::uint8_t> chart = FileBytes("ACME/GLCOA"), index = FileBytes("ACME/COA.NDX");
  // These sizes are asserted, not just expected, because the loop decodes straight from the
  // buffers and would run past the end of a short file.
  ASSERT_EQ(chart.size(), standard.size() * CoaRecord::kSize);
  ASSERT_EQ(index.size(), standard.size() * IndexEntry::kSize);
  std::string previous;
  for (std::size_t i = 0; i < standard.size(); ++i) {
    IndexEntry e = IndexEntry::Decode(index.data() + i * IndexEntry::kSize);
    // Strictly greater than the key before catches a duplicate and a wrong order in one test. The
    // first key is compared with an empty string, so it must not be empty.
    EXPECT_GT(e.key, previous);
    previous = e.key;
    // Record numbers count from 1, so record n starts at (n - 1) * kSize. A zero would point
    // before the buffer, hence the stop here.
    ASSERT_GE(e.recordNumber, 1);
    CoaRecord r = CoaRecord::Decode(chart.data() + (e.recordNumber - 1) * CoaRecord::kSize);
    EXPECT_EQ(r.accountNumber, e.key);
    // Entry i of the index is held against account i of StandardChart, so that list has to be kept
    // in ascending key order too.
    EXPECT_EQ(TrimRightBlanks(e.key), standard[i].number);
    EXPECT_EQ(KindOfCodes(r.accountCodes), standard[i].kind) << e.key;
    EXPECT_EQ(IsPostable(r), standard[i].postable) << e.key;
    EXPECT_EQ(r.accountCodes[0], standard[i].postable ? 'R' : 'H');
    EXPECT_EQ(r.periodDebits + r.periodCredits + r.priorPeriodAdjustments + r.balanceForward, 0);
  }

  // The accounts the payroll lines and the year-end close need are postable,
  // and the program's validation takes them.
  PostingSession session;
  // The directory must be set first: this form of ReadClientSettings is given nothing but the
  // session and has no other way to know which client to read.
  session.clientDirectory = "ACME";
  ReadClientSettings(session);
  for (const char* account : {kStandardGrossPayAccount, kStandardFicaAccount, kStandardFederalAccount,
                              kStandardStateAccount, kStandardRetainedEarningsAccount, "1010", "4010"}) {
    AccountCheck check = ValidateAccount(session, account);
    EXPECT_EQ(check.status, 0) << account;
  }
  // In the standard chart 1000 is a heading and 1010, accepted in the loop above, is an account
  // that takes postings.
  EXPECT_TRUE(ValidateAccount(session, "1000").nonPosting);
  session.CloseAllFiles();

  EXPECT_TRUE(CheckClient("ACME").empty());
}

TEST(NewClient, EmptyChartAndAnExistingEmptyDirectory) {
  TempDir dir;
  // An existing directory is accepted as long as it holds no client files; the HALF case further
  // down shows that a single one is enough for a refusal.
  ASSERT_EQ(::mkdir("Books", 0755), 0);
  BooksRun run = Books({"new", "Books", "--name", "X", "--period-end", "022928", "--fiscal-year-end", "1231",
                        "--chart", "empty"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_TRUE(FileBytes("Books/GLCOA").empty());
  EXPECT_TRUE(FileBytes("Books/COA.NDX").empty());
  ClientFields fields;
  ASSERT_TRUE(ReadClientFields("Books", fields));
  EXPECT_EQ(fields.firstIncomeAccount, "");  // no chart, no default
  EXPECT_EQ(fields.periodEnd, "022928");     // 2028 is a leap year

  // The directory named in other letters is the one on disk.
  ASSERT_EQ(::mkdir("Second", 0755), 0);
  // The existing Second must be filled, not a sibling made beside it. The last check of this test
  // needs a file system that tells upper from lower case, as otherwise "second" would find Second.
  run = Books({"new", "second", "--name", "X", "--period-end", "022928", "--fiscal-year-end", "1231"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_EQ(FileBytes("Second/GLCOA").size(), StandardChart().size() * CoaRecord::kSize);
  EXPECT_FALSE(Exists("second"));
}

// The date cases fail at successive stages: 13127 has too few digits, 133127 has no such month,
// 023027 has no such day, and 013027 is a real date but not a month's end. A new check belongs in
// the table at the stage where it should stop the command. Messages are matched as substrings, so
// an entry needs only the telling part.
TEST(NewClient, BadCommandLinesAreRefusedAndMakeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"new"}, "the client directory DIR is missing"},
      {{"new", "A", "B", "--name", "x", "--period-end", "013127", "--fiscal-year-end", "1231"}, "one too many"},
      {{"new", "ACME", "--period-end", "013127", "--fiscal-year-end", "1231"}, "--name is missing"},
      {{"new", "ACME", "--name", "x", "--fiscal-year-end", "1231"}, "--period-end is missing"},
      {{"new", "ACME", "--name", "x", "--period-end", "013127"}, "--fiscal-year-end is missing"},
      {NewArgs({"--chart", "big"}), "--chart takes empty or standard, not 'big'"},
      {NewArgs({"--color"}), "unknown option '--color'"},
      {NewArgs({"--first-income"}), "'--first-income' needs a value"},
      {{"new", "ACME", "--name", "", "--period-end", "013127", "--fiscal-year-end", "1231"},
       "The client name is empty."},
      {{"new", "ACME", "--name", std::string(36, 'N'), "--period-end", "013127", "--fiscal-year-end", "1231"},
       "The client name has 36 characters; at most 35 fit."},
      {{"new", "ACME", "--name", "Caf\xc3\xa9", "--period-end", "013127", "--fiscal-year-end", "1231"},
       "The client name may hold only plain"},
      {{"new", "ACME", "--name", "x", "--period-end", "13127", "--fiscal-year-end", "1231"},
       "The period end must be a date of six digits, mmddyy"},
      {{"new", "ACME", "--name", "x", "--period-end", "133127", "--fiscal-year-end", "1231"},
       "The period end 133127 has no month 13."},
      {{"new", "ACME", "--name", "x", "--period-end", "023027", "--fiscal-year-end", "1231"},
       "February has 28 days."},
      {{"new", "ACME", "--name", "x", "--period-end", "013027", "--fiscal-year-end", "1231"},
       "is not the last day of its month; a period ends on the month's last day (013127)."},
      {{"new", "ACME", "--name", "x", "--period-end", "013127", "--fiscal-year-end", "12/31"},
       "The fiscal year end must be a month and day of four digits, mmdd"},
      {{"new", "ACME", "--name", "x", "--period-end", "013127", "--fiscal-year-end", "0631"},
       "The fiscal year end 0631 is not a date: June has 30 days."},
      {{"new", "ACME", "--name", "x", "--period-end", "013127", "--fiscal-year-end", "1215"},
       "The fiscal year end 1215 is not the last day of a month"},
      {NewArgs({"--first-income", "4000000"}), "The first income account 4000000 has 7 characters; at most 6 fit."},
      {NewArgs({"--first-income", " 40"}), "may not start with a blank."},
  };
  // One directory serves all the cases, because a refused command leaves nothing for the next one
  // to trip over. If one case did make ACME, the later cases would fail their Exists check as
  // well.
  TempDir dir;
  for (const Case& c : cases) {
    BooksRun run = Books(c.args);
    std::string label = ::testing::PrintToString(c.args);
    // A faulty command line has its own exit code, apart from kBooksFailed, which the tests below
    // expect when the arguments are good but the directory or disk stands in the way.
    EXPECT_EQ(run.code, kBooksUsage) << label;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << label << "\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << label;
    EXPECT_FALSE(Exists("ACME")) << label;
  }
  // Each wrong value is named, not only the first.
  BooksRun run = Books({"new", "ACME", "--name", "", "--period-end", "1", "--fiscal-year-end", "1"});
  EXPECT_NE(run.err.find("client name"), std::string::npos);
  EXPECT_NE(run.err.find("period end"), std::string::npos);
  EXPECT_NE(run.err.find("fiscal year end"), std::string::npos);
}

TEST(NewClient, RefusesAClientThatExistsAndAClientInUse) {
  TempDir dir;
  ASSERT_EQ(Books(NewArgs()).code, kBooksOk);
  const std::vector<std::uint8_t> before = FileBytes("ACME/CLIENT");
  // The lower-case name must be matched to ACME, and the values differ from the first run's so
  // that an overwrite would show in the bytes.
  BooksRun again = Books({"new", "acme", "--name", "Other", "--period-end", "123127", "--fiscal-year-end", "1231"});
  EXPECT_EQ(again.code, kBooksFailed);
  EXPECT_NE(again.err.find("already holds a client's files"), std::string::npos) << again.err;
  EXPECT_EQ(FileBytes("ACME/CLIENT"), before);

  // A directory with one file of a client only is a client too.
  ASSERT_EQ(::mkdir("HALF", 0755), 0);
  // The file is empty: its presence alone marks the directory as a client, whatever its contents.
  WriteFileBytes("HALF/GLTRAN", std::vector<std::uint8_t>{});
  EXPECT_EQ(Books({"new", "HALF", "--name", "x", "--period-end", "013127", "--fiscal-year-end", "1231"}).code,
            kBooksFailed);
  EXPECT_FALSE(Exists("HALF/CLIENT"));

  // While a posting session holds the client nothing is written.
  ASSERT_EQ(::mkdir("BUSY", 0755), 0);
  ClientLock session;
  // BUSY holds none of a client's data files, so the refusal has to come from the lock and not
  // from the check for existing files. The lock object must stay alive until the command has run.
  ASSERT_EQ(session.Acquire("BUSY"), ClientLockStatus::Acquired);
  BooksRun busy = Books({"new", "BUSY", "--name", "x", "--period-end", "013127", "--fiscal-year-end", "1231"});
  EXPECT_EQ(busy.code, kBooksFailed);
  EXPECT_NE(busy.err.find("is open in another session"), std::string::npos) << busy.err;
  EXPECT_FALSE(Exists("BUSY/CLIENT"));
}

// DIR with a trailing slash names the directory; a DIR at any depth inside
// a client or inside a closed period's archive (which holds copies of its
// files) is refused with the directory that holds the client named.
TEST(NewClient, ATrailingSlashIsTakenAndADirectoryInsideAClientIsRefused) {
  TempDir dir;
  BooksRun run = Books({"new", "ACME", "--name", "X", "--period-end", "013127", "--fiscal-year-end", "1231"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  ASSERT_EQ(::mkdir("ACME/sub", 0755), 0);
  ASSERT_EQ(::mkdir("ACME/PERIOD-123126", 0755), 0);
  // Real copies make the archive look like a client in its own right, so the last case below must
  // name the archive and not ACME above it.
  for (const char* file : {"CLIENT", "GLCOA", "GLTRAN"})
    WriteFileBytes(std::string("ACME/PERIOD-123126/") + file, FileBytes(std::string("ACME/") + file));
  // The holder is the nearest directory upward that has client files. ACME/sub has none, so for
  // ACME/sub/X the search goes on to ACME.
  const struct {
    const char* directory;
    const char* holder;
  } cases[] = {
      {"ACME/PERIOD-013127", "ACME"},
      {"ACME/sub/X", "ACME"},
      {"ACME/sub/X/", "ACME"},
      {"ACME/PERIOD-123126/Y", "ACME/PERIOD-123126"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    run = Books({"new", c.directory, "--name", "X", "--period-end", "013127", "--fiscal-year-end", "1231"});
    EXPECT_EQ(run.code, kBooksFailed);
    EXPECT_NE(run.err.find("journal-books new: the directory " + std::string(c.holder) +
                           " holds a client's files, and "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("a new client is not made inside a client directory or its archives. Nothing was "
                           "changed."),
              std::string::npos)
        << run.err;
  }
  EXPECT_FALSE(Exists("ACME/PERIOD-013127"));
  EXPECT_FALSE(Exists("ACME/sub/X"));
  EXPECT_FALSE(Exists("ACME/PERIOD-123126/Y"));
  // Nothing beside them either: no marker, no staging directory.
  for (const char* where : {"ACME", "ACME/sub", "ACME/PERIOD-123126"}) {
    SCOPED_TRACE(where);
    // The iterator leaves out the entries . and .., so a leading dot can only be something left
    // behind, such as a staging directory named like .ACME.new-PID.
    for (const auto& entry : std::filesystem::directory_iterator(where))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }

  // Both slashes must go before the name is used, or the command suggested in the output would
  // carry them.
  run = Books({"new", "SLASH//", "--name", "X", "--period-end", "013127", "--fiscal-year-end", "1231"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_NE(run.out.find("journal-posting 01SLASH\n"), std::string::npos) << run.out;
  EXPECT_TRUE(CheckClient("SLASH").empty());
}

// A full disk while the client is built names the undo file where it was,
// in the directory the client is built in, and leaves nothing.
TEST(NewClient, AFullDiskNamesTheUndoFileWhereItWas) {
  TempDir dir;
  SmallFileSystem small("small");
  if (!small.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
  const BooksRun run =
      Books({"new", "small/ACME", "--name", "X", "--period-end", "013127", "--fiscal-year-end", "1231"});
  EXPECT_EQ(run.code, kBooksFailed);
  // The staging directory's name carries the process id. The test can use its own id only because
  // Books runs the command inside this process. With id 4711 the path is
  // small/.ACME.new-4711/POSTING.JNL.
  const std::string pid = std::to_string(::getpid());
  EXPECT_NE(run.err.find("The undo file small/.ACME.new-" + pid +
                         "/POSTING.JNL (in the directory beside small/ACME where the new client is built) could not "
                         "be written (No space left on device). Nothing was changed."),
            std::string::npos)
      << run.err;
  // is_empty counts dot names too, so this covers the staging directory as well as small/ACME.
  EXPECT_TRUE(std::filesystem::is_empty("small"));
}

TEST(ClientSettingsFile, ARewriteChangesTheFieldsAndNothingElse) {
  TempDir dir;
  ASSERT_EQ(::mkdir("CL", 0755), 0);
  // Another module's bytes everywhere, and a third record past the two.
  std::vector<std::uint8_t> stored(400);
  // The values run from 128 to 224, all outside ASCII, so a blank, digit or letter written in the
  // wrong place cannot match what was there. As 97 does not divide the record length of 151, bytes
  // moved by a whole record show up too.
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(0x80 + i % 97);
  WriteFileBytes("CL/CLIENT", stored);

  ClientFields fields{"New Name", "103127", "0930", "5000", true, true, false};
  // The two calls report in opposite senses: WriteClientFields gives something false on success,
  // ReadClientFields gives true.
  ASSERT_FALSE(WriteClientFields("CL", fields));
  std::vector<std::uint8_t> after = FileBytes("CL/CLIENT");
  ASSERT_EQ(after.size(), stored.size());
  struct Span {
    std::size_t from, width;
  };
  // Start and width of each field, by offset in the file. The name fills bytes 0 to 34, which is
  // the limit of 35 characters, and the two bytes at 126 are the fiscal year end as a number. A
  // field added to the rewrite needs its span here, or its bytes are reported as damage.
  const Span fieldSpans[] = {{0, 35}, {112, 1}, {114, 1}, {120, 6}, {126, 2}, {128, 6}, {140, 6}, {151 + 92, 1}};
  for (std::size_t i = 0; i < stored.size(); ++i) {
    bool inField = std::any_of(std::begin(fieldSpans), std::end(fieldSpans),
                               [i](Span s) { return i >= s.from && i < s.from + s.width; });
    if (!inField) {
      EXPECT_EQ(after[i], stored[i]) << "byte " << i;
    }
  }
  ClientFields back;
  ASSERT_TRUE(ReadClientFields("CL", back));
  EXPECT_EQ(back, fields);
  EXPECT_EQ(GetInt16(after.data() + 126), 930);

  // A short CLIENT is filled out with blanks, its own bytes kept.
  WriteFileBytes("CL/CLIENT", std::vector<std::uint8_t>(140, 'z'));
  ASSERT_FALSE(WriteClientFields("CL", fields));
  after = FileBytes("CL/CLIENT");
  ASSERT_EQ(after.size(), 302u);
  // Byte 35 is the first one past the name, 139 the last the short file had, and 140 the first one
  // filled in.
  EXPECT_EQ(after[35], 'z');
  EXPECT_EQ(after[139], 'z');
  EXPECT_EQ(after[140], ' ');
  EXPECT_EQ(after[200], ' ');
  // The new name is padded to its field's width, so the old z bytes behind it do not show through.
  EXPECT_EQ(std::string(after.begin(), after.begin() + 10), "New Name  ");

  // Without a CLIENT there is nothing to read, and nothing is made.
  ClientFields none;
  EXPECT_FALSE(ReadClientFields("NOPE", none));
  EXPECT_FALSE(Exists("NOPE"));
}

}  // namespace
