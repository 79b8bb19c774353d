#include "ledger/all_or_nothing.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "records/file_transaction.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"

namespace {

// What an operation may change in memory. A posting changes at most the
// line it replaces and the lines it appends, so for it only that line and
// the old length are kept: copying the whole journal on every posting would
// make each Enter cost as much as the journal is long. A group of postings
// numbered on from the entry line (a pay check) keeps the lines from the
// entry line's on. A delete or an insert moves lines anyway and keeps a
// copy of them all.
struct SessionBefore {
  enum class Lines { Whole, ReplacedLineOnly, FromEntryLine };

  std::vector<PostedLine> lines;  // the whole journal (Lines::Whole)
  std::size_t lineCount;
  std::uint64_t linesLoaded;
  int firstKept = 0;              // 1-based; 0 when the postings only append
  std::vector<PostedLine> kept;   // lines firstKept, firstKept + 1, ...
  bool whole;
  int recordCount;
  MoneyCents journalTotal, referenceTotal;
  int insertRuleCount;
  MoneyCents insertRuleTotal;
  PostedLine lastTaken;
  bool lineTaken;
  std::uint64_t linesTaken;
  CurrentEmployee employee;
  MoneyCents checkGross, federalCarried;

  // firstLine: the number of the first line the operation may replace
  // (0 or beyond the journal when it only appends).
  SessionBefore(const PostingSession& s, Lines keptLines, int firstLine = 0)
      : lineCount(s.lines.size()),
        linesLoaded(s.linesLoaded),
        whole(keptLines == Lines::Whole),
        recordCount(s.recordCount),
        journalTotal(s.journalTotal),
        referenceTotal(s.referenceTotal),
        insertRuleCount(s.insertRuleCount),
        insertRuleTotal(s.insertRuleTotal),
        lastTaken(s.lastTaken),
        lineTaken(s.lineTaken),
        linesTaken(s.linesTaken),
        employee(s.employee),
        checkGross(s.checkGross),
        federalCarried(s.federalCarried) {
    if (whole) {
      lines = s.lines;
      return;
    }
    const int n = firstLine;
    if (n >= 1 && static_cast<std::size_t>(n) <= s.lines.size()) {
      firstKept = n;
      const auto from = s.lines.begin() + (n - 1);
      kept.assign(from, keptLines == Lines::ReplacedLineOnly ? from + 1 : s.lines.end());
    }
  }

  void PutBack(PostingSession& s) const {
    // A failed reopen inside the operation may have left the store closed.
    if (!s.journal.transactions.IsOpen() || !s.journal.control.IsOpen()) OpenJournalStore(s);
    if (whole) {
      s.lines = lines;
    } else {
      // A posting changes only the lines it replaces and appends. When it
      // stopped half way it reloaded the lines from files that may have
      // failed to read; the files, put back by now, are then the truth.
      if (s.linesLoaded != linesLoaded || s.lines.size() < lineCount) {
        s.recordCount = recordCount;
        LoadPostedLines(s);
      }
      s.lines.resize(lineCount);
      if (firstKept > 0) std::copy(kept.begin(), kept.end(), s.lines.begin() + (firstKept - 1));
    }
    s.recordCount = recordCount;
    s.journalTotal = journalTotal;
    s.referenceTotal = referenceTotal;
    s.insertRuleCount = insertRuleCount;
    s.insertRuleTotal = insertRuleTotal;
    s.lastTaken = lastTaken;
    s.lineTaken = lineTaken;
    s.linesTaken = linesTaken;
    s.employee = employee;
    s.checkGross = checkGross;
    s.federalCarried = federalCarried;
  }
};

// The session's files are part of transaction while this lives; a posting
// inside a posting group finds the group's change on the session and joins
// it instead.
class SessionChange {
 public:
  explicit SessionChange(PostingSession& s)
      : session_(s), joined_(s.change != nullptr),
        transaction_(joined_ ? FileTransaction(*s.change) : FileTransaction(s.clientDirectory)) {
    if (!joined_) session_.BindFiles(&transaction_);
  }
  ~SessionChange() { Leave(); }
  FileTransaction& Transaction() { return transaction_; }
  // The change is over (committed or abandoned): the session goes straight
  // to disk again.
  void Leave() {
    if (!joined_) session_.BindFiles(nullptr);
  }

