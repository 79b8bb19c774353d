// The files hold single-byte text (Windows-1252); everything journal-books
// writes is UTF-8 and everything it reads may be. A table of characters
// through each path: the reports (text and CSV), the CSV exports of the
// master files and their imports, the line import's listing, the check's
// findings; a map and CSVs with a byte-order mark; refusals that name the
// file, the line and the character.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/book_files.h"
#include "run_books.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool Holds(const std::vector<std::uint8_t>& bytes, const std::string& part) {
  const std::string text(bytes.begin(), bytes.end());
  return text.find(part) != std::string::npos;
}

// Each piece of text in the files' bytes and in UTF-8: accents, the euro
// sign, dashes and curly quotes of the bytes 80-9F.
struct Text {
  const char* stored;
  const char* utf8;
};
constexpr Text kAccount{"Caisse \x80\x97\x93x\x94", "Caisse \xE2\x82\xAC\xE2\x80\x94\xE2\x80\x9Cx\xE2\x80\x9D"};
constexpr Text kLine{"Caf\xE9 \x85 \x91ok\x92", "Caf\xC3\xA9 \xE2\x80\xA6 \xE2\x80\x98ok\xE2\x80\x99"};
constexpr Text kClientName{"CAF\xC9 \x99 LTD", "CAF\xC3\x89 \xE2\x84\xA2 LTD"};
constexpr Text kCustomer{"Caf\xE9 \x80 Ltd", "Caf\xC3\xA9 \xE2\x82\xAC Ltd"};
constexpr Text kPayee{"Bureau \x96 \x84Q\x93", "Bureau \xE2\x80\x93 \xE2\x80\x9EQ\xE2\x80\x9C"};
constexpr Text kEmployee{"Ren\xE9" "e \x8A\x9F", "Ren\xC3\xA9" "e \xC5\xA0\xC5\xB8"};

class TextEncodingTest : public ::testing::Test {
 protected:
  TextEncodingTest() : client("ACME") {
    ::setenv("JOURNAL_POSTING_DATA", "no-installed-data", 1);
    ClientSetup setup;
    setup.name = kClientName.stored;
    client.WriteClient(setup);
    client.AddAccounts({AccountSetup{"1010", kAccount.stored, true, "", 50000, 0, 0, 0, AccountKind::Asset},
                        fixture::Account("2110", "FICA"), fixture::Account("2120", "Federal"),
                        fixture::Account("2130", "State"),
                        AccountSetup{"4010", "Sales", true, "", 0, -50000, 0, 0, AccountKind::Income},
                        fixture::Account("5100", "Wages")});
    client.AddTransactions({{"GJ", "111026", "R1", kLine.stored, "1010", 50000},
                            {"GJ", "111026", "R1", kLine.stored, "4010", -50000}});
    client.AddCustomer(fixture::Customer("ACME", kCustomer.stored));
    PayeeSetup payee = fixture::Payee("OFFICE", kPayee.stored);
    payee.account = "5100";
    client.AddPayee(payee);
    EmployeeSetup e = fixture::Employee("E1", kEmployee.stored);
    e.grossPayAccount = "5100";
    e.ficaAccount = "2110";
    e.federalAccount = "2120";
    e.stateAccount = "2130";
    client.AddEmployee(e);
  }
  ~TextEncodingTest() override { ::unsetenv("JOURNAL_POSTING_DATA"); }

  TempDir dir;
  ClientFixture client;
};

