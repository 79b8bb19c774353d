/*
 * Checks how stored journal records become the lines, column texts and totals of a posting
 * session. The first tests format single records and amounts; the next ones run the reference
 * total rule over small line lists; the fixture tests write real journal files, open them and load
 * them. Where there are two ways to the same result, the tests compare them: amount texts against
 * FormatNumber, and totals from the lines against the rule run line by line or against the file.
 * Opening must come before loading, because it brings the record count and control total into the
 * session.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/format_number.h"
#include "store/amount_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "ui/entry/entry_state.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"

namespace {

// The layouts change between 800 and 801: up to 800 there is one more blank before the account and
// one more before the amount.
TEST(PostedListLine, BothScreenLayouts) {
  GlTranRecord r = Line("GJ", "010526", "A1", "Rent for January", "5000", -1234.5);
  r = GlTranRecord::Decode(r.Encode().data());  // as read: padded fields
  const std::string head = "0001  GJ   010526 A1     Rent for January         ";
  const std::string amount = "     -1,234.50";  // five blanks and the amount
  struct Case {
    int width;
    std::string line;
  } cases[] = {
      {1024, head + " " + "5000  " + amount},
      {801, head + " " + "5000  " + amount},
      {800, head + "  " + "5000  " + " " + amount},
      {640, head + "  " + "5000  " + " " + amount},
  };
  for (auto& c : cases) EXPECT_EQ(PostedListLine(1, r, c.width), c.line) << c.width;
}

// NULs show as blanks in the list line, so the text stays whole where a NUL would end it. A
// five-digit number keeps its two blanks and so pushes the later columns one place to the right.
TEST(PostedListLine, NumberColumnAndNeverWrittenFields) {
  GlTranRecord zeros = GlTranRecord::Decode(std::array<std::uint8_t, 54>{}.data());
  std::string line = PostedListLine(42, zeros, 1024);
  EXPECT_EQ(line, "0042" + std::string(53, ' ') + "          0.00");
  EXPECT_EQ(line.find('\0'), std::string::npos);
  EXPECT_EQ(PostedListLine(12345, zeros, 1024).substr(0, 7), "12345  ");
}

TEST(FormatPostedLine, ColumnsDefaultsAndCarriedJournal) {
  PostingSession s;
  GlTranRecord r = GlTranRecord::Decode(Line("PADJ", "013126", "77", "Adjust", "*", -1234.5).Encode().data());
  LineDefaults defaults;
  FormatPostedLine(s, 3, r);
  ASSERT_EQ(s.lines.size(), 3u);  // grown to hold line 3
  const PostedLine& p = s.Line(3);
  EXPECT_EQ(p.Journal(), "PADJ");
  EXPECT_EQ(p.Reference(), "77   ");
  EXPECT_EQ(p.Description(), "Adjust" + std::string(19, ' '));
  EXPECT_EQ(p.Account(), "*     ");
  EXPECT_EQ(p.AmountText(), "    -1234.50");
  EXPECT_EQ(p.Cents(), -123450);
  EXPECT_EQ(s.ListLine(3), PostedListLine(3, r, kWideScreenWidth));
  EXPECT_EQ(defaults.Fields(s)[2], "PADJ");
  EXPECT_EQ(defaults.Fields(s)[3], "013126");
  EXPECT_EQ(defaults.Fields(s)[4], "77   ");
  EXPECT_EQ(defaults.Fields(s)[6], "*     ");
  EXPECT_EQ(defaults.Fields(s)[7], "-1234.5");
  EXPECT_EQ(defaults.CarriedJournal(s), "PADJ");
  // A record just written is taken as it is stored: cut or blank-filled.
  FormatPostedLine(s, 1, Line("GJ", "010126", "1", "A description of thirty chars!", "1000", 2));
  EXPECT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(defaults.CarriedJournal(s), "GJ  ");
  EXPECT_EQ(s.Line(1).Description(), "A description of thirty c");
  EXPECT_EQ(defaults.Fields(s)[4], "1    ");
}

// Trailing zeros go, and the point with them: 1000 cents read "10", 50 read "0.5". The smallest
// 64-bit value is included because it has no positive counterpart, so code that negates first
// would overflow.
TEST(PlainAmountText, NoMaskNoPadding) {
  struct Case {
    MoneyCents cents;
    const char* text;
  } cases[] = {{-1234, "-12.34"}, {1000, "10"}, {50, "0.5"}, {-5, "-0.05"}, {0, "0"}, {105, "1.05"},
               {std::numeric_limits<MoneyCents>::min(), "-92233720368547758.08"}};
  for (auto& c : cases) EXPECT_EQ(PlainAmountText(c.cents), c.text);
}

// The amount texts take a short path for ordinary amounts; whatever the
// amount within the money range, they must read exactly as FormatNumber
// writes them. Beyond it (NaN, infinite, too large) a stored amount is
// damaged and shows as such, never as a figure.
TEST(AmountText, AgreesWithFormatNumber) {
  // Chosen for signed zero, half cents that a double holds only nearly (1.005, 2.675) or exactly
  // (0.125), rounding that carries into a new digit, and values that are no number.
  std::vector<double> amounts = {0,       -0.0,     0.004,   -0.004,  0.005,    -0.005,  1.005,
                                 2.675,   -2.675,   0.125,   1e9,     -1e9,     999999999.994,
                                 999999999.995, 1e15, -1e300, 1.7e308, NAN,    INFINITY, -INFINITY,
                                 12.345,  -1234.5,  0.1 + 0.2};
  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i) {
    // Gives whole cents from -10^12 to 10^12, that is up to 10,000,000,000.00 either way, so the
    // amounts fall on both sides of the damaged limit.
    std::int64_t cents = static_cast<std::int64_t>(random() % 2000000000001) - 1000000000000;
    amounts.push_back(static_cast<double>(cents) / 100);
    amounts.push_back(static_cast<double>(cents) / 1000);  // every tenth one a half cent
    // Powers from 10^-6 to 10^17, scaled by a factor between -0.5 and 0.5, reach both tiny and far
    // too large amounts.
    double magnitude = std::pow(10.0, static_cast<double>(random() % 24) - 6);
    amounts.push_back(magnitude * (static_cast<double>(random()) / 1.8446744073709552e19 - 0.5));
  }
  for (double a : {2147483647.99, -2147483647.99, 2147483648.0, -2147483648.0}) amounts.push_back(a);
  for (double a : amounts) {
    std::string listed;
    AppendListAmount(listed, a);
    // Written as "not less than" so that NaN counts as damaged, since every comparison with it is
    // false. The limit lies half a cent above 2147483647.99, the largest amount still shown as a
    // figure.
    const bool damaged = !(std::fabs(a) < 2147483647.995);
    ASSERT_EQ(listed, damaged ? "   **DAMAGED**" : FormatNumber("###,###,###.##", a)) << a;
    ASSERT_EQ(ColumnAmountText(a), damaged ? " **DAMAGED**" : FormatNumber("#########.##", a)) << a;
  }
  for (int n : {0, 1, 7, 42, 999, 9999, 10000, 32767, -1}) {
    std::string number;
    AppendLineNumber(number, n);
    EXPECT_EQ(number, FormatNumber("0000", n)) << n;
  }
}

struct RefLine {
  std::string reference, account;
  MoneyCents cents;
};

// Feeds every line in order to the totaller, which makes it the yardstick for the shortcut in
// TotalsOfLines.
MoneyCents ReferenceTotalOf(const std::vector<RefLine>& lines) {
  ReferenceTotaller t;
  for (auto& l : lines) t.Add(l.reference, l.account, l.cents);
  return t.Total();
}

// Takes the same lines through a record, so the amounts pass from cents to double and back as they
// do for stored lines.
std::vector<PostedLine> PostedLinesOf(const std::vector<RefLine>& lines) {
  std::vector<PostedLine> posted;
  for (const RefLine& l : lines) {
    GlTranRecord r;
    r.reference = l.reference;
    r.account = l.account;
    r.amount = DoubleFromCents(l.cents);
    posted.push_back(PostedLineOf(r));
  }
  return posted;
}

// A change of reference starts a group even on a memo line, but the old figure stands until the
// new group has an amount that counts. With A 10.00 and then a memo for B the total stays 10.00; a
// further A line of 5.00 makes it 5.00, not 15.00.
TEST(ReferenceTotal, TotalOfTheLastGroupSharingAReference) {
  const std::string nuls(5, '\0');
  struct Case {
    const char* name;
    std::vector<RefLine> lines;
    MoneyCents total;
  } cases[] = {
      {"two groups", {{"A", "1000", 1000}, {"A", "1000", -1000}, {"B", "1000", 500}, {"B", "1000", 700}}, 1200},
      {"memo adds nothing", {{"A", "1000", 1000}, {"A", "1000", 2000}, {"B", "*", 0}}, 3000},
      {"memo still ends the group", {{"A", "1000", 1000}, {"B", "*", 0}, {"A", "1000", 500}}, 500},
      // The memo lines split off a long description begin their reference's
      // group: the line after them does not add to the group before.
      {"split description", {{"R3", "1000", 14}, {"R4", "*", 0}, {"R4", "*", 0}, {"R4", "1000", 700}}, 700},
      {"memo of another reference splits a group",
       {{"A", "1000", 100}, {"B", "*", 0}, {"A", "*", 0}, {"A", "1000", 200}}, 200},
      {"memo inside a group", {{"A", "1000", 100}, {"A", "*", 0}, {"A", "1000", 200}}, 300},
      {"memo lines alone keep the figure before", {{"A", "1000", 1000}, {"B", "*", 0}, {"B", "*", 5}}, 1000},
      {"memo with NULs and blanks", {{"A", "1000", 100}, {"A", std::string(" *\0\0\0\0", 6), 900}}, 100},
      {"NULs read as blanks", {{nuls, "1000", 100}, {"     ", "1000", 200}, {"", "1000", 300}}, 600},
      {"blanks trimmed", {{" A", "1000", 100}, {"A  ", "1000", 200}}, 300},
      {"empty journal", {}, 0},
      {"only memos", {{"A", "*", 100}}, 0},
  };
  for (auto& c : cases) {
    EXPECT_EQ(ReferenceTotalOf(c.lines), c.total) << c.name;
    EXPECT_EQ(TotalsOfLines(PostedLinesOf(c.lines), static_cast<int>(c.lines.size())).reference, c.total) << c.name;
  }
}

// The in-memory totals look only at the last group; over random journals of
// few references, NULs, blanks and memo lines they must give what the rule
// run over every line gives.
TEST(ReferenceTotal, LastGroupShortcutAgreesWithTheFullRun) {
  std::mt19937 rng(7);
  // Seven spellings but only three references once trimmed: A, B and blank. Groups therefore often
  // run on across different spellings, and journals of up to 12 lines still hold several groups.
  const std::vector<std::string> references = {"A", "A  ", " A", std::string("A\0", 2), "B", "", std::string(5, '\0')};
  const std::vector<std::string> accounts = {"1000", "*", " * ", "2000"};
  std::uniform_int_distribution<std::size_t> pickRef(0, references.size() - 1), pickAccount(0, accounts.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<MoneyCents> cents(-5000, 5000);
  for (int round = 0; round < 500; ++round) {
    std::vector<RefLine> lines(static_cast<std::size_t>(length(rng)));
    for (RefLine& l : lines) l = {references[pickRef(rng)], accounts[pickAccount(rng)], cents(rng)};
    const int count = static_cast<int>(lines.size());
    ASSERT_EQ(TotalsOfLines(PostedLinesOf(lines), count).reference, ReferenceTotalOf(lines)) << "round " << round;
  }
}

TEST(IsMemoAccount, StarOnceTrimmed) {
  EXPECT_TRUE(IsMemoAccount("*     "));
  EXPECT_TRUE(IsMemoAccount(std::string("*\0\0\0\0\0", 6)));
  EXPECT_TRUE(IsMemoAccount("  *   "));
  EXPECT_FALSE(IsMemoAccount("**    "));
  EXPECT_FALSE(IsMemoAccount("1000  "));
  EXPECT_FALSE(IsMemoAccount(""));
}

class PostedLinesTest : public ::testing::Test {
 protected:
  TempDir dir;
  PostingSession session;
  // The files must be written before the store is opened on them. ASSERT_TRUE needs a function
  // returning void, and a failure leaves Open, not the test that called it.
  void Open(const std::vector<GlTranRecord>& lines) {
    WriteJournalFiles("DEMO", lines);
    session.clientDirectory = "DEMO";
    ASSERT_TRUE(OpenJournalStore(session));
  }
};

TEST_F(PostedLinesTest, LoadFormatsEveryLineAndKeepsTheControlTotal) {
  Open({Line("GJ", "010526", "A", "One", "1000", 10), Line("GJ", "010526", "A", "Two", "1000", -10),
        Line("CD", "010626", "B", "Three", "1000", 5), Line("CR", "010726", "B", "Four", "2000", 7)});
  GlTranControl control = ReadControl(session);
  // The lines add up to 12.00, so 99.99 can only have come from the control record. The store is
  // opened again below to bring the changed total into the session.
  control.total = 99.99;  // whatever the control says stays the journal total
  WriteControl(session, control);
  ASSERT_TRUE(OpenJournalStore(session));
  session.lines.resize(9);  // lines from before: gone after the load
  LineDefaults defaults;
  LoadPostedLines(session);
  ASSERT_EQ(session.lines.size(), 4u);
  EXPECT_EQ(session.ListLine(2).substr(0, 4), "0002");
  EXPECT_EQ(session.Line(4).Description(), "Four" + std::string(21, ' '));
  // Only the last group counts: B with 5.00 and 7.00.
  EXPECT_EQ(session.referenceTotal, 1200);
  EXPECT_EQ(session.journalTotal, 9999);
  EXPECT_EQ(defaults.CarriedJournal(session), "CR  ");
  EXPECT_EQ(defaults.Fields(session)[7], "7");
}

TEST_F(PostedLinesTest, TotalsFromTheFileAndFromTheLinesAgreeLineForLine) {
  std::mt19937 random(5);
  const char* refs[] = {"A", "A", "B", "", "12"};
  const char* accounts[] = {"1000", "*", "2000", " * "};
  std::vector<GlTranRecord> lines;
  // Amounts run from -1000.00 to 1000.00 in whole cents. C++ leaves the order of the random()
  // calls among the arguments open, so the journal may differ between compilers; the checks below
  // compute what they expect instead of naming figures.
  for (int i = 0; i < 60; ++i)
    lines.push_back(Line("GJ", "010526", refs[random() % 5], "x", accounts[random() % 4],
                         static_cast<double>(static_cast<int>(random() % 200001) - 100000) / 100));
  Open(lines);
  LoadPostedLines(session);
  // Every length from 0 to 60 is tried, so the last group is cut at each possible place. The loop
  // ends at 60, which leaves the whole journal counted for the sums that follow.
  for (int count = 0; count <= 60; ++count) {
    session.recordCount = count;
    RecomputeTotals(session);
    JournalTotals fromLines = TotalsOfLines(session.lines, count);
    ASSERT_EQ(fromLines.journal, session.journalTotal) << count;
    ASSERT_EQ(fromLines.reference, session.referenceTotal) << count;
  }
  MoneyCents expected = 0;
  for (auto& l : lines)
    if (!IsMemoAccount(l.account)) expected += CentsFromDouble(l.amount);
  EXPECT_EQ(session.journalTotal, expected);
  // Both totals are cleared first, so the figure checked next must come from the lines and not
  // from the loop above.
  session.journalTotal = session.referenceTotal = 0;
  RecomputeTotalsFromLines(session);
  EXPECT_EQ(session.journalTotal, expected);
}

// The file does hold a line of 10.00, but the count decides: nothing is loaded or added up. With
// no line formatted, the carried journal keeps what it had.
TEST_F(PostedLinesTest, NoLinesWhenTheCountIsZeroOrNegative) {
  for (int count : {0, -5}) {
    Open({Line("GJ", "010526", "A", "One", "1000", 10)});
    GlTranControl control = ReadControl(session);
    control.count = static_cast<std::int16_t>(count);
    WriteControl(session, control);
    ASSERT_TRUE(OpenJournalStore(session));
    LineDefaults defaults;
    defaults.CarriedJournal(session) = "KEEP";
    LoadPostedLines(session);
    EXPECT_TRUE(session.lines.empty());
    EXPECT_EQ(session.referenceTotal, 0);
    EXPECT_EQ(defaults.CarriedJournal(session), "KEEP");
    RecomputeTotals(session);
    EXPECT_EQ(session.journalTotal, 0);
  }
}

TEST_F(PostedLinesTest, CountBeyondTheFileListsZeroLines) {
  Open({Line("GJ", "010526", "A", "One", "1000", 10), Line("GJ", "010526", "A", "Two", "1000", 5)});
  GlTranControl control = ReadControl(session);
  control.count = 40;
  WriteControl(session, control);
  ASSERT_TRUE(OpenJournalStore(session));
  LineDefaults defaults;
  LoadPostedLines(session);
  ASSERT_EQ(session.lines.size(), 40u);
  EXPECT_EQ(session.ListLine(40), PostedListLine(40, GlTranRecord::Decode(std::array<std::uint8_t, 54>{}.data()),
                                                      kWideScreenWidth));
  EXPECT_EQ(session.Line(40).Cents(), 0);
  EXPECT_EQ(session.referenceTotal, 0);  // the zero lines started a new group
  // The default keeps the NULs as read, although the list line shows them as blanks.
  EXPECT_EQ(defaults.Fields(session)[2], std::string(4, '\0'));
  EXPECT_EQ(std::filesystem::file_size("DEMO/GLTRAN"), 2 * GlTranRecord::kSize);  // nothing written
}

TEST_F(PostedLinesTest, GarbageBytesNeverCrash) {
  std::filesystem::create_directory("DEMO");
  std::mt19937 random(9);
  std::vector<std::uint8_t> bytes(300 * GlTranRecord::kSize);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // Amounts of NaN, infinity and the largest doubles among the garbage.
  const double specials[] = {NAN, INFINITY, -INFINITY, 1.7e308, -1.7e308, 9.3e16};
  // Only the amounts of the first six records are replaced; decoding and encoding leave their
  // other random bytes as they were.
  for (int i = 0; i < 6; ++i) {
    auto r = GlTranRecord::Decode(bytes.data() + i * GlTranRecord::kSize);
    r.amount = specials[i];
    auto e = r.Encode();
    std::copy(e.begin(), e.end(), bytes.begin() + i * GlTranRecord::kSize);
  }
  WriteFileBytes("DEMO/GLTRAN", bytes);
  GlTranControl control;
  control.count = 300;
  control.total = NAN;
  WriteControlFile("DEMO", control);
  session.clientDirectory = "DEMO";
  ASSERT_TRUE(OpenJournalStore(session));
  // A damaged total and damaged amounts read as damaged, not as 0.
  EXPECT_EQ(session.journalTotal, kDamagedCents);
  LoadPostedLines(session);
  ASSERT_EQ(session.lines.size(), 300u);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(session.Line(n).Cents(), kDamagedCents) << n;
    EXPECT_EQ(session.Line(n).AmountText(), " **DAMAGED**") << n;
    // The amount column is the last 14 characters of the list line, and the damaged text fills it
    // exactly, so the columns stay aligned.
    EXPECT_EQ(session.ListLine(n).substr(session.ListLine(n).size() - 14), "   **DAMAGED**") << n;
  }
  for (int n = 1; n <= 300; ++n) EXPECT_EQ(session.ListLine(n).find('\0'), std::string::npos);
  RecomputeTotals(session);
  // The figure depends on the random bytes, so the two ways of adding up are held against each
  // other rather than against a number.
  EXPECT_EQ(TotalsOfLines(session.lines, 300).journal, session.journalTotal);
}

}  // namespace
