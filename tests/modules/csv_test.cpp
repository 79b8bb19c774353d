#include "modules/csv/csv.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

TEST(Csv, ReadsQuotedFieldsLineEndsAndTheByteOrderMark) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Fields> records;
    std::vector<int> lines;
  } cases[] = {
      {"LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"CR LF, no end at the last line", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"byte-order mark", "\xEF\xBB\xBF" "a,b\r\n", {{"a", "b"}}, {1}},
      {"quoted comma", "1000,\"Cash, petty\",x\n", {{"1000", "Cash, petty", "x"}}, {1}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\n", {{"say \"hi\"", ""}}, {1}},
      {"line ends inside quotes", "\"two\r\nlines\",\"and\nmore\"\nnext\n", {{"two\r\nlines", "and\nmore"}, {"next"}},
       {1, 4}},
      {"empty fields and blank lines", ",,\n\n\r\nx\n", {{"", "", ""}, {"x"}}, {1, 4}},
      {"blanks kept", " a , b \n", {{" a ", " b "}}, {1}},
      {"bytes kept as they are", "caf\xC3\xA9\n", {{"caf\xC3\xA9"}}, {1}},
  };
  for (const Case& c : cases) {
    CsvText csv = ReadCsv(c.text);
    EXPECT_EQ(csv.error, "") << c.what;
    ASSERT_EQ(csv.records.size(), c.records.size()) << c.what;
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(csv.records[i].fields, c.records[i]) << c.what;
      EXPECT_EQ(csv.records[i].line, c.lines[i]) << c.what;
    }
  }
}

TEST(Csv, NamesWhatStopsTheReading) {
  struct Case {
    std::string text;
    const char* error;
    int line;
  } cases[] = {
      {"a\n\"open\nstill open", "a quoted field opened on line 2 is never closed", 2},
      {"a\nb\n\"x\"y\n", "text follows a closing quote", 3},
      {"a\nsay \"hi\"\n", "a quote inside a field that does not start with one", 2},
  };
  for (const Case& c : cases) {
    CsvText csv = ReadCsv(c.text);
    EXPECT_EQ(csv.error, c.error);
    EXPECT_EQ(csv.errorLine, c.line);
  }
}

TEST(Csv, WritesWhatItReadsBack) {
  const std::vector<Fields> records = {
      {"account", "description"}, {"1000", "Cash, petty"}, {"2", "say \"hi\""}, {"3", "two\r\nlines"}, {"4", " pad "},
      {"", "x"}};
  std::string text;
  for (const Fields& f : records) text += CsvLine(f);
  EXPECT_EQ(CsvLine({"1000", "Cash, petty", "a\"b"}), "1000,\"Cash, petty\",\"a\"\"b\"\r\n");
  CsvText back = ReadCsv(text);
  ASSERT_EQ(back.records.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(back.records[i].fields, records[i]);
}

}  // namespace
