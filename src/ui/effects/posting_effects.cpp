/*
 * Carries a post, delete or insert from the entry line to the ledger and brings the screen up to
 * date afterwards. Posting and deleting first ask about a line that a finished bank statement
 * cleared. Then the all-or-nothing ledger call runs, and its FileFailure is tested before its
 * status. List, totals and entry fields follow in that order. The public functions return false
 * only when a FileFailure stopped the change; a declined question or a bad line number still
 * returns true.
 */
#include "ui/effects/posting_effects.h"

#include "ledger/all_or_nothing.h"
#include "ledger/delete_insert.h"
#include "ledger/post_transaction.h"
#include "records/format_number.h"
#include "records/numeric_text.h"
#include "ui/entry/account_validation.h"
#include "ui/lines/list_view.h"

namespace {

const char* const kJournalFullPosted = "The journal is full (32,767 lines); the line was not posted.";
const char* const kJournalFullInserted = "The journal is full (32,767 lines); the line was not inserted.";
const char* const kStoreNotOpen = "The journal files are not open for writing; nothing was changed.";
const char* const kWriteFailed = "The journal files could not be written; the change is not complete.";

void ShowError(UiContext& ui, const char* text) { ui.window.MessageBox(text, "Error", kMbOk | kMbIconStop); }

// Reports a status that stopped an operation; true when one was shown.
bool ReportFailure(UiContext& ui, PostStatus status, const char* fullText) {
  // BadLineNumber falls to the default: callers deal with it beforehand, each in its own way.
  switch (status) {
    case PostStatus::JournalFull: ShowError(ui, fullText); return true;
    case PostStatus::StoreNotOpen: ShowError(ui, kStoreNotOpen); return true;
    case PostStatus::WriteFailed: ShowError(ui, kWriteFailed); return true;
    default: return false;
  }
}

void ClearEntryLine(UiContext& ui) {
  // Relies on the field ids from date to amount being consecutive.
  for (int id = kDateField; id <= kAmountField; ++id) ui.entryFields.Set(id, "");
  ui.window.SetText(kInfoLine1, "");
  ui.window.SetText(kInfoLine2, "");
}

void ShowFollowUp(UiContext& ui, const LineToPost& next) {
  ui.entryFields.Set(kJournalField, next.journal);
  ui.entryFields.Set(kDateField, next.date);
  ui.entryFields.Set(kReferenceField, next.reference);
  ui.entryFields.Set(kDescriptionField, next.description);
  ui.entryFields.Set(kAccountField, next.account);
  ui.entryFields.Set(kAmountField, next.amount);
  std::string account = next.account;
  ValidateAccountOnScreen(ui, account);
}

void ShowChangeNotMade(UiContext& ui, const char* notDone, const FileFailure& failure, bool entryKept) {
  ui.window.MessageBox(ChangeNotMadeMessage(notDone, failure, entryKept), kChangeNotMadeTitle,
                       kMbOk | kMbIconStop);
}

void RestoreEntryCaption(UiContext& ui) {
  ui.window.Pause(200);
  ui.window.SetText(kEntryCaption, "Add / Edit Postings");
}

// A line a finished bank statement cleared changes only when the user says
// so (No is the default). A rewrite that keeps its account, date and amount
// keeps it cleared and asks nothing.
bool ClearedLineChangeAllowed(UiContext& ui, const LineToPost& line, int n, bool deleting) {
  const PostingSession& s = ui.session;
  // A number outside the posted lines has nothing cleared to protect: with 10 lines posted, number
  // 11 asks nothing. The bounds are also checked before s.Line(n) is read below.
  if (n < 1 || n > s.recordCount || n > static_cast<int>(s.lines.size())) return true;
  const std::string statement = bankrec::StatementClearing(s.clientDirectory, n);
  if (statement.empty()) return true;
  if (!deleting) {
    // The typed text is turned into a stored record first, so that both sides are compared as
    // record bytes.
    const GlTranRecord typed = StoredLine(line.journal, line.date, line.reference, line.description, line.account,
                                          CentsFromDouble(NumericValue(line.amount)));
    if (bankrec::RewriteKeepsClearing(s.Line(n).Bytes().data(), typed.Encode().data())) return true;
  }
  // Any answer but Yes counts as a refusal.
  return ui.window.MessageBox(bankrec::ClearedLineQuestion(statement, deleting), "Cleared Line",
                              kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
}

}  // namespace

// Posts what the entry fields hold and shows a failure itself; the overload below hands the
// failure back to its caller.
bool PostEntryLine(UiContext& ui) {
  FileFailure failure;
  if (PostEntryLine(ui, EntryLine(ui.state.entry), failure)) return true;
  ShowChangeNotMade(ui, "The line was not posted.", failure, true);
  return false;
}

bool PostEntryLine(UiContext& ui, const LineToPost& line, FileFailure& failure) {
  // A refusal leaves the entry fields, list and totals as they are.
  if (!ClearedLineChangeAllowed(ui, line, LineNumberFromText(line.number), false)) return true;
  const PostResult r = PostTransactionAllOrNothing(ui.session, line, failure);
  if (failure) return false;
  if (r.status == PostStatus::BadLineNumber) {
    ui.window.MessageBox("Invalid Record Number", "Error", kMbOk);
    return true;
  }
  // A failed write may leave the change half made, so the whole list is rebuilt before the error
  // is shown.
  if (r.status == PostStatus::WriteFailed) ListRebuild(ui);
  if (ReportFailure(ui, r.status, kJournalFullPosted)) {
    ShowTotals(ui);
    return true;
  }
  // Memo lines go into the list ahead of the posted line itself.
  for (int memo : r.memoLines) ListAppendLine(ui, memo);
  if (r.replaced)
    ListRebuild(ui);
  else if (r.appended)
    ListAppendLine(ui, r.line);
  // Clearing must come before the follow-up line is shown, or it would wipe the fields just
  // filled.
  if (r.entryCleared) ClearEntryLine(ui);
  ShowTotals(ui);
  if (r.followUp) ShowFollowUp(ui, *r.followUp);
  if (r.resumeAt != LineField::None) ui.state.resumeField = FieldId(r.resumeAt);
  return true;
}

bool DeleteLineOnScreen(UiContext& ui, const std::string& lineNumberText) {
  // An empty line is enough here, since deleting skips the comparison with the typed text.
  if (!ClearedLineChangeAllowed(ui, LineToPost{}, LineNumberFromText(lineNumberText), true)) return true;
  FileFailure failure;
  const LineChange c = DeletePostedLineAllOrNothing(ui.session, lineNumberText, failure);
  if (failure) {
    ShowChangeNotMade(ui, "The line was not deleted.", failure, false);
    return false;
  }
  // Unlike posting and inserting, a bad number is passed over without a message.
  if (c.status == PostStatus::BadLineNumber) return true;
  if (c.status == PostStatus::WriteFailed) ListRebuild(ui);
  if (ReportFailure(ui, c.status, kJournalFullPosted)) {
    ShowTotals(ui);
    return true;
  }
  ListRefreshFrom(ui, c.line, c.oldCount);
  ShowTotals(ui);
  // Offers the number of the next new line: with 41 lines left, 42.
  ui.entryFields.Set(kRecordNumberField, FormatNumber("####", ui.session.recordCount + 1));
  return true;
}

bool InsertLineOnScreen(UiContext& ui, const std::string& position) {
  FileFailure failure;
  LineToPost line = EntryLine(ui.state.entry);
  // The position asked for replaces whatever number the entry fields hold.
  line.number = position;
  const LineChange c = InsertPostedLineAllOrNothing(ui.session, line, failure);
  if (failure) {
    // Insert mode and the typed line stay, so Enter can try again.
    ShowChangeNotMade(ui, "The line was not inserted.", failure, true);
    return false;
  }
  // Any status other than Stored keeps insert mode on.
  if (c.status == PostStatus::Stored) ui.state.insertMode = false;
  if (c.status == PostStatus::BadLineNumber) {
    ui.window.MessageBox("Invalid Record for Insert", "Error", kMbOk);
  } else {
    if (c.status == PostStatus::WriteFailed) ListRebuild(ui);
    if (!ReportFailure(ui, c.status, kJournalFullInserted)) ListRefreshFrom(ui, c.line, c.oldCount);
    ShowTotals(ui);
  }
  RestoreEntryCaption(ui);
  return true;
}
