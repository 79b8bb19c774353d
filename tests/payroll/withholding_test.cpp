#include "payroll/withholding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "demo/client_builder.h"
#include "support/temp_dir.h"

namespace {

// Twelve brackets: 2000.00 at 0, 30000.00 at the given rate, then higher
// thresholds at the same rate, each with its base tax.
std::vector<WithholdingRecord> TwelveBrackets(std::int64_t rate) {
  std::vector<WithholdingRecord> t = {{200000, 0, 0}, {3000000, rate, 0}};
  for (int k = 3; k <= 12; ++k) t.push_back({3000000 + (k - 2) * 10000000, rate, 999900});
  return t;
}

class WithholdingTest : public ::testing::Test {
 protected:
  TempDir temp;
};

TEST_F(WithholdingTest, WeeklyExample) {
  ClientBuilder::WriteWithholdingTable("FEDS.tbl", {{200000, 0, 0}, {3000000, 1000, 0}});
  // W = 52 x 500.00 = 26000.00; 10% of 24000.00 = 2400.00 a year.
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 0, 50000), 4615);
  EXPECT_EQ(ComputeWithholding("F", "B", "S", 0, 100000), 9231);  // 26 x 1000.00: 2400.00 / 26
}

TEST_F(WithholdingTest, RateInTenThousandthsOrPercent) {
  ClientBuilder::WriteWithholdingTable("FEDS.tbl", TwelveBrackets(1500));
  ClientBuilder::WriteWithholdingTable("FEDM.tbl", TwelveBrackets(150000));
  // 15% of 24000.00 = 3600.00, / 52 = 69.23.
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 0, 50000), 6923);
  EXPECT_EQ(ComputeWithholding("F", "W", "M", 0, 50000), 6923);
}

TEST_F(WithholdingTest, BracketScan) {
  // 10% up to 3000.00 (base 100.00 there), 20% up to 10000.00 (base
  // 1500.00), 30% up to 20000.00 (base 4500.00) and beyond. Monthly pay.
  ClientBuilder::WriteWithholdingTable("FEDS.tbl", {{300000, 1000, 10000}, {1000000, 2000, 150000},
                                                    {2000000, 3000, 450000}});
  struct Case {
    MoneyCents gross;
    MoneyCents expected;
  } cases[] = {
      {10000, 1000},    // W 1200.00 below the first threshold: 10% of W, no base: 120.00 / 12
      {25000, 833},     // W 3000.00 exactly at a threshold passes it: base 100.00 / 12
      {50000, 5833},    // W 6000.00: 100.00 + 20% of 3000.00 = 700.00 / 12
      {200000, 47500},  // W 24000.00 above every threshold: 4500.00 + 30% of 4000.00 = 5700.00 / 12
  };
  for (const Case& c : cases) EXPECT_EQ(ComputeWithholding("F", "M", "S", 0, c.gross), c.expected) << c.gross;
}

TEST_F(WithholdingTest, AllowanceRecordOnlyBeyondTwelveRecords) {
  std::vector<WithholdingRecord> thirteen = TwelveBrackets(1000);
  thirteen.push_back({0, 0, 300000});  // one allowance: 3000.00 a year
  ClientBuilder::WriteWithholdingTable("FEDS.tbl", thirteen);
  ClientBuilder::WriteWithholdingTable("FEDM.tbl", TwelveBrackets(1000));
  // Two allowances lower W from 26000.00 to 20000.00: 10% of 18000.00 / 52.
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 2, 50000), 3462);
  // Twelve records: no allowance, whatever the employee claims.
  EXPECT_EQ(ComputeWithholding("F", "W", "M", 2, 50000), 4615);
  // Allowances worth more than the pay: nothing withheld.
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 20, 50000), 0);
}

TEST_F(WithholdingTest, FourteenRecordsAreAllBrackets) {
  std::vector<WithholdingRecord> t = {{200000, 0, 0}};
  for (int k = 2; k <= 14; ++k) t.push_back({200000 + k * 1000000, 1000, (k - 1) * 100000});
  t[12].baseTax = 50000;  // record 13 is a bracket and also the allowance (500.00)
  ClientBuilder::WriteWithholdingTable("FEDS.tbl", t);
  // W = 52 x 1000.00 - 500.00 = 51500.00 passes record 4 (42000.00, base
  // 3000.00) and stops at record 5: 3000.00 + 10% of 9500.00 = 3950.00 / 52.
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 1, 100000), 7596);
  // W = 52 x 2600.00 - 500.00 = 134700.00 passes record 13 (132000.00) as a
  // bracket: base 500.00 + 10% of 2700.00 = 770.00 / 52.
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 1, 260000), 1481);
}

