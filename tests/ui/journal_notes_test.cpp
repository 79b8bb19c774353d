#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "records/client_path.h"
#include "support/fake_screen.h"
#include "support/client_fixture.h"
#include "support/fake_window.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"
#include "ui/dialogs/journal_notes.h"
#include "ui/dialogs/selection_lists.h"

namespace {

ClientSetup PeriodEnding(std::string periodEnd) {
  ClientSetup c;
  c.periodEnd = std::move(periodEnd);
  return c;
}

TEST(NoteFileNameTest, MonthNameAndCenturyFromThePeriodEnd) {
  struct Case {
    const char* periodEnd;
    const char* name;
  };
  const Case cases[] = {
      {"123102", "noteDecember2002.TXT"},
      {"063089", "noteJune2089.TXT"},   // below 90: this century
      {"013190", "noteJanuary1990.TXT"},
      {"093099", "noteSeptember1999.TXT"},
      {"022900", "noteFebruary2000.TXT"},
      {"", "note20.TXT"},               // CLIENT without record 1
      {"133102", "note2002.TXT"},       // no month 13 in the table
      {"003102", "note2002.TXT"},
      {"1231", "noteDecember20.TXT"},   // no year characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.periodEnd);
    EXPECT_EQ(NoteFileName(c.periodEnd), c.name);
  }
}

// Whatever CLIENT holds, the name has no separator and no dot before ".TXT",
// so it cannot leave the client directory.
TEST(NoteFileNameTest, StrangePeriodEndsStayInsideTheClientDirectory) {
  for (std::string periodEnd : {std::string("12/\\..", 6), std::string("01..//"), std::string("\0\0\0\0\0\0", 6),
                                std::string("12  ./")}) {
    std::string name = NoteFileName(periodEnd);
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsSafeFileName(name));
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find('\\'), std::string::npos);
    EXPECT_EQ(name.find('.'), name.size() - 4);
  }
}

class JournalNotesTest : public FakeScreenTest {
 protected:

  void SetUp() override { session.clientDirectory = "DEMO"; }
};

// The period end is read afresh from CLIENT each time; the note file is
// created empty and handed to the editor, and the list call returns "".
TEST_F(JournalNotesTest, OpensThePeriodsNoteFileCreatingItWhenMissing) {
  client.WriteClient(PeriodEnding("123102"));
  session.client.periodEnd = "063024";  // stale: CLIENT is read again

  EXPECT_EQ(ShowSelectionList(ui, kJournalNotesKind, 103), "");
  ASSERT_EQ(dialogs.notesOpened.size(), 1u);
  EXPECT_EQ(dialogs.notesOpened[0], "DEMO/noteDecember2002.TXT");
  EXPECT_EQ(FileBytes("DEMO/noteDecember2002.TXT").size(), 0u);
  struct stat st;
  EXPECT_EQ(::stat("DEMO/noteDecember2002.TXT", &st), 0);
  EXPECT_EQ(ui.state.resumeField, 103);  // was not set
}

TEST_F(JournalNotesTest, KeepsExistingNotesAndAResumeFieldThatIsSet) {
  client.WriteClient(PeriodEnding("093002"));
  WriteFileBytes("DEMO/noteSeptember2002.TXT", {'h', 'i', '\r', '\n'});
  ui.state.resumeField = 106;

  OpenJournalNotes(ui);
  EXPECT_EQ(dialogs.notesOpened.back(), "DEMO/noteSeptember2002.TXT");
  EXPECT_EQ(FileBytes("DEMO/noteSeptember2002.TXT").size(), 4u);
  EXPECT_EQ(ui.state.resumeField, 106);

  // A new period end (the period was closed meanwhile) opens a new file.
  client.WriteClient(PeriodEnding("103102"));
  OpenJournalNotes(ui);
  EXPECT_EQ(dialogs.notesOpened.back(), "DEMO/noteOctober2002.TXT");
}

}  // namespace
