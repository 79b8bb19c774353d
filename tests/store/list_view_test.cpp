#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <strings.h>
#include <string>
#include <vector>

#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/posted_lines.h"
#include "suite/suite_modules.h"
#include "support/fake_window.h"
#include "support/journal_files.h"
#include "ui/lines/list_view.h"
#include "ui/commands/posting_controller.h"
#include "ui/ui_context.h"

namespace {

// Records every list change with the drawing state it was made in.
class RecordingWindow : public FakeWindow {
 public:
  struct Change {
    std::string what;
    int position;
    bool drawing;
  };
  void ListAdd(const std::string& line) override {
    changes.push_back({"add", std::stoi(line.substr(0, 5)), drawing});
    FakeWindow::ListAdd(line);
  }
  void ListRemoveAt(int position) override {
    changes.push_back({"remove", position, drawing});
    FakeWindow::ListRemoveAt(position);
  }
  using FakeWindow::ListSetLines;
  void ListSetLines(int count, std::function<std::string(int position)> lineAt) override {
    changes.push_back({"set", count, drawing});
    FakeWindow::ListSetLines(count, std::move(lineAt));
  }
  void ListSetRedraw(bool on) override {
    drawing = on;
    FakeWindow::ListSetRedraw(on);
  }
  std::vector<Change> changes;
  bool drawing = true;
};

class ListViewTest : public ::testing::Test {
 protected:
  PostingSession session;
  RecordingWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui{session, window, dialogs, suite};

