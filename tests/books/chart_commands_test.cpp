// journal-books chart and synonyms: export to standard output, import from
// a file, the exit codes and the messages.

#include <gtest/gtest.h>

#include <fstream>

#include "support/book_files.h"
#include "run_books.h"
#include "session/client_lock.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// The stream is opened as binary so that the byte order mark and the chosen line ends reach the
// disk as written. It is a temporary, closed at the end of the statement, so a command run next
// reads the whole text.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The member order matters: temp is made before client and outlives it, and the client files are
// written in between.
class ChartCommandTest : public ::testing::Test {
 protected:
  ChartCommandTest() : client("ACME") {
    client.WriteClient({});
    // The last number is the balance forward in cents, so 123456 is exported as 1234.56. The comma
    // in the description makes the export quote that field.
    client.AddAccount({"1000", "Cash, petty", true, "RA", 0, 0, 0, 123456});
    client.AddAccount({"3000", "Equity", false, "HE"});
    client.AddSynonym("CASH", "1000");
  }
  TempDir temp;
  ClientFixture client;
};

TEST_F(ChartCommandTest, ExportWritesTheCsvAndImportReadsIt) {
  BooksRun chart = Books({"chart", "export", "ACME"});
  EXPECT_EQ(chart.code, 0) << chart.err;
  EXPECT_EQ(chart.out,
            "account,description,kind,postable,balance_forward\r\n"
            "1000,\"Cash, petty\",asset,yes,1234.56\r\n"
            "3000,Equity,equity,no,0.00\r\n");
  // The client is named in small letters here, and the command must still find ACME.
  BooksRun synonyms = Books({"synonyms", "export", "acme"});
  EXPECT_EQ(synonyms.code, 0) << synonyms.err;
  EXPECT_EQ(synonyms.out, "code,account\r\nCASH,1000\r\n");

  // The import must take a byte order mark, bare line feeds, accounts out of order and an empty
  // balance. The literal is split after \xBF because the "acc" of "account" would otherwise be
  // read as more hex digits of the escape.
  WriteText("chart.csv", "\xEF\xBB\xBF" "account,description,kind,postable,balance_forward\n"
                         "4000,Sales,income,yes,\n1000,Cash,asset,yes,1234.56\n");
  BooksRun imported = Books({"chart", "import", "ACME", "chart.csv"});
  EXPECT_EQ(imported.code, 0) << imported.err;
  // Account 4000 is new. Account 1000 keeps its balance but its description goes from "Cash,
  // petty" to "Cash", so it counts as changed.
  EXPECT_EQ(imported.out, "1 account added, 1 changed.\n");
  WriteText("synonyms.csv", "code,account\nSALES,4000\n");
  BooksRun syn = Books({"synonyms", "import", "ACME", "synonyms.csv"});
  EXPECT_EQ(syn.code, 0) << syn.err;
  // CASH is not in the imported file and is still there afterwards: the import adds to the
  // synonyms and does not replace them.
  EXPECT_EQ(Books({"synonyms", "export", "ACME"}).out, "code,account\r\nCASH,1000\r\nSALES,4000\r\n");
  EXPECT_NE(Books({"chart", "export", "ACME"}).out.find("4000,Sales,income,yes,0.00\r\n"), std::string::npos);
}

TEST_F(ChartCommandTest, BadRowsAreListedByLineAndNothingIsWritten) {
  const books::Bytes chart = books::Read("ACME/GLCOA"), index = books::Read("ACME/COA.NDX");
  WriteText("bad.csv", "account,description,kind,postable,balance_forward\r\n"
                       "2000,Bank,asset,yes,0\r\n"
                       "2000,Again,asset,yes,0\r\n"
                       "bad,Lower,asset,yes,0\r\n");
  BooksRun r = Books({"chart", "import", "ACME", "bad.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "journal-books chart import: bad.csv line 3: The account 2000 is on line 2 already.\n"
            "journal-books chart import: bad.csv line 4: The account number bad holds small letters; use capitals.\n"
            "journal-books chart import: 2 rows are wrong; nothing was written.\n");
  EXPECT_EQ(books::Read("ACME/GLCOA"), chart);
  EXPECT_EQ(books::Read("ACME/COA.NDX"), index);
}

TEST_F(ChartCommandTest, UsageErrorsMissingFilesAndASessionHoldingTheClient) {
  // Code 2 stands for a command line that is wrong in itself, code 1 for a well-formed command
  // that could not be carried out. The message is only a part of the error text.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"chart"}, 2, "journal-books chart: say export or import"},
      {{"chart", "print", "ACME"}, 2, "unknown action 'print'"},
      {{"chart", "export"}, 2, "journal-books chart export: needs exactly one client directory"},
      {{"synonyms", "import", "ACME"}, 2, "journal-books synonyms import: needs a client directory and a file"},
      {{"chart", "import", "ACME", "missing.csv"}, 1, "missing.csv cannot be read (No such file or directory); nothing was written."},
      {{"chart", "export", "NOPE"}, 1, "the client directory NOPE was not found."},
  };
  for (const Case& c : cases) {
    BooksRun r = Books(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  BooksRun help = Books({"synonyms", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("code,account"), std::string::npos);

  ClientLock session;
  ASSERT_EQ(session.Acquire("ACME"), ClientLockStatus::Acquired);
  WriteText("ok.csv", "code,account\nBANK,1000\n");
  BooksRun refused = Books({"synonyms", "import", "ACME", "ok.csv"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("is open in another session"), std::string::npos) << refused.err;
  // Reading goes on beside the session.
  EXPECT_EQ(Books({"synonyms", "export", "ACME"}).code, 0);
  // The same import passes once the lock is gone, so the refusal came from the session and not
  // from the file.
  session.Release();
  EXPECT_EQ(Books({"synonyms", "import", "ACME", "ok.csv"}).code, 0);
}

}  // namespace
