#include "ledger/account_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ledger/chart.h"
#include "ledger/checked_figures.h"
#include "records/packed_amount.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

struct Totals {
  MoneyCents debits, credits, adjustments;
  bool operator==(const Totals&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Totals& t) {
  return os << "{" << t.debits << ", " << t.credits << ", " << t.adjustments << "}";
}

class AccountTotalsTest : public ::testing::Test {
 protected:
  AccountTotalsTest() : client("ACME") {
    session.clientDirectory = "ACME";
    client.AddAccount({"1000", "Cash", true, "", 0, 0, 0, 777});
    client.AddAccount({"4010", "Sales", true, "", 10000, -5000, 300, 0});
  }
  ~AccountTotalsTest() override { session.CloseAllFiles(); }

  std::vector<std::uint8_t> Record(int n) { return RecordBytes(client.Path("GLCOA"), CoaRecord::kSize, n); }
  Totals TotalsOf(int n) {
    std::vector<std::uint8_t> r = Record(n);
    return {DecodePackedAmount(r.data() + 63), DecodePackedAmount(r.data() + 68), DecodePackedAmount(r.data() + 73)};
  }

  TempDir temp;
  ClientFixture client;
  PostingSession session;
};

TEST_F(AccountTotalsTest, PostingChoosesTheTotalByJournalSignAndReversal) {
  struct Case {
    const char* journal;
    MoneyCents amount;
    bool reversal;
    Totals expected;  // change from {0, 0, 0}
  } cases[] = {
      {"GJ", 10000, false, {10000, 0, 0}},
      {"GJ", -4000, false, {0, -4000, 0}},
      {"GJ", 0, false, {0, 0, 0}},
      {"PADJ", -2500, false, {0, 0, -2500}},
      {"padj", 2500, true, {0, 0, 2500}},
      // Taking back a debit arrives negated and leaves the debits; a credit
      // taken back arrives positive and leaves the credits.
      {"GJ", -10000, true, {-10000, 0, 0}},
      {"GJ", 4000, true, {0, 4000, 0}},
      {"GJ", 0, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Totals before = TotalsOf(1);
    UpdateAccountTotals(session, c.journal, "1000", c.amount, c.reversal);
    Totals after = TotalsOf(1);
    Totals delta{after.debits - before.debits, after.credits - before.credits,
                 after.adjustments - before.adjustments};
    EXPECT_EQ(delta, c.expected) << c.journal << " " << c.amount << " " << c.reversal;
  }
}

TEST_F(AccountTotalsTest, ReplacingACreditByADebit) {
  UpdateAccountTotals(session, "GJ", "4010", -4000, false);
  UpdateAccountTotals(session, "GJ", "4010", 4000, true);
  UpdateAccountTotals(session, "GJ", "4010", 6000, false);
  EXPECT_EQ(TotalsOf(2), (Totals{16000, -5000, 300}));
}

TEST_F(AccountTotalsTest, NormalFormOfANegativeTotal) {
  std::vector<std::uint8_t> r = Record(1);
  EncodePackedAmount(r.data() + 68, -1234);
  ASSERT_EQ(std::vector<std::uint8_t>(r.begin() + 68, r.begin() + 73),
            (std::vector<std::uint8_t>{0xF3, 0xFF, 0xFF, 0xFF, 66}));
  client.WriteRecord("GLCOA", CoaRecord::kSize, 1, r);
  // A reversal of +0.50 goes to the credits: -12.34 + 0.50 = -11.84.
  UpdateAccountTotals(session, "GJ", "1000", 50, true);
  r = Record(1);
  EXPECT_EQ(std::vector<std::uint8_t>(r.begin() + 68, r.begin() + 73),
            (std::vector<std::uint8_t>{0xF4, 0xFF, 0xFF, 0xFF, 16}));
}

// Only the 15 bytes of the period totals may change; the rest belongs to
// other modules (the balance forward included, even in a non-normal form).
TEST_F(AccountTotalsTest, EveryOtherByteSurvives) {
  std::vector<std::uint8_t> r = Record(1);
  for (std::size_t i = 83; i < CoaRecord::kSize; ++i) r[i] = static_cast<std::uint8_t>(i * 7);
  r[0] = 0;  // account number field not read by this program
  r[82] = 150;  // hundredths above 99: not normal form
  client.WriteRecord("GLCOA", CoaRecord::kSize, 1, r);
  UpdateAccountTotals(session, "GJ", "1000", 12345, false);
  TakeBackAccountTotals(session, "GJ", "1000", 345);
  AddInsertedAccountTotals(session, "GJ", "1000", -99);
  std::vector<std::uint8_t> after = Record(1);
  for (std::size_t i = 0; i < CoaRecord::kSize; ++i)
    if (i < 63 || i >= 78) {
      EXPECT_EQ(after[i], r[i]) << "byte " << i;
    }
  EXPECT_EQ(TotalsOf(1), (Totals{12000, -99, 0}));
}

// With a key listed twice in COA.NDX, posting, taking back, deleting and
// inserting all go through the first entry: what went in comes out of the
// same record and the second is never touched.
TEST_F(AccountTotalsTest, DuplicateKeyGoesThroughTheFirstEntry) {
  client.AddIndexEntry("COA.NDX", "1000", 2);
  const std::vector<std::uint8_t> first = Record(1), second = Record(2);
  UpdateAccountTotals(session, "GJ", "1000", 100, false);
  EXPECT_EQ(TotalsOf(1).debits, 100);
  EXPECT_EQ(Record(2), second);
  UpdateAccountTotals(session, "GJ", "1000", -100, true);
  EXPECT_EQ(Record(1), first);
  AddInsertedAccountTotals(session, "GJ", "1000", 300);
  UpdateAccountTotals(session, "GJ", "1000", 50, false);
  TakeBackAccountTotals(session, "GJ", "1000", 350);
  EXPECT_EQ(Record(1), first);
  EXPECT_EQ(Record(2), second);
}

TEST_F(AccountTotalsTest, DeleteAndInsertForms) {
  // Delete compares the stored code exactly; insert compares it in capitals.
  TakeBackAccountTotals(session, "PADJ", "4010", 300);
  TakeBackAccountTotals(session, "padj", "4010", -500);
  TakeBackAccountTotals(session, "GJ", " 4010 ", 1000);
  EXPECT_EQ(TotalsOf(2), (Totals{9000, -4500, 0}));
  AddInsertedAccountTotals(session, "padj", "4010", 70);
  AddInsertedAccountTotals(session, "GJ", "4010", -30);
  AddInsertedAccountTotals(session, "GJ", "4010", 0);
  EXPECT_EQ(TotalsOf(2), (Totals{9000, -4530, 70}));
}

TEST_F(AccountTotalsTest, TakeBackRestoresEveryTotal) {
  const std::vector<std::uint8_t> before = Record(2);
  struct Line {
    const char* journal;
    MoneyCents amount;
  } lines[] = {{"GJ", 12345}, {"GJ", -678}, {"PADJ", -2500}, {"CR", 0}};
  for (const Line& l : lines) AddInsertedAccountTotals(session, l.journal, "4010", l.amount);
  EXPECT_NE(Record(2), before);
  for (const Line& l : lines) TakeBackAccountTotals(session, l.journal, "4010", l.amount);
  EXPECT_EQ(Record(2), before);
}

TEST_F(AccountTotalsTest, StarAccountsAndUnknownAccountsChangeNothing) {
  const std::vector<std::uint8_t> glcoa = ReadFileBytes(client.Path("GLCOA"));
  client.AddIndexEntry("COA.NDX", "*", 1);
  TakeBackAccountTotals(session, "GJ", "*", 100);
  TakeBackAccountTotals(session, "GJ", std::string(" *\0\0", 4), 100);
  AddInsertedAccountTotals(session, "GJ", "  *", 100);
  AddInsertedAccountTotals(session, "GJ", "* ", 100);
  UpdateAccountTotals(session, "GJ", "9999", 100, false);
  TakeBackAccountTotals(session, "GJ", "9999", 100);
  AddInsertedAccountTotals(session, "GJ", "9999", 100);
  EXPECT_EQ(ReadFileBytes(client.Path("GLCOA")), glcoa);
}

// Only the memo mark itself is no account: a number that merely holds a
// "*" is looked up like any other, by delete and insert as by posting.
TEST_F(AccountTotalsTest, AnAccountHoldingAStarIsAnAccount) {
  client.AddIndexEntry("COA.NDX", "10*", 1);
  client.AddIndexEntry("COA.NDX", "*5", 2);
  AddInsertedAccountTotals(session, "GJ", "10*", 100);
  TakeBackAccountTotals(session, "GJ", "10*", 40);
  AddInsertedAccountTotals(session, "GJ", "*5", -30);
  EXPECT_EQ(TotalsOf(1), (Totals{60, 0, 0}));
  EXPECT_EQ(TotalsOf(2), (Totals{10000, -5030, 300}));
}

}  // namespace

// A damaged figure's message says how the stored double reads, as %.15g
// writes it; whole cents are written without the C library, and must read
// the same.
TEST(StoredDoubleText, ReadsAsFifteenSignificantDigits) {
  std::vector<double> values = {0.0, -0.0, 0.05, -0.5, 12.3, 1234.56, -99.99, 1e12, 9999999999999.99, 1e13,
                                1e15, 0.001, 0.1 + 0.2, 2147483648.5, 1e300, -1e-7};
  for (long long cents = -100000; cents <= 100000; cents += 13) values.push_back(static_cast<double>(cents) / 100);
  for (double v : values) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.15g", v);
    EXPECT_EQ(StoredDoubleText(v), expected) << v;
  }
  EXPECT_EQ(StoredDoubleText(NAN), "nan");
  EXPECT_EQ(StoredDoubleText(-INFINITY), "-inf");
}
