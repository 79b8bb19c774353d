/*
 * Checks how the bank reconciliation state is stored as fixed-width text and how it keeps pace
 * with the journal. The codec tests encode a hand-built state, compare chosen columns, decode it
 * again and then damage copies of it. The follow tests post five lines, write a state whose checks
 * come from the stored records, change the journal by delete, insert, rewrite or import, and read
 * the state back from the client's directory. A change must leave both in agreement, and a damaged
 * state must stop it with both files as they were.
 */
#include "ledger/bank_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include <functional>

#include "ledger/all_or_nothing.h"
#include "ledger/delete_insert.h"
#include "modules/import/import_map.h"
#include "modules/import/line_import.h"
#include "ledger/posting_fixture.h"
#include "support/book_files.h"
#include "support/journal_files.h"

namespace {

using bankrec::AccountState;
using bankrec::BankState;

// Builds a state with each kind of record that the size check in the codec test counts. Its
// entries mix empty and filled texts and both values of the flag, so a field lost on the way
// through the codec would spoil the round trip.
BankState SampleState() {
  BankState s;
  AccountState& cash = s.Get("1000");
  cash.statements = {{"103126", 150000}, {"113026", 123456}};
  cash.inProgress = bankrec::Statement{"123126", -500};
  // Record 1 is cleared on a finished statement; record 7 is only marked, which its empty date
  // expresses. The first check starts with a zero digit, so its sixteen-place text has to keep
  // leading zeros.
  cash.lines = {{1, 0x0123456789abcdefull, "113026"}, {7, 42, ""}};
  // Texts at their stored widths, as the archive's lines hold them.
  cash.carried = {{"102826", "CK101", "Office rent October      ", -80000, "103126", "", false},
                  {"102926", "DEP  ", "Deposit                  ", 2500, "103126", "", true},
                  {"101526", "CK99 ", "Paid twice               ", -100, "103126", "113026", false}};
  s.Get("1010").statements = {{"113026", 0}};
  return s;
}

TEST(BankStateCodec, EveryFieldSurvivesAndEachRecordIsOneLine) {
  const BankState s = SampleState();
  const std::vector<std::uint8_t> bytes = bankrec::Encode(s);
  // Head, two plus one statements, one in progress, two cleared, three carried.
  ASSERT_EQ(bytes.size(), 10 * bankrec::kRecordSize);
  for (std::size_t r = 0; r < 10; ++r) EXPECT_EQ(bytes[r * bankrec::kRecordSize + bankrec::kRecordSize - 1], '\n');
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 10), "HBANKREC 1");
  // A statement record holds the kind, the account in six places, the date in six and the amount
  // right-aligned in fifteen: 1 + 6 + 6 + 15 = 28 characters.
  EXPECT_EQ(text.substr(72, 28), "S1000  103126         150000");
  // Offset 4 * 72 is record 5, after the head, two statements and the one in progress. Behind
  // account and date come the record number, right-aligned in bytes 13-17, and the check as
  // sixteen hex digits from byte 18.
  EXPECT_EQ(text.substr(4 * 72, 34), "C1000  113026    10123456789abcdef");
  BankState back;
  std::string error;
  ASSERT_TRUE(bankrec::Decode(bytes, back, error)) << error;
  EXPECT_EQ(back, s);
}

