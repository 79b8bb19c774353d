#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ledger/bank_state.h"
#include "ledger/line_to_post.h"
#include "ledger/subledgers.h"
#include "payroll/payroll_lines.h"
#include "records/money.h"
#include "session/posting_session.h"
#include "store/gltran_record.h"

// The 16-bit count of the control record holds at most this many lines.
constexpr int kMaxJournalLines = 32767;

// What a change to the journal came to.
enum class PostStatus {
  Stored,         // written, with every effect applied
  NotStored,      // journal, date or account missing: nothing written, the entry line cleared
  BadLineNumber,  // a line number or position outside the journal: nothing changed
  JournalFull,    // it would take the journal beyond 32,767 lines: nothing changed
  StoreNotOpen,   // the journal files are not open for writing: nothing changed
  WriteFailed,    // a write of the journal failed part-way; the rest was not done
  NotHeld,        // an amount or total beyond the money range, or a damaged stored figure it
                  // needs: nothing written (the open change is told which figure)
};

// What PostTransaction did, for the screen side to show.
struct PostResult {
  PostStatus status = PostStatus::NotStored;
  int line = 0;                // the line stored (0 when none)
  std::vector<int> memoLines;  // memo lines split off a long description, appended in this order
  bool appended = false;       // `line` is new: the list takes it by the append rule
  bool replaced = false;       // `line` replaced a posted line: the list is rebuilt
  bool entryCleared = false;   // the entry line's date to amount are to be emptied
  // The replaced line was cleared on a finished bank statement and has
  // been taken off it (the window asked first).
  std::vector<bankrec::TakenOff> takenOff;

  // A payroll line stored as the last line from the entry line. When the
  // pay code has a follow-up, followUp holds the next line of the check
  // (its account still to be validated) and resumeAt is the account;
  // without one resumeAt is the date. None: not a payroll line.
  std::optional<LineToPost> followUp;
  LineField resumeAt = LineField::None;
};

// Stores a line: number count + 1 appends, 1 to count replaces. Takes
// back what a replaced line did, writes the control record and the line,
// formats it into session.lines, posts it to its account and to
// receivables or payables, updates the count and the totals (the journal
// total as kept in the control record, the reference total from the lines
// in memory, which hold each line's cents as converted from its stored
// double) and, after a payroll line not from the payroll dialog, prepares
// the follow-up line. A line without journal, date or account is not
// stored, but the result still asks for the entry to be emptied. All file
// writes are done before it returns.
PostResult PostTransaction(PostingSession& session, const LineToPost& line);

// Applies a stored line's amount to receivables ("$" lines) or payables
// ("." lines, when the client's payables flag is on); memo lines are never
// routed. The texts are the line as stored (or as the record columns hold
// it): reference with NULs as blanks, the description from its second
// character on and its last character as the invoicing code, both taken
// from the description with trailing blanks and NULs removed so that the
// stored (blank-filled) line takes back exactly what the typed one applied.
// A take-back (amount negated) sets no date.
void RouteToSubledgers(PostingSession& session, const GlTranRecord& stored, MoneyCents amount,
                       SubledgerChange change = SubledgerChange::Apply);

// The bank reconciliation follows a line rewritten in place (a line of a
// finished statement whose account, date or amount changes is taken off it).
bool FollowRewrittenLine(PostingSession& session, int n, const PostedLine& old, const GlTranRecord& stored,
                         std::vector<bankrec::TakenOff>& takenOff);

// A line number or position given as text ("  12", "0012"), or 0 when it
// does not read as a number from 1 to 32,768.
int LineNumberFromText(const std::string& text);

// After a failed write: the count, the journal total and the lines in
// memory are read back from the files, so that what is shown is what is
// stored.
void ReloadFromStore(PostingSession& session);

// A description too long for one line is cut into memo lines: each piece
// ends at the last blank among its first 25 characters (or after 25 when
// there is none), and what is left in description after the pieces is the
// line itself. Appending a line splits it so.
std::vector<std::string> SplitOffMemoPieces(std::string& description);

// A description as the entry line keeps what is typed: trailing blanks
// dropped, and one shorter than 25 characters that starts with a routing
// character (".", "/", "$") in capitals, as payee, employee and customer
// codes are.
std::string TypedDescription(std::string_view text);

// The record exactly as the file holds it once written: texts cut or
// blank-filled to their widths.
GlTranRecord AsStored(const GlTranRecord& record);
// A line as posting stores it, whether appended, replacing or inserted:
// the reference's NULs and the description's control characters (below 32,
// DEL) as blanks, the amount the whole cents as a double, every text cut or
// blank-filled to its width.
GlTranRecord StoredLine(const std::string& journal, const std::string& date, const std::string& reference,
                        const std::string& description, const std::string& account, MoneyCents cents);
// The record of a line as the record columns hold it.
GlTranRecord RecordOfLine(const PostedLine& line);

// The reference total of lines 1 to count by the rule of the totals
// display, worked backwards from the last line: only the last group of
// lines sharing a reference is read.
MoneyCents TrailingReferenceTotal(const std::vector<PostedLine>& lines, int count);
// The same, reading only lines above line `floor` and at most `limit` of
// them; nothing when the group may reach further back than that.
std::optional<MoneyCents> TrailingReferenceTotalAbove(const std::vector<PostedLine>& lines, int count, int floor,
                                                      int limit);
// The same total for lines 1 to n, given the total for lines 1 to n - 1: a
// line whose group already holds a posted line adds to the total, any
// other starts it anew; a memo line changes nothing.
MoneyCents AppendToGroup(MoneyCents total, const std::vector<PostedLine>& lines, int n);
