#include "ledger/post_transaction.h"

#include <algorithm>
#include <cmath>

#include "ledger/account_totals.h"
#include "ledger/checked_figures.h"
#include "ledger/subledgers.h"
#include "records/fixed_text.h"
#include "records/numeric_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"

namespace {

constexpr std::size_t kDescriptionWidth = 25;

std::string RightTrimNulsAndBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

std::string TrimmedAccount(std::string_view account) {
  std::string text(account);
  return TrimNulsAndBlanks(text);
}

// Memo test and reference comparison of the totals rule, with the common
// cases decided on the stored bytes: an account without "*" is no memo
// line, and two identical stored references are the same reference.
bool SameReference(std::string_view a, std::string_view b) {
  return a == b || TrimBlanks(NulsToBlanks(a)) == TrimBlanks(NulsToBlanks(b));
}

std::string_view ReferenceBefore(const std::vector<PostedLine>& lines, int n) {
  static constexpr std::string_view kNone;  // the first line is compared with an empty reference
  return n > 1 ? lines[static_cast<std::size_t>(n - 2)].Reference() : kNone;
}

// The reference total of the lines as they stand, by the rule of the totals
// display: the figure shown, unless an insert put its own figure there.
MoneyCents GroupReferenceTotal(const PostingSession& s) {
  const bool insertFigure = s.insertRuleCount == s.recordCount && s.insertRuleTotal == s.referenceTotal;
  return insertFigure ? TrailingReferenceTotal(s.lines, s.recordCount) : s.referenceTotal;
}

bool PreconditionsHold(const LineToPost& e) {
  return !TrimRightBlanks(e.journal).empty() && TrimRightBlanks(e.date).size() == 6 &&
         !TrimRightBlanks(e.account).empty();
}

bool JournalWritable(const PostingSession& s) {
  const JournalFiles& f = s.journal;
  return f.transactions.IsOpen() && !f.transactions.IsReadOnly() && f.control.IsOpen() && !f.control.IsReadOnly();
}

// The effects of an old line taken back before it is replaced, with its own
// values and the negated amount.
void TakeBackReplacedLine(PostingSession& s, const PostedLine& old) {
  if (IsMemoAccount(old.Account()) || old.Cents() == 0) return;
  const MoneyCents m = -old.Cents();
  UpdateAccountTotals(s, std::string(old.Journal()), TrimmedAccount(old.Account()), m, true);
  RouteToSubledgers(s, RecordOfLine(old), m, SubledgerChange::TakeBack);
}

void PostNewLine(PostingSession& s, const GlTranRecord& stored, MoneyCents cents) {
  if (IsMemoAccount(stored.account)) return;
  UpdateAccountTotals(s, stored.journal, TrimmedAccount(stored.account), cents, false);
  RouteToSubledgers(s, stored, cents);
}

// Steps that follow every call that got past the line-number checks, stored
// or not: the entry line is to be emptied, the reference total of the lines
// as they now stand is shown and the payroll follow-up prepared.
void Finish(PostingSession& s, PostResult& r, const LineToPost& line, const GlTranRecord* stored,
            MoneyCents cents, MoneyCents referenceTotal) {
  r.entryCleared = true;
  s.referenceTotal = referenceTotal;

  const bool payrollLast = stored && r.line == s.recordCount && !stored->description.empty() &&
                           stored->description[0] == '/';
  if (!payrollLast) {
    s.checkGross = 0;
    s.federalCarried = 0;
    return;
  }
  if (line.fromPayrollDialog) return;
  if (PayrollCodeOfDescription(stored->description) == "GP") s.checkGross = cents;
  const PayrollFollowUp next = PrefillPayrollFollowUp(s, stored->description, cents);
  r.resumeAt = next.prepared ? LineField::Account : LineField::Date;
  if (!next.prepared) return;
  LineToPost followUp;
  followUp.journal = TrimRightBlanks(stored->journal);
  followUp.date = TrimRightBlanks(stored->date);
  followUp.reference = TrimRightBlanks(stored->reference);
  followUp.description = next.description;
  followUp.account = next.account;
  followUp.amount = next.amount;
  r.followUp = std::move(followUp);
}

// The journal total once the line is stored: the control record's total,
// plus the new line unless it is a memo line, less the replaced line
// unless that was one. Nothing when a figure it takes is damaged or the
// total would leave the money range (the change is then refused). A
// damaged total that takes nothing comes back as it is.
std::optional<MoneyCents> NewJournalTotal(FileTransaction* change, const GlTranControl& control, const GlTranRecord& stored,
                                          const PostedLine* old, MoneyCents cents, int n) {
  const FigureName name{"GLTRAN.CTL", "journal total"};
  const std::string reads = StoredDoubleText(control.total);
  std::optional<MoneyCents> total = StoredCents(control.total);
  if (!IsMemoAccount(stored.account)) total = AddToFigure(change, *total, cents, name, reads);
  if (total && old && !IsMemoAccount(old->Account())) {
    if (!InMoneyRange(old->Cents())) {
      RefuseDamagedFigure(change, {"GLTRAN", "amount of line " + std::to_string(n)}, StoredDoubleText(old->Amount()));
      return std::nullopt;
    }
    total = AddToFigure(change, *total, -old->Cents(), name, reads);
  }
  return total;
}

PostResult Failed(PostingSession& s, PostResult r) {
  ReloadFromStore(s);
  r.status = PostStatus::WriteFailed;
  return r;
}

}  // namespace

