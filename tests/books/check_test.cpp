// journal-books check: no finding on the demo client, and on copies of it
// with one fault each put in here, the findings the fault causes and no
// other; the check changes no byte and creates no file.

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "demo/demo_client.h"
#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "records/byte_order.h"
#include "records/change_recovery.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "run_books.h"
#include "session/client_lock.h"
#include "store/gltran_record.h"
#include "support/faulty_file_system.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Snapshot = std::map<std::string, Bytes>;

// Maps each file name to its bytes, so comparing two snapshots shows a changed byte as well as a
// file added or removed. Names starting with a dot are left out, which also skips "." and "..". A
// directory that cannot be opened gives an empty map, because the loop then gets a null entry at
// once.
Snapshot Files(const std::string& directory) {
  Snapshot files;
  DIR* d = ::opendir(directory.c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr)
    if (e->d_name[0] != '.') files[e->d_name] = FileBytes(directory + "/" + e->d_name);
  if (d) ::closedir(d);
  return files;
}

// Changes bytes of a file of the DEMO client in place.
void Edit(const std::string& name, const std::function<void(Bytes&)>& change) {
  // The callback gets the whole file and may change its length too, as the fault that erases an
  // entry of ACME.Rdx does.
  Bytes bytes = FileBytes("DEMO/" + name);
  change(bytes);
  WriteFileBytes("DEMO/" + name, bytes);
}

// The GLCOA record of an account of the demo chart, through COA.NDX.
std::size_t AccountOffset(const Bytes& index, const std::string& account) {
  // The bound stops before a partial entry at the end, so Decode never reads past the buffer.
  for (std::size_t at = 0; at + IndexEntry::kSize <= index.size(); at += IndexEntry::kSize) {
    IndexEntry e = IndexEntry::Decode(index.data() + at);
    // Keys are compared padded with blanks to six characters. Record numbers count from 1, so
    // account 1200 in record 5 starts at 4 * CoaRecord::kSize.
    if (e.key == FixedText(account, 6)) return static_cast<std::size_t>(e.recordNumber - 1) * CoaRecord::kSize;
  }
  // ADD_FAILURE marks the test as failed but does not stop it; the offset 0 lets the caller go on
  // with the first record.
  ADD_FAILURE() << "no account " << account;
  return 0;
}

// Only GLCOA is rewritten; COA.NDX serves to find the record and stays as it was. Amounts in a
// CoaRecord are in cents: the case that sets 2500 expects 25.00 in the message.
void EditAccount(const std::string& account, const std::function<void(CoaRecord&)>& change) {
  const Bytes index = FileBytes("DEMO/COA.NDX");
  Edit("GLCOA", [&](Bytes& chart) {
    std::size_t at = AccountOffset(index, account);
    CoaRecord r = CoaRecord::Decode(chart.data() + at);
    change(r);
    auto bytes = r.Encode();
    std::copy(bytes.begin(), bytes.end(), chart.begin() + static_cast<long>(at));
  });
}

// k counts from 1, as the entry numbers in the findings do, so entry 46 starts at 45 *
// IndexEntry::kSize. It must lie from 1 to the number of entries: 0 would wrap around in the
// unsigned subtraction, and nothing here checks the upper end.
void EditIndexEntry(const std::string& file, std::size_t k, const std::function<void(IndexEntry&)>& change) {
  Edit(file, [&](Bytes& index) {
    const std::size_t at = (k - 1) * IndexEntry::kSize;
    IndexEntry e = IndexEntry::Decode(index.data() + at);
    change(e);
    auto bytes = e.Encode();
    std::copy(bytes.begin(), bytes.end(), index.begin() + static_cast<long>(at));
  });
}

// Gives the number, from 1, of the first entry with this key, ready to pass to EditIndexEntry. If
// the key is absent the test fails and 1 is returned, so that a following edit still works on the
// first entry.
std::size_t EntryOf(const std::string& file, const std::string& key) {
  const Bytes index = FileBytes("DEMO/" + file);
  for (std::size_t k = 1; k * IndexEntry::kSize <= index.size(); ++k)
    if (IndexEntry::Decode(index.data() + (k - 1) * IndexEntry::kSize).key == FixedText(key, 6)) return k;
  ADD_FAILURE() << "no key " << key << " in " << file;
  return 1;
}

