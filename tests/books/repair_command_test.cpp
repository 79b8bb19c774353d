// journal-books repair: faults planted in a client whose books agree, each
// put back to what the lines (and the master files) say, worked out by
// hand; what the lines cannot decide listed and left alone; --dry-run and
// the default answer writing nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "books/run_books.h"
#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "modules/check/client_check.h"
#include "records/byte_order.h"
#include "records/gltran_layout.h"
#include "records/format_number.h"
#include "records/packed_amount.h"
#include "store/gltran_record.h"
#include "support/agreeing_client.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/file_tree.h"
#include "support/temp_dir.h"

namespace {

// Each test plants faults in a small client whose books agree, runs the repair command over it and
// compares the client's files before and after, byte for byte. The helpers overwrite bytes
// directly in the client's files, so a fault can be put in without the program correcting it on
// the way. The fixture keeps the tree of the untouched client, which is what a complete repair
// must bring back. Faults with one provable answer must be repaired exactly, while undecidable
// ones must be reported and leave the files as they were. The last test runs the real program
// through the shell, because its answer has to come from standard input.
constexpr const char* kClient = "FIX";

// Writes bytes into a file of the client at offset.
void Patch(const std::string& file, std::size_t offset, const std::string& bytes) {
  // The whole file is read, changed in memory and written back. An offset past the end first grows
  // the file with zero bytes, because replace would throw on a position beyond the string.
  std::string all = FileContents(std::string(kClient) + "/" + file);
  if (all.size() < offset + bytes.size()) all.resize(offset + bytes.size(), '\0');
  all.replace(offset, bytes.size(), bytes);
  WriteFileBytes(std::string(kClient) + "/" + file, all);
}

// Takes cents and returns the five stored bytes, so Packed(99999) is the field that reads 999.99.
std::string Packed(MoneyCents cents) {
  std::uint8_t p[5];
  EncodePackedAmount(p, cents);
  return std::string(reinterpret_cast<char*>(p), 5);
}

// Records are numbered from 1 as in the repair's messages, so record 3 starts after two whole
// records and the field's offset is added to that.
std::size_t CoaAt(int record, FieldPlace place) { return static_cast<std::size_t>(record - 1) * CoaRecord::kSize + place.offset; }

// A negative count or a total of kDamagedCents means leave that field alone. SetControl(9,
// kDamagedCents) changes only the count, and SetControl(-1, 1234) only the total, to 12.34. The
// other fields go through decode and encode.
void SetControl(int count, MoneyCents total) {
  const std::string bytes = FileContents(std::string(kClient) + "/GLTRAN.CTL");
  GlTranControl ctl = GlTranControl::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  if (count >= 0) ctl.count = static_cast<std::int16_t>(count);
  if (total != kDamagedCents) ctl.total = DoubleFromCents(total);
  const auto encoded = ctl.Encode();
  Patch("GLTRAN.CTL", 0, std::string(encoded.begin(), encoded.end()));
}

// Swaps two 8-byte entries of an index.
void SwapEntries(const std::string& index, int a, int b) {
  // Both entries are copied out before either is written, otherwise the second write would put
  // back what the first had just stored. Entries count from 1, so 1 and 3 lie at bytes 0 and 16.
  const std::string all = FileContents(std::string(kClient) + "/" + index);
  const std::string ea = all.substr(static_cast<std::size_t>(a - 1) * 8, 8), eb = all.substr(static_cast<std::size_t>(b - 1) * 8, 8);
  Patch(index, static_cast<std::size_t>(a - 1) * 8, eb);
  Patch(index, static_cast<std::size_t>(b - 1) * 8, ea);
}

class Repair : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAgreeingClient(kClient);
    // A client that already had findings would make every later result meaningless, so the
    // reference tree is taken only once the check reports none.
    ASSERT_TRUE(CheckClient(kClient).empty());
    clean_ = Client();
  }

  Tree Client() const { return TakeTree(kClient, false); }

  TempDir dir;
  Tree clean_;
};