std::string TypedDescription(std::string_view text) {
  std::string t = TrimRightBlanks(text);
  if (!t.empty() && (t[0] == '.' || t[0] == '/' || t[0] == '$') && t.size() < kDescriptionWidth) t = ToUpperAscii(t);
  return t;
}

std::vector<std::string> SplitOffMemoPieces(std::string& description) {
  std::vector<std::string> pieces;
  while (description.size() > kDescriptionWidth) {
    const std::size_t blank = description.find_last_of(' ', kDescriptionWidth - 1);
    const std::size_t length = blank == std::string::npos ? kDescriptionWidth : blank + 1;
    pieces.push_back(description.substr(0, length));
    description.erase(0, length);
  }
  return pieces;
}


bool FollowRewrittenLine(PostingSession& s, int n, const PostedLine& old, const GlTranRecord& stored,
                         std::vector<bankrec::TakenOff>& takenOff) {
  const std::array<std::uint8_t, GlTranRecord::kSize> now = stored.Encode();
  return bankrec::FollowLineRewritten(s.change, s.clientDirectory, n, old.Bytes().data(), now.data(), &takenOff);
}

int LineNumberFromText(const std::string& text) {
  const double value = NumericValue(text);
  if (!std::isfinite(value) || value < 1 || value > kMaxJournalLines + 1) return 0;
  return static_cast<int>(RoundHalfEven(value));
}

void ReloadFromStore(PostingSession& session) {
  const GlTranControl control = ReadControl(session);
  session.recordCount = std::max<int>(control.count, 0);
  session.journalTotal = StoredCents(control.total);
  LoadPostedLines(session);
}

GlTranRecord AsStored(const GlTranRecord& record) { return GlTranRecord::Decode(record.Encode().data()); }

GlTranRecord StoredLine(const std::string& journal, const std::string& date, const std::string& reference,
                        const std::string& description, const std::string& account, MoneyCents cents) {
  GlTranRecord line;
  line.journal = journal;
  line.date = date;
  line.reference = NulsToBlanks(reference);
  line.description = description;
  // Characters below 32 and DEL would break the fixed columns of the list
  // and the reports; they are stored as blanks.
  for (char& c : line.description) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  line.account = account;
  line.amount = DoubleFromCents(cents);
  return AsStored(line);
}

GlTranRecord RecordOfLine(const PostedLine& line) {
  GlTranRecord r;
  r.journal = line.Journal();
  r.date = line.Date();
  r.reference = line.Reference();
  r.description = line.Description();
  r.account = line.Account();
  r.amount = line.Amount();
  return r;
}

void RouteToSubledgers(PostingSession& session, const GlTranRecord& stored, MoneyCents amount,
                       SubledgerChange change) {
  if (IsMemoAccount(stored.account)) return;
  const std::string d = RightTrimNulsAndBlanks(stored.description);
  if (d.empty()) return;
  const bool receivable = d[0] == '$';
  const bool payable = d[0] == '.' && session.client.PayablesOn();
  if (!receivable && !payable) return;
  const std::string reference = NulsToBlanks(stored.reference);
  const std::string text = d.substr(1);
  const std::string code(1, d.back());
  if (receivable)
    UpdateReceivables(session, reference, text, code, amount, stored.date, change);
  else
    UpdatePayables(session, reference, text, code, amount, stored.date, change);
}

MoneyCents AppendToGroup(MoneyCents total, const std::vector<PostedLine>& lines, int n) {
  const PostedLine& line = lines[static_cast<std::size_t>(n - 1)];
  if (IsMemoLine(line)) return total;
  // The total holds the line's group only when a posted line of the group
  // came before it; memo lines (a split description's) alone leave the
  // figure of the group before.
  for (int k = n; k > 1 && SameReference(lines[static_cast<std::size_t>(k - 1)].Reference(), ReferenceBefore(lines, k));
       --k)
    if (!IsMemoLine(lines[static_cast<std::size_t>(k - 2)])) return ShownSum(total, line.Cents());
  return line.Cents();
}

MoneyCents TrailingReferenceTotal(const std::vector<PostedLine>& lines, int count) {
  return *TrailingReferenceTotalAbove(lines, count, 0, kMaxJournalLines + 1);
}