// Serves both arinvi.fil and apinvi.fil, which share the record layout. n is the record number
// from 1, and the amounts are in cents: adding 100 to a paid amount of 500.00 makes 501.00.
void EditInvoice(const std::string& file, std::size_t n, const std::function<void(InvoiceRecord&)>& change) {
  Edit(file, [&](Bytes& invoices) {
    const std::size_t at = (n - 1) * InvoiceRecord::kSize;
    InvoiceRecord r = InvoiceRecord::Decode(invoices.data() + at);
    change(r);
    auto bytes = r.Encode();
    std::copy(bytes.begin(), bytes.end(), invoices.begin() + static_cast<long>(at));
  });
}

// A newline at the end adds no empty line, and text after the last newline still counts as a line.
// For "a\nb\n", from goes 0, 2, 4 and stops at the size, giving two lines; empty text gives none.
// The number of lines is therefore the number of findings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0, to; from < text.size(); from = to + 1) {
    to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    lines.push_back(text.substr(from, to - from));
  }
  return lines;
}

// The cases below rest on this result: since the untouched demo client has no finding, whatever a
// case reports comes from the fault it put in.
TEST(ClientCheck, TheDemoClientHasNoFinding) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  const Snapshot before = Files("DEMO");
  BooksRun run = Books({"check", "DEMO"});
  EXPECT_EQ(run.code, kBooksOk) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Files("DEMO"), before);
}

