#pragma once
#include <string>
#include <vector>

#include "ledger/line_to_post.h"
#include "session/posting_session.h"
#include "store/start_up.h"
#include "support/book_files.h"

// The demo client for the robustness tests: written once per process and
// copied into each test's working directory, which is much faster than
// writing it afresh each time.

struct DemoFiles {
  books::Snapshot client;   // DEMO
  books::Snapshot working;  // the working directory's rate and table files
};
const DemoFiles& DemoCopy();

// Writes DEMO and the working directory's rate and table files as the demo
// builder writes them.
void RestoreDemoClient();

// Finishes any interrupted change of the client and starts a session on
// it; fails the running test when either does not work.
void StartRecoveredSession(PostingSession& session, const std::string& client, const LocalClock& clock);

// The line of seven texts as an entry line holds them (record number to
// amount).
LineToPost LineOfTexts(const std::vector<std::string>& texts);
