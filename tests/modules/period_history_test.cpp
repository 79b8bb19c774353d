// The periods of a client: its archives found by name without following a
// link, in date order across a century-less year change, the fiscal year
// of any of them, and the message for a period that is not kept.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "modules/reports/period_history.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kClient = "HIST";

class PeriodHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientFixture c(kClient);
    ClientSetup setup;
    setup.periodEnd = "033127";
    setup.fiscalYearEnd = 1231;
    c.WriteClient(setup);
    for (const char* name : {"PERIOD-113026", "period-013127", "PERIOD-103026", "PERIOD-022927", "PERIOD-1130",
                             "PERIOD-033127", "PERIOD-043027"})
      ASSERT_EQ(::mkdir((std::string(kClient) + "/" + name).c_str(), 0755), 0) << name;
    ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(::symlink("../elsewhere", (std::string(kClient) + "/PERIOD-123126").c_str()), 0);
    std::ofstream(std::string(kClient) + "/PERIOD-022827") << "not a directory";
  }

  std::vector<BookPeriod> List() {
    std::vector<BookPeriod> periods;
    std::string error;
    EXPECT_TRUE(ListBookPeriods(kClient, periods, error)) << error;
    return periods;
  }

  static std::vector<std::string> Ends(const std::vector<BookPeriod>& periods) {
    std::vector<std::string> ends;
    for (const BookPeriod& p : periods) ends.push_back(p.periodEnd);
    return ends;
  }

  TempDir dir;
};

TEST_F(PeriodHistoryTest, ArchivesInDateOrderThenTheCurrentPeriod) {
  const std::vector<BookPeriod> periods = List();
  // Not 022927 (no such day), not the link, not the file, not PERIOD-1130,
  // not an archive of the open period (033127) or of a later one.
  EXPECT_EQ(Ends(periods), (std::vector<std::string>{"103026", "113026", "013127", "033127"}));
  ASSERT_EQ(periods.size(), 4u);
  EXPECT_EQ(periods[2].directory, std::string(kClient) + "/period-013127");  // spelled as on disk
  EXPECT_EQ(periods[2].year, 2027);
  EXPECT_FALSE(periods[2].current);
  EXPECT_TRUE(periods[3].current);
  EXPECT_EQ(periods[3].directory, kClient);
}

TEST_F(PeriodHistoryTest, TheFiscalYearUpToAPeriod) {
  const std::vector<BookPeriod> periods = List();
  struct Case {
    const char* periodEnd;
    int yearEndMonth;
    std::vector<std::string> expected;
  } cases[] = {
      {"033127", 12, {"013127", "033127"}},
      {"013127", 12, {"013127"}},
      {"113026", 12, {"103026", "113026"}},
      {"113026", 11, {"103026", "113026"}},  // the last month of its year
      {"123126", 11, {}},                     // the first month of the next
      {"103026", 11, {"103026"}},
      {"033127", 10, {"113026", "013127", "033127"}},
      {"033127", 3, {"103026", "113026", "013127", "033127"}},
      {"033127", 2, {"033127"}},
      {"123126", 12, {"103026", "113026"}},  // a period with no archive of its own
      {"1231", 12, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ends(FiscalYearTo(periods, c.periodEnd, c.yearEndMonth)), c.expected)
        << c.periodEnd << " year ending in month " << c.yearEndMonth;
}

TEST_F(PeriodHistoryTest, APeriodNotKeptIsNamedWithThePeriodsThereAre) {
  const std::vector<BookPeriod> periods = List();
  std::string error;
  const BookPeriod* current = ChoosePeriod(periods, "", kClient, error);
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(current->current);
  ASSERT_NE(ChoosePeriod(periods, "113026", kClient, error), nullptr);
  EXPECT_EQ(ChoosePeriod(periods, "123126", kClient, error), nullptr);
  EXPECT_EQ(error,
            "no period ending 123126 is kept in HIST; its periods end 10/30/26, 11/30/26, 01/31/27 and "
            "03/31/27 (current)");
}

TEST_F(PeriodHistoryTest, AnArchiveReplacedByALinkIsNotRead) {
  std::vector<BookPeriod> periods = List();
  ASSERT_EQ(::rmdir((std::string(kClient) + "/PERIOD-113026").c_str()), 0);
  ASSERT_EQ(::symlink("../elsewhere", (std::string(kClient) + "/PERIOD-113026").c_str()), 0);
  ClientBooks books;
  std::string error;
  EXPECT_FALSE(LoadPeriodBooks(periods[1], books, error));
  EXPECT_EQ(error, "the archive HIST/PERIOD-113026 of the period ending 11/30/26 is no longer a directory of the client");
  EXPECT_TRUE(LoadPeriodBooks(periods[3], books, error)) << error;
  EXPECT_EQ(books.settings.periodEnd, "033127");
}

TEST(PeriodHistory, AClientThatCannotBeListed) {
  TempDir dir;
  std::vector<BookPeriod> periods;
  std::string error;
  EXPECT_FALSE(ListBookPeriods("MISSING", periods, error));
  EXPECT_NE(error.find("the client directory MISSING cannot be read"), std::string::npos) << error;
}

TEST(PeriodHistory, TheMonthOfAFiscalYearEnd) {
  const std::pair<const char*, int> cases[] = {{"1231", 12}, {"0630", 6}, {"0131", 1}, {"1331", 12}, {"", 12}, {"x1", 12}};
  for (const auto& [text, month] : cases) EXPECT_EQ(FiscalYearEndMonth(text), month) << text;
}

}  // namespace