TEST(ClientCheck, EachFaultGivesItsFindings) {
  struct Case {
    const char* fault;
    // Runs after DEMO has been written in the case's own directory, and changes the files there by
    // relative path.
    std::function<void()> put;
    std::vector<std::string> findings;  // a part of each line, in order
  };
  // A fault may break more than one rule, and then each finding is listed in the order the check
  // prints it. Where a case lists one finding only, the fault is built so that the other totals
  // and links still hold.
  const std::vector<Case> cases = {
      {"control count past the lines",
       [] { Edit("GLTRAN.CTL", [](Bytes& b) { PutInt16(b.data(), 20); }); },
       {"GLTRAN.CTL: the control record counts 20 lines but GLTRAN holds 14 (756 bytes)."}},
      {"negative control count",
       [] { Edit("GLTRAN.CTL", [](Bytes& b) { PutInt16(b.data(), -2); }); },
       {"GLTRAN.CTL: the control record counts -2 lines"}},
      {"journal total off by a cent",
       [] {
         // The record is decoded and encoded again so that only the total changes and the line
         // count stays right. This total is in whole currency units, not in cents: 0.01 is one
         // cent.
         Edit("GLTRAN.CTL", [](Bytes& b) {
           GlTranControl c = GlTranControl::Decode(b.data());
           c.total = 0.01;
           auto e = c.Encode();
           std::copy(e.begin(), e.end(), b.begin());
         });
       },
       {"GLTRAN.CTL: the journal total is 0.01 but the lines add up to 0.00."}},
      {"a line's amount changed",
       [] {
         // Ten cents more on one line upsets two sums. The journal lines add up to 0.10 against a
         // control total of 0.00, and the debits of account 1010 come to 5,500.10 against the
         // 5,500.00 held in GLCOA.
         Edit("GLTRAN", [](Bytes& b) {
           GlTranRecord r = GlTranRecord::Decode(b.data());  // line 1: 5,000.00 to 1010
           r.amount = 5000.10;
           auto e = r.Encode();
           std::copy(e.begin(), e.end(), b.begin());
         });
       },
       {"GLTRAN.CTL: the journal total is 0.00 but the lines add up to 0.10.",
        "GLCOA: account 1010 (record 2) holds period debits of 5,500.00 but the period's lines give 5,500.10."}},
      {"period credits of an account",
       [] { EditAccount("1200", [](CoaRecord& r) { r.periodCredits -= 1; }); },
       {"GLCOA: account 1200 (record 5) holds period credits of -500.01 but the period's lines give -500.00."}},
      {"prior-period adjustments of an account without lines",
       [] { EditAccount("6800", [](CoaRecord& r) { r.priorPeriodAdjustments = 2500; }); },
       {"GLCOA: account 6800 (record 46) holds prior-period adjustments of 25.00 but the period's lines give 0.00."}},
      {"memo line moved to an account not in the chart",
       [] {
         Edit("GLTRAN", [](Bytes& b) { std::memcpy(b.data() + 13 * GlTranRecord::kSize + 40, "9999  ", 6); });
       },
       {"GLTRAN: line 14 posts to account 9999, which is not in COA.NDX."}},
      {"index entry past GLCOA",
       [] { EditIndexEntry("COA.NDX", EntryOf("COA.NDX", "6800"), [](IndexEntry& e) { e.recordNumber = 99; }); },
       {"COA.NDX: entry 46 (key 6800) points at record 99, past the 46 records of GLCOA.",
        "GLCOA: record 46 (code 6800) has no entry in COA.NDX, so no lookup finds it."}},
      {"index entry at no record",
       [] { EditIndexEntry("COA.NDX", EntryOf("COA.NDX", "6800"), [](IndexEntry& e) { e.recordNumber = 0; }); },
       {"COA.NDX: entry 46 (key 6800) points at no record (0).",
        "GLCOA: record 46 (code 6800) has no entry in COA.NDX, so no lookup finds it."}},
      {"two index entries swapped",
       [] {
         // The keys change places together with their record numbers, so 6800 still leads to
         // record 46 and 6700 to record 45. Only the order is wrong, and no record loses its
         // entry.
         EditIndexEntry("COA.NDX", 45, [](IndexEntry& e) { e = {"6800  ", 46}; });
         EditIndexEntry("COA.NDX", 46, [](IndexEntry& e) { e = {"6700  ", 45}; });
       },
       {"COA.NDX: entry 46 (key 6700) is out of order after 6800."}},
      {"an account number twice",
       [] { EditIndexEntry("COA.NDX", 46, [](IndexEntry& e) { e.key = "6700  "; }); },
       {"COA.NDX: entry 46 repeats the key 6700 of the entry before it."}},
      // Postings reach the first entry of a key only; one further on is a
      // duplicate as much as one next to it.
      {"an account number twice, the second entry at another record: the lines count on the first",
       [] { EditIndexEntry("COA.NDX", 46, [](IndexEntry& e) { e.key = "6100  "; }); },
       {"COA.NDX: entry 46 (key 6100) is out of order after 6700.", "COA.NDX: entry 46 repeats the key 6100 of entry 39."}},
      {"customer index out of order",
       [] {
         // As with the chart accounts above, key and record number move together, so BAKER and
         // ACME still reach their own records and only the order is reported.
         EditIndexEntry("ARCUST.IDX", 1, [](IndexEntry& e) { e = {"BAKER ", 2}; });
         EditIndexEntry("ARCUST.IDX", 2, [](IndexEntry& e) { e = {"ACME  ", 1}; });
       },
       {"ARCUST.IDX: entry 2 (key ACME) is out of order after BAKER."}},
      {"employee index past EMPLOYEE.FIL",
       [] { EditIndexEntry("EMPLOYEE.IDX", 3, [](IndexEntry& e) { e.recordNumber = 4; }); },
       {"EMPLOYEE.IDX: entry 3 (key E03) points at record 4, past the 3 records of EMPLOYEE.FIL.",
        "EMPLOYEE.FIL: record 3 (code E03) has no entry in EMPLOYEE.IDX, so no lookup finds it."}},
      {"synonym to an account that is not there",
       [] { Edit("SYNONYM.NDX", [](Bytes& b) { std::memcpy(b.data() + 5 * 12 + 6, "6999  ", 6); }); },
       {"SYNONYM.NDX: synonym RENT (record 6) leads to no account (RENT -> 6999)."}},
      {"synonyms in a circle",
       [] { Edit("SYNONYM.NDX", [](Bytes& b) { std::memcpy(b.data() + 4 * 12 + 6, "PC    ", 6); }); },
       {"SYNONYM.NDX: synonym PC (record 4) leads to no account (PC -> PETTY).",
        "SYNONYM.NDX: synonym PETTY (record 5) leads to no account (PETTY -> PC)."}},
      {"synonym to a heading",
       [] { Edit("SYNONYM.NDX", [](Bytes& b) { std::memcpy(b.data() + 6 * 12 + 6, "4000  ", 6); }); },
       {"SYNONYM.NDX: synonym SALES (record 7) leads to account 4000, which does not accept postings."}},
      {"a code an earlier record hides",
       [] { Edit("SYNONYM.NDX", [](Bytes& b) { std::memcpy(b.data() + 6 * 12, "CASH  ", 6); }); },
       {"SYNONYM.NDX: synonym CASH (record 7) is hidden by record 3 of the same code; the account lookup never "
        "reaches it."}},
      {"a code hidden further on, the file out of order",
       [] {
         // A synonym record is 12 bytes, six of code and six of target. Record 1 takes the code
         // RENT and so hides record 6, which is not next to it; ZZ in record 2 puts the codes out
         // of order. A test for hidden codes that compared neighbours only, or relied on sorted
         // codes, would miss this.
         Edit("SYNONYM.NDX", [](Bytes& b) {
           std::memcpy(b.data() + 0 * 12, "RENT  ", 6);
           std::memcpy(b.data() + 1 * 12, "ZZ    ", 6);
         });
       },
       {"SYNONYM.NDX: synonym RENT (record 6) is hidden by record 1 of the same code; the account lookup never "
        "reaches it."}},
      {"invoice paid amount of the period",
       [] { EditInvoice("arinvi.fil", 1, [](InvoiceRecord& r) { r.paid += 100; }); },
       {"arinvi.fil: invoice 2045 of customer ACME (record 1) holds a paid amount of 501.00 but the period's lines "
        "give 500.00.",
        "ARCUST.Fil: customer ACME (record 1) has a balance of 3,250.00 but its invoices leave 3,249.00 open."}},
      {"customer balance",
       [] {
         // BAKER is record 2, so it starts one CustomerRecord::kSize into the file. Its invoices
         // are left alone and still show 1,900.00 open.
         Edit("ARCUST.Fil", [](Bytes& b) {
           CustomerRecord c = CustomerRecord::Decode(b.data() + CustomerRecord::kSize);
           c.balance = 0;
           auto e = c.Encode();
           std::copy(e.begin(), e.end(), b.begin() + CustomerRecord::kSize);
         });
       },
       {"ARCUST.Fil: customer BAKER (record 2) has a balance of 0.00 but its invoices leave 1,900.00 open."}},
      {"invoice of an earlier period changed: only the balance tells",
       [] { EditInvoice("arinvi.fil", 2, [](InvoiceRecord& r) { r.invoiced = 200000; }); },
       {"ARCUST.Fil: customer ACME (record 1) has a balance of 3,250.00 but its invoices leave 2,750.00 open."}},
      {"invoice entry of a posted line lost",
       [] { Edit("ACME.Rdx", [](Bytes& b) { b.erase(b.begin(), b.begin() + InvoiceIndexEntry::kSize); }); },
       {"ACME.Rdx: the invoice 2045 that GLTRAN line 4 posts to is not in it.",
        "ACME.Rdx: the invoice 2045 that GLTRAN line 5 posts to is not in it.",
        "ARCUST.Fil: customer ACME (record 1) has a balance of 3,250.00 but its invoices leave 2,500.00 open."}},
      {"invoice entry past the invoice file",
       [] { Edit("BAKER.Rdx", [](Bytes& b) { PutInt32(b.data() + 10, 9); }); },
       {"BAKER.Rdx: entry 1 (invoice 1975) points at record 9, not one of the 4 invoices of arinvi.fil.",
        "ARCUST.Fil: customer BAKER (record 2) has a balance of 1,900.00 but its invoices leave 0.00 open."}},
      {"invoice holding another key",
       [] { EditInvoice("arinvi.fil", 1, [](InvoiceRecord& r) { r.key = "BAKER       2045  "; }); },
       {"arinvi.fil: invoice 2045 of customer ACME (record 1) holds the key of another invoice (BAKER       2045)."}},
      // A date is six digits naming a day: month 01-12, the day within
      // its month (February 29th only in a leap year).
      {"a line dated in month 13",
       [] { Edit("GLTRAN", [](Bytes& b) { std::copy_n("134524", 6, b.begin() + GlTranRecord::kSize * 2 + 4); }); },
       {"GLTRAN: line 3 is dated \"134524\", which is not a date"}},
      {"a line dated February 30th",
       [] { Edit("GLTRAN", [](Bytes& b) { std::copy_n("023024", 6, b.begin() + GlTranRecord::kSize * 6 + 4); }); },
       {"GLTRAN: line 7 is dated \"023024\", which is not a date"}},
      {"a line dated with blanks",
       [] { Edit("GLTRAN", [](Bytes& b) { std::copy_n("11 526", 6, b.begin() + 4); }); },
       {"GLTRAN: line 1 is dated \"11 526\", which is not a date"}},
      {"payables invoice of the period",
       [] { EditInvoice("apinvi.fil", 1, [](InvoiceRecord& r) { r.invoiced = 0; }); },
       {"apinvi.fil: invoice 7731 of payee OFFICE (record 1) holds an invoiced amount of 0.00 but the period's lines "
        "give 85.40."}},
  };
  // Each case gets a new directory and a new demo client, so that no fault carries over into the
  // next one.
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(WriteDemoClient("DEMO"));
    c.put();
    // Taken after the fault is in place: the check must leave the damaged files as they are and
    // repair nothing.
    const Snapshot before = Files("DEMO");
    BooksRun run = Books({"check", "DEMO"});
    EXPECT_EQ(run.code, kBooksFailed) << c.fault;
    std::vector<std::string> lines = Lines(run.out);
    // The equal count is what proves that there are no other findings. It has to be an ASSERT,
    // because the loop below uses the index of a line to read c.findings and would run past its
    // end if there were more lines.
    ASSERT_EQ(lines.size(), c.findings.size()) << c.fault << "\n" << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_NE(lines[i].find(c.findings[i]), std::string::npos) << c.fault << "\n" << lines[i];
    // The findings go to standard output and the summary with their number to the error output,
    // with the singular for one.
    EXPECT_NE(run.err.find(std::to_string(lines.size()) + (lines.size() == 1 ? " finding" : " findings")),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Files("DEMO"), before) << c.fault;
  }
}

