// journal-books settings: every CLIENT setting shown, and changed with the
// rules of the Client Settings dialog; the retained earnings account a
// client needs to close its fiscal year can be set from the command line.

#include <gtest/gtest.h>
#include <dirent.h>

#include <cstring>
#include <set>

#include "run_books.h"
#include "session/client_file.h"
#include "session/client_lock.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

// Runs the settings and new commands in the test's process and compares their exit codes, messages
// and stored CLIENT bytes with fixed expectations. Most tests start from the same standard client,
// made in a fresh temporary directory, so the values they expect depend on the arguments given
// there. Directory listings and byte copies taken beforehand show that reading or refused commands
// left nothing behind. Accepted changes are read back from the CLIENT file, and one test compares
// the file byte for byte.
std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  // A directory that cannot be opened gives an empty set. Entries starting with a dot are
  // included, so a hidden file left by a command would show up too.
  DIR* d = ::opendir(directory.c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr) names.insert(e->d_name);
  if (d) ::closedir(d);
  return names;
}

// Retained earnings 3900 and first income 4000 are not given here but come from the new command's
// defaults, and the tests below count on them. A failed assertion in this helper leaves only the
// helper, so the calling test goes on.
void NewStandardClient() {
  ASSERT_EQ(Books({"new", "ACME", "--name", "Acme Consulting", "--period-end", "013127", "--fiscal-year-end", "0630",
                   "--time-log"})
                .code,
            kBooksOk);
}

TEST(SettingsCommand, ShowsEverySettingAndWritesNothing) {
  TempDir dir;
  NewStandardClient();
  const std::set<std::string> before = Names("ACME");
  const std::vector<std::uint8_t> client = FileBytes("ACME/CLIENT");
  BooksRun run = Books({"settings", "ACME"});
  EXPECT_EQ(run.code, kBooksOk) << run.err;
  // The whole text is compared, so a setting that is added, renamed or moved has to be entered
  // here as well.
  EXPECT_EQ(run.out,
            "name=Acme Consulting\n"
            "period-end=013127\n"
            "fiscal-year-end=0630\n"
            "first-income=4000\n"
            "retained-earnings=3900\n"
            "payables=no\n"
            "advanced-payroll=no\n"
            "time-log=yes\n");
  // Comparing the names catches a file created beside CLIENT, which the byte comparison alone
  // would miss.
  EXPECT_EQ(Names("ACME"), before);
  EXPECT_EQ(FileBytes("ACME/CLIENT"), client);
}

// Guards against a setting that the close needs and no command could set,
// and against a change that takes part of what it was given.
TEST(SettingsCommand, SetChecksAsTheDialogDoesAndChangesAllOrNothing) {
  // Several refused rows put a valid payables=yes before the bad assignment. If settings were
  // stored one by one, the first would already be in the file when the second fails. February 30,
  // 2027 is refused because that year is no leap year.
  struct Case {
    std::vector<std::string> assignments;
    int code;
    const char* message;  // on err; "" when none
    const char* retained;  // stored afterwards
    bool payables;
  } cases[] = {
      {{"retained-earnings=3010"}, kBooksOk, "", "3010", false},
      {{"retained-earnings=3010", "payables=yes"}, kBooksOk, "", "3010", true},
      {{"retained-earnings="}, kBooksOk, "", "", false},
      {{"retained-earnings=1010"}, kBooksFailed,
       "The retained earnings account 1010 is an asset account; it must be an equity account.", "3900", false},
      {{"retained-earnings=2010"}, kBooksFailed,
       "The retained earnings account 2010 is a liability account; it must be an equity account.", "3900", false},
      {{"retained-earnings=3000"}, kBooksFailed,
       "The retained earnings account 3000 is a heading; the year's net income needs an account that accepts "
       "postings.",
       "3900", false},
      {{"payables=yes", "retained-earnings=9999"}, kBooksFailed,
       "The retained earnings account 9999 is not in the chart of accounts.", "3900", false},
      {{"payables=yes", "period-end=023027"}, kBooksFailed, "February has 28 days.", "3900", false},
      {{"payables=maybe"}, kBooksUsage, "payables takes yes or no, not 'maybe'", "3900", false},
      {{"colour=red"}, kBooksUsage, "there is no setting 'colour'", "3900", false},
      {{"payables"}, kBooksUsage, "'payables' is no NAME=VALUE", "3900", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignments.front());
    // Each case gets its own directory and client, so an accepted change cannot become the
    // starting point of the next row.
    TempDir dir;
    NewStandardClient();
    const std::vector<std::uint8_t> before = FileBytes("ACME/CLIENT");
    std::vector<std::string> args = {"settings", "ACME", "--set"};
    // All assignments of a row follow a single --set and so form one change.
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    BooksRun run = Books(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    // An empty message is found at position 0, so rows that succeed place no demand on standard
    // error.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    if (c.code != kBooksOk) {
      // The whole file is compared, which covers every setting at once. The stored fields are
      // therefore read only for rows that succeed.
      EXPECT_EQ(FileBytes("ACME/CLIENT"), before);
      continue;
    }
    ClientFields stored;
    ASSERT_TRUE(ReadClientFields("ACME", stored));
    EXPECT_EQ(stored.retainedEarningsAccount, c.retained);
    EXPECT_EQ(stored.payables, c.payables);
    EXPECT_EQ(stored.name, "Acme Consulting");
    EXPECT_NE(run.out.find(std::string("retained-earnings=") + c.retained + "\n"), std::string::npos) << run.out;
  }
}