TEST(BankStateCodec, DamageIsNamedByRecord) {
  const std::vector<std::uint8_t> good = bankrec::Encode(SampleState());
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"cut", [](auto& b) { b.pop_back(); }, "is not a whole number of records"},
      {"head", [](auto& b) { b[1] = 'X'; }, "record 1 is not the head of a state"},
      {"kind", [](auto& b) { b[72] = 'Q'; }, "record 2 is of no known kind"},
      {"statement date", [](auto& b) { b[72 + 7] = '1'; b[72 + 8] = '3'; }, "record 2 holds no statement date"},
      {"record number", [](auto& b) { b[4 * 72 + 17] = 'x'; }, "record 5 holds no record number"},
      {"check", [](auto& b) { b[4 * 72 + 20] = 'G'; }, "record 5 holds no check of its line"},
      {"line end", [](auto& b) { b[3 * 72 + 71] = ' '; }, "record 4 does not end its line"},
      {"order", [](auto& b) { std::swap_ranges(b.begin() + 4 * 72, b.begin() + 5 * 72, b.begin() + 5 * 72); },
       "record 6 is out of the order of records"},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so no damage carries over into the next.
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    BankState s;
    std::string error;
    EXPECT_FALSE(bankrec::Decode(bytes, s, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// The state follows each change to the lines of a small journal. Lines:
// 1 cash 1.00, 2 rent 2.00, 3 cash -3.00, 4 sales 4.00, 5 cash 5.00.
// Lines 1 and 3 were cleared on the statement of 11/30/26, line 5 is
// marked for the statement in progress.
class BankStateFollowTest : public PostingFixture {
 public:
  // The table's cases reach the session through the fixture.
  using PostingFixture::session;
  using PostingFixture::SetEntry;
  using PostingFixture::Insert;
  using PostingFixture::client;
  void Post(const std::string& reference, const std::string& description, const std::string& account,
            const std::string& amount) {
    SetNewEntry("GEN", "112526", reference, description, account, amount);
    ASSERT_EQ(PostingFixture::Post().status, PostStatus::Stored);
  }
  void SetUp() override {
    OpenStore();
    Post("1", "One", "1000", "1.00");
    Post("2", "Two", "6000", "2.00");
    Post("3", "Three", "1000", "-3.00");
    Post("4", "Four", "4000", "4.00");
    Post("5", "Five", "1000", "5.00");
    BankState s;
    AccountState& cash = s.Get("1000");
    // The figures fit the lines: 1.00 - 3.00 gives -200 for the finished statement, and the marked
    // 5.00 brings that to 300 for the one in progress.
    cash.statements = {{"113026", -200}};
    cash.inProgress = bankrec::Statement{"123126", 300};
    cash.lines = {{1, CheckOf(1), "113026"}, {3, CheckOf(3), "113026"}, {5, CheckOf(5), ""}};
    ASSERT_TRUE(bankrec::WriteBankState(nullptr, "ACME", s));
  }
  // Works out the check from the bytes of record n, counted from one, as the journal file holds
  // them at the time of the call. After a change it therefore gives the value the state must hold.
  std::uint64_t CheckOf(int n) const {
    return bankrec::LineCheck(RecordBytes(client.Path("GLTRAN."), GlTranRecord::kSize, n).data());
  }
  BankState State() const {
    BankState s;
    std::string error;
    EXPECT_EQ(bankrec::ReadBankState("ACME", s, error), bankrec::StateRead::Read) << error;
    return s;
  }
  // Posts an entry that names an existing line, which replaces that line instead of adding one.
  // Date and reference stay as SetUp posted them, so only the three texts passed in can differ.
  void Rewrite(int n, const std::string& description, const std::string& account, const std::string& amount) {
    SetEntry(std::to_string(n), "GEN", "112526", std::to_string(n), description, account, amount);
    const PostResult r = PostingFixture::Post();
    ASSERT_EQ(r.status, PostStatus::Stored);
    takenOff = r.takenOff;
  }
  std::vector<bankrec::TakenOff> takenOff;
};

TEST_F(BankStateFollowTest, EachChangeOfTheLinesMovesOrDropsTheClearedLines) {
  struct Case {
    const char* change;
    std::function<void(BankStateFollowTest&)> run;
    // Record and statement ("" marked) of each line the state holds afterwards.
    std::vector<std::pair<int, std::string>> cleared;
    std::vector<int> takenOff;
  };
  const std::vector<Case> cases = {
      {"delete above a cleared line",
       [](auto& t) { t.takenOff = DeletePostedLine(t.session, "2").takenOff; },
       {{1, "113026"}, {2, "113026"}, {4, ""}}, {}},
      {"delete below the cleared lines, above the marked one",
       [](auto& t) { t.takenOff = DeletePostedLine(t.session, "4").takenOff; },
       {{1, "113026"}, {3, "113026"}, {4, ""}}, {}},
      {"delete of a cleared line",
       [](auto& t) { t.takenOff = DeletePostedLine(t.session, "3").takenOff; },
       {{1, "113026"}, {4, ""}}, {3}},
      {"delete of the marked line",
       [](auto& t) { t.takenOff = DeletePostedLine(t.session, "5").takenOff; },
       {{1, "113026"}, {3, "113026"}}, {}},
      {"insert before a cleared line",
       [](auto& t) {
         // The new line takes number 3 and pushes the old one to 4. Though posted to the same
         // account, it does not enter the state by itself.
         t.SetEntry("3", "GEN", "112526", "9", "Inserted", "1000", "9.00");
         t.takenOff = t.Insert("3").takenOff;
       },
       {{1, "113026"}, {4, "113026"}, {6, ""}}, {}},
      {"rewrite of a cleared line's amount", [](auto& t) { t.Rewrite(3, "Three", "1000", "-3.50"); },
       {{1, "113026"}, {5, ""}}, {3}},
      {"rewrite of a cleared line's account", [](auto& t) { t.Rewrite(3, "Three", "6000", "-3.00"); },
       {{1, "113026"}, {5, ""}}, {3}},
      {"rewrite of a cleared line's description", [](auto& t) { t.Rewrite(3, "Three, corrected", "1000", "-3.00"); },
       {{1, "113026"}, {3, "113026"}, {5, ""}}, {}},
      {"rewrite of the marked line's amount", [](auto& t) { t.Rewrite(5, "Five", "1000", "5.50"); },
       {{1, "113026"}, {3, "113026"}}, {}},
      {"an import of two bank rows",
       [](auto& t) {
         ImportMap map;
         ASSERT_TRUE(ParseImportMap("date = Date\ndate-format = MM/DD/YYYY\nreference = Check\n"
                                    "description = Text\namount = Amount\nbank-account = 1000\ndefault = 6000\n",
                                    map)
                         .empty());
         t.session.CloseAllFiles();
         ClientSetup setup;
         setup.periodEnd = "113026";
         t.client.WriteClient(setup);
         const ImportOutcome out = ImportLines(
             "ACME", map, "Date,Check,Text,Amount\n11/26/2026,77,Rent,-70.00\n11/27/2026,,Deposit,90.00\n", {});
         ASSERT_EQ(out.status, ImportOutcome::Status::Imported) << (out.problems.empty() ? out.failure : out.problems[0].reason);
         // Each bank row makes two lines, one for the bank account and one for the default account
         // 6000: 5 + 2 * 2 = 9. They go behind the old lines, so no cleared line moves.
         ASSERT_EQ(out.lastLine, 9);
       },
       {{1, "113026"}, {3, "113026"}, {5, ""}}, {}},
  };
  const std::string directory = client.Directory();
  session.CloseAllFiles();
  const books::Snapshot before = books::Take(directory);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    session.CloseAllFiles();
    // Emptying the directory first keeps files a previous case added from mixing with the restored
    // ones.
    std::filesystem::remove_all(directory);
    books::Restore(directory, before);
    OpenStore();
    // The import case does not set this list, so without the reset it would be judged by what the
    // case before it left there.
    takenOff.clear();
    c.run(*this);
    const BankState s = State();
    const AccountState* cash = s.Find("1000");
    ASSERT_NE(cash, nullptr);
    std::vector<std::pair<int, std::string>> cleared;
    for (const bankrec::ClearedLine& line : cash->lines) {
      cleared.emplace_back(line.record, line.statement);
      // Each line the state names is still the line it cleared.
      EXPECT_EQ(line.check, CheckOf(line.record)) << "record " << line.record;
    }
    EXPECT_EQ(cleared, c.cleared);
    std::vector<int> off;
    for (const bankrec::TakenOff& t : takenOff) {
      off.push_back(t.record);
      EXPECT_EQ(t.statement, "113026");
    }
    EXPECT_EQ(off, c.takenOff);
  }
}

TEST_F(BankStateFollowTest, AClientWithoutStateGetsNone) {
  std::filesystem::remove(client.Path("BANKREC"));
  ASSERT_EQ(DeletePostedLine(session, "2").status, PostStatus::Stored);
  SetEntry("2", "GEN", "112526", "9", "Inserted", "1000", "9.00");
  ASSERT_EQ(Insert("2").status, PostStatus::Stored);
  Rewrite(1, "One", "1000", "1.50");
  EXPECT_FALSE(std::filesystem::exists(client.Path("BANKREC")));
}

TEST_F(BankStateFollowTest, ADamagedStateStopsTheChangeAndIsNamed) {
  std::vector<std::uint8_t> bytes = ReadFileBytes(client.Path("BANKREC"));
  bytes[3 * bankrec::kRecordSize + 17] = 'x';  // the record number of the first C record
  WriteFileBytes(client.Directory() + "/BANKREC", bytes);
  const std::vector<std::uint8_t> journal = JournalBytes();
  FileFailure failure;
  const LineChange c = DeletePostedLineAllOrNothing(session, "2", failure);
  EXPECT_NE(c.status, PostStatus::Stored);
  EXPECT_NE(failure.Describe().find("The bank reconciliation state BANKREC is damaged"), std::string::npos)
      << failure.Describe();
  // Comparing bytes with the copies taken before the call would reveal a delete that reached the
  // journal before the state was refused.
  EXPECT_EQ(JournalBytes(), journal);
  EXPECT_EQ(ReadFileBytes(client.Path("BANKREC")), bytes);
}

// A record number that reads as digits but names no line (0, or beyond
// the most a journal holds) is damage as well: the delete or insert that
// would move it stops, and neither file changes. An insert moving 99999 on
// would need a sixth digit that its field has no room for.
TEST_F(BankStateFollowTest, ARecordNumberNamingNoLineStopsTheChange) {
  struct Case {
    const char* number;  // bytes 13-17 of the last C record (line 5's)
    bool insert;
  };
  const std::string directory = client.Directory();
  session.CloseAllFiles();
  const books::Snapshot before = books::Take(directory);
  for (const Case& c : {Case{"    0", false}, Case{"    0", true}, Case{"99999", false}, Case{"99999", true},
                        Case{"32768", true}}) {
    SCOPED_TRACE(std::string(c.number) + (c.insert ? " insert" : " delete"));
    session.CloseAllFiles();
    std::filesystem::remove_all(directory);
    books::Restore(directory, before);
    OpenStore();
    std::vector<std::uint8_t> bytes = ReadFileBytes(client.Path("BANKREC"));
    std::memcpy(bytes.data() + 5 * bankrec::kRecordSize + 13, c.number, 5);
    WriteFileBytes(directory + "/BANKREC", bytes);
    const std::vector<std::uint8_t> journal = JournalBytes();
    FileFailure failure;
    LineChange change;
    if (c.insert) {
      SetEntry("2", "GEN", "112526", "9", "Inserted", "1000", "9.00");
      change = InsertPostedLineAllOrNothing(session, entry, failure);
    } else {
      change = DeletePostedLineAllOrNothing(session, "2", failure);
    }
    EXPECT_NE(change.status, PostStatus::Stored);
    EXPECT_NE(failure.Describe().find("The bank reconciliation state BANKREC is damaged"), std::string::npos)
        << failure.Describe();
    EXPECT_EQ(JournalBytes(), journal);
    EXPECT_EQ(ReadFileBytes(client.Path("BANKREC")), bytes);
  }
}

TEST(BankStateQuestion, NamesTheStatement) {
  EXPECT_EQ(bankrec::ClearedLineQuestion("013127", true),
            "This line was cleared on the statement of 01/31/27. Deleting it takes it off that statement, which then "
            "no longer agrees with the bank. Delete it all the same?");
  bankrec::BankState s = SampleState();
  EXPECT_EQ(bankrec::StatementClearing(s, 1), "113026");
  EXPECT_EQ(bankrec::StatementClearing(s, 7), "");  // only marked
  // A line the state does not know gives the same empty answer as one that is only marked, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(bankrec::StatementClearing(s, 2), "");
}

}  // namespace
