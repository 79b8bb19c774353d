// A line handed to the posting engine as a value, with no window at all,
// leaves every file of the client byte for byte as the same line typed
// into the entry line does: appended, split into memo lines, replacing a
// posted line, inserted, and a payroll line with the follow-up the engine
// prepares posted after it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ledger/all_or_nothing.h"
#include "ledger/delete_insert.h"
#include "ledger/post_transaction.h"
#include "payroll/employee.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "support/book_files.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

// The books of a client without the blank undo file a change leaves.
books::Snapshot Books(const std::string& directory) {
  books::Snapshot files = books::Take(directory);
  files.erase("POSTING.JNL");
  return files;
}

// What the engine is given for one step: a line, or the follow-up the
// previous posting prepared, numbered as the next line.
struct Given {
  std::optional<LineToPost> line;  // nothing: the previous follow-up
  bool insert = false;
};

struct Step {
  const char* name;
  std::function<void()> type;  // the same lines typed into the window
  std::vector<Given> given;
};

class LineToPostTest : public EntryTest {
 protected:
  void SetUp() override {
    WriteClient();
    client.AddEmployee(fixture::Smith());
    ClientFixture::WriteFicaRates("6.2", "100000", "1.45");
    AddNumberedLines(3);
    std::filesystem::copy("DEMO", "SEAM", std::filesystem::copy_options::recursive);
    Start();
    ASSERT_TRUE(StartTestSession(seam, "SEAM", kEntryClock).journalWritable);
    // The employee whose lines are posted, as the description's code loads
    // it in the window.
    ASSERT_TRUE(LoadEmployee(seam, "SMITH"));
  }
  void TearDown() override { EndSessionCore(seam, kEntryClock); }

  // Posts what a step gives through the engine alone.
  void Post(const Given& given) {
    FileFailure failure;
    if (given.insert) {
      const LineChange c = InsertPostedLineAllOrNothing(seam, *given.line, failure);
      ASSERT_EQ(c.status, PostStatus::Stored) << failure.Describe();
      last = PostResult{};
      return;
    }
    LineToPost line;
    if (given.line) {
      line = *given.line;
    } else {
      ASSERT_TRUE(last.followUp) << "no follow-up was prepared";
      line = *last.followUp;
      line.number = std::to_string(seam.recordCount + 1);
    }
    last = PostTransactionAllOrNothing(seam, line, failure);
    ASSERT_EQ(last.status, PostStatus::Stored) << failure.Describe();
  }

  PostingSession seam;
  PostResult last;
};

LineToPost Line(const std::string& number, const std::string& date, const std::string& reference,
                const std::string& description, const std::string& account, const std::string& amount) {
  return LineToPost{number, "GEN", date, reference, description, account, amount};
}

TEST_F(LineToPostTest, TheEngineAloneStoresWhatTheWindowStores) {
  const std::string gross = FixedText("/SMITH JOHN SMITH", 22) + " GP";
  const std::string memo = "A description long enough to need a memo line";
  const std::vector<Step> steps = {
      {"append", [&] { TypeLine("0605", "7", "Paper", "5000", "1250"); },
       {{Line("4", "060524", "7", "Paper", "5000", "12.50")}}},
      {"memo split", [&] { TypeLine("0606", "8", memo, "5000", "300"); },
       {{Line("5", "060624", "8", memo, "5000", "3.00")}}},
      {"replace line 2",
       [&] {
         window.Replace(kRecordNumberField, "2");
         window.Enter();
         window.Click(kDateField);
         window.Enter();  // date
         window.Enter();  // reference
         window.Enter();  // description
         window.Replace(kAccountField, "5100");
         window.Enter();
         window.Replace(kAmountField, "777");
         window.Enter();
       },
       {{Line("2", "060124", "2", "Line 2", "5100", "7.77")}}},
      {"insert before line 2",
       [&] {
         dialogs.askAnswers.push_back("2");
         window.MenuCommand(409);
         TypeLine("0610", "500", "Inserted", "5100", "5555");
       },
       {{Line("2", "061024", "500", "Inserted", "5100", "55.55"), true}}},
      {"payroll line and its follow-up",
       [&] {
         window.Replace(kDateField, "0620");
         window.Enter();
         window.Replace(kReferenceField, "9");
         window.Enter();
         dialogs.askAnswers.push_back("");  // nothing picked: gross pay
         window.Type(kDescriptionField, "/smith");
         window.Enter();
         window.Enter();  // the employee's account
         window.Type(kAmountField, "100000");
         window.Enter();
         window.Enter();  // the follow-up's account
         window.Enter();  // and its amount
       },
       {{Line("9", "062024", "9", gross, "5100", "1000.00")}, {std::nullopt}}},
  };

  ASSERT_EQ(Books("DEMO"), Books("SEAM"));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const books::Snapshot before = Books("DEMO");
    step.type();
    for (const Given& given : step.given) Post(given);
    ASSERT_NE(Books("DEMO"), before) << "the window stored nothing";
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(seam.recordCount, StoredCount());
    EXPECT_EQ(Books("DEMO"), Books("SEAM"));
    for (int n = 1; n <= seam.recordCount; ++n) EXPECT_EQ(seam.ListLine(n), session.ListLine(n)) << n;
  }
  // The payroll step took the follow-up the engine prepared, not one typed.
  EXPECT_EQ(Stored(StoredCount()).description, FixedText("/SMITH JOHN SMITH", 22) + " FI");
}

