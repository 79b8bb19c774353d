/*
 * Checks the CSV import and export of customers and payees against client files on disk. Each test
 * makes a temporary directory and a client, runs the import on CSV text built in memory, and then
 * judges the result object, the raw record bytes or the text exported again. The same two header
 * strings start the imported text and the expected export, so a change of columns shows up in
 * both. Snapshots of a client's files, taken before and after an import, show that a refused or
 * repeated import left them alone.
 */
#include "modules/parties/party_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/csv/csv.h"
#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"
#include "support/book_files.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

// Leaves POSTING.JNL out of the snapshot, so two snapshots can compare equal even when that file
// differs. All other files in the snapshot must match.
books::Snapshot Files(const std::string& client) {
  books::Snapshot s = books::Take(client);
  s.erase("POSTING.JNL");
  return s;
}

// The fixture is declared before the access and so is built first; keep that order. Account 5000
// is the one payee rows may name, while 5900 is marked not postable so that a row naming it can be
// refused as a heading.
struct Client {
  explicit Client(const std::string& name) : fixture(name), access(ClientAccess::LockHeldByCaller(name)) {
    fixture.WriteClient({});
    fixture.AddAccount({"5000", "Expenses"});
    fixture.AddAccount({"5900", "Expense heading", false});
  }
  ClientFixture fixture;
  ClientAccess access;
};

// Nine columns here and thirteen for payees. The expected "The row has 2 fields, not 9." and "1
// fields, not 13" depend on these counts, and the wrong-header case repeats this line in its
// message.
const std::string kCustomerHeader = "code,name,address1,address2,address3,phone,contact,terms,balance\r\n";
const std::string kPayeeHeader =
    "code,name,address1,address2,address3,phone,contact,terms,account,default_code,tax_id,form_1099,balance\r\n";

