#include "support/demo_books.h"

#include <gtest/gtest.h>

#include "demo/demo_client.h"
#include "records/change_recovery.h"
#include "support/book_files.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

const DemoFiles& DemoCopy() {
  static const DemoFiles files = [] {
    TempDir dir;
    EXPECT_TRUE(WriteDemoClient("DEMO"));
    return DemoFiles{books::Take("DEMO"), books::Take(".")};
  }();
  return files;
}

void RestoreDemoClient() {
  books::Restore(".", DemoCopy().working);
  books::Restore("DEMO", DemoCopy().client);
}

void StartRecoveredSession(PostingSession& session, const std::string& client, const LocalClock& clock) {
  ASSERT_NE(RecoverChangeJournal(client), RecoveryResult::Failed);
  ASSERT_TRUE(StartTestSession(session, client, clock).journalWritable);
}

void SetEntryLine(PostingSession& session, const std::vector<std::string>& texts) {
  for (int i = 1; i <= 7; ++i) session.entry[i] = texts.at(static_cast<std::size_t>(i - 1));
}
