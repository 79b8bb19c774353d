#include "ui/entry/entry_field_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/posting_session.h"
#include "support/fake_window.h"

namespace {

// Records, for every change handling of an entry field, the field, its text
// and whether the writer marked the text as the program's. A write may be
// nested: the handling of `nestFrom` sets `nestInto` once.
class WriteRecorder : public QuietEvents {
 public:
  WriteRecorder(FakeWindow& window, EntryFieldWriter& writer) : window_(window), writer_(writer) {}

  struct Seen {
    int field;
    std::string text;
    bool program;
  };
  std::vector<Seen> seen;
  int nestFrom = 0, nestInto = 0;

  bool ListScrolled() const override { return false; }
  void FieldChanged(int id) override {
    seen.push_back({id, window_.Text(id), writer_.Writing()});
    if (id == nestFrom) {
      nestFrom = 0;
      writer_.Set(nestInto, "nested");
      seen.push_back({-1, "", writer_.Writing()});  // back in the outer handling
    }
  }

 private:
  FakeWindow& window_;
  EntryFieldWriter& writer_;
};

struct WriterTest : ::testing::Test {
  FakeWindow window;
  EntryFieldWriter writer{window};
  WriteRecorder events{window, writer};
  void SetUp() override {
    window.Attach(&events);
    window.Click(kDescriptionField);
    events.seen.clear();
  }
};

TEST_F(WriterTest, ProgramWritesAreMarkedAndTypingIsNot) {
  writer.Set(kDescriptionField, "RENT");
  ASSERT_FALSE(events.seen.empty());
  for (const auto& s : events.seen) EXPECT_TRUE(s.program) << s.text;
  EXPECT_EQ(events.seen.back().text, "RENT");
  EXPECT_FALSE(writer.Writing());

  events.seen.clear();
  window.Type(kDescriptionField, "X");
  ASSERT_FALSE(events.seen.empty());
  for (const auto& s : events.seen) EXPECT_FALSE(s.program) << s.text;
  EXPECT_EQ(window.Text(kDescriptionField), "RENTX");
}

// A write from inside a change handling the writer started keeps the outer
// write marked after it returns; the mark ends with the outer write.
TEST_F(WriterTest, NestedWriteKeepsTheOuterMark) {
  events.nestFrom = kAccountField;
  events.nestInto = kAmountField;
  writer.Set(kAccountField, "1000");
  ASSERT_GE(events.seen.size(), 3u);
  for (const auto& s : events.seen) EXPECT_TRUE(s.program) << s.field;
  EXPECT_EQ(window.Text(kAmountField), "nested");
  EXPECT_FALSE(writer.Writing());
}

TEST_F(WriterTest, MarkersSitUnderTheirFields) {
  const int fields[] = {kJournalField, kDateField, kReferenceField, kDescriptionField, kAccountField, kAmountField};
  for (int field : fields) {
    writer.ShowMarker(field);
    EXPECT_TRUE(window.MarkerShown(field + 500)) << field;
  }
  writer.HideMarker(kDateField);
  EXPECT_FALSE(window.MarkerShown(kDateField + 500));
  EXPECT_TRUE(window.MarkerShown(kAmountField + 500));
  writer.HideAllMarkers();
  for (int field : fields) EXPECT_FALSE(window.MarkerShown(field + 500)) << field;
}

}  // namespace