TEST_F(WithholdingTest, StateTableNameAndPeriods) {
  ClientBuilder::WriteWithholdingTable("STATEKSM.tbl", {{0, 500, 0}});
  EXPECT_EQ(StateTableName("KS", "M"), "STATEKSM.tbl");
  EXPECT_EQ(FederalTableName("S"), "FEDS.tbl");
  // 5% of the annual wage, divided back: the period count cancels.
  for (const char* frequency : {"W", "B", "S", "M", "N", "Q"})
    EXPECT_EQ(ComputeWithholding("S", frequency, "M", 0, 100000, "KS"), 5000) << frequency;
  EXPECT_EQ(PayPeriodsPerYear("W"), 52);
  EXPECT_EQ(PayPeriodsPerYear("B"), 26);
  EXPECT_EQ(PayPeriodsPerYear("S"), 24);
  EXPECT_EQ(PayPeriodsPerYear("M"), 12);
  EXPECT_EQ(PayPeriodsPerYear("N"), 24);
  EXPECT_EQ(PayPeriodsPerYear(""), 24);
}

TEST_F(WithholdingTest, HalfCentsRoundToEven) {
  // Every wage passes the first record (threshold 0); the annual tax is its
  // base, divided by 24 semi-monthly periods.
  struct Case {
    std::int64_t base;
    MoneyCents expected;
  } cases[] = {{12, 0}, {36, 2}, {60, 2}, {84, 4}, {35, 1}, {37, 2}};
  for (const Case& c : cases) {
    std::remove("FEDS.tbl");
    ClientBuilder::WriteWithholdingTable("FEDS.tbl", {{0, 0, c.base}, {100000000, 0, 0}});
    EXPECT_EQ(ComputeWithholding("F", "S", "S", 0, 100000), c.expected) << c.base;
  }
}

TEST_F(WithholdingTest, MissingOrEmptyTableGivesZero) {
  EXPECT_EQ(ComputeWithholding("F", "W", "X", 0, 50000), 0);
  struct stat st;
  EXPECT_EQ(::stat("FEDX.tbl", &st), 0);  // created empty
  EXPECT_EQ(ComputeWithholding("S", "W", "S", 0, 50000, "ZZ"), 0);
  // A state code that would leave the working directory names no table.
  EXPECT_EQ(ComputeWithholding("S", "W", "S", 0, 50000, "/x"), 0);
  EXPECT_EQ(ComputeWithholding("S", "W", "S", 0, 50000, "\\x"), 0);
  EXPECT_EQ(ComputeWithholding("Q", "W", "S", 0, 50000), 0);
}

TEST(AllowanceByte, CountOrDigit) {
  EXPECT_EQ(AllowanceCount(3), 3);
  EXPECT_EQ(AllowanceCount('3'), 3);
  EXPECT_EQ(AllowanceCount(' '), 32);
  EXPECT_EQ(AllowanceCount('0'), 0);
  EXPECT_EQ(AllowanceCount(47), 47);
}

TEST(WithholdingRecordCodec, LittleEndianInt64Fields) {
  WithholdingRecord r{-2, 1500, 0x0102030405060708};
  auto b = r.Encode();
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[7], 0xFF);
  EXPECT_EQ(b[8], 0xDC);
  EXPECT_EQ(b[9], 0x05);
  EXPECT_EQ(b[16], 0x08);
  EXPECT_EQ(b[23], 0x01);
  WithholdingRecord back = WithholdingRecord::Decode(b.data());
  EXPECT_EQ(back.threshold, -2);
  EXPECT_EQ(back.rate, 1500);
  EXPECT_EQ(back.baseTax, 0x0102030405060708);
}

}  // namespace

// A table that only the installed data directory holds is read from there,
// read-only; one in the working directory is preferred to it.
TEST_F(WithholdingTest, TablesOfTheDataDirectoryWhenTheWorkingDirectoryHasNone) {
  const std::string data = temp.path() + "/share";
  std::filesystem::create_directory(data);
  ClientBuilder::WriteWithholdingTable("FEDS.tbl", {{200000, 0, 0}, {3000000, 1000, 0}});
  std::filesystem::rename("FEDS.tbl", data + "/FEDS.tbl");
  ::chmod((data + "/FEDS.tbl").c_str(), 0444);
  ::setenv("JOURNAL_POSTING_DATA", data.c_str(), 1);
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 0, 50000), 4615);
  EXPECT_FALSE(std::filesystem::exists("FEDS.tbl"));
  ClientBuilder::WriteWithholdingTable("FEDS.tbl", {{200000, 0, 0}, {3000000, 2000, 0}});
  EXPECT_EQ(ComputeWithholding("F", "W", "S", 0, 50000), 9231);
  ::unsetenv("JOURNAL_POSTING_DATA");
}