  // Lines 1..count, told apart by their description; `tag` marks a version.
  void Format(int count, const std::string& tag = "") {
    session.lines.clear();
    for (int n = 1; n <= count; ++n)
      FormatPostedLine(session, n, Line("GJ", "010526", "R", tag + "Line " + std::to_string(n), "1000", n));
    session.recordCount = count;
  }
  std::vector<std::string> Expected() const {
    std::vector<std::string> out;
    for (int n = 1; n <= session.recordCount; ++n) out.push_back(session.ListLine(n));
    return out;
  }
};

TEST_F(ListViewTest, TotalsInTheirMasks) {
  ShowTotals(ui);
  EXPECT_EQ(window.Text(kEntryCountLabel), "   0");
  EXPECT_EQ(window.Text(kJournalTotalLabel), "         0.00");
  EXPECT_EQ(window.Text(kReferenceTotalLabel), "         0.00");
  session.recordCount = 15;
  session.journalTotal = -123450;
  session.referenceTotal = 100000000000;
  ShowTotals(ui);
  EXPECT_EQ(window.Text(kEntryCountLabel), "  15");
  EXPECT_EQ(window.Text(kJournalTotalLabel), "    -1,234.50");
  EXPECT_EQ(window.Text(kReferenceTotalLabel), "1,000,000,000.00");
}

TEST_F(ListViewTest, AppendScrollsToTheLastFourteen) {
  struct Case {
    int count, top;
  } cases[] = {{1, 0}, {14, 0}, {15, 1}, {40, 26}};
  for (auto& c : cases) {
    Format(c.count);
    window.ListClear();
    for (int n = 1; n < c.count; ++n) window.ListAdd(session.ListLine(n));
    ListAppendLine(ui, c.count);
    EXPECT_EQ(window.List(), Expected());
    // 0-based top: with 15 lines, lines 2 to 15 are visible.
    EXPECT_EQ(window.ListTopIndex(), c.top) << c.count;
  }
}

TEST_F(ListViewTest, RebuildShowsExactlyTheLinesWithDrawingSuspended) {
  Format(6);
  ListRebuild(ui);
  Format(4, "new ");  // a shorter, changed journal
  ui.state.listScrolled = true;
  window.changes.clear();
  ListRebuild(ui);
  EXPECT_EQ(window.List(), Expected());
  ASSERT_EQ(window.changes.size(), 1u);
  EXPECT_FALSE(window.changes[0].drawing);
  EXPECT_TRUE(window.drawing);
  EXPECT_FALSE(ui.state.listScrolled);
}

TEST_F(ListViewTest, PartialRefreshAfterDeleteAndInsert) {
  struct Case {
    const char* name;
    int n, oldCount, newCount;
  } cases[] = {
      {"delete 3 of 5", 3, 5, 4},
      {"delete the last", 5, 5, 4},
      {"delete the only", 1, 1, 0},
      {"insert at 2 of 5", 2, 5, 6},
      {"insert at 1 of 0", 1, 0, 1},
  };
  for (auto& c : cases) {
    Format(c.oldCount);
    ListRebuild(ui);
    Format(c.newCount, "moved ");
    for (int n = 1; n < c.n; ++n)  // lines before n did not change
      FormatPostedLine(session, n, Line("GJ", "010526", "R", "Line " + std::to_string(n), "1000", n));
    ui.state.listScrolled = true;
    window.changes.clear();
    ListRefreshFrom(ui, c.n, c.oldCount);
    EXPECT_EQ(window.List(), Expected()) << c.name;
    EXPECT_FALSE(ui.state.listScrolled);
    EXPECT_TRUE(window.drawing);
    // Entries n..old count removed from the last down, then n..new count added.
    std::vector<std::string> order;
    for (auto& change : window.changes) {
      EXPECT_FALSE(change.drawing) << c.name;
      order.push_back(change.what + " " + std::to_string(change.position));
    }
    std::vector<std::string> expected;
    for (int p = c.oldCount - 1; p >= c.n - 1; --p) expected.push_back("remove " + std::to_string(p));
    for (int n = c.n; n <= c.newCount; ++n) expected.push_back("add " + std::to_string(n));
    EXPECT_EQ(order, expected) << c.name;
  }
}

// Past line 9999 the number column no longer keeps the list in line
// order, so a partial refresh by position would remove the wrong entries.
TEST_F(ListViewTest, PastNineThousandNineHundredNinetyNineTheListIsRebuilt) {
  Format(10001);
  ListRebuild(ui);
  Format(10000, "moved ");
  ListRefreshFrom(ui, 9998, 10001);
  std::vector<std::string> expected = Expected(), shown = window.List();
  std::sort(expected.begin(), expected.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
}

// The order the list is filled in is the order a case-blind sort of the
// real texts gives, across the change from four- to five-digit numbers.
TEST_F(ListViewTest, FillOrderIsTheSortedOrderOfTheTexts) {
  for (int count : {0, 1, 999, 1000, 9998, 9999, 10000, 10001, 10009, 10010, 10011, 10019, 32767}) {
    Format(count);
    std::vector<std::string> sorted = Expected();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    const std::vector<int> order = ListOrder(count);
    ASSERT_EQ(order.size(), sorted.size()) << count;
    std::vector<std::string> ordered;
    for (int n : order) ordered.push_back(session.ListLine(n));
    EXPECT_EQ(ordered, sorted) << count;
    for (int n : {1, 999, 1000, 1001, 1002, 3276, 3277, 9999, 10000, 10009, 10010, 32767, count}) {
      if (n < 1 || n > count) continue;
      const int position = ListPositionOfLine(count, n);
      ASSERT_GE(position, 0) << count << " " << n;
      EXPECT_EQ(order[static_cast<std::size_t>(position)], n) << count;
    }
    EXPECT_EQ(ListPositionOfLine(count, 0), -1);
    EXPECT_EQ(ListPositionOfLine(count, count + 1), -1);

    window.changes.clear();
    ListFill(ui);
    EXPECT_EQ(window.List(), sorted) << count;
    ASSERT_EQ(window.changes.size(), 1u);
    EXPECT_EQ(window.changes[0].position, count);
    EXPECT_FALSE(window.changes[0].drawing);
    EXPECT_TRUE(window.drawing);
  }
}

// A fill hands over texts made from the session's lines when asked for:
// none is made by the fill, and a row asked for later shows the line as it
// is then. A session with fewer lines than the fill had shows blank rows
// rather than reading past its lines.
TEST_F(ListViewTest, FilledRowsAreMadeFromTheSessionWhenAskedFor) {
  struct LazyWindow : FakeWindow {
    void ListSetLines(int count, std::function<std::string(int position)> lineAt) override {
      filled = count;
      source = std::move(lineAt);
    }
    int filled = -1;
    std::function<std::string(int position)> source;
  } lazy;
  UiContext lazyUi{session, lazy, dialogs, suite};
  for (int count : {5, 10001}) {
    Format(count);
    ListFill(lazyUi);
    ASSERT_EQ(lazy.filled, count);
    const int last = count - 1;  // line 9999 past 9999 lines, else the last line
    const int lastLine = count > 9999 ? 9999 : count;
    EXPECT_EQ(lazy.source(0), session.ListLine(1));
    EXPECT_EQ(lazy.source(last), session.ListLine(lastLine)) << count;
    FormatPostedLine(session, lastLine, Line("GJ", "010526", "R", "Changed", "1000", 1));
    EXPECT_NE(lazy.source(last).find("Changed"), std::string::npos) << lazy.source(last);
    session.lines.resize(1);
    session.recordCount = 1;
    EXPECT_EQ(lazy.source(last), "");
    EXPECT_EQ(lazy.source(0), session.ListLine(1));
  }
}

// Answering No to the delete question takes the line out and puts it back;
// past 9999 lines the line is not at position n - 1, and taking that
// position out would lose another line and show this one twice.
TEST_F(ListViewTest, KeepingALineAfterTheDeleteQuestionPastNineThousandNineHundredNinetyNine) {
  PostingController controller(ui);
  for (int count : {20, 10010}) {
    Format(count);
    ListFill(ui);
    window.Attach(&controller);
    const int line = count > 9999 ? 5000 : 7;
    const int position = ListPositionOfLine(count, line);
    ASSERT_EQ(window.ListLine(position), session.ListLine(line));
    const std::size_t asked = window.Messages().size();
    window.DoubleClickListLine(position);
    ASSERT_EQ(window.Messages().size(), asked + 1) << count;
    EXPECT_EQ(window.Messages().back().text, "Delete record " + PadLeft(std::to_string(line), 4) + " ?");
    std::vector<std::string> expected = Expected(), shown = window.List();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << count;  // in order, every line once
    EXPECT_EQ(window.ListSelectedText(), "");
    window.Attach(nullptr);
  }
}

// Loading a line for editing from the context menu takes the line's whole
// number: past 9999 lines the first four digits name another line.
TEST_F(ListViewTest, LoadForEditingTakesTheWholeLineNumber) {
  PostingController controller(ui);
  Format(10010);
  ListFill(ui);
  window.Attach(&controller);
  for (int line : {7, 1000, 10000, 10010}) {
    window.SelectListLine(ListPositionOfLine(10010, line));
    window.AnswerNext(kIdNo);  // the delete question that follows the load
    const std::size_t asked = window.Messages().size();
    window.RightClickList();
    EXPECT_EQ(window.Text(kRecordNumberField), FormatNumber("0000", line)) << line;
    EXPECT_EQ(ui.state.recordNumber, line);
    EXPECT_EQ(window.Text(kDescriptionField), std::string(session.Line(line).Description())) << line;
    ASSERT_EQ(window.Messages().size(), asked + 1) << line;
    EXPECT_EQ(window.Messages().back().text, "Delete record " + PadLeft(std::to_string(line), 4) + " ?");
  }
  window.Attach(nullptr);
}

}  // namespace