// Text and CSV reports carry the files' characters in UTF-8.
TEST_F(TextEncodingTest, ReportsAreUtf8) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> holds;
  };
  const Case cases[] = {
      {{"report", "journal", "ACME"}, {kClientName.utf8, kLine.utf8}},
      {{"report", "journal", "ACME", "--csv", "-"}, {kLine.utf8}},
      {{"report", "ledger", "ACME"}, {kAccount.utf8, kLine.utf8}},
      {{"report", "trial-balance", "ACME"}, {kClientName.utf8, kAccount.utf8}},
      {{"report", "trial-balance", "ACME", "--csv", "-"}, {kAccount.utf8}},
  };
  for (const Case& c : cases) {
    BooksRun run = Books(c.args);
    ASSERT_EQ(run.code, kBooksOk) << c.args[1] << run.err;
    for (const std::string& part : c.holds)
      EXPECT_NE(run.out.find(part), std::string::npos) << c.args[1] << " " << c.args.size() << "\n" << run.out;
    EXPECT_EQ(run.out.find(kAccount.stored), std::string::npos) << "no Windows-1252 bytes";
  }
  // The columns stay aligned by characters: the amount after the
  // account's description ends where the Debit heading ends.
  BooksRun tb = Books({"report", "trial-balance", "ACME"});
  auto lineWith = [&](const std::string& part) {
    const std::size_t at = tb.out.find(part);
    if (at == std::string::npos) return std::string();
    const std::size_t start = tb.out.rfind('\n', at) + 1;
    return tb.out.substr(start, tb.out.find('\n', at) - start);
  };
  auto characters = [](std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  const std::string header = lineWith("Debit"), account = lineWith(kAccount.utf8);
  ASSERT_NE(account.find("500.00"), std::string::npos) << tb.out;
  EXPECT_EQ(characters(account.substr(0, account.find("500.00") + 6)),
            characters(header.substr(0, header.find("Debit") + 5)))
      << tb.out;
}

// Each CSV export writes UTF-8, and importing it again keeps each
// character as its byte: the next export is the same.
TEST_F(TextEncodingTest, ExportsAreUtf8AndImportBackAsTheyWere) {
  struct Case {
    const char* command;
    Text text;
    const char* file;
  };
  const Case cases[] = {{"chart", kAccount, "GLCOA"},
                        {"customers", kCustomer, "ARCUST.Fil"},
                        {"payees", kPayee, "PAYEE.Fil"},
                        {"employees", kEmployee, "EMPLOYEE.FIL"}};
  for (const Case& c : cases) {
    BooksRun exported = Books({c.command, "export", "ACME"});
    ASSERT_EQ(exported.code, kBooksOk) << c.command << exported.err;
    EXPECT_NE(exported.out.find(c.text.utf8), std::string::npos) << c.command << "\n" << exported.out;
    EXPECT_EQ(exported.out.find(c.text.stored), std::string::npos) << c.command;
    WriteText("back.csv", exported.out);
    BooksRun back = Books({c.command, "import", "ACME", "back.csv"});
    EXPECT_EQ(back.code, kBooksOk) << c.command << back.err;
    EXPECT_EQ(Books({c.command, "export", "ACME"}).out, exported.out) << c.command;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(std::string("ACME\\") + c.file);
    EXPECT_TRUE(Holds(bytes, c.text.stored)) << c.command;
  }
}