// One wrong row among good ones: the import names exactly that row with
// its line and reason, and no file changes.
TEST(PartyImport, EveryBadRowIsNamedAndNothingIsWritten) {
  TempDir temp;
  Client acme("ACME");
  // OLD is already stored, so the case that clears its name proves an update is held to the same
  // rule as an added row.
  acme.fixture.AddCustomer({"OLD", "Old customer", 500});
  acme.fixture.AddPayee({"OLD", "Old payee", "5000", '7'});
  const std::string good = "SMITH,\"Smith, Jones\",1 Main St,,Springfield,555-0100,Ann,Net 30,12.50\r\n";
  const std::string goodPayee = "RENT,Landlord,,,,,,,5000,1,12-3456789,yes,0\r\n";
  // Problems are compared whole, so line number, wording and order all count. In the last case the
  // row x also has an empty name, yet only its code is reported: one problem for a row, and the
  // good row between the two bad ones gives none.
  struct Case {
    const char* what;
    const PartyKind* kind;
    std::string text;
    std::vector<ImportProblem> problems;
  } cases[] = {
      {"code twice", &kCustomerKind, kCustomerHeader + good + "SMITH,Again,,,,,,,0\r\n",
       {{3, "The customer SMITH is on line 2 already."}}},
      {"code with a slash", &kCustomerKind, kCustomerHeader + good + "A/B,Name,,,,,,,0\r\n",
       {{3, "The customer code A/B holds the character /; use capitals, digits and -._#&+ only."}}},
      {"code a lone dot", &kCustomerKind, kCustomerHeader + good + ".,Name,,,,,,,0\r\n",
       {{3, "The customer code . cannot name a file; use a letter or digit in it."}}},
      {"code empty", &kCustomerKind, kCustomerHeader + good + ",Name,,,,,,,0\r\n",
       {{3, "The customer code is empty."}}},
      {"name empty", &kCustomerKind, kCustomerHeader + good + "NEW,,,,,,,,0\r\n", {{3, "The name is empty."}}},
      {"name cleared on a customer there", &kCustomerKind, kCustomerHeader + good + "OLD,,,,,,,,0\r\n",
       {{3, "The name is empty."}}},
      {"address too long", &kCustomerKind, kCustomerHeader + good + "NEW,Name," + std::string(26, 'A') + ",,,,,,0\r\n",
       {{3, "The first address line is longer than 25 characters."}}},
      {"phone with letters", &kCustomerKind, kCustomerHeader + good + "NEW,Name,,,,CALL ME,,,0\r\n",
       {{3, "The phone number CALL ME holds the character C; use digits, blanks and ( ) + - . / x only."}}},
      {"terms with a character no byte stands for", &kCustomerKind,
       kCustomerHeader + good + "NEW,Name,,,,,,Net 30 \xE2\x9C\x93,0\r\n",
       {{3, "The terms holds the character \xE2\x9C\x93 (U+2713), which the client's files cannot hold."}}},
      {"balance of three decimals", &kCustomerKind, kCustomerHeader + good + "NEW,Name,,,,,,,1.005\r\n",
       {{3, "The balance 1.005 is not an amount like 1234.56 or -12.34 that the file can hold."}}},
      {"too few fields", &kCustomerKind, kCustomerHeader + good + "NEW,Name\r\n", {{3, "The row has 2 fields, not 9."}}},
      {"wrong header", &kCustomerKind, "code,name\r\n" + good,
       {{1, "The header must be code,name,address1,address2,address3,phone,contact,terms,balance."}}},
      {"account not in the chart", &kPayeeKind, kPayeeHeader + goodPayee + "NEW,Name,,,,,,,7777,7,,no,0\r\n",
       {{3, "The account 7777 cannot take postings: 7777 is neither an account nor a synonym."}}},
      {"account a heading", &kPayeeKind, kPayeeHeader + goodPayee + "NEW,Name,,,,,,,5900,7,,no,0\r\n",
       {{3, "The account 5900 cannot take postings: The account 5900 is a heading, not a postable account."}}},
      {"default code not a letter of the lists", &kPayeeKind, kPayeeHeader + goodPayee + "NEW,Name,,,,,,,,X,,no,0\r\n",
       {{3, "The default code X is none of 123456789IPAD or empty."}}},
      {"tax id with letters", &kPayeeKind, kPayeeHeader + goodPayee + "NEW,Name,,,,,,,,7,12-ABC,no,0\r\n",
       {{3, "The tax id 12-ABC holds the character A; use digits and - only."}}},
      {"1099 flag neither yes nor no", &kPayeeKind, kPayeeHeader + goodPayee + "NEW,Name,,,,,,,,7,,maybe,0\r\n",
       {{3, "The 1099 flag must be yes or no, not maybe."}}},
      {"several at once", &kPayeeKind, kPayeeHeader + "x,,,,,,,,,,,,\r\n" + goodPayee + "NEW\r\n",
       {{2, "The payee code x holds small letters; use capitals."}, {4, "The row has 1 fields, not 13."}}},
  };
  // Taken once for all cases, which share one client. That works only while each import is
  // refused; a case that wrote something would make the later comparisons fail as well.
  const books::Snapshot before = Files("ACME");
  for (const Case& c : cases) {
    ImportResult r = ImportPartyCsv(acme.access, *c.kind, c.text);
    EXPECT_EQ(r.problems, c.problems) << c.what;
    EXPECT_FALSE(r.Made()) << c.what;
    EXPECT_EQ(r.change.status, ChangeResult::Status::Refused) << c.what;
    EXPECT_EQ(Files("ACME"), before) << c.what;
  }
}

