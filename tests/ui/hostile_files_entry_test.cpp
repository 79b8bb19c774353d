// A huge client file met while the user types a line: the program goes on
// where it safely can and says which file is damaged, once.
#include <unistd.h>

#include <string>

#include "support/entry_harness.h"

namespace entry_test {
namespace {

class HostileFileEntryTest : public EntryTest {
 protected:
  void Grow(const char* path, off_t size) { ASSERT_EQ(::truncate(path, size), 0) << path; }

  int MessagesNaming(const std::string& piece) const {
    int n = 0;
    for (const FakeWindow::Message& m : Messages()) n += m.text.find(piece) != std::string::npos;
    return n;
  }
};

// The synonyms are only read: the line is validated against the part the
// file's format can hold and posted, and the damage is told once.
TEST_F(HostileFileEntryTest, AHugeSynonymFileIsReportedAndTheLineIsStillPosted) {
  WriteClient();
  AddNumberedLines(1);
  client.AddSynonym("RENT", "5000");
  Grow("DEMO/SYNONYM.NDX", off_t{64} << 30);
  Start();
  TypeLine("060124", "R1", "Rent for June", "RENT", "50000");
  TypeLine("060124", "R2", "Rent for July", "5000", "50000");
  EXPECT_EQ(MessagesNaming("The file DEMO/SYNONYM.NDX is damaged"), 1) << "told once, not at every validation";
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_EQ(Stored(2).account, "5000  ") << "the synonym was resolved";
}

// The chart index decides where the totals go: a posting with a damaged
// index is refused, naming it, and the typed line stays for another try.
TEST_F(HostileFileEntryTest, AHugeChartIndexRefusesThePostingAndKeepsTheLine) {
  WriteClient();
  AddNumberedLines(1);
  Grow("DEMO/COA.NDX", off_t{1} << 40);
  Start();
  TypeLine("060124", "R1", "Rent for June", "5000", "50000");
  EXPECT_EQ(StoredCount(), 1);
  EXPECT_GE(MessagesNaming("DEMO/COA.NDX is damaged"), 1);
  EXPECT_EQ(MessagesNaming("The line was not posted."), 1);
  EXPECT_EQ(TrimBlanks(window.Text(kAmountField)), "500.00");
  EXPECT_EQ(window.Text(kDescriptionField), "Rent for June");
}

}  // namespace
}  // namespace entry_test