// Every maintenance import takes UTF-8 (with or without a byte-order mark)
// and stores each character as its Windows-1252 byte.
TEST_F(TextEncodingTest, ImportsStoreTheCharactersBytes) {
  struct Case {
    const char* command;
    std::string csv;
    const char* file;
    std::vector<std::string> stored;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"chart",
       "account,description,kind,postable,balance_forward\r\n2000,\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC\xE2\x80\x94,liability,yes,0\r\n",
       "GLCOA", {"\x93" "Caf\xE9\x94 \x80\x97"}},
      {"customers",
       bom + "code,name,address1,address2,address3,phone,contact,terms,balance\r\nNEW,Z\xC3\xBCrich \xE2\x80\xA2,"
             "Rue \xE2\x82\xAC,,,,Ren\xC3\xA9,,0\r\n",
       "ARCUST.Fil", {"Z\xFCrich \x95", "Rue \x80", "Ren\xE9"}},
      {"payees",
       "code,name,address1,address2,address3,phone,contact,terms,account,default_code,tax_id,form_1099,balance\r\n"
       "NEW,\xC3\x86sop \xE2\x80\xB0,,,,,,Net \xE2\x80\x93 30,5100,7,,no,0\r\n",
       "PAYEE.Fil", {"\xC6sop \x89", "Net \x96 30"}},
      {"employees",
       bom + "code,name,gross_pay_account,fica_account,federal_account,state_account,filing_status,allowances,"
             "pay_frequency,state_code,standard_gross_pay,fixed_federal,fixed_state\r\n"
             "E2,Fran\xC3\xA7ois \xC5\x92\xC5\xBD,5100,2110,2120,2130,S,0,W,KS,,,\r\n",
       "EMPLOYEE.FIL", {"Fran\xE7ois \x8C\x8E"}},
  };
  for (const Case& c : cases) {
    WriteText("in.csv", c.csv);
    BooksRun run = Books({c.command, "import", "ACME", "in.csv"});
    EXPECT_EQ(run.code, kBooksOk) << c.command << run.err;
    EXPECT_EQ(run.out.substr(0, 2), "1 ") << c.command << run.out;
    EXPECT_NE(run.out.find(" added, 0 changed."), std::string::npos) << c.command << run.out;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(std::string("ACME\\") + c.file);
    for (const std::string& part : c.stored)
      EXPECT_TRUE(Holds(bytes, part)) << c.command << ": " << part;
  }
}

// A character no byte stands for, text that is not UTF-8 and a code with a
// letter beyond capitals: refused naming the file, the line and the
// character, with nothing written.
TEST_F(TextEncodingTest, RefusalsNameTheFileTheLineAndTheCharacter) {
  struct Case {
    std::vector<std::string> args;
    std::string file, text;
    std::string says;
  };
  const Case cases[] = {
      {{"chart", "import", "ACME", "bad.csv"}, "bad.csv",
       "account,description,kind,postable,balance_forward\r\n2000,Good,liability,yes,0\r\n"
       "2010,Tick \xE2\x9C\x93,liability,yes,0\r\n",
       "journal-books chart import: bad.csv line 3: The description holds the character \xE2\x9C\x93 (U+2713), which "
       "the client's files cannot hold.\n"},
      {{"customers", "import", "ACME", "bad.csv"}, "bad.csv",
       "code,name,address1,address2,address3,phone,contact,terms,balance\r\nNEW,Caf\xE9,,,,,,,0\r\n",
       "journal-books customers import: bad.csv line 2: The name is not UTF-8 text.\n"},
      {{"payees", "import", "ACME", "-"}, "",
       "", "journal-books payees import: standard input line 2: The name holds the character \xC4\x80 (U+0100)"},
      {{"synonyms", "import", "ACME", "bad.csv"}, "bad.csv", "code,account\r\nCAF\xC3\x89,1010\r\n",
       "journal-books synonyms import: bad.csv line 2: The synonym code CAF\xC3\x89 holds the character \xC3\x89; use "
       "capitals, digits and -._#&+ only.\n"},
      {{"employees", "import", "ACME", "bad.csv"}, "bad.csv",
       "code,name,gross_pay_account,fica_account,federal_account,state_account,filing_status,allowances,"
       "pay_frequency,state_code,standard_gross_pay,fixed_federal,fixed_state\r\n"
       "E2,Smile \xF0\x9F\x98\x80,5100,2110,2120,2130,S,0,W,KS,,,\r\n",
       "journal-books employees import: bad.csv line 2: The name holds the character \xF0\x9F\x98\x80 (U+1F600)"},
  };
  for (const Case& c : cases) {
    if (!c.file.empty()) WriteText(c.file, c.text);
    books::Snapshot before = books::Take("ACME");
    BooksRun run;
    if (c.args.back() == "-") {
      // Standard input: the test's own, so the row goes through a file.
      WriteText("stdin.csv",
                "code,name,address1,address2,address3,phone,contact,terms,account,default_code,tax_id,form_1099,"
                "balance\r\nNEW,\xC4\x80" "dam,,,,,,,5100,7,,no,0\r\n");
      std::FILE* in = std::freopen("stdin.csv", "rb", stdin);
      ASSERT_NE(in, nullptr);
      run = Books(c.args);
      std::clearerr(stdin);
    } else {
      run = Books(c.args);
    }
    EXPECT_EQ(run.code, kBooksFailed) << c.args[0];
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << "\n" << run.err;
    books::Snapshot after = books::Take("ACME");
    after.erase("POSTING.JNL");
    before.erase("POSTING.JNL");
    EXPECT_EQ(after, before) << c.args[0];
  }
}

