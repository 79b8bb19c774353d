// The Financial Statements dialog's kept choices: the 16-byte record both
// ways, damaged records read as the defaults, a save as one change of the
// change journal that writes nothing when the choices are kept already.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "modules/reports/statement_choices.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

// Going by these rows, a record is the statement letter, six characters of period end, seven Y/N
// flags and two blanks: 1 + 6 + 7 + 2 = 16 bytes.
TEST(StatementChoices, TheRecordBothWaysAndDamagedOnesAsTheDefaults) {
  StatementChoices income;
  income.kind = StatementKind::IncomeStatement;
  income.periodEnd = "013126";
  // The period flag comes first and is on by default, so clearing it gives the leading N. The
  // second flag keeps its default Y, and with the three set below the seven read NYNYNYY.
  income.columns.period = false;
  income.columns.lastYearToDate = income.columns.change = income.columns.percentOfIncome = true;
  struct Case {
    const char* what;
    std::string bytes;
    StatementChoices read;
  } cases[] = {
      {"the defaults", "B      YYNNNNN  ", StatementChoices{}},
      {"a closed period, the income statement", "I013126NYNYNYY  ", income},
      {"too short", "I013126NYNYNYY ", StatementChoices{}},
      {"too long", "I013126NYNYNYY   ", StatementChoices{}},
      {"an unknown statement", "X013126NYNYNYY  ", StatementChoices{}},
      {"a period end of letters", "I01312XNYNYNYY  ", StatementChoices{}},
      {"a flag that is neither", "I013126NYNYNYy  ", StatementChoices{}},
      {"no column of figures", "I013126NNNNYYY  ", StatementChoices{}},
  };
  // A single bad byte discards the whole record: the row ending in a small y also loses its valid
  // letter and date.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeStatementChoices(c.bytes), c.read);
  }
  // These checks pick rows by position, so the defaults and the income statement must stay first
  // and second in the table.
  EXPECT_EQ(EncodeStatementChoices(income), cases[1].bytes);
  EXPECT_EQ(EncodeStatementChoices(StatementChoices{}), cases[0].bytes);
}

TEST(StatementChoices, KeptThroughTheChangeJournalAndReadBack) {
  TempDir dir;
  ASSERT_EQ(::mkdir("KEEP", 0755), 0);
  // A client without the file reads as the defaults.
  EXPECT_EQ(ReadStatementChoices("KEEP"), StatementChoices{});
  struct stat st{};
  EXPECT_NE(::stat("KEEP/STATEMNT.SET", &st), 0) << "reading made the file";

  StatementChoices choices;
  choices.kind = StatementKind::IncomeStatement;
  choices.columns.lastYear = true;
  ASSERT_TRUE(SaveStatementChoices(ClientAccess::TakeLock("KEEP"), choices).Made());
  EXPECT_EQ(FileContents("KEEP/STATEMNT.SET"), "I      YYYNNNN  ");
  EXPECT_EQ(ReadStatementChoices("KEEP"), choices);

  // A damaged, longer file is rewritten whole.
  WriteFileBytes("KEEP/STATEMNT.SET", "I      YYYNNNN  and more");
  // The first 16 of these 24 bytes are a valid record, yet the wrong length alone makes it read as
  // the defaults.
  EXPECT_EQ(ReadStatementChoices("KEEP"), StatementChoices{});
  ASSERT_TRUE(SaveStatementChoices(ClientAccess::TakeLock("KEEP"), choices).Made());
  // Comparing the whole file shows that the old tail is gone, which overwriting only the first 16
  // bytes would leave.
  EXPECT_EQ(FileContents("KEEP/STATEMNT.SET"), "I      YYYNNNN  ");

  // The same choices again: nothing written (the file's modification time
  // stays as it was, to the nanosecond).
  ASSERT_EQ(::stat("KEEP/STATEMNT.SET", &st), 0);
  const timespec before = st.st_mtim;
  // Setting the time back 100 seconds makes a rewrite show even where file times are coarse, so
  // comparing seconds is enough below.
  const timespec earlier = {before.tv_sec - 100, before.tv_nsec};
  const timespec times[2] = {earlier, earlier};
  ASSERT_EQ(::utimensat(AT_FDCWD, "KEEP/STATEMNT.SET", times, 0), 0);
  EXPECT_TRUE(SaveStatementChoices(ClientAccess::TakeLock("KEEP"), choices).Made());
  ASSERT_EQ(::stat("KEEP/STATEMNT.SET", &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, earlier.tv_sec);
  choices.columns.difference = true;
  ASSERT_TRUE(SaveStatementChoices(ClientAccess::TakeLock("KEEP"), choices).Made());
  ASSERT_EQ(::stat("KEEP/STATEMNT.SET", &st), 0);
  // A real change does move the time, which proves that the unchanged time above could have caught
  // a write.
  EXPECT_NE(st.st_mtim.tv_sec, earlier.tv_sec);
  EXPECT_EQ(FileContents("KEEP/STATEMNT.SET"), "I      YYYNYNN  ");
}

}  // namespace