// Parties in no particular order, with quotes, commas and every field.
std::string PayeeCsv(int count) {
  std::string csv = kPayeeHeader;
  for (int i = 0; i < count; ++i) {
    // Steps through the codes out of order: with 120 rows, i = 1 gives 37 and i = 4 gives 148 %
    // 120 = 28. Since 37 and 120 share no factor, each code comes once; a count divisible by 37
    // would repeat codes, which the import refuses.
    const int k = i * 37 % count;
    // The remainders vary the optional fields independently. For k = 10 the name gets the quoted
    // suffix, the second address line stays empty, the account is 5000, the flag is no and the
    // balance is 10 * 1234 = 12340 cents, or 123.40. Multiples of 3 get no account and a negative
    // balance, and k % 13 runs through the code letters.
    csv += CsvLine({"P" + std::to_string(k), "Payee " + std::to_string(k) + (k % 5 == 0 ? ", \"special\"" : ""),
                    std::to_string(k) + " Main St", k % 2 ? "Suite 4" : "", "Springfield IL 62701",
                    "(555) 010-" + std::to_string(k % 10), "Ann", "Net 30", k % 3 ? "5000" : "",
                    std::string(1, kPayeeCodeLetters[k % 13]), k % 4 ? "12-3456789" : "", k % 2 ? "yes" : "no",
                    MoneyText((k % 3 == 0 ? -1 : 1) * k * 1234)});
  }
  return csv;
}

TEST(PartyImport, RoundTripAndASecondRunChangesNothing) {
  TempDir temp;
  Client first("FIRST");
  ImportResult r = ImportPartyCsv(first.access, kPayeeKind, PayeeCsv(120));
  ASSERT_TRUE(r.Made()) << (r.problems.empty() ? r.change.Message() : r.problems[0].reason);
  EXPECT_EQ(r.added, 120);
  const std::string exported = ExportPartyCsv(first.access, kPayeeKind);
  // The header counts as a record, so 120 payees give 121.
  EXPECT_EQ(ReadCsv(exported).records.size(), 121u);
  EXPECT_NE(exported.find("P10,\"Payee 10, \"\"special\"\"\",10 Main St,,Springfield IL 62701,(555) 010-0,Ann,"
                          "Net 30,5000,P,12-3456789,no,123.40\r\n"),
            std::string::npos)
      << exported;

  // The export imported elsewhere gives the same export, and the same
  // file imported again changes no byte.
  Client second("SECOND");
  ASSERT_TRUE(ImportPartyCsv(second.access, kPayeeKind, exported).Made());
  // Added rows get records in file order, so the shuffled first client and this one hold their
  // payees in different records. Equal exports therefore show that the output does not depend on
  // record order.
  EXPECT_EQ(ExportPartyCsv(second.access, kPayeeKind), exported);
  const books::Snapshot before = Files("SECOND");
  ImportResult again = ImportPartyCsv(second.access, kPayeeKind, exported);
  // An import that finds nothing to change still counts as made, with both counts at zero.
  ASSERT_TRUE(again.Made());
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.changed, 0);
  EXPECT_EQ(Files("SECOND"), before);
}

// An empty default_code is a code not given: a payee added gets the code a
// new payee gets in the dialog (never a zero byte, which a payee line would
// carry into its description), and a payee there keeps its own, blank
// included, so the same file imported again still changes nothing.
TEST(PartyImport, AnEmptyDefaultCodeGivesAnAddedPayeeTheDialogsCodeAndKeepsAStoredOne) {
  TempDir temp;
  Client acme("ACME");
  acme.fixture.AddPayee({"LETTER", "Has a letter", "5000", 'I'});
  acme.fixture.AddPayee({"NONE", "Has none", "5000", ' '});
  // The first two rows match stored payees and the last two are new, so NEW becomes record 3 and
  // CHOSEN record 4, in the order of the rows.
  const std::string csv = kPayeeHeader +
                          "LETTER,Has a letter,,,,,,,5000,,,no,0\r\n"
                          "NONE,Has none,,,,,,,5000,,,no,0\r\n"
                          "NEW,New payee,,,,,,,5000,,,no,0\r\n"
                          "CHOSEN,Chosen code,,,,,,,5000,2,,no,0\r\n";
  ImportResult r = ImportPartyCsv(acme.access, kPayeeKind, csv);
  ASSERT_TRUE(r.Made()) << (r.problems.empty() ? r.change.Message() : r.problems[0].reason);
  EXPECT_EQ(r.added, 2);
  struct Expected {
    int recordNumber;
    char code;
  } expected[] = {{1, 'I'}, {2, ' '}, {3, '7'}, {4, '2'}};
  for (const Expected& e : expected)
    EXPECT_EQ(static_cast<char>(RecordBytes("ACME\\PAYEE.Fil", 290, e.recordNumber)[154]), e.code)
        << "record " << e.recordNumber;

  // Taken after the first import, so the second run meets NEW as a stored payee and its empty
  // field must now keep the 7.
  const books::Snapshot before = Files("ACME");
  ImportResult again = ImportPartyCsv(acme.access, kPayeeKind, csv);
  ASSERT_TRUE(again.Made());
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.changed, 0);
  EXPECT_EQ(Files("ACME"), before);
}