constexpr const char* kMap =
    "date = Date\n"
    "date-format = MM/DD/YYYY\n"
    "description = Description\n"
    "account = Account\n"
    "amount = Amount\n";

// The line import: a map with a byte-order mark is read, the dry run lists
// the lines in UTF-8, and a row with a character no byte stands for is
// named by file and line.
TEST_F(TextEncodingTest, LineImportMapWithAMarkAndItsListingInUtf8) {
  WriteText("bank.map", std::string("\xEF\xBB\xBF") + kMap);
  WriteText("rows.csv", "\xEF\xBB\xBF" "Date,Description,Account,Amount\n"
                        "11/12/2026,\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC,1010,12.00\n"
                        "11/12/2026,Offset,4010,-12.00\n");
  BooksRun dry = Books({"import", "ACME", "rows.csv", "--map", "bank.map", "--dry-run"});
  ASSERT_EQ(dry.code, kBooksOk) << dry.err;
  EXPECT_NE(dry.out.find("\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC"), std::string::npos) << dry.out;
  EXPECT_EQ(dry.out.find("\x93" "Caf\xE9"), std::string::npos) << dry.out;

  // A bank map's rule with an accent matches the description as stored.
  WriteText("rules.map", "date = 1\ndate-format = MM/DD/YYYY\ndescription = 2\namount = 3\nheader = no\n"
                         "bank-account = 1010\nrule = Caf\xC3\xA9 \xE2\x82\xAC -> 4010\n");
  WriteText("bank.csv", "11/12/2026,Lunch at Caf\xC3\xA9 \xE2\x82\xAC Bleu,-8.00\n");
  BooksRun rules = Books({"import", "ACME", "bank.csv", "--map", "rules.map", "--dry-run"});
  ASSERT_EQ(rules.code, kBooksOk) << rules.err;
  EXPECT_NE(rules.out.find("4010"), std::string::npos) << rules.out;
  // A rule matches without regard to case for every letter the files can
  // hold, not ASCII alone; a letter without its accent is another letter.
  const struct {
    const char* rule;
    const char* description;
    bool matches;
  } cases[] = {
      {"Caf\xC3\xA9", "CAF\xC3\x89 LATTE", true},                   // é É
      {"M\xC3\x9CLLER", "m\xC3\xBCller gmbh", true},                 // Ü ü
      {"\xC3\xA6sir", "\xC3\x86SIR", true},                           // æ Æ
      {"\xC5\x93uvre", "\xC5\x92UVRE", true},                         // œ Œ
      {"\xC5\xA1koda", "\xC5\xA0KODA", true},                         // š Š
      {"\xC5\xBE" "abka", "\xC5\xBD" "ABKA", true},                      // ž Ž
      {"l\xC3\xBF", "L\xC5\xB8", true},                               // ÿ Ÿ
      {"\xC3\xB8st", "\xC3\x98ST", true},                             // ø Ø
      {"Cafe", "CAF\xC3\x89", false},
      {"stra\xC3\x9F" "e", "STRASSE", false},                         // ß has no capital here
  };
  for (const auto& c : cases) {
    WriteText("case.map", std::string("date = 1\ndate-format = MM/DD/YYYY\ndescription = 2\namount = 3\n"
                                      "header = no\nbank-account = 1010\nrule = ") + c.rule + " -> 4010\n");
    WriteText("case.csv", std::string("11/12/2026,") + c.description + ",-8.00\n");
    BooksRun run = Books({"import", "ACME", "case.csv", "--map", "case.map", "--dry-run"});
    EXPECT_EQ(run.code, c.matches ? kBooksOk : kBooksFailed) << c.rule << "\n" << run.err;
    if (c.matches) EXPECT_NE(run.out.find("4010"), std::string::npos) << c.rule << "\n" << run.out;
    else EXPECT_NE(run.err.find("no rule matches"), std::string::npos) << c.rule << "\n" << run.err;
  }

  // Header names are found the same way.
  WriteText("named.map", "date = Date\ndate-format = MM/DD/YYYY\ndescription = Libell\xC3\xA9\namount = Montant\n"
                         "bank-account = 1010\nrule = caf\xC3\xA9 -> 4010\n");
  WriteText("named.csv", "DATE,LIBELL\xC3\x89,MONTANT\n11/12/2026,CAF\xC3\x89,-8.00\n");
  BooksRun named = Books({"import", "ACME", "named.csv", "--map", "named.map", "--dry-run"});
  EXPECT_EQ(named.code, kBooksOk) << named.err;

  WriteText("tick.map", "date = 1\ndescription = 2\namount = 3\nheader = no\nbank-account = 1010\n"
                        "rule = \xE2\x9C\x93 -> 4010\n");
  BooksRun tick = Books({"import", "ACME", "bank.csv", "--map", "tick.map"});
  EXPECT_EQ(tick.code, kBooksFailed);
  EXPECT_NE(tick.err.find("tick.map line 6: the rule's text holds the character \xE2\x9C\x93 (U+2713)"),
            std::string::npos)
      << tick.err;

  WriteText("bad.csv", "Date,Description,Account,Amount\n"
                       "11/12/2026,Fine,1010,1.00\n"
                       "11/12/2026,Tick \xE2\x9C\x93,4010,-1.00\n");
  const books::Snapshot before = books::Take("ACME");
  BooksRun bad = Books({"import", "ACME", "bad.csv", "--map", "bank.map"});
  EXPECT_EQ(bad.code, kBooksFailed);
  EXPECT_NE(bad.err.find("journal-books import: bad.csv line 3: the column \"Description\" holds the character "
                         "\xE2\x9C\x93 (U+2713), which the client's files cannot hold."),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(books::Take("ACME"), before);
}

// The check's findings carry the files' characters in UTF-8, and so does
// the close that they refuse, and a maintenance refused by the file.
TEST_F(TextEncodingTest, FindingsAndRefusalsAreUtf8) {
  client.AddSynonym("CAF\xC9", "6999");
  BooksRun run = Books({"check", "ACME"});
  EXPECT_EQ(run.code, kBooksFailed);
  EXPECT_NE(run.out.find("synonym CAF\xC3\x89 (record 1) leads to no account (CAF\xC3\x89 -> 6999)."),
            std::string::npos)
      << run.out;
  BooksRun close = Books({"close", "ACME"});
  EXPECT_EQ(close.code, kBooksFailed);
  EXPECT_NE(close.err.find("synonym CAF\xC3\x89 (record 1)"), std::string::npos) << close.err;

  client.AddSynonym("CAF\xC9", "1010");  // the code twice: the synonyms may not be changed
  WriteText("syn.csv", "code,account\r\nTILL,1010\r\n");
  BooksRun refused = Books({"synonyms", "import", "ACME", "syn.csv"});
  EXPECT_EQ(refused.code, kBooksFailed);
  EXPECT_NE(refused.err.find("SYNONYM.NDX holds the synonym CAF\xC3\x89 twice"), std::string::npos) << refused.err;
}

}  // namespace