// The account lookup reads SYNONYM.NDX in file order, and other modules
// may write it in any order: synonyms out of key order are no finding and
// do not stop a close.
TEST(ClientCheck, SynonymsOutOfKeyOrderCheckCleanAndTheBooksClose) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  // Copies whole records of 12 bytes from the end to the front, so the codes change order but each
  // keeps its target. With seven records, at runs 84, 72 and so on down to 12, and the first copy
  // takes bytes 72 to 83. The test at >= 12 also keeps the unsigned subtractions from wrapping
  // around.
  Edit("SYNONYM.NDX", [](Bytes& b) {
    Bytes reversed;
    for (std::size_t at = b.size(); at >= 12; at -= 12) reversed.insert(reversed.end(), b.begin() + at - 12, b.begin() + at);
    b = reversed;
  });
  const Bytes synonyms = FileBytes("DEMO/SYNONYM.NDX");
  // SALES was the last record, so finding it first shows that the file really is out of key order
  // before the check runs.
  ASSERT_EQ(std::string(synonyms.begin(), synonyms.begin() + 6), "SALES ");
  BooksRun check = Books({"check", "DEMO"});
  EXPECT_EQ(check.code, kBooksOk) << check.out << check.err;
  EXPECT_EQ(check.out, "");
  // An ASSERT, since a failure here would leave the result of the close saying nothing about the
  // synonyms.
  ASSERT_EQ(Books({"update-employees", "DEMO"}).code, kBooksOk);
  BooksRun close = Books({"close", "DEMO"});
  EXPECT_EQ(close.code, kBooksOk) << close.out << close.err;
  EXPECT_EQ(FileBytes("DEMO/SYNONYM.NDX"), synonyms) << "the close keeps the synonyms as they were";
}

