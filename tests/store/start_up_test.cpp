/*
 * Checks a session's start-up from the argument text to the open journal, and its shutdown. The
 * first tests feed single steps with hand-built records: the argument parser, the FICA rates, the
 * CLIENT settings and the time log line. The SessionTest cases then write a whole client directory
 * and run StartSessionCore and EndSessionCore over it, looking at the session between the two
 * calls and at the files after them. Files are found by relative path, so a test that touches the
 * disk sets up a TempDir before anything else. A fixed clock makes the time log comparable byte
 * for byte.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/start_up.h"
#include "ui/entry/entry_state.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

// The code is the number spelled by the first two characters, 0 when they spell none ("XY", "&H"),
// and the directory is everything after them. With nothing left over the directory is DEMO, so "9"
// gives 9 and DEMO. Blanks on either side of the directory name are part of it.
TEST(ParseArgumentText, LaunchCodeThenClientDirectory) {
  struct Case {
    std::string text;
    std::int16_t code;
    std::string directory;
  } cases[] = {
      {"", 0, "DEMO"},
      {"01", 1, "DEMO"},
      {"9", 9, "DEMO"},
      {"XYACME", 0, "ACME"},
      {"07ACME", 7, "ACME"},
      {"07ACME ", 7, "ACME "},         // the trailing blank stays
      {"07 MY CLIENT", 7, " MY CLIENT"},
      {"-1X", -1, "X"},
      {"1.5A", 1, "5A"},               // the code is what chars 1-2 spell
      {".5A", 0, "A"},                 // 0.5 rounds to the even 0
      {"&H7B", 0, "7B"},
      {" 3B", 3, "B"},
  };
  for (auto& c : cases) {
    ArgumentParts parts = ParseArgumentText(c.text);
    EXPECT_EQ(parts.launchCode, c.code) << '"' << c.text << '"';
    EXPECT_EQ(parts.clientDirectory, c.directory) << '"' << c.text << '"';
  }
}

// Lays out one 40-byte FICA.RAT record: six text fields of 6, 6, 8, 6, 6 and 8 bytes at offsets 0,
// 6, 12, 20, 26 and 32. The arguments follow the order of the fields in the file.
std::vector<std::uint8_t> FicaRecord(const std::string& ss, const std::string& second, const std::string& ssBase,
                                     const std::string& medicare, const std::string& fifth,
                                     const std::string& medicareBase) {
  std::vector<std::uint8_t> r(40);
  PutText(&r[0], 6, ss);
  PutText(&r[6], 6, second);
  PutText(&r[12], 8, ssBase);
  PutText(&r[20], 6, medicare);
  PutText(&r[26], 6, fifth);
  PutText(&r[32], 8, medicareBase);
  return r;
}

// The two tax rates may be spelled as a percent or a fraction: "6.2" and "0.062" both give 0.062,
// while "1" counts as a percent (0.01) and "0.9" as a fraction. The second and fifth fields are
// not scaled, so "12.4" stays 12.4. A Medicare base of "0" becomes 999999999.99, but an empty
// Social Security base stays 0. Text after a number is dropped ("6.2x"), and text without one
// reads as 0.
TEST(FicaRates, RatesNormalisedAndMedicareBaseDefaulted) {
  struct Case {
    std::vector<std::uint8_t> record;
    // Not the record's order: the second and fifth fields come last here.
    double ss, ssBase, medicare, medicareBase, second, fifth;
  } cases[] = {
      {FicaRecord("6.2", "12.4", "168600", "1.45", "2.9", "0"), 0.062, 168600, 0.0145, 999999999.99, 12.4, 2.9},
      {FicaRecord("0.062", "", "", "1", "", "100000"), 0.062, 0, 0.01, 100000, 0, 0},
      {FicaRecord("0.9", "", "", "0.9", "", "100000"), 0.9, 0, 0.9, 100000, 0, 0},
      {FicaRecord("6.2x", "", "1e3", "abc", "", " 5"), 0.062, 1000, 0, 5, 0, 0},
  };
  for (auto& c : cases) {
    FicaRates r = DecodeFicaRates(c.record.data());
    EXPECT_DOUBLE_EQ(r.socialSecurityRate.ToDouble(), c.ss);
    EXPECT_DOUBLE_EQ(r.socialSecurityWageBase, c.ssBase);
    EXPECT_DOUBLE_EQ(r.medicareRate.ToDouble(), c.medicare);
    EXPECT_DOUBLE_EQ(r.medicareWageBase, c.medicareBase);
    EXPECT_DOUBLE_EQ(r.secondRate, c.second);
    EXPECT_DOUBLE_EQ(r.fifthRate, c.fifth);
  }
}

TEST(FicaRates, LoadedFromTheWorkingDirectory) {
  TempDir dir;
  PostingSession s;
  LoadFicaRates(s);  // missing: created empty, everything 0
  EXPECT_TRUE(std::filesystem::exists("FICA.RAT"));
  EXPECT_EQ(s.rates.socialSecurityRate, DecimalRate());
  // The default for a zero base applies even to a file that was just created empty.
  EXPECT_EQ(s.rates.medicareWageBase, 999999999.99);
  WriteFileBytes("FICA.RAT", FicaRecord("6.2", "", "168600", "1.45", "", "0"));
  LoadFicaRates(s);
  EXPECT_DOUBLE_EQ(s.rates.socialSecurityRate.ToDouble(), 0.062);
  EXPECT_DOUBLE_EQ(s.rates.socialSecurityWageBase, 168600);
  WriteFileBytes("FICA.RAT", {'7', ' '});  // short: the rest reads as zeros
  LoadFicaRates(s);
  EXPECT_DOUBLE_EQ(s.rates.socialSecurityRate.ToDouble(), 0.07);
  // The 1.45 of the previous load is gone: each load replaces the rates as a whole, so a short
  // file leaves nothing over from the one before.
  EXPECT_EQ(s.rates.medicareRate, DecimalRate());
}

// JOURNAL_POSTING_DATA names the directory of the installed copy, which is read only when the
// working directory has no FICA.RAT. The variable belongs to the whole process, so it is unset at
// the end to keep it from other tests.
TEST(FicaRates, InstalledCopyWhenTheWorkingDirectoryHasNone) {
  TempDir dir;
  const std::string data = dir.path() + "/share";
  std::filesystem::create_directory(data);
  WriteFileBytes(data + "/FICA.RAT", FicaRecord("6.2", "", "168600", "1.45", "", "0"));
  ::chmod((data + "/FICA.RAT").c_str(), 0444);  // as installed: read-only
  ::setenv("JOURNAL_POSTING_DATA", data.c_str(), 1);
  PostingSession s;
  LoadFicaRates(s);
  EXPECT_DOUBLE_EQ(s.rates.socialSecurityRate.ToDouble(), 0.062);
  EXPECT_FALSE(std::filesystem::exists("FICA.RAT"));  // nothing made in the working directory
  // Once a local file exists it wins over the installed one, even though it is short: 0.07 comes
  // from its "7".
  WriteFileBytes("FICA.RAT", {'7', ' '});
  LoadFicaRates(s);
  EXPECT_DOUBLE_EQ(s.rates.socialSecurityRate.ToDouble(), 0.07);
  ::unsetenv("JOURNAL_POSTING_DATA");
}

// The contents of a CLIENT file with the fields that start-up reads. It holds two records of 151
// bytes, 302 in all; the time log flag is in the second, the other fields in the first.
struct ClientBytes {
  std::string periodEnd = "013126";
  std::int16_t fiscalYearEnd = 1231;
  char payables = 'Y', advanced = 'N', timeLog = 'Y';
  std::string income = "4000";

  std::vector<std::uint8_t> Bytes(std::size_t size = 302) const {
    std::vector<std::uint8_t> b(302, ' ');
    PutText(&b[0], 35, "SAMPLE CLIENT");
    b[112] = static_cast<std::uint8_t>(payables);
    b[114] = static_cast<std::uint8_t>(advanced);
    PutText(&b[120], 6, periodEnd);
    // The year end is a binary 16-bit number, month times 100 plus day (1231), unlike the period
    // end, which is text.
    PutInt16(&b[126], fiscalYearEnd);
    PutText(&b[128], 6, income);
    // Offset 92 within record 2, which starts at byte 151.
    b[151 + 92] = static_cast<std::uint8_t>(timeLog);
    // A smaller size cuts the file off; a larger one pads it with NULs.
    b.resize(size);
    return b;
  }
};

// The period counts months from the one after the year end, with 12 added when the difference is
// not positive. For a June year end, September is 9 - 6 = 3, July is 1, and June itself is 0 + 12
// = 12. For December, January is 1 - 12 + 12 = 1.
TEST(ReadClientSettings, PeriodInYear) {
  TempDir dir;
  std::filesystem::create_directory("C");
  struct Case {
    std::int16_t yearEnd;
    std::string periodEnd;
    // A single 0 goes in front of a short number rather than padding to four: 630 gives "0630", 0
    // gives "00" and -5 gives "0-5". The last two hold no month, so May stays period 5.
    std::string yearEndText;
    std::int16_t period;
  } cases[] = {
      {1231, "013126", "1231", 1},
      {1231, "123126", "1231", 12},
      {630, "093026", "0630", 3},
      {630, "063026", "0630", 12},
      {630, "073126", "0630", 1},
      {0, "053126", "00", 5},
      {-5, "053126", "0-5", 5},
  };
  for (auto& c : cases) {
    ClientBytes client;
    client.fiscalYearEnd = c.yearEnd;
    client.periodEnd = c.periodEnd;
    WriteFileBytes("C/CLIENT", client.Bytes());
    ClientSettings s;
    ReadClientSettings(s, "C");
    EXPECT_EQ(s.fiscalYearEnd, c.yearEndText) << c.yearEnd;
    EXPECT_EQ(s.periodInYear, c.period) << c.yearEnd << " " << c.periodEnd;
  }
}

// The sizes sit on both sides of each record's end: 150 bytes lack one of record 1 and 301 lack
// one of record 2. A partial record counts as missing, and bytes beyond 302 change nothing.
TEST(ReadClientSettings, RecordsReadOnlyWhenWhole) {
  TempDir dir;
  std::filesystem::create_directory("C");
  ClientBytes client;
  struct Case {
    std::size_t size;
    bool record1, record2;
  } cases[] = {{0, false, false}, {10, false, false}, {150, false, false}, {151, true, false},
               {301, true, false}, {302, true, true}, {400, true, true}};
  for (auto& c : cases) {
    std::vector<std::uint8_t> bytes = client.Bytes();
    bytes.resize(c.size, 0);
    WriteFileBytes("C/CLIENT", bytes);
    ClientSettings s;
    s.periodEnd = "OLD";  // kept when record 1 is missing
    s.payablesFlag = "N";
    s.timeLogFlag = "N";
    ReadClientSettings(s, "C");
    EXPECT_EQ(s.periodEnd, c.record1 ? "013126" : "OLD") << c.size;
    EXPECT_EQ(s.PayablesOn(), c.record1) << c.size;
    // The account keeps the blanks that fill its six-byte field.
    EXPECT_EQ(s.firstIncomeAccount, c.record1 ? "4000  " : "") << c.size;
    EXPECT_EQ(s.record1.size(), c.record1 ? 151u : 0u) << c.size;
    EXPECT_EQ(s.TimeLogOn(), c.record2) << c.size;
    EXPECT_EQ(s.fiscalYearEnd, "1231");
    // Without record 1 the year end is 1231 and the period month that of "OLD": 0.
    EXPECT_EQ(s.periodInYear, c.record1 ? 1 : 0) << c.size;
  }
}

TEST(ReadClientSettings, MissingFileCreatedEmptyMissingDirectoryReadsNothing) {
  TempDir dir;
  std::filesystem::create_directory("C");
  ClientSettings s;
  ReadClientSettings(s, "C");
  EXPECT_TRUE(std::filesystem::exists("C/CLIENT"));
  EXPECT_EQ(s.periodEnd, "");
  EXPECT_EQ(s.periodInYear, 0);
  // The same settings object is used again. A missing directory is not created, whereas a missing
  // CLIENT inside an existing directory is.
  ReadClientSettings(s, "NOPE");
  EXPECT_FALSE(std::filesystem::exists("NOPE"));
  EXPECT_EQ(s.periodInYear, 0);
}

// std::tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and 0.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(TimeLog, LineLayout) {
  std::tm when = At(2026, 1, 5, 8, 7, 9);
  std::string begin = TimeLogText(TimeLogKind::Beginning, when);
  std::string end = TimeLogText(TimeLogKind::Ending, At(2026, 12, 31, 23, 59, 0));
  // The label is filled to 28 columns whatever its length: 18 + 10 for the beginning, 15 + 13 for
  // the ending. This keeps the dates and times of both kinds of line in the same columns.
  EXPECT_EQ(begin, "Session Beginning:" + std::string(10, ' ') + "01-05-2026" + std::string(4, ' ') +
                       "08:07:09 JOURNAL POSTING");
  EXPECT_EQ(end, "Session Ending:" + std::string(13, ' ') + "12-31-2026" + std::string(4, ' ') +
                     "23:59:00 JOURNAL POSTING");
  // Date at column 29, time at column 43.
  EXPECT_EQ(begin.substr(28, 10), "01-05-2026");
  EXPECT_EQ(end.substr(42, 8), "23:59:00");
}

// Members are destroyed in reverse order, so the temporary directory outlasts the session whose
// files lie in it.
class SessionTest : public ::testing::Test {
 protected:
  TempDir dir;
  PostingSession session;
  LocalClock clock = [] { return At(2026, 2, 3, 14, 5, 6); };

  void MakeClient(const std::string& name, char timeLog, const std::vector<GlTranRecord>& lines) {
    std::filesystem::create_directory(name);
    ClientBytes client;
    client.timeLog = timeLog;
    WriteFileBytes(name + "/CLIENT", client.Bytes());
    WriteJournalFiles(name, lines);
  }
  std::string TimeSlip(const std::string& name) {
    std::vector<std::uint8_t> b = FileBytes(name + "/TIMESLIP");
    return std::string(b.begin(), b.end());
  }
};

// The file's lines end in CR LF, which TimeLogText does not return.
const std::string kBeginLine =
    "Session Beginning:          02-03-2026    14:05:06 JOURNAL POSTING\r\n";
const std::string kEndLine = "Session Ending:             02-03-2026    14:05:06 JOURNAL POSTING\r\n";

TEST_F(SessionTest, TimeLogOnlyWhenTheFlagIsCapitalY) {
  struct Case {
    char flag;
    std::string log;
  } cases[] = {{'Y', kBeginLine + kEndLine}, {'y', ""}, {' ', ""}, {'\0', ""}};
  for (auto& c : cases) {
    // Removes the previous round's TIMESLIP too; its lines would otherwise show up in this one's
    // log.
    std::filesystem::remove_all("ACME");
    MakeClient("ACME", c.flag, {});  // also with no records
    // One session object serves all rounds, so a start also has to work on a session that was
    // ended before.
    StartStatus status = StartSessionCore(session, "01ACME", clock);
    EXPECT_TRUE(status.journalWritable);
    EndSessionCore(session, clock);
    EndSessionCore(session, clock);  // a second shutdown adds nothing
    EXPECT_EQ(TimeSlip("ACME"), c.log) << int(c.flag);
  }
}

// The client's name ends in a blank, which must survive from the argument to every path; the last
// check makes sure that no "ACME" without it appeared.
TEST_F(SessionTest, StartUpFillsTheSession) {
  MakeClient("ACME ", 'Y', {Line("GJ", "013126", "A", "One", "1000", 10), Line("CD", "013126", "A", "Two", "*", 2.5),
                            Line("CR", "020126", "A", "Three", "2000", -4)});
  WriteFileBytes("FICA.RAT", FicaRecord("6.2", "", "168600", "1.45", "", "0"));
  // Seven leftover lines and a stale default must give way to what the journal holds.
  session.lines.resize(7);
  LineDefaults defaults;
  defaults.Fields(session)[5] = "stale";
  StartStatus status = StartSessionCore(session, "07ACME ", clock);
  EXPECT_TRUE(status.journalWritable);
  EXPECT_TRUE(status.clientDirectoryFound);
  EXPECT_EQ(session.launchCode, 7);
  EXPECT_EQ(session.clientDirectory, "ACME ");
  EXPECT_DOUBLE_EQ(session.rates.socialSecurityRate.ToDouble(), 0.062);
  EXPECT_EQ(session.client.periodEnd, "013126");
  EXPECT_EQ(session.client.periodInYear, 1);
  EXPECT_EQ(session.recordCount, 3);
  // In cents: 10 - 4 = 6.00. The 2.50 on the line with account "*" is not part of it.
  EXPECT_EQ(session.journalTotal, 600);  // the control record's total
  EXPECT_EQ(session.referenceTotal, 600);
  ASSERT_EQ(session.lines.size(), 3u);
  EXPECT_EQ(session.ListLine(1), PostedListLine(1, ReadTransaction(session, 1), 1280));
  // The defaults come from the last posted line, filled with blanks to the width of its field (25
  // here, 4 for the journal code).
  EXPECT_EQ(defaults.Fields(session)[5], "Three" + std::string(20, ' '));
  EXPECT_EQ(defaults.CarriedJournal(session), "CR  ");
  // The entry switches start as the window's entry state starts.
  const EntryState window;
  EXPECT_TRUE(window.autoComplete);
  EXPECT_FALSE(window.signReversal);
  EXPECT_TRUE(window.referenceIncrement);
  EXPECT_TRUE(session.journal.transactions.IsOpen());
  EndSessionCore(session, clock);
  EXPECT_FALSE(session.journal.transactions.IsOpen());
  EXPECT_FALSE(session.journal.control.IsOpen());
  EXPECT_EQ(TimeSlip("ACME "), kBeginLine + kEndLine);
  EXPECT_FALSE(std::filesystem::exists("ACME"));
}

// An empty argument falls back to DEMO, which does not exist here. Neither the start nor the end
// of the session may create it.
TEST_F(SessionTest, MissingClientDirectory) {
  StartStatus status = StartSessionCore(session, "", clock);
  EXPECT_EQ(session.clientDirectory, "DEMO");
  EXPECT_FALSE(status.journalWritable);
  EXPECT_FALSE(status.clientDirectoryFound);
  EXPECT_EQ(session.recordCount, 0);
  EndSessionCore(session, clock);
  EXPECT_FALSE(std::filesystem::exists("DEMO"));
}

TEST_F(SessionTest, GarbageClientFilesDoNotStopStartUp) {
  MakeClient("ACME", 'Y', {Line("GJ", "013126", "A", "One", "1000", 10)});
  // Ten bytes fall short of record 1's 151, so neither record is read and the 'Y' that MakeClient
  // wrote is lost.
  WriteFileBytes("ACME/CLIENT", std::vector<std::uint8_t>(10, 0xFF));
  WriteFileBytes("ACME/GLTRAN", std::vector<std::uint8_t>(70, 0));  // one line and a scrap of NULs
  WriteFileBytes("FICA.RAT", std::vector<std::uint8_t>(3, 0));
  StartStatus status = StartSessionCore(session, "01ACME", clock);
  EXPECT_TRUE(status.journalWritable);
  EXPECT_EQ(session.client.periodEnd, "");
  EXPECT_EQ(session.client.periodInYear, 0);
  EXPECT_EQ(session.rates.medicareWageBase, 999999999.99);
  ASSERT_EQ(session.lines.size(), 1u);
  EXPECT_EQ(session.Line(1).Cents(), 0);
  EndSessionCore(session, clock);
  EXPECT_EQ(TimeSlip("ACME"), "");  // no CLIENT record 2: the time log is off
}

// A second run on a client that is already being posted gets told so, and
// neither loads its lines nor writes to its time log.
TEST_F(SessionTest, ClientInUseByAnotherRun) {
  MakeClient("ACME", 'Y', {Line("GJ", "013126", "A", "One", "1000", 10)});
  // The child reports on ready once its start is done, then keeps the session open until the
  // parent closes its end of release.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t pid = ::fork();
  // The child drops its copy of release's write end; while it held one, its own read could never
  // see the end of the pipe.
  if (pid == 0) {
    ::close(release[1]);
    PostingSession first;
    char c = StartSessionCore(first, "01ACME", clock).journalWritable ? 'Y' : 'N';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    // Ended by hand because _exit runs no destructors. That also keeps the child from tearing down
    // the fixture it shares with the parent.
    EndSessionCore(first, clock);
    ::_exit(0);
  }
  ::close(release[0]);
  ::close(ready[1]);
  char started = 0;
  // Waits until the first run has the journal. The parent has closed its own write end, so a child
  // that dies early gives 0 bytes here instead of a hang.
  ASSERT_EQ(::read(ready[0], &started, 1), 1);
  EXPECT_EQ(started, 'Y');
  StartStatus status = StartSessionCore(session, "01ACME", clock);
  EXPECT_FALSE(status.journalWritable);
  EXPECT_TRUE(status.clientDirectoryFound);
  EXPECT_TRUE(session.lines.empty());
  EndSessionCore(session, clock);
  ::close(release[1]);
  // The child writes its ending line only after release closes, so it must have exited before the
  // log is compared.
  int exitStatus;
  ::waitpid(pid, &exitStatus, 0);
  EXPECT_EQ(TimeSlip("ACME"), kBeginLine + kEndLine);  // the first run's lines only
}

}  // namespace
