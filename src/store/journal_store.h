#pragma once
#include <string>

#include "session/posting_session.h"
#include "store/gltran_record.h"

// The journal store of the current client: GLTRAN (54-byte lines) and
// GLTRAN.CTL (one 39-byte control record), both in the client directory.
// The control record's count is the only authority for how many lines
// exist; the length of GLTRAN is never used to count them.

// Suite paths of the two files for a client directory.
std::string JournalPath(const std::string& clientDirectory);  // DIR\GLTRAN.
std::string ControlPath(const std::string& clientDirectory);  // DIR\GLTRAN.CTL

// Closes the two files if open, then opens both read-write (others may only
// read while they are open), creating each when missing. Sets the session's
// record count and journal total from control record 1 (a negative count
// counts as 0). Returns false when either file could not be opened for
// writing, for example because another running session holds it; both are
// then left closed (reads give zeros, writes do nothing) and the session's
// count and total keep their values.
bool OpenJournalStore(PostingSession& session);
// Closes both files.
void CloseJournalStore(PostingSession& session);

// Line n (n >= 1); zeros past the end of the file or when it is not open.
GlTranRecord ReadTransaction(PostingSession& session, int n);
// Writes line n; n may be count + 1 (the caller raises the count in the
// control record). n of 0 or below writes nothing and returns false.
bool WriteTransaction(PostingSession& session, int n, const GlTranRecord& record);

GlTranControl ReadControl(PostingSession& session);
bool WriteControl(PostingSession& session, const GlTranControl& control);

// Moves lines count down to n up by one place, so that line n can take an
// inserted line. The count is not changed.
bool OpenGapAt(PostingSession& session, int n);
// Moves lines n + 1 to count down by one place, removing line n. The count
// is not changed and the file keeps its length (a stale copy of the former
// last line stays beyond the count).
bool CloseGapAt(PostingSession& session, int n);