TEST(ClientCheck, AFileThatCannotBeReadIsAFindingAndNothingChanges) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  const Snapshot before = Files("DEMO");
  int reads = 0;
  {
    // A run without a failure counts the reads that a check of this client makes. The block ends
    // this object's life before the loop creates its own.
    FaultyFileSystem fs;
    ASSERT_EQ(Books({"check", "DEMO"}).code, kBooksOk);
    reads = fs.Count(FsCall::Read);
  }
  // Guards the loop below, which would pass without testing anything if no reads were counted.
  ASSERT_GT(reads, 10);
  // Fails the first read, then the second, and so on to the last, one for each run. The count
  // stays valid from run to run because the check leaves DEMO unchanged, and Fired confirms that
  // the failure was really met.
  for (int n = 1; n <= reads; ++n) {
    FaultyFileSystem fs;
    fs.FailNth(FsCall::Read, n, EIO);
    BooksRun run = Books({"check", "DEMO"});
    EXPECT_TRUE(fs.Fired()) << n;
    EXPECT_EQ(run.code, kBooksFailed) << "read " << n;
    // The failing read may belong to any of the client's files, so only the part of the message
    // after the file name is compared.
    EXPECT_NE(run.out.find(": the file could not be read;"), std::string::npos) << "read " << n << "\n" << run.out;
    EXPECT_EQ(Files("DEMO"), before) << "read " << n;
  }
}

