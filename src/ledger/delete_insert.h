#pragma once
#include <string>

#include "ledger/post_transaction.h"
#include "session/posting_session.h"

// Removing a posted line and inserting one before a posted line. Line
// numbers are positions: every later line moves by one place. Both keep
// GLTRAN, the control record (its control text and reserved figure written
// back as read), the chart totals, receivables and payables, the count and
// the totals of the session and the lines in memory in step.

struct LineChange {
  PostStatus status = PostStatus::BadLineNumber;
  int line = 0;      // the line removed or inserted
  int oldCount = 0;  // the count before the change (the list refresh needs it)
  // Lines a delete took off a finished bank statement (the window asked first).
  std::vector<bankrec::TakenOff> takenOff;
};

// A memo line (account "*" once NULs and blanks are trimmed) is one and
// the same test for posting, deleting and inserting: such a line never
// reaches the journal total, the chart or the subledgers, and every other
// line does.

// Deletes line n, given as text (the "####" form of the delete question).
// Takes back the line's receivables or payables posting and its chart
// total (a "PADJ" journal code compared in capitals, as it was posted),
// closes the gap, lowers the count, takes the amount out of the journal
// total unless it is a memo line, and recomputes the reference total by
// the rule of the totals display. A line number outside 1 to count changes
// nothing.
LineChange DeletePostedLine(PostingSession& session, const std::string& lineNumberText);

// Inserts the line before the position line.number (text as typed, 1 to
// count). The line is stored as a posting stores it (StoredLine:
// whole cents, control characters as blanks); unless it is a memo line its
// cents go to the journal total, the chart and receivables or payables.
// The reference total becomes the total of the non-memo lines
// in the run at the end of the journal that share the last line's stored
// reference exactly. A position outside 1 to count, or a full journal,
// changes nothing.
LineChange InsertPostedLine(PostingSession& session, const LineToPost& line);
