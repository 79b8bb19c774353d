// journal-books import --rules: a CSV rules file of the plain-text
// accounting tools posts exactly what its equivalent map posts, the same
// file read by hledger gives the same transactions, and every directive
// the import does not read is refused with its line.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "import_fixture.h"
#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"
#include "store/gltran_record.h"

namespace {

using namespace import_test;

// A bank's semicolon export with a time of day, decimal commas, money in
// and out in two columns, a pending row and a footer.
constexpr const char* kCsv =
    "Date;Ref;Status;Payee;Memo;In;Out\n"
    "03.06.2024 09:15;101;booked;Shell;Fuel station;;40,00\n"
    "04.06.2024 10:00;102;booked;Shell;Car wash;;12,50\n"
    "05.06.2024 11:30;;booked;Employer;Salary;1500,00;\n"
    "06.06.2024 12:00;103;pending;Shop;Waiting;;9,99\n"
    "Total;;;;;1500,00;62,49\n";

constexpr const char* kRules =
    "# First County Bank, as the rules file of a plain-text ledger\n"
    "skip 1\n"
    "separator ;\n"
    "fields date, code, state, payee, memo, amount-in, amount-out\n"
    "date-format %d.%m.%Y %H:%M\n"
    "decimal-mark ,\n"
    "description %payee %memo\n"
    "; journal-books: 1000\n"
    "account1 assets:bank:checking\n"
    "; journal-books: expenses:unknown = 5100\n"
    "account2 expenses:unknown\n"
    "\n"
    "if %state ^pending\n"
    "^Total\n"
    " skip\n"
    "\n"
    "if %payee ^shell\n"
    " account2 5000\n"
    "\n"
    "# a later block wins over an earlier one\n"
    "if fuel\n"
    " account2 2100\n";

// The same, written as a map: the later block's pattern first.
constexpr const char* kEquivalentMap =
    "delimiter = ;\n"
    "header = no\n"
    "skip = 1\n"
    "date = 1\n"
    "date-format = DD.MM.YYYY hh:mm\n"
    "reference = 2\n"
    "description-from = %4 %5\n"
    "debit = 6\n"
    "credit = 7\n"
    "decimal = ,\n"
    "bank-account = 1000\n"
    "default = 5100\n"
    "skip-if = 3 ~ ^pending\n"
    "skip-if = row ~ ^Total\n"
    "match = row ~ fuel -> 2100\n"
    "match = 4 ~ ^shell -> 5000\n";

BooksRun ImportWithRules(const std::string& directory, const std::string& rules, const std::string& csv) {
  WriteFile("import.rules", rules);
  WriteFile("import.csv", csv);
  return Books({"import", directory, "import.csv", "--rules", "import.rules"});
}

// date|description|account|amount of each posted line from 4 on, sorted.
std::multiset<std::string> OurLines(const std::string& directory) {
  std::multiset<std::string> lines;
  for (int n = 4; n <= StoredCount(directory); ++n) {
    const GlTranRecord r = StoredLine(directory, n);
    const auto cents = static_cast<MoneyCents>(r.amount * 100 + (r.amount < 0 ? -0.5 : 0.5));
    lines.insert(r.date + "|" + TrimRightBlanks(r.description) + "|" + TrimBlanks(r.account) + "|" +
                 MoneyText(cents));
  }
  return lines;
}

// The same from hledger's print of the CSV: "2024-06-03 (101) TEXT" then
// "    ACCOUNT    AMOUNT" lines; the rules' account names as ours.
std::multiset<std::string> HledgerLines(const std::string& printed) {
  const std::map<std::string, std::string> ours = {{"assets:bank:checking", "1000"}, {"expenses:unknown", "5100"}};
  std::multiset<std::string> lines;
  std::string date, description;
  std::size_t start = 0;
  while (start < printed.size()) {
    std::size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(start, end - start);
    start = end + 1;
    if (TrimBlanks(line).empty()) continue;
    if (line[0] != ' ') {
      date = line.substr(5, 2) + line.substr(8, 2) + line.substr(2, 2);
      std::string rest = line.substr(10);
      if (rest.size() > 1 && rest[1] == '(') rest = rest.substr(rest.find(')') + 1);
      description = TrimBlanks(rest);
      continue;
    }
    const std::string posting = TrimBlanks(line);
    const std::size_t gap = posting.find("  ");
    std::string account = posting.substr(0, gap);
    std::string amount = TrimBlanks(posting.substr(gap));
    for (char& c : amount)
      if (c == ',') c = '.';
    if (ours.count(account)) account = ours.at(account);
    lines.insert(date + "|" + description + "|" + account + "|" + amount);
  }
  return lines;
}

TEST_F(ImportTest, RulesFileAndItsEquivalentMapWriteTheSameFiles) {
  CopyClientTo("BYMAP");
  const BooksRun rules = ImportWithRules("DEMO", kRules, kCsv);
  ASSERT_EQ(rules.code, 0) << rules.err;
  EXPECT_EQ(rules.out, "3 rows posted as lines 4 to 9.\n");
  const BooksRun map = Import("BYMAP", kEquivalentMap, kCsv);
  ASSERT_EQ(map.code, 0) << map.err;
  EXPECT_EQ(DifferingFiles(Snapshot("DEMO"), Snapshot("BYMAP")), "");
  // Worked out: Shell's fuel takes the later block's 2100.
  EXPECT_EQ(OurLines("DEMO"), (std::multiset<std::string>{
                                  "060324|Shell Fuel station|2100|40.00", "060324|Shell Fuel station|1000|-40.00",
                                  "060424|Shell Car wash|5000|12.50", "060424|Shell Car wash|1000|-12.50",
                                  "060524|Employer Salary|5100|-1500.00", "060524|Employer Salary|1000|1500.00"}));
}

// hledger reads the same rules file over the same CSV, and its
// transactions are the lines posted.
TEST_F(ImportTest, HledgerReadsTheRulesFileAsTheImportDoes) {
  FILE* probe = popen("hledger --version 2>/dev/null", "r");
  std::array<char, 256> buffer{};
  const bool found = probe && fgets(buffer.data(), buffer.size(), probe) != nullptr;
  if (probe) pclose(probe);
  if (!found) GTEST_SKIP() << "hledger is not installed";

  const BooksRun run = ImportWithRules("DEMO", kRules, kCsv);
  ASSERT_EQ(run.code, 0) << run.err;
  FILE* pipe = popen("hledger -f import.csv --rules-file import.rules print 2>&1", "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) printed += buffer.data();
  ASSERT_EQ(pclose(pipe), 0) << printed;
  EXPECT_EQ(HledgerLines(printed), OurLines("DEMO")) << printed;
}

struct RefusedCase {
  std::string rules;  // after a working head
  int line;
  const char* reason;
};

// Each directive the import does not read is named with its line, and
// nothing is written.
TEST_F(ImportTest, RulesFileDirectivesNotReadAreRefusedByNameAndLine) {
  const std::string head = "skip 1\nfields date, desc, amount\ndescription %desc\naccount1 1000\n";  // 4 lines
  const std::vector<RefusedCase> cases = {
      {"newest-first\n", 5, "the directive newest-first is not one journal-books reads"},
      {"include common.rules\n", 5, "the directive include is not one journal-books reads"},
      {"balance %3\n", 5, "the field balance has no place in the journal"},
      {"comment %desc\n", 5, "the field comment has no place in the journal"},
      {"if,account2\nrent,5000\n", 5, "if tables are not read"},
      {"if rent\n comment monthly\n", 6, "in an if block journal-books reads account2 and skip; \"comment\""},
      {"if rent\n& %amount ^-\n account2 5000\n", 6, "a matcher joined with & is not read"},
      {"if rent\n account1 1010\n", 6, "in an if block journal-books reads account2 and skip; \"account1\""},
      {"if rent\n account2 expenses:rent\n", 6, "the account \"expenses:rent\" is no account number"},
      {"if %payee rent\n account2 5000\n", 5, "the field %payee is not named by fields"},
      {"date-format %b %d %Y\n", 5, "the date format's %b is not read"},
      {"amount -%amount\n", 5, "journal-books reads amount from one field alone"},
      {"account2 %desc\n", 5, "account2 from a field's value is not read"},
      {"separator SPACE\n", 5, "a blank as the separator is not read"},
      // A fault the map finds is told at the rules file's line.
      {"\nif ([\n account2 5000\n", 6, "the pattern \"([\" is not a regular expression"},
      {"if \\<rent\\>\n account2 5000\n", 5, "the word boundaries \\< and \\> are not read by journal-books"},
  };
  const auto before = Snapshot("DEMO");
  CopyClientTo("BEFORE");
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.rules);
    const BooksRun run = ImportWithRules("DEMO", head + c.rules, "Date,Text,Amount\n2024-06-03,Rent,-5.00\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("import.rules line " + std::to_string(c.line) + ": " + c.reason), std::string::npos)
        << run.err;
    EXPECT_EQ(DifferingFiles(Snapshot("DEMO"), before), "");
  }
  // Each comment gives the account of the line below it, wherever the
  // assignments are read.
  const BooksRun above = ImportWithRules(
      "DEMO",
      "skip 1\nfields date, desc, amount\ndescription %desc\n; journal-books: 1000\naccount1 assets:bank\n"
      "; journal-books: 5100\naccount2 expenses:misc\n",
      "Date,Text,Amount\n2024-06-03,Rent,-5.00\n");
  EXPECT_EQ(above.code, 0) << above.err;
  EXPECT_EQ(OurLines("DEMO"), (std::multiset<std::string>{"060324|Rent|5100|5.00", "060324|Rent|1000|-5.00"}));
  fs::remove_all("DEMO");
  fs::copy("BEFORE", "DEMO", fs::copy_options::recursive);

  // The head alone, with an account2, imports.
  const BooksRun good = ImportWithRules("DEMO", head + "account2 5000\n", "Date,Text,Amount\n2024-06-03,Rent,-5.00\n");
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(OurLines("DEMO"), (std::multiset<std::string>{"060324|Rent|5000|5.00", "060324|Rent|1000|-5.00"}));
}

}  // namespace