 private:
  PostingSession& session_;
  const bool joined_;
  FileTransaction transaction_;
};

template <class Result, class Operation>
Result RunAllOrNothing(PostingSession& s, FileFailure& failure, const SessionBefore& before, Operation operation) {
  failure = FileFailure{};
  SessionChange change(s);
  FileTransaction& transaction = change.Transaction();
  Result result = operation();
  bool made;
  if (result.status == PostStatus::WriteFailed || result.status == PostStatus::NotHeld) {
    // The engine stopped half way, or refused a figure: whatever it kept
    // must not reach the disk.
    failure = transaction.Failure();
    transaction.Abandon();
    made = false;
  } else {
    made = transaction.Commit();
    failure = transaction.Failure();
  }
  change.Leave();
  if (made) return result;
  if (!failure) failure = {FileFailure::Action::Write, JournalPath(s.clientDirectory), EIO};
  before.PutBack(s);
  Result notMade;
  notMade.status = PostStatus::WriteFailed;
  return notMade;
}

}  // namespace

PostResult PostTransactionAllOrNothing(PostingSession& session, const LineToPost& line, FileFailure& failure) {
  const SessionBefore before(session, SessionBefore::Lines::ReplacedLineOnly, LineNumberFromText(line.number));
  return RunAllOrNothing<PostResult>(session, failure, before, [&] { return PostTransaction(session, line); });
}

LineChange DeletePostedLineAllOrNothing(PostingSession& session, const std::string& lineNumberText,
                                        FileFailure& failure) {
  const SessionBefore before(session, SessionBefore::Lines::Whole);
  return RunAllOrNothing<LineChange>(session, failure, before,
                                     [&] { return DeletePostedLine(session, lineNumberText); });
}

LineChange InsertPostedLineAllOrNothing(PostingSession& session, const LineToPost& line, FileFailure& failure) {
  const SessionBefore before(session, SessionBefore::Lines::Whole);
  return RunAllOrNothing<LineChange>(session, failure, before, [&] { return InsertPostedLine(session, line); });
}

struct PostingGroup::State {
  PostingSession& session;
  const SessionBefore before;
  FileTransaction transaction;
  bool open = true;

  State(PostingSession& s, int firstLine)
      : session(s), before(s, SessionBefore::Lines::FromEntryLine, firstLine), transaction(s.clientDirectory) {
    session.BindFiles(&transaction);
  }
};

PostingGroup::PostingGroup(PostingSession& session, int firstLine)
    : state_(std::make_unique<State>(session, firstLine)) {}

PostingGroup::~PostingGroup() { GiveUp(); }

bool PostingGroup::Commit(FileFailure& failure) {
  failure = FileFailure{};
  if (!state_->open) return false;
  state_->open = false;
  const bool made = state_->transaction.Commit();
  failure = state_->transaction.Failure();
  state_->session.BindFiles(nullptr);
  if (made) return true;
  if (!failure) failure = {FileFailure::Action::Write, JournalPath(state_->session.clientDirectory), EIO};
  state_->before.PutBack(state_->session);
  return false;
}

void PostingGroup::GiveUp() {
  if (!state_->open) return;
  state_->open = false;
  // The postings' own changes joined this one: dropping it drops them all,
  // and the files were never touched.
  state_->transaction.Abandon();
  state_->session.BindFiles(nullptr);
  state_->before.PutBack(state_->session);
}

std::string ChangeNotMadeMessage(std::string_view notDone, const FileFailure& failure, bool entryKept) {
  std::string text = std::string(notDone) + "\n\n" + failure.Describe() + "\n\n";
  text += failure.undoPending ? "The client's files could not be put back yet; they will be put back before "
                                "the next change, or when the client is opened again."
                              : "Nothing was changed in the client's files.";
  if (entryKept) text += " The entry line still holds what you typed.";
  return text;
}
