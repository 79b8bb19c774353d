/*
 * Takes snapshots of the demo client's files on the first DemoCopy call and restores from those
 * same snapshots later. The other helpers recover a client before its session starts and build a
 * line from plain texts.
 */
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

LineToPost LineOfTexts(const std::vector<std::string>& texts) {
  // at() throws with fewer than seven texts; further ones are ignored.
  return LineToPost{texts.at(0), texts.at(1), texts.at(2), texts.at(3), texts.at(4), texts.at(5), texts.at(6)};
}