TEST(SettingsCommand, SetRewritesOnlyTheFieldsAndWaitsForTheClient) {
  TempDir dir;
  NewStandardClient();
  // Bytes another module keeps in CLIENT stay as they are.
  std::vector<std::uint8_t> client = FileBytes("ACME/CLIENT");
  // Marks bytes 40 to 99, away from the two fields changed below: the name in the first 15 bytes
  // and the first income account at byte 128. A command that rebuilt the file from its known
  // settings would lose the marks.
  std::memset(client.data() + 40, 'Z', 60);
  WriteFileBytes("ACME/CLIENT", client);

  ClientLock session;
  // The lock is held by this same process, yet the command run inside it must be refused like any
  // other session.
  ASSERT_EQ(session.Acquire("ACME"), ClientLockStatus::Acquired);
  BooksRun refused = Books({"settings", "ACME", "--set", "first-income=4010"});
  EXPECT_EQ(refused.code, kBooksFailed);
  EXPECT_NE(refused.err.find("is open in another session"), std::string::npos) << refused.err;
  EXPECT_EQ(FileBytes("ACME/CLIENT"), client);
  // The same kind of change is tried again next and can succeed only once the lock is given up.
  session.Release();

  BooksRun run = Books({"settings", "ACME", "--set", "first-income=4010", "name=Acme Ltd"});
  ASSERT_EQ(run.code, kBooksOk) << run.err;
  std::vector<std::uint8_t> expected = client;
  // The new name has 8 characters and is padded with 7 blanks to fill the field, so nothing of the
  // 15-character Acme Consulting remains behind it.
  std::memcpy(expected.data(), "Acme Ltd       ", 15);
  std::memcpy(expected.data() + 128, "4010", 4);
  EXPECT_EQ(FileBytes("ACME/CLIENT"), expected);

  // Setting a value that is already stored counts as success, but the message must say that
  // nothing was written.
  BooksRun again = Books({"settings", "ACME", "--set", "first-income=4010"});
  EXPECT_EQ(again.code, kBooksOk);
  EXPECT_EQ(again.out, "The settings already hold these values; nothing was changed.\n");
}

TEST(SettingsCommand, UsageErrors) {
  TempDir dir;
  NewStandardClient();
  // A malformed command line gives the usage code, while a well-formed one naming a missing client
  // gives the failure code.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"settings"}, kBooksUsage, "the client directory DIR is missing"},
      {{"settings", "ACME", "payables=yes"}, kBooksUsage, "say --set before the settings to change"},
      {{"settings", "ACME", "--set"}, kBooksUsage, "--set needs NAME=VALUE"},
      {{"settings", "NOPE"}, kBooksFailed, "the client directory NOPE was not found."},
  };
  for (const Case& c : cases) {
    BooksRun r = Books(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  BooksRun help = Books({"settings", "--help"});
  // Help that was asked for is a success and goes to standard output, unlike the messages above.
  EXPECT_EQ(help.code, kBooksOk);
  EXPECT_NE(help.out.find("retained-earnings=ACCT"), std::string::npos);
}

// The new client's settings follow the same rule for the starter chart.
TEST(SettingsCommand, NewJudgesTheRetainedEarningsAccountByTheStarterChart) {
  // The account is judged only against a chart that exists. With the standard chart 1010 is
  // refused as an asset account, whereas with an empty chart 3900 is accepted unseen, and without
  // the option no account is stored.
  struct Case {
    std::vector<std::string> extra;
    int code;
    const char* retained;
  } cases[] = {
      {{}, kBooksOk, "3900"},
      {{"--retained-earnings", "3010"}, kBooksOk, "3010"},
      {{"--retained-earnings", "1010"}, kBooksUsage, ""},
      {{"--chart", "empty"}, kBooksOk, ""},
      {{"--chart", "empty", "--retained-earnings", "3900"}, kBooksOk, "3900"},  // its chart is still to come
  };
  for (const Case& c : cases) {
    // The first row has no extra arguments, and back on an empty vector is undefined, so it gets a
    // label of its own.
    SCOPED_TRACE(c.extra.empty() ? "standard" : c.extra.back());
    TempDir dir;
    std::vector<std::string> args = {"new", "ACME", "--name", "Acme", "--period-end", "013127", "--fiscal-year-end",
                                     "1231"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    BooksRun run = Books(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    if (c.code != kBooksOk) {
      // The account number can be fixed in the text because 1010 is the only refused row; another
      // one would need its own message.
      EXPECT_NE(run.err.find("The retained earnings account 1010 is an asset account"), std::string::npos) << run.err;
      // The refusal must leave no half-made client, whose directory could stand in the way of a
      // corrected second try.
      EXPECT_TRUE(Names(".").count("ACME") == 0) << "a refused client left its directory";
      continue;
    }
    ClientFields stored;
    ASSERT_TRUE(ReadClientFields("ACME", stored));
    EXPECT_EQ(stored.retainedEarningsAccount, c.retained);
  }
}

}  // namespace