// A link in place of a client file is not followed, and not taken as a
// file that is missing (which for BANKREC or a subledger would pass
// unnoticed, while every command that writes refuses the link).
TEST(ClientCheck, ALinkInPlaceOfAFileIsAFinding) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  // The loop renames BANKREC, so the file has to exist by then; the reconciliation comes first for
  // that reason.
  ASSERT_EQ(Books({"reconcile", "DEMO", "1010", "--statement-date", "063024", "--balance", "0"}).code, kBooksOk);
  for (const std::string name : {"BANKREC", "GLCOA"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::rename(("DEMO/" + name).c_str(), ("kept-" + name).c_str()), 0);
    // The target of a relative link is resolved from the directory that holds the link, hence the
    // "../" to reach the file just moved out of DEMO. The link leads to the real, good file, so a
    // check that followed it would find nothing to report.
    ASSERT_EQ(::symlink(("../kept-" + name).c_str(), ("DEMO/" + name).c_str()), 0);
    const Snapshot before = Files("DEMO");
    BooksRun run = Books({"check", "DEMO"});
    EXPECT_EQ(run.code, kBooksFailed);
    EXPECT_NE(run.out.find(name + ": the file could not be read; the checks take it as empty."), std::string::npos)
        << run.out;
    EXPECT_EQ(Files("DEMO"), before);
    // Removes the link, not the file it points to. Putting the real file back lets the next round
    // start with a whole client, where only the file under test is a link.
    ASSERT_EQ(::unlink(("DEMO/" + name).c_str()), 0);
    ASSERT_EQ(::rename(("kept-" + name).c_str(), ("DEMO/" + name).c_str()), 0);
  }
}

TEST(ClientCheck, MissingFilesAreNotMadeAndARefusedCheckSaysWhy) {
  TempDir dir;
  ASSERT_EQ(::mkdir("BARE", 0755), 0);
  // An empty directory passes as a client without findings, and the check must not create the
  // files it looked for.
  BooksRun bare = Books({"check", "BARE"});
  EXPECT_EQ(bare.code, kBooksOk) << bare.out;
  EXPECT_TRUE(Files("BARE").empty());

  // The command takes exactly one directory; none and two are both usage errors.
  EXPECT_EQ(Books({"check"}).code, kBooksUsage);
  EXPECT_EQ(Books({"check", "A", "B"}).code, kBooksUsage);
  BooksRun missing = Books({"check", "NOPE"});
  // A missing client directory has an exit code of its own here, apart from the codes for findings
  // and for usage errors.
  EXPECT_EQ(missing.code, 3);
  EXPECT_NE(missing.err.find("was not found"), std::string::npos);

  ASSERT_TRUE(WriteDemoClient("DEMO"));
  ClientLock session;
  ASSERT_EQ(session.Acquire("DEMO"), ClientLockStatus::Acquired);
  // The check only reads: it runs beside the session.
  BooksRun beside = Books({"check", "DEMO"});
  EXPECT_EQ(beside.code, kBooksOk) << beside.err;
  EXPECT_EQ(beside.err.find("is open in another session"), std::string::npos) << beside.err;
  session.Release();

  // An interrupted change still to be undone: the check reads nothing and
  // leaves the undo file for the next start.
  UndoPlan plan;
  plan.files.push_back({"GLCOA", false, 46 * 213, {}, 46 * 213, {}});
  // The assertion after this confirms that the file is taken as a pending undo. Without that, the
  // check would just run on a good demo client, and the exit code below would not be about the
  // interruption.
  WriteFileBytes("DEMO/" + std::string(kChangeJournalName), EncodeUndoPlan(plan));
  ASSERT_TRUE(HasPendingUndo("DEMO"));
  const Snapshot before = Files("DEMO");
  BooksRun pending = Books({"check", "DEMO"});
  // This code differs from the one for findings, so a caller can tell that the books were not
  // checked at all. The message names the command to run first.
  EXPECT_EQ(pending.code, kBooksInterrupted);
  EXPECT_NE(pending.err.find("run journal-books recover DEMO"), std::string::npos) << pending.err;
  EXPECT_EQ(Files("DEMO"), before);
}

}  // namespace
