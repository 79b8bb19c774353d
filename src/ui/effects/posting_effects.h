#pragma once
#include <string>

#include "ledger/line_to_post.h"
#include "records/file_failure.h"
#include "ui/ui_context.h"

// The screen side of posting, deleting and inserting: each runs the core
// operation on the session and then shows what it did through the window.

// Posts the entry line (PostTransaction) and refreshes the list (each memo
// line and a new line appended, a replaced line by a rebuild), empties
// fields 103-107 and the information lines, shows the totals and, after a
// payroll line, fills the follow-up line into fields 102-107 and validates
// its account. A line that could not be posted keeps the entry line and is
// reported in a message box.
//
// Each change is all-or-nothing. All three return false when a file could
// not be opened, read, written or synced: the change was not made at all,
// the client's files and the session are as before, a message box said
// what failed, and the caller must leave the entry line as typed.
bool PostEntryLine(UiContext& ui);
// The same for a line given as such (not read from the entry line), for a
// line of a change made of several postings: a file
// failure is not shown but handed back in failure (the session as before
// this line, the list not yet refreshed for it), for the caller to report
// once for the whole change.
bool PostEntryLine(UiContext& ui, const LineToPost& line, FileFailure& failure);

// Deletes the line numbered by the text and refreshes the list from it,
// shows the totals and puts count + 1 into the line-number field.
bool DeleteLineOnScreen(UiContext& ui, const std::string& lineNumberText);

// Inserts the entry line before the position typed, refreshes the list from
// it, shows the totals and ends insert mode; a bad position gets "Invalid Record for Insert".
// Either way the entry caption shows "Add / Edit Postings" again after a
// short pause.
bool InsertLineOnScreen(UiContext& ui, const std::string& position);
