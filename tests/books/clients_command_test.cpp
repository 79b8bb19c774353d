/*
 * Runs the clients command through Books against small client directories built inside a TempDir,
 * and checks its exit code, CSV and text output. The tests first put files into a chosen state,
 * healthy or damaged, then run the command and reduce its CSV with Rows to a map by directory that
 * can be compared with fixed strings. Tree captures the working directory before and after the
 * run, which shows that listing changes nothing. Paths are relative, so each test needs its
 * TempDir in place before it makes a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "demo/demo_client.h"
#include "records/client_lock_file.h"
#include "records/file_system.h"
#include "run_books.h"
#include "session/client_lock.h"
#include "store/gltran_record.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every entry under the working directory: a file's bytes, a link's target.
std::map<std::string, std::string> Tree() {
  std::map<std::string, std::string> tree;
  // The link test comes first because is_regular_file follows links: LINKS/GLTRAN would otherwise
  // be recorded as the bytes of the file outside. The iterator does not descend into linked
  // directories by default, so ALIAS is one entry.
  for (auto it = fs::recursive_directory_iterator("."); it != fs::recursive_directory_iterator(); ++it)
    tree[it->path().string()] = it->is_symlink()         ? "-> " + fs::read_symlink(it->path()).string()
                                : it->is_regular_file() ? FileContents(it->path().string())
                                                        : "(dir)";
  return tree;
}

// Replaces only the control record and leaves GLTRAN alone, so the two can be made to disagree.
// The client directory must already exist.
void WriteControl(const std::string& client, std::int16_t count, double total) {
  GlTranControl control;
  control.count = count;
  control.total = total;
  const auto bytes = control.Encode();
  WriteFileBytes(client + "/GLTRAN.CTL", std::string(bytes.begin(), bytes.end()));
}

// The CSV rows by directory, each without its last_change field (the
// time the test made the files), which is checked to be there.
std::map<std::string, std::string> Rows(const std::string& csv) {
  std::map<std::string, std::string> rows;
  std::size_t at = csv.find("\r\n") + 2;
  while (at < csv.size()) {
    const std::size_t end = csv.find("\r\n", at);
    std::string row = csv.substr(at, end - at);
    at = end + 2;
    // directory,client,period_end,lines,in_balance,last_change,...
    std::size_t field = 0, start = 0;
    // Five hops over commas put start on the sixth field. In "NEW,New
    // Client,01/31/27,0,yes,2027-01-31 10:00,no,," start becomes 30 and the next comma is at 46,
    // giving the 16 characters expected. Quotes are not parsed, so this holds only while the first
    // five fields contain no comma; the quoted problem text comes later.
    for (int i = 0; i < 5; ++i) start = row.find(',', start) + 1;
    field = row.find(',', start);
    EXPECT_EQ(field - start, 16u) << "a time yyyy-mm-dd hh:mm: " << row;
    // Only the time goes; both commas stay, which is why expected rows read "yes,,no".
    row.erase(start, field - start);
    rows[row.substr(0, row.find(','))] = row;
  }
  return rows;
}

TEST(BooksClients, EachClientWithItsFiguresWhoHasItAndWhatIsWrong) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ASSERT_TRUE(WriteDemoClient("BUSY"));
  ASSERT_EQ(Books({"new", "NEW", "--name", "New Client", "--period-end", "013127", "--fiscal-year-end", "1231"}).code,
            kBooksOk);
  ASSERT_EQ(Books({"new", "OFF", "--name", "Off Balance", "--period-end", "013127", "--fiscal-year-end", "1231"}).code,
            kBooksOk);
  // A total other than zero turns in_balance to "no" but leaves the problem column empty.
  WriteControl("OFF", 0, 12.34);
  ASSERT_EQ(Books({"new", "COUNT", "--name", "Counted", "--period-end", "013127", "--fiscal-year-end", "1231"}).code,
            kBooksOk);
  // The zero total keeps this client in balance, so the count of 5 against an empty GLTRAN is the
  // only thing reported. The lines column still shows the control record's 5.
  WriteControl("COUNT", 5, 0);
  fs::create_directory("SHORT");
  WriteFileBytes("SHORT/CLIENT", "Torn");
  ASSERT_TRUE(WriteDemoClient("HALF"));
  // The row keeps its usual figures beside the problem, and the later Tree comparison shows that
  // listing leaves this journal in place.
  WriteFileBytes("HALF/POSTING.JNL", std::string("JPUNDCHK") + std::string(16, '\0'));
  ASSERT_TRUE(WriteDemoClient("LINKS"));
  fs::remove("LINKS/GLTRAN");
  WriteFileBytes("outside", std::string(54, 'x'));
  // The expected ELOOP shows that the link is refused rather than followed, although its target
  // exists. The 14 lines still appear because they do not depend on reading GLTRAN.
  fs::create_symlink("../outside", "LINKS/GLTRAN");
  fs::create_directory_symlink("DEMO", "ALIAS");  // a link to a client is not looked into
  fs::create_directory("PLAIN");                  // no client's files
  WriteFileBytes("PLAIN/notes.txt", "not a client");

  ClientLock session;
  // The lock is taken before Tree runs, so whatever it leaves on disk belongs to both snapshots.
  ASSERT_EQ(session.Acquire("BUSY"), ClientLockStatus::Acquired);
  const std::string self = DescribeClientLockHolder(ParseClientLockHolder(ClientLockHolderText()));
  const auto before = Tree();
  BooksRun run = Books({"clients", "--csv"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")),
            "directory,client,period_end,lines,in_balance,last_change,open,open_by,problem");
  const std::map<std::string, std::string> expected = {
      {"BUSY", "BUSY,DEMONSTRATION COMPANY,11/30/26,14,yes,,yes," + self + ","},
      {"COUNT", "COUNT,Counted,01/31/27,5,yes,,no,,\"the control record counts 5 lines, GLTRAN holds 0\""},
      {"DEMO", "DEMO,DEMONSTRATION COMPANY,11/30/26,14,yes,,no,,"},
      {"HALF", "HALF,DEMONSTRATION COMPANY,11/30/26,14,yes,,no,,an interrupted change waits to be finished"},
      {"LINKS", "LINKS,DEMONSTRATION COMPANY,11/30/26,14,yes,,no,,\"GLTRAN cannot be read (" +
                    FileErrorText(ELOOP) + ")\""},
      {"NEW", "NEW,New Client,01/31/27,0,yes,,no,,"},
      {"OFF", "OFF,Off Balance,01/31/27,0,no,,no,,"},
      {"SHORT", "SHORT,Torn,,0,yes,,no,,CLIENT is too short to hold its settings"},
  };
  const auto rows = Rows(run.out);
  for (const auto& [directory, row] : expected) {
    ASSERT_TRUE(rows.count(directory)) << directory << " not listed:\n" << run.out;
    EXPECT_EQ(rows.at(directory), row);
  }
  // The loop finds missing or wrong rows; the size finds extra ones, such as ALIAS or PLAIN.
  EXPECT_EQ(rows.size(), expected.size()) << run.out;
  EXPECT_EQ(Tree(), before) << "the listing writes nothing";

  // The text form says the same, with the holder and the problems.
  BooksRun text = Books({"clients", "."});
  ASSERT_EQ(text.code, kBooksOk);
  EXPECT_NE(text.out.find("yes, by " + self), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  SHORT: CLIENT is too short to hold its settings\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("8 clients in .\n"), std::string::npos) << text.out;

  // Let go, the client is no longer shown open.
  session.Release();
  EXPECT_EQ(Rows(Books({"clients", "--csv"}).out).at("BUSY"), "BUSY,DEMONSTRATION COMPANY,11/30/26,14,yes,,no,,");
}

TEST(BooksClients, AFolderThatCannotBeReadAndAWrongCommandLine) {
  TempDir dir;
  BooksRun missing = Books({"clients", "NOPE"});
  EXPECT_EQ(missing.code, kBooksFailed);
  EXPECT_NE(missing.err.find("journal-books clients: the folder NOPE cannot be read"), std::string::npos);
  EXPECT_EQ(Books({"clients", "A", "B"}).code, kBooksUsage);
  EXPECT_EQ(Books({"clients", "--pdf"}).code, kBooksUsage);
  // An empty folder is a success with a count of zero, unlike the missing folder above.
  BooksRun none = Books({"clients"});
  EXPECT_EQ(none.code, kBooksOk);
  EXPECT_NE(none.out.find("0 clients in the working directory\n"), std::string::npos) << none.out;
}

TEST(BooksClients, ControlCharactersOfAStoredNameAreShownAsBlanks) {
  TempDir dir;
  struct Case {
    const char* directory;
    std::string stored;
    std::string shown;
  };
  // Each control character becomes one blank and the rest stays: only the escape byte of "\x1b[2J"
  // is replaced, leaving " [2J".
  const Case cases[] = {{"BREAK", "Torn\nLine", "Torn Line"}, {"TAB", "A\tB", "A B"}, {"ESC", "X\x1b[2J", "X [2J"}};
  for (const Case& c : cases) {
    fs::create_directory(c.directory);
    WriteFileBytes(std::string(c.directory) + "/CLIENT", c.stored);
  }
  BooksRun csv = Books({"clients", "--csv"});
  ASSERT_EQ(csv.code, kBooksOk) << csv.err;
  const auto rows = Rows(csv.out);
  for (const Case& c : cases) {
    ASSERT_TRUE(rows.count(c.directory)) << csv.out;
    EXPECT_EQ(rows.at(c.directory),
              std::string(c.directory) + "," + c.shown + ",,0,yes,,no,,CLIENT is too short to hold its settings");
  }
  BooksRun text = Books({"clients"});
  ASSERT_EQ(text.code, kBooksOk) << text.err;
  EXPECT_EQ(text.out.find_first_of("\t\x1b"), std::string::npos) << text.out;
  // The heading, a row and a problem line for each client, the count.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 8) << text.out;
}

}  // namespace
