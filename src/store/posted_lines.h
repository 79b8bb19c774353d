#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/money.h"
#include "session/posting_session.h"
#include "store/gltran_record.h"
#include "store/journal_rules.h"

// A memo line: its account is the memo mark (IsMemoAccount).
inline bool IsMemoLine(const PostedLine& line) { return IsMemoAccount(line.Account()); }

// The reference total. A group is a run of consecutive lines that share a
// reference (NULs as blanks, blanks trimmed; the first line is compared
// with an empty reference), memo lines included; the figure is the total
// of the posted (non-memo) lines of the last group that has any. So the
// memo lines split off a long description start their reference's group,
// and a group of memo lines alone leaves the figure of the group before.
// Feed the lines from 1 to count in order.
class ReferenceTotaller {
 public:
  void Add(std::string_view reference, std::string_view account, MoneyCents cents);
  MoneyCents Total() const { return total_; }

 private:
  std::string previous_;
  std::string current_;
  MoneyCents total_ = 0;
  bool groupPosted_ = false;  // the current group holds a posted line
};

struct JournalTotals {
  MoneyCents journal = 0;
  MoneyCents reference = 0;
};

// The list line of line n for a screen of the given width: line number,
// journal, date, reference, description, account and amount in fixed
// columns. A screen wider than 800 pixels gets one blank before the account
// and none after it; narrower ones two and one.
std::string PostedListLine(int n, const GlTranRecord& record, int screenWidth);
// The same from a line's kept fields, as that line's record would give it.
std::string PostedListLine(int n, const PostedLine& line, int screenWidth);

// The posted line of a record, taken as it is stored: texts cut or
// blank-filled to their widths.
PostedLine PostedLineOf(const GlTranRecord& record);

// Takes record as line n: grows session.lines to hold n and stores the
// column texts and takes it as session.lastTaken, which the entry line's
// defaults follow. Does not touch the list box.
void FormatPostedLine(PostingSession& session, int n, const GlTranRecord& record);

// Reads lines 1 to count in one block and formats each one; session.lines
// then holds exactly count lines. The reference total is recomputed from 0;
// the journal total stays as the control record gave it.
void LoadPostedLines(PostingSession& session);

// Reads every line from the file and sets the journal total and the
// reference total.
void RecomputeTotals(PostingSession& session);

// The same totals from the in-memory lines 1 to count, without reading.
JournalTotals TotalsOfLines(const std::vector<PostedLine>& lines, int count);
void RecomputeTotalsFromLines(PostingSession& session);