// The cases share one client without a reset between them. Each relies on the repair before it
// having restored the clean tree, so a repair that falls short also disturbs the cases that
// follow.
TEST_F(Repair, EachPlantedFaultIsPutBackToWhatTheLinesSay) {
  struct Case {
    const char* fault;
    std::function<void()> plant;
    // The lines the repair must print, in its order and not in the order of planting. Record 2
    // gets its adjustments changed first, yet its period debits are listed first.
    std::vector<std::string> changes;
  };
  // In the last case the 16-byte customer index keeps only its second entry, BETA, which thereby
  // becomes entry 1. The repair appends ACME as entry 2 and then sorts, so one lost entry yields
  // three changes: the addition and both moves.
  const std::vector<Case> cases = {
      {"period debits changed", [] { Patch("GLCOA", CoaAt(1, CoaRecord::kPeriodDebits), Packed(99999)); },
       {"GLCOA: account 1010 (record 1): period debits 999.99 -> 250.00."}},
      {"period credits cleared", [] { Patch("GLCOA", CoaAt(3, CoaRecord::kPeriodCredits), Packed(0)); },
       {"GLCOA: account 4010 (record 3): period credits 0.00 -> -250.00."}},
      {"adjustments doubled and debits negative",
       [] {
         Patch("GLCOA", CoaAt(2, CoaRecord::kPriorPeriodAdjustments), Packed(8000));
         Patch("GLCOA", CoaAt(2, CoaRecord::kPeriodDebits), Packed(-1234));
       },
       {"GLCOA: account 3900 (record 2): period debits -12.34 -> 0.00.",
        "GLCOA: account 3900 (record 2): prior-period adjustments 80.00 -> 40.00."}},
      {"control count past the file", [] { SetControl(9, kDamagedCents); },
       {"GLTRAN.CTL: line count 9 -> 4 (the whole lines GLTRAN holds)."}},
      {"control total", [] { SetControl(-1, 1234); }, {"GLTRAN.CTL: journal total 12.34 -> 0.00."}},
      {"control total not a number",
       [] {
         // SetControl works from cents, which go through DoubleFromCents, so a value that is no
         // number is encoded here and written straight over the total.
         std::uint8_t nan[8];
         PutDouble(nan, std::numeric_limits<double>::quiet_NaN());
         Patch("GLTRAN.CTL", GlTranControl::kTotal.offset, std::string(reinterpret_cast<char*>(nan), 8));
       },
       {"GLTRAN.CTL: journal total nan -> 0.00."}},
      {"customer balance", [] { Patch("ARCUST.Fil", CustomerRecord::kBalance.offset, Packed(0)); },
       {"ARCUST.Fil: customer ACME (record 1): balance 0.00 -> 300.00 (what its invoices leave open)."}},
      {"chart index out of order", [] { SwapEntries("COA.NDX", 1, 3); },
       {"COA.NDX: entry 1 becomes key 1010 -> record 1 (entry 3 before), in ascending key order.",
        "COA.NDX: entry 3 becomes key 4010 -> record 3 (entry 1 before), in ascending key order."}},
      {"chart index entry missing",
       [] { WriteFileBytes("FIX/COA.NDX", FileContents("FIX/COA.NDX").substr(0, 16)); },
       {"COA.NDX: entry 3 added: account 4010 -> record 3 of GLCOA."}},
      {"customer index entry missing and out of order",
       [] { WriteFileBytes("FIX/ARCUST.IDX", FileContents("FIX/ARCUST.IDX").substr(8, 8)); },
       {"ARCUST.IDX: entry 2 added: customer ACME -> record 1 of ARCUST.Fil.",
        "ARCUST.IDX: entry 1 becomes key ACME -> record 1 (added), in ascending key order.",
        "ARCUST.IDX: entry 2 becomes key BETA -> record 2 (entry 1 before), in ascending key order."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    c.plant();
    const Tree faulty = Client();
    // Guards against a plant that alters nothing, which would let the comparisons below pass
    // without testing a repair.
    ASSERT_NE(faulty, clean_);
    ASSERT_FALSE(CheckClient(kClient).empty()) << "the check sees the fault";
    std::string expected;
    for (const std::string& line : c.changes) expected += line + "\n";

    // The dry run has to come first: it must leave the fault in place for the real run, and both
    // must announce the same changes.
    BooksRun dry = Books({"repair", kClient, "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out, expected + CountText(static_cast<long long>(c.changes.size()), "change") +
                           " would be made; nothing was changed (--dry-run).\n");
    EXPECT_EQ(Client(), faulty) << "--dry-run wrote";

    BooksRun run = Books({"repair", kClient, "--yes"});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    // Only the beginning is compared, since the real run goes on to print the outcome of the check
    // it makes afterwards.
    EXPECT_EQ(run.out.substr(0, expected.size()), expected);
    EXPECT_NE(run.out.find("check finds nothing wrong"), std::string::npos) << run.out;
    EXPECT_TRUE(CheckClient(kClient).empty());
    // Stricter than a check without findings: every byte must be back, so a repair that also
    // touched something unrelated fails here.
    EXPECT_EQ(Client(), clean_) << "the repair is not the client as the lines have it";
  }
}

TEST_F(Repair, WhatTheLinesCannotDecideIsListedAndLeftAlone) {
  struct Case {
    const char* fault;
    std::function<void()> plant;
    std::string listed;
  };
  const std::vector<Case> cases = {
      {"a damaged amount",
       [] {
         std::uint8_t inf[8];
         PutDouble(inf, std::numeric_limits<double>::infinity());
         Patch("GLTRAN", gltran::kAmount.offset, std::string(reinterpret_cast<char*>(inf), 8));
       },
       "GLTRAN: line 1 holds a damaged amount (it reads inf); the journal total and the totals of account 1010 "
       "cannot be told from the lines and are left alone.\n"},
      {"a line whose account is not in the chart",
       [] { ClientFixture(kClient).AddTransactions({{"GJ", "061526", "X1", "Stray", "9999", 0}}); },
       "GLTRAN: line 5 posts to account 9999, which is not in the chart; it is left alone, and no account's "
       "totals take it.\n"},
      {"a synonym leading nowhere", [] { ClientFixture(kClient).AddSynonym("PETTY", "7777"); },
       "SYNONYM.NDX: synonym PETTY (record 1) leads to no account (PETTY -> 7777). Listed only: which account it "
       "stands for is the user's to say.\n"},
      {"an index key that is not its record's code", [] { Patch("COA.NDX", 16, "4020  "); },
       "COA.NDX: entry 3 (key 4020) points at record 3 of GLCOA, whose code is 4010; whether the key or the "
       "record is wrong cannot be told, so it is left alone.\n"
       "GLTRAN: line 2 posts to account 4010, which is not in the chart; it is left alone, and no account's "
       "totals take it.\n"},
      {"an index entry pointing past its file", [] { ClientFixture(kClient).AddIndexEntry("ARCUST.IDX", "ZED", 9); },
       "ARCUST.IDX: entry 3 (key ZED) points at record 9, which is no record of ARCUST.Fil; which record it meant "
       "cannot be told, so it is left alone.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The repair leaves these faults in place, so the tree is saved before planting and restored
    // after each case. Otherwise the findings would pile up and the exact output would no longer
    // match.
    const Tree before = TakeTree(".");
    c.plant();
    const Tree faulty = Client();
    BooksRun run = Books({"repair", kClient, "--yes"});
    // Even with nothing to repair the run ends with 1, because something was found that still
    // needs a person.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Left alone (the lines do not decide them):\n" + c.listed + "Nothing to repair in client FIX.\n");
    EXPECT_EQ(Client(), faulty);
    RestoreTree(before);
  }
}

// A link, a folder or a pipe under the journal's name is no empty journal:
// the check says it cannot be read, and the repair decides nothing from it.
TEST_F(Repair, AClientFileThatIsNoPlainFileIsNotTakenForAnEmptyOne) {
  // The copy lies outside the client and holds the real journal. A link to it would therefore read
  // perfectly well if followed, and must be refused all the same. Its target is relative to FIX,
  // hence the leading dots.
  const std::string journal = FileContents("FIX/GLTRAN");
  WriteFileBytes("journal.copy", journal);
  // The pipe has no writer, so a plain blocking open for reading would hang the test instead of
  // failing it.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a link", [] { std::filesystem::create_symlink("../journal.copy", "FIX/GLTRAN"); }},
      {"a folder", [] { std::filesystem::create_directory("FIX/GLTRAN"); }},
      {"a pipe", [] { ASSERT_EQ(::mkfifo("FIX/GLTRAN", 0644), 0); }},
  };
  for (const auto& [what, plant] : cases) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all("FIX/GLTRAN");
    plant();
    // Taken as an empty journal, the file would call for zero totals and a line count of 0, so the
    // chart and the control file are the places where a wrong decision would show.
    const std::string chart = FileContents("FIX/GLCOA"), control = FileContents("FIX/GLTRAN.CTL");
    bool named = false;
    for (const CheckFinding& f : CheckClient(kClient))
      named = named || (f.file == "GLTRAN" && f.message.find("could not be read") != std::string::npos);
    EXPECT_TRUE(named) << "the check names GLTRAN as unreadable";
    BooksRun run = Books({"repair", kClient, "--yes"});
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.err.find("GLTRAN could not be read, so nothing can be decided from it"), std::string::npos)
        << run.out << run.err;
    // The arrow appears in every change line the first test expects, so its absence shows that no
    // change was even proposed.
    EXPECT_EQ(run.out.find("->"), std::string::npos) << run.out;
    EXPECT_EQ(FileContents("FIX/GLCOA"), chart);
    EXPECT_EQ(FileContents("FIX/GLTRAN.CTL"), control);
  }
  // The last case leaves a pipe here, and it must go before the journal is written back, since
  // writing would otherwise go into the pipe.
  std::filesystem::remove_all("FIX/GLTRAN");
  WriteFileBytes("FIX/GLTRAN", journal);
}

// The question's default is no: an empty answer, or none at all, changes
// nothing; "y" makes the change.
TEST_F(Repair, TheQuestionDefaultsToNo) {
  Patch("GLCOA", CoaAt(1, CoaRecord::kPeriodDebits), Packed(1));
  const Tree faulty = Client();
  // The empty string gives an empty file, so the program meets the end of its input with no answer
  // at all, while a lone newline is an empty answer. Declining leaves the fault in place for the
  // next one.
  for (const char* answer : {"", "\n", "n\n", "maybe\n"}) {
    SCOPED_TRACE(answer);
    WriteFileBytes("answer.txt", answer);
    // Books passes only arguments and two output streams, so an answer can be supplied only to the
    // program run as a process.
    const std::string command = std::string(JP_BOOKS_PROGRAM) + " repair FIX <answer.txt >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The answer comes from a file and is not echoed, so the refusal follows the prompt on the
    // same line.
    EXPECT_NE(FileContents("out.txt").find("Make 1 change to client FIX? [y/N] Nothing was changed.\n"),
              std::string::npos)
        << FileContents("out.txt");
    EXPECT_EQ(Client(), faulty);
  }
  // Comes last because it removes the fault the refusals needed.
  WriteFileBytes("answer.txt", "y\n");
  const int status = std::system((std::string(JP_BOOKS_PROGRAM) + " repair FIX <answer.txt >out.txt 2>err.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << FileContents("out.txt");
  EXPECT_EQ(Client(), clean_);
}

}  // namespace