// Customers that are there are changed in place and keep their balance,
// dates and the bytes no column names; the balance column only opens the
// ones added.
TEST(PartyImport, IntoExistingCustomersUpdatesByCodeAndAddsTheRest) {
  TempDir temp;
  Client acme("ACME");
  acme.fixture.AddCustomer({"SMITH", "Smith", 12345, "010226", "011526"});
  std::vector<std::uint8_t> other = RecordBytes("ACME\\ARCUST.Fil", 275, 1);
  // Marks bytes that the import must carry over. Several sit right at a field's edge: 148 follows
  // the terms (137 + 11), 180 follows the contact (160 + 20) and 191 precedes the dates at 192, so
  // a write one byte too long is caught. The value is the offset cut to a byte, so 274 is stored
  // as 18.
  for (std::size_t i : {148, 180, 191, 209, 240, 274}) other[i] = static_cast<std::uint8_t>(i);
  acme.fixture.WriteRecord("ARCUST.Fil", 275, 1, other);
  // SMITH's row carries -99.00 although 123.45 is stored; the stored balance must win. ABLE is
  // new, so its -7.25 is taken.
  ImportResult r = ImportPartyCsv(acme.access, kCustomerKind,
                                  kCustomerHeader + "SMITH,Smith & Co,2 High St,,,555 0100,Bob,Net 10,-99.00\r\n"
                                                    "ABLE,Able,,,,,,,-7.25\r\n");
  ASSERT_TRUE(r.Made()) << (r.problems.empty() ? r.change.Message() : r.problems[0].reason);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.changed, 1);
  const std::vector<std::uint8_t> after = RecordBytes("ACME\\ARCUST.Fil", 275, 1);
  // Text fields are blank-padded to full width, so comparing with FixedText also proves that
  // nothing of the old, longer value stays behind.
  EXPECT_EQ(GetText(after.data() + 6, 30), FixedText("Smith & Co", 30));
  EXPECT_EQ(GetText(after.data() + 36, 25), FixedText("2 High St", 25));
  EXPECT_EQ(GetText(after.data() + 111, 14), FixedText("555 0100", 14));
  EXPECT_EQ(GetText(after.data() + 137, 11), FixedText("Net 10", 11));
  EXPECT_EQ(GetText(after.data() + 160, 20), FixedText("Bob", 20));
  EXPECT_EQ(DecodePackedAmount(after.data() + 204), 12345);
  for (std::size_t i : {148, 180, 191, 209, 240, 274}) EXPECT_EQ(after[i], other[i]) << "byte " << i;
  // Two six-character dates lie side by side from offset 192, just before the packed balance at
  // 204.
  EXPECT_EQ(GetText(after.data() + 192, 12), "010226011526");
  const std::vector<std::uint8_t> added = RecordBytes("ACME\\ARCUST.Fil", 275, 2);
  EXPECT_EQ(DecodePackedAmount(added.data() + 204), -725);
  EXPECT_EQ(GetText(added.data(), 6), "ABLE  ");
  // ABLE is record 2 but comes out first, so the export goes by code. SMITH shows the kept 123.45.
  EXPECT_EQ(ExportPartyCsv(acme.access, kCustomerKind),
            kCustomerHeader + "ABLE,Able,,,,,,,-7.25\r\nSMITH,Smith & Co,2 High St,,,555 0100,Bob,Net 10,123.45\r\n");
}

}  // namespace