std::optional<MoneyCents> TrailingReferenceTotalAbove(const std::vector<PostedLine>& lines, int count, int floor,
                                                      int limit) {
  const int n = std::min(static_cast<int>(lines.size()), std::max(count, 0));
  auto readable = [&](int line) { return line > floor && line > n - limit; };
  // Memo lines after the last posted line leave the figure as it was.
  int line = n;
  while (line >= 1 && readable(line) && IsMemoLine(lines[static_cast<std::size_t>(line - 1)])) --line;
  MoneyCents total = 0;
  for (; line >= 1 && readable(line); --line) {
    const PostedLine& l = lines[static_cast<std::size_t>(line - 1)];
    if (!IsMemoLine(l)) total = ShownSum(total, l.Cents());
    // A line whose reference differs from the one before it started the group.
    if (!SameReference(l.Reference(), ReferenceBefore(lines, line))) return total;
  }
  if (line < 1) return total;  // every line read: the group starts at line 1
  return std::nullopt;
}

PostResult PostTransaction(PostingSession& s, const LineToPost& e) {
  PostResult r;
  if (!PreconditionsHold(e)) {
    r.status = PostStatus::NotStored;
    Finish(s, r, e, nullptr, 0, GroupReferenceTotal(s));
    return r;
  }
  if (!JournalWritable(s)) {
    r.status = PostStatus::StoreNotOpen;
    return r;
  }
  GlTranControl control = ReadControl(s);
  const int count = std::max<int>(control.count, 0);
  if (s.recordCount != count || static_cast<int>(s.lines.size()) != count) {
    s.recordCount = count;
    LoadPostedLines(s);
  }
  int n = LineNumberFromText(e.number);
  if (n < 1 || n > count + 1) {
    r.status = PostStatus::BadLineNumber;
    return r;
  }

  // The reference total follows each appended line; an edit can change any
  // line of the last group, so it is worked out again.
  MoneyCents referenceTotal = GroupReferenceTotal(s);
  const bool append = n == count + 1;
  const double typed = NumericValue(e.amount);
  const MoneyCents cents = CentsFromDouble(typed);
  if (!std::isfinite(typed) || !InMoneyRange(cents)) {
    RefuseTypedAmount(s.change, e.amount);
    r.status = PostStatus::NotHeld;
    return r;
  }
  std::string description = e.description;
  const std::vector<std::string> pieces = append ? SplitOffMemoPieces(description) : std::vector<std::string>();
  if (append && count + static_cast<int>(pieces.size()) + 1 > kMaxJournalLines) {
    r.status = PostStatus::JournalFull;
    return r;
  }

  const bool replacing = !append;
  const PostedLine old = replacing ? s.Line(n) : PostedLine();
  const GlTranRecord stored = StoredLine(e.journal, e.date, e.reference, description, e.account, cents);
  // Every figure the journal total takes is checked before anything is
  // written; the chart and subledger figures are checked where they are
  // changed, and refuse the change as a whole from there.
  const std::optional<MoneyCents> total = NewJournalTotal(s.change, control, stored, replacing ? &old : nullptr, cents, n);
  if (!total) {
    r.status = PostStatus::NotHeld;
    return r;
  }

  for (const std::string& piece : pieces) {
    const GlTranRecord stored = StoredLine(e.journal, e.date, e.reference, piece, "*", 0);
    control.count = static_cast<std::int16_t>(n);
    if (!WriteTransaction(s, n, stored) || !WriteControl(s, control)) return Failed(s, r);
    s.recordCount = n;
    FormatPostedLine(s, n, stored);
    referenceTotal = AppendToGroup(referenceTotal, s.lines, n);
    r.memoLines.push_back(n);
    ++n;
  }

  if (replacing) TakeBackReplacedLine(s, old);

  control.ClearPostingMarks();
  if (append) control.count = static_cast<std::int16_t>(n);
  // A damaged total that the line does not change is written back as read.
  if (InMoneyRange(*total)) control.total = DoubleFromCents(*total);
  if (!WriteControl(s, control)) return Failed(s, r);
  s.recordCount = control.count;
  s.journalTotal = *total;
  if (!WriteTransaction(s, n, stored)) return Failed(s, r);
  if (replacing && !FollowRewrittenLine(s, n, old, stored, r.takenOff)) return Failed(s, r);

  FormatPostedLine(s, n, stored);
  referenceTotal = append ? AppendToGroup(referenceTotal, s.lines, n) : TrailingReferenceTotal(s.lines, s.recordCount);
  r.line = n;
  r.appended = append;
  r.replaced = replacing;
  PostNewLine(s, stored, cents);
  r.status = PostStatus::Stored;
  Finish(s, r, e, &stored, cents, referenceTotal);
  return r;
}
