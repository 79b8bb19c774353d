// journal-books report: the formats, the refusals and the client lock.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "demo/demo_client.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"
#include "run_books.h"
#include "records/client_lock_file.h"
#include "session/client_lock.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

TEST(BooksReport, CsvAndTextCarryTheReportsFigures) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ClientBooks books;
  std::string error;
  ASSERT_TRUE(LoadClientBooks("DEMO", books, error));
  for (const ReportInfo& info : ReportKinds()) {
    const std::string name(info.commandName);
    BooksRun csv = Books({"report", name, "DEMO", "--csv", "-"});
    ASSERT_EQ(csv.code, kBooksOk) << name << csv.err;
    EXPECT_EQ(csv.out, RenderReportCsv(BuildReport(info.kind, books))) << name;

    BooksRun file = Books({"report", name, "DEMO", "--csv", "out.csv"});
    ASSERT_EQ(file.code, kBooksOk) << name;
    EXPECT_EQ(FileContents("out.csv"), csv.out);

    BooksRun text = Books({"report", name, "DEMO"});
    ASSERT_EQ(text.code, kBooksOk) << name;
    EXPECT_NE(text.out.find("DEMONSTRATION COMPANY"), std::string::npos) << name;
    EXPECT_NE(text.out.find(std::string(info.title) + " for the period ending 11/30/26"), std::string::npos);
  }
  BooksRun tb = Books({"report", "trial-balance", "DEMO", "--csv", "-"});
  EXPECT_EQ(tb.out.substr(0, tb.out.find('\n')), "account,description,debit,credit\r");
}

TEST(BooksReport, BadCommandLinesAreUsageErrors) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Case& c : {Case{{"report", "cash-flow", "DEMO"}, "unknown report 'cash-flow'"},
                        Case{{"report", "journal"}, "give a report"},
                        Case{{"report", "journal", "DEMO", "--csv", "a", "--text"}, "only one of"}}) {
    BooksRun run = Books(c.args);
    EXPECT_EQ(run.code, kBooksUsage) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  BooksRun missing = Books({"report", "journal", "NOSUCH"});
  EXPECT_EQ(missing.code, kBooksFailed);
  EXPECT_NE(missing.err.find("NOSUCH was not found"), std::string::npos);
}

// A report only reads: it runs while a session holds the client (a second
// descriptor in the same process counts as another process would, the
// locks belonging to the open file description), and a change waits for
// it only while it reads.
TEST(BooksReport, ReadsBesideASessionThatKeepsWritersOut) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ClientLock session;
  ASSERT_EQ(session.Acquire("DEMO"), ClientLockStatus::Acquired);
  BooksRun report = Books({"report", "trial-balance", "DEMO", "--csv", "-"});
  EXPECT_EQ(report.code, kBooksOk) << report.err;
  EXPECT_NE(report.out.find("account,description,debit,credit"), std::string::npos);

  // A reader holding on keeps no writer out: a second one is refused by
  // the session alone, naming it.
  ClientLock reader;
  ASSERT_EQ(reader.Acquire("DEMO", ClientLockMode::Shared), ClientLockStatus::Acquired);
  BooksRun change = Books({"update-employees", "DEMO"});
  EXPECT_EQ(change.code, kBooksFailed);
  EXPECT_NE(change.err.find("open in another session by " +
                            DescribeClientLockHolder(ParseClientLockHolder(ClientLockHolderText()))),
            std::string::npos)
      << change.err;
  session.Release();
  ClientLock writer;
  EXPECT_EQ(writer.Acquire("DEMO"), ClientLockStatus::Acquired) << "a reader does not keep a writer out";
}

}  // namespace
