#include "ledger/all_or_nothing.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "store/journal_store.h"

namespace {

// What an operation may change in memory.
struct SessionBefore {
  std::vector<PostedLine> lines;
  int recordCount;
  MoneyCents journalTotal, referenceTotal;
  EntryFields entry, lineDefaults;
  std::string carriedJournal;
  int resumeField, recordNumber;
  bool insertMode;
  std::string insertPosition;
  CurrentEmployee employee;
  MoneyCents checkGross, federalCarried;

  explicit SessionBefore(const PostingSession& s)
      : lines(s.lines),
        recordCount(s.recordCount),
        journalTotal(s.journalTotal),
        referenceTotal(s.referenceTotal),
        entry(s.entry),
        lineDefaults(s.lineDefaults),
        carriedJournal(s.carriedJournal),
        resumeField(s.resumeField),
        recordNumber(s.recordNumber),
        insertMode(s.insertMode),
        insertPosition(s.insertPosition),
        employee(s.employee),
        checkGross(s.checkGross),
        federalCarried(s.federalCarried) {}

  void PutBack(PostingSession& s) const {
    // A failed reopen inside the operation may have left the store closed.
    if (!s.journal.transactions.IsOpen() || !s.journal.control.IsOpen()) OpenJournalStore(s);
    s.lines = lines;
    s.recordCount = recordCount;
    s.journalTotal = journalTotal;
    s.referenceTotal = referenceTotal;
    s.entry = entry;
    s.lineDefaults = lineDefaults;
    s.carriedJournal = carriedJournal;
    s.resumeField = resumeField;
    s.recordNumber = recordNumber;
    s.insertMode = insertMode;
    s.insertPosition = insertPosition;
    s.employee = employee;
    s.checkGross = checkGross;
    s.federalCarried = federalCarried;
  }
};

template <class Result, class Operation>
Result RunAllOrNothing(PostingSession& s, FileFailure& failure, Operation operation) {
  failure = FileFailure{};
  const SessionBefore before(s);
  FileTransaction transaction(s.clientDirectory);
  Result result = operation();
  bool made;
  if (result.status == PostStatus::WriteFailed) {
    // The engine stopped half way: whatever it kept must not reach the disk.
    failure = transaction.Failure();
    transaction.Abandon();
    made = false;
  } else {
    made = transaction.Commit();
    failure = transaction.Failure();
  }
  if (made) return result;
  if (!failure) failure = {FileFailure::Action::Write, JournalPath(s.clientDirectory), EIO};
  before.PutBack(s);
  Result notMade;
  notMade.status = PostStatus::WriteFailed;
  return notMade;
}

}  // namespace

PostResult PostTransactionAllOrNothing(PostingSession& session, FileFailure& failure) {
  return RunAllOrNothing<PostResult>(session, failure, [&] { return PostTransaction(session); });
}

LineChange DeletePostedLineAllOrNothing(PostingSession& session, const std::string& lineNumberText,
                                        FileFailure& failure) {
  return RunAllOrNothing<LineChange>(session, failure, [&] { return DeletePostedLine(session, lineNumberText); });
}

LineChange InsertPostedLineAllOrNothing(PostingSession& session, const std::string& positionText,
                                        FileFailure& failure) {
  return RunAllOrNothing<LineChange>(session, failure, [&] { return InsertPostedLine(session, positionText); });
}

std::string ChangeNotMadeMessage(std::string_view notDone, const FileFailure& failure, bool entryKept) {
  std::string text = std::string(notDone) + "\n\n" + failure.Describe() + "\n\n";
  text += failure.undoPending ? "The client's files could not be put back yet; they will be put back before "
                                "the next change, or when the client is opened again."
                              : "Nothing was changed in the client's files.";
  if (entryKept) text += " The entry line still holds what you typed.";
  return text;
}
