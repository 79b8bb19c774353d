/*
 * Checks the CSV reader, the line writer and a second reader that gives views into the text
 * instead of strings of its own. The string reader is tested against tables of records, line
 * numbers and errors, and then serves as the measure for the views. Since the views point into the
 * text they were read from, that text has to be kept unchanged for as long as they are used.
 */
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
    // Has to stop the test on a mismatch, as the loop below indexes both lists by the expected
    // size.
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
  // Fields that go wrong if written plainly or trimmed on reading: a comma, quotes, a line end and
  // outer blanks. The empty field has another beside it, so its line is not blank and is not
  // skipped.
  const std::vector<Fields> records = {
      {"account", "description"}, {"1000", "Cash, petty"}, {"2", "say \"hi\""}, {"3", "two\r\nlines"}, {"4", " pad "},
      {"", "x"}};
  std::string text;
  for (const Fields& f : records) text += CsvLine(f);
  // Pins the written form itself, which reading back cannot: quotes only around fields that need
  // them, inner quotes doubled, and CR LF at the end.
  EXPECT_EQ(CsvLine({"1000", "Cash, petty", "a\"b"}), "1000,\"Cash, petty\",\"a\"\"b\"\r\n");
  CsvText back = ReadCsv(text);
  ASSERT_EQ(back.records.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(back.records[i].fields, records[i]);
}

}  // namespace

namespace {

// The views read every text as the strings do: the same records, lines
// and errors. Fields longer than a word, and stops at every place within
// one, since the views find a field's end eight bytes at a time.
TEST(Csv, TheViewsReadAsTheStrings) {
  std::vector<std::string> texts = {
      "account,description\r\n1000,\"Cash, petty\"\r\n",
      "\xEF\xBB\xBF" "code,name\n\"say \"\"hi\"\" to all of them\",x\n\n\r\nlast",
      "\"two\r\nlines and more\",\"and\nmore\"\nnext,,\n",
      "a\n\"open\nstill open",
      "a\nb\n\"x\"y\n",
      "a\nsay \"hi\"\n",
      "Springfield IL 62701,(555) 010-0100;semi\tcolon\rCR alone\r\nthe end",
  };
  // A field of every length from 0 to 20 before each stop.
  for (int length = 0; length <= 20; ++length)
    for (const char* stop : {",", "\n", "\r\n", "\r", "\"x\""}) texts.push_back(std::string(length, 'F') + stop + "z\n");
  // The 7 texts above and 21 lengths with 5 stops each make 112 texts. Some cannot be read; for
  // those the error, its line and the records given before it must still agree.
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const CsvText strings = ReadCsv(text);
    const CsvViews views = ReadCsvViews(text);
    EXPECT_EQ(views.error, strings.error);
    EXPECT_EQ(views.errorLine, strings.errorLine);
    ASSERT_EQ(views.size(), strings.records.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
      EXPECT_EQ(views[i].line, strings.records[i].line);
      // Copies the views into strings so that the two readers' fields can be compared.
      EXPECT_EQ(Fields(views[i].fields.begin(), views[i].fields.end()), strings.records[i].fields);
    }
  }
  // Each stop found wherever it falls in a word.
  for (int length = 0; length <= 20; ++length) {
    // Here the expected fields are written out and not taken from ReadCsv, so a mistake that both
    // readers share would show as well.
    const std::string f(static_cast<std::size_t>(length), 'F');
    SCOPED_TRACE(length);
    std::string text = f + ",z\n";  // the views are of the text: it is kept
    CsvViews views = ReadCsvViews(text);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(Fields(views[0].fields.begin(), views[0].fields.end()), (Fields{f, "z"}));
    for (const char* end : {"\n", "\r\n", "\r"}) {
      // Changing the text makes the earlier views useless, so they are read anew before the next
      // check.
      text = f + end + "z\n";
      views = ReadCsvViews(text);
      ASSERT_EQ(views.size(), length ? 2u : 1u) << "an empty line is left out";
      EXPECT_EQ(Fields(views[0].fields.begin(), views[0].fields.end()), Fields{length ? f : "z"});
      EXPECT_EQ(views[views.size() - 1].line, 2);
    }
    text = f + "\"x\"z\n";
    views = ReadCsvViews(text);
    // With length 0 the quote opens the field, and the z after its closing quote is the error;
    // otherwise the quote comes in the middle of a plain field.
    EXPECT_EQ(views.error, length ? "a quote inside a field that does not start with one" : "text follows a closing quote");
  }
  const CsvViews views = ReadCsvViews("Springfield IL 62701,\"say \"\"hi\"\" to all\"\r\nx,y");
  ASSERT_EQ(views.size(), 2u);
  // The first field is 20 characters, longer than two steps of eight. The second does not stand in
  // the text in this form, because its doubled quotes must first be reduced to single ones.
  EXPECT_EQ(Fields(views[0].fields.begin(), views[0].fields.end()),
            (Fields{"Springfield IL 62701", "say \"hi\" to all"}));
  EXPECT_EQ(views[1].line, 2);
}

}  // namespace
