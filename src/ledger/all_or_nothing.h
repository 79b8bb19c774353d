#pragma once
#include <string>
#include <string_view>

#include "ledger/delete_insert.h"
#include "ledger/post_transaction.h"
#include "records/change_journal.h"
#include "session/posting_session.h"

// The posting engine's changes, each made all-or-nothing and durable before
// it returns: the line with its memo lines, the control record, the account
// totals and the receivables or payables records are all written, or none
// of them is. When an open, read, write or sync fails, the client's files
// and the session (count, totals, lines in memory, entry line, defaults,
// insert mode, payroll carry-overs) are exactly as they were before the
// call (the files, when the disk still fails, as soon as the undo file is
// played back: see FileFailure::undoPending), failure says what failed, and
// the result's status is WriteFailed.
// Without a failure, failure is left empty and the engine's own result
// comes back unchanged.
PostResult PostTransactionAllOrNothing(PostingSession& session, FileFailure& failure);
LineChange DeletePostedLineAllOrNothing(PostingSession& session, const std::string& lineNumberText,
                                        FileFailure& failure);
LineChange InsertPostedLineAllOrNothing(PostingSession& session, const std::string& positionText,
                                        FileFailure& failure);

// The message box text for a change that was not made, in plain words:
// what was not done ("The line was not posted."), what failed, that the
// books are unchanged and, for a line typed in, that the entry line keeps it.
std::string ChangeNotMadeMessage(std::string_view notDone, const FileFailure& failure, bool entryKept);
inline constexpr const char* kChangeNotMadeTitle = "Error";
