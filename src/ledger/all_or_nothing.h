#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "ledger/delete_insert.h"
#include "ledger/post_transaction.h"
#include "records/file_failure.h"
#include "session/posting_session.h"

// The posting engine's changes, each made all-or-nothing and durable before
// it returns: the line with its memo lines, the control record, the account
// totals and the receivables or payables records are all written, or none
// of them is. When an open, read, write or sync fails, the client's files
// and the session (count, totals, lines in memory, the entry line's
// defaults, payroll carry-overs) are exactly as they were before the
// call (the files, when the disk still fails, as soon as the undo file is
// played back: see FileFailure::undoPending), failure says what failed, and
// the result's status is WriteFailed.
// Without a failure, failure is left empty and the engine's own result
// comes back unchanged.
// While one runs, session.change is its transaction and the session's files
// are bound to it (PostingSession::BindFiles); the engine's helpers bind
// the files they open to session.change. Both are undone before it returns.
PostResult PostTransactionAllOrNothing(PostingSession& session, const LineToPost& line, FileFailure& failure);
LineChange DeletePostedLineAllOrNothing(PostingSession& session, const std::string& lineNumberText,
                                        FileFailure& failure);
LineChange InsertPostedLineAllOrNothing(PostingSession& session, const LineToPost& line, FileFailure& failure);

// Several postings made as one all-or-nothing change: the lines of a pay
// check, numbered on from firstLine (0 when they only append). While the
// group is open each posting's own change joins it
// (PostTransactionAllOrNothing then only reports, and a failed posting puts
// back only itself), so the postings' writes reach the disk together at
// Commit, with one undo file and one pair of syncs, or not at all. Commit or
// GiveUp ends the group; ending it any other way (a group destroyed while
// open) gives it up. On failure or giving up the client's files are
// untouched and the session is as it was when the group began (count,
// totals, lines in memory, the entry line's defaults, payroll carry-overs).
class PostingGroup {
 public:
  explicit PostingGroup(PostingSession& session, int firstLine = 0);
  ~PostingGroup();
  PostingGroup(const PostingGroup&) = delete;
  PostingGroup& operator=(const PostingGroup&) = delete;

  // Makes every posting of the group durable, or none. True on success;
  // otherwise failure says what failed and the session is put back.
  bool Commit(FileFailure& failure);
  // Drops every posting of the group and puts the session back.
  void GiveUp();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The message box text for a change that was not made, in plain words:
// what was not done ("The line was not posted."), what failed, that the
// books are unchanged and, for a line typed in, that the entry line keeps it.
std::string ChangeNotMadeMessage(std::string_view notDone, const FileFailure& failure, bool entryKept);
inline constexpr const char* kChangeNotMadeTitle = "Error";