// The follow-up comes back as a line of its own with the field to resume
// at; a line from the payroll dialog, or any other line, gets none.
TEST_F(LineToPostTest, OnlyAPayrollLineFromTheEntryLineGetsAFollowUp) {
  const std::string gross = FixedText("/SMITH JOHN SMITH", 22) + " GP";
  struct Case {
    const char* name;
    LineToPost line;
    bool fromDialog;
    LineField resumeAt;
    const char* followUpCode;  // "" for none
  } cases[] = {
      {"gross pay", Line("", "062024", "9", gross, "5100", "1000.00"), false, LineField::Account, "FI"},
      {"gross pay from the dialog", Line("", "062024", "9", gross, "5100", "1000.00"), true, LineField::None, ""},
      {"state withholding", Line("", "062024", "9", gross.substr(0, 23) + "SW", "2120", "-10.00"), false,
       LineField::Date, ""},
      {"plain line", Line("", "062024", "9", "Paper", "5000", "1.00"), false, LineField::None, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.line.number = std::to_string(seam.recordCount + 1);
    c.line.fromPayrollDialog = c.fromDialog;
    const PostResult r = PostTransaction(seam, c.line);
    ASSERT_EQ(r.status, PostStatus::Stored);
    EXPECT_TRUE(r.entryCleared);
    EXPECT_EQ(r.resumeAt, c.resumeAt);
    EXPECT_EQ(FieldId(r.resumeAt), c.resumeAt == LineField::Account ? kAccountField
                                   : c.resumeAt == LineField::Date  ? kDateField
                                                                    : 0);
    ASSERT_EQ(r.followUp.has_value(), *c.followUpCode != '\0');
    if (!r.followUp) continue;
    EXPECT_EQ(r.followUp->number, "");
    EXPECT_EQ(r.followUp->journal, "GEN");
    EXPECT_EQ(r.followUp->date, "062024");
    EXPECT_EQ(r.followUp->reference, "9");
    EXPECT_EQ(r.followUp->description, gross.substr(0, 23) + c.followUpCode);
    EXPECT_EQ(TrimBlanks(r.followUp->account), "2100");
    EXPECT_EQ(r.followUp->amount, FormatNumber("#########.##", -(62.00 + 14.50)));
    EXPECT_FALSE(r.followUp->fromPayrollDialog);
  }
}

// A line the engine refuses asks for nothing of the entry line but what its
// rule says: a missing field empties it, a bad number leaves it.
TEST_F(LineToPostTest, RefusedLinesSayWhetherTheEntryLineIsEmptied) {
  struct Case {
    const char* name;
    LineToPost line;
    PostStatus status;
    bool cleared;
  } cases[] = {
      {"no account", Line("4", "062024", "9", "Paper", "", "1.00"), PostStatus::NotStored, true},
      {"short date", Line("4", "0620", "9", "Paper", "5000", "1.00"), PostStatus::NotStored, true},
      {"number beyond the journal", Line("9", "062024", "9", "Paper", "5000", "1.00"), PostStatus::BadLineNumber,
       false},
  };
  const books::Snapshot before = Books("SEAM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PostResult r = PostTransaction(seam, c.line);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.entryCleared, c.cleared);
    EXPECT_FALSE(r.followUp);
    EXPECT_EQ(r.resumeAt, LineField::None);
  }
  EXPECT_EQ(Books("SEAM"), before);
}

}  // namespace
