// journal-books customers and payees: export to standard output, import
// from a file, the help, the exit codes and the messages.

#include <gtest/gtest.h>

#include <fstream>

#include "support/book_files.h"
#include "run_books.h"
#include "session/client_lock.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the next command reads it. Binary mode keeps each \n and \r\n exactly as the test spells it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class PartyCommandTest : public ::testing::Test {
 protected:
  PartyCommandTest() : client("ACME") {
    client.WriteClient({});
    client.AddAccount({"5000", "Expenses"});
    // 12345 is a count of cents and exports as 123.45. The comma in the name is there to make the
    // export quote that field.
    client.AddCustomer({"SMITH", "Smith, Jones", 12345, "010226", ""});
    client.AddPayee({"RENT", "Landlord", "5000", '1'});
  }
  // Declared before client, so the directory exists before the client's files are written and
  // outlives the client object.
  TempDir temp;
  ClientFixture client;
};

TEST_F(PartyCommandTest, ExportWritesTheCsvAndImportReadsIt) {
  BooksRun customers = Books({"customers", "export", "ACME"});
  EXPECT_EQ(customers.code, 0) << customers.err;
  EXPECT_EQ(customers.out,
            "code,name,address1,address2,address3,phone,contact,terms,balance\r\n"
            "SMITH,\"Smith, Jones\",,,,,,,123.45\r\n");
  // The client was made as ACME; the lower-case spelling must find the same directory.
  BooksRun payees = Books({"payees", "export", "acme"});
  EXPECT_EQ(payees.code, 0) << payees.err;
  EXPECT_EQ(payees.out,
            "code,name,address1,address2,address3,phone,contact,terms,account,default_code,tax_id,form_1099,balance\r\n"
            "RENT,Landlord,,,,,,,5000,1,,no,0.00\r\n");

  // This file ends its lines with a bare \n where the export writes \r\n, and the import has to
  // take it. SMITH is already on file and ABLE is new, which gives one changed and one added.
  WriteText("customers.csv", "code,name,address1,address2,address3,phone,contact,terms,balance\n"
                             "SMITH,Smith,1 Main St,,,,,,0\nABLE,Able,,,,,,,-5\n");
  BooksRun imported = Books({"customers", "import", "ACME", "customers.csv"});
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "1 customer added, 1 changed.\n");
  // SMITH keeps 123.45 although the file says 0: an import leaves an existing customer's balance
  // alone, while the new ABLE takes its -5. ABLE is listed first because the export runs in code
  // order, not in order of entry.
  EXPECT_EQ(Books({"customers", "export", "ACME"}).out,
            "code,name,address1,address2,address3,phone,contact,terms,balance\r\n"
            "ABLE,Able,,,,,,,-5.00\r\nSMITH,Smith,1 Main St,,,,,,123.45\r\n");
  // Importing the same file twice changes nothing; SMITH's differing balance does not count as a
  // change.
  BooksRun again = Books({"customers", "import", "ACME", "customers.csv"});
  EXPECT_EQ(again.out, "0 customers added, 0 changed.\n");
}

TEST_F(PartyCommandTest, BadRowsAreListedByLineAndNothingIsWritten) {
  // Both the master and its index are kept as bytes, so that a write to either one by the refused
  // import shows up below.
  const books::Bytes master = books::Read("ACME/PAYEE.Fil"), index = books::Read("ACME/PAYEE.IDX");
  WriteText("bad.csv", "code,name,address1,address2,address3,phone,contact,terms,account,default_code,tax_id,form_1099,balance\r\n"
                       "NEW,New,,,,,,,5000,7,,no,0\r\n"
                       "NEW,Again,,,,,,,5000,7,,no,0\r\n"
                       "A\\B,Slash,,,,,,,,,,no,0\r\n");
  BooksRun r = Books({"payees", "import", "ACME", "bad.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "journal-books payees import: bad.csv line 3: The payee NEW is on line 2 already.\n"
            "journal-books payees import: bad.csv line 4: The payee code A\\B holds the character \\; use capitals, digits "
            "and -._#&+ only.\n"
            "journal-books payees import: 2 rows are wrong; nothing was written.\n");
  EXPECT_EQ(books::Read("ACME/PAYEE.Fil"), master);
  EXPECT_EQ(books::Read("ACME/PAYEE.IDX"), index);
}

TEST_F(PartyCommandTest, UsageErrorsHelpAndASessionHoldingTheClient) {
  // Code 2 stands for a command line that is wrong in itself, 1 for a well-formed one that fails
  // when run.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"customers"}, 2, "journal-books customers: say export or import"},
      {{"payees", "list", "ACME"}, 2, "unknown action 'list'"},
      {{"customers", "export"}, 2, "journal-books customers export: needs exactly one client directory"},
      {{"payees", "import", "ACME"}, 2, "journal-books payees import: needs a client directory and a file"},
      {{"customers", "import", "ACME", "missing.csv"}, 1, "missing.csv cannot be read (No such file or directory); nothing was written."},
      {{"payees", "export", "NOPE"}, 1, "the client directory NOPE was not found."},
  };
  for (const Case& c : cases) {
    BooksRun r = Books(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The text looked for stops after terms, the last column before the two headers part: balance
  // follows for customers, account for payees.
  for (const char* command : {"customers", "payees"}) {
    BooksRun help = Books({command, "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("code,name,address1,address2,address3,phone,contact,terms,"), std::string::npos);
  }
  BooksRun list = Books({"--help"});
  EXPECT_NE(list.out.find("customers"), std::string::npos);
  EXPECT_NE(list.out.find("payees"), std::string::npos);

  // The file is valid, so the refusal can come only from the session's lock; the same import
  // succeeds once that is released.
  ClientLock session;
  ASSERT_EQ(session.Acquire("ACME"), ClientLockStatus::Acquired);
  WriteText("ok.csv", "code,name,address1,address2,address3,phone,contact,terms,balance\nNEW,New,,,,,,,0\n");
  BooksRun refused = Books({"customers", "import", "ACME", "ok.csv"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("is open in another session"), std::string::npos) << refused.err;
  session.Release();
  EXPECT_EQ(Books({"customers", "import", "ACME", "ok.csv"}).code, 0);
}

}  // namespace
