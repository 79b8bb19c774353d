#include "ledger/delete_insert.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ledger/account_totals.h"
#include "ledger/checked_figures.h"
#include "records/fixed_text.h"
#include "records/numeric_text.h"
#include "store/amount_text.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"

namespace {

// How far back from the last line a delete looks for the start of the last
// group of lines sharing a reference before it works the total out in full.
constexpr int kGroupLook = 64;

bool JournalWritable(const PostingSession& s) {
  const JournalFiles& f = s.journal;
  return f.transactions.IsOpen() && !f.transactions.IsReadOnly() && f.control.IsOpen() && !f.control.IsReadOnly();
}

// The defaults of the entry line follow the last line, as after a reload.
void TakeDefaultsFromLastLine(PostingSession& s) {
  if (s.recordCount > 0) FormatPostedLine(s, s.recordCount, RecordOfLine(s.lines.back()));
}

// The journal total with an amount taken in or out; nothing (and the
// change refused) when the control record's total is damaged or the sum
// would leave the money range.
std::optional<MoneyCents> TakeIntoJournalTotal(FileTransaction* change, const GlTranControl& control, MoneyCents total, MoneyCents amount) {
  return AddToFigure(change, total, amount, {"GLTRAN.CTL", "journal total"}, StoredDoubleText(control.total));
}

LineChange Failed(PostingSession& s, LineChange c) {
  ReloadFromStore(s);
  c.status = PostStatus::WriteFailed;
  return c;
}

}  // namespace

LineChange DeletePostedLine(PostingSession& s, const std::string& lineNumberText) {
  LineChange c;
  c.oldCount = s.recordCount;
  const int n = LineNumberFromText(lineNumberText);
  if (n < 1 || n > s.recordCount || n > static_cast<int>(s.lines.size())) return c;
  if (!JournalWritable(s)) {
    c.status = PostStatus::StoreNotOpen;
    return c;
  }
  c.line = n;
  const PostedLine old = s.Line(n);
  // A damaged amount cannot be taken back from anything it went into.
  if (!IsMemoAccount(old.Account()) && !InMoneyRange(old.Cents())) {
    RefuseDamagedFigure(s.change, {"GLTRAN", "amount of line " + std::to_string(n)}, StoredDoubleText(old.Amount()));
    c.status = PostStatus::NotHeld;
    return c;
  }

  RouteToSubledgers(s, RecordOfLine(old), -old.Cents(), SubledgerChange::TakeBack);
  // A journal code posted as "padj" went to the adjustments; it leaves them.
  TakeBackAccountTotals(s, ToUpperAscii(old.Journal()), std::string(old.Account()), old.Cents());

  if (!OpenJournalStore(s)) return Failed(s, c);
  const int count = s.recordCount;
  c.oldCount = count;
  if (n > count) return Failed(s, c);
  GlTranControl control = ReadControl(s);
  std::optional<MoneyCents> total = s.journalTotal;
  if (!IsMemoAccount(old.Account())) total = TakeIntoJournalTotal(s.change, control, s.journalTotal, -old.Cents());
  if (!total) {
    c.status = PostStatus::NotHeld;
    return c;
  }
  if (!CloseGapAt(s, n) || !bankrec::FollowLineDeleted(s.change, s.clientDirectory, n, &c.takenOff)) return Failed(s, c);
  s.journalTotal = *total;
  s.referenceTotal = 0;
  control.count = static_cast<std::int16_t>(count - 1);
  // A damaged total that the delete does not change is written back as read.
  if (InMoneyRange(s.journalTotal)) control.total = DoubleFromCents(s.journalTotal);
  if (!WriteControl(s, control)) return Failed(s, c);
  s.recordCount = count - 1;

  if (static_cast<int>(s.lines.size()) == count) {
    std::vector<PostedLine>& lines = s.lines;
    // A last group that starts, with the line before it, beyond the deleted
    // line keeps its total; it is looked for among the last lines only.
    // Failing that the total is carried through the move from the lines
    // before the gap when they are the fewer, or read again afterwards.
    const std::optional<MoneyCents> untouched = TrailingReferenceTotalAbove(lines, count, n + 1, kGroupLook);
    const bool carry = !untouched && n - 1 <= count - n;
    MoneyCents reference = carry ? TrailingReferenceTotal(lines, n - 1) : 0;
    // Each later line moves down one place; its list line follows from its
    // new place when shown.
    for (int i = n; i < count; ++i) {
      lines[static_cast<std::size_t>(i - 1)] = std::move(lines[static_cast<std::size_t>(i)]);
      if (carry) reference = AppendToGroup(reference, lines, i);
    }
    lines.pop_back();
    TakeDefaultsFromLastLine(s);
    s.referenceTotal = untouched ? *untouched : carry ? reference : TrailingReferenceTotal(lines, s.recordCount);
  } else {
    LoadPostedLines(s);
  }
  c.status = PostStatus::Stored;
  return c;
}

LineChange InsertPostedLine(PostingSession& s, const LineToPost& e) {
  const std::string& positionText = e.number;
  LineChange c;
  c.oldCount = s.recordCount;
  const double position = NumericValue(positionText);
  if (!(position >= 1 && position <= s.recordCount)) return c;
  const int n = LineNumberFromText(positionText);
  if (s.recordCount >= kMaxJournalLines) {
    c.status = PostStatus::JournalFull;
    return c;
  }
  if (!JournalWritable(s)) {
    c.status = PostStatus::StoreNotOpen;
    return c;
  }
  if (!OpenJournalStore(s)) return Failed(s, c);
  const int count = s.recordCount;
  c.oldCount = count;
  if (n > count) return c;
  if (count >= kMaxJournalLines) {
    c.status = PostStatus::JournalFull;
    return c;
  }
  if (static_cast<int>(s.lines.size()) != count) LoadPostedLines(s);
  c.line = n;

  // Stored as the same line posted at the end would be.
  const double typed = NumericValue(e.amount);
  const MoneyCents cents = CentsFromDouble(typed);
  if (!std::isfinite(typed) || !InMoneyRange(cents)) {
    RefuseTypedAmount(s.change, e.amount);
    c.status = PostStatus::NotHeld;
    return c;
  }
  const GlTranRecord stored = StoredLine(e.journal, e.date, e.reference, e.description, e.account, cents);
  GlTranControl control = ReadControl(s);
  std::optional<MoneyCents> total = s.journalTotal;
  if (!IsMemoAccount(stored.account)) total = TakeIntoJournalTotal(s.change, control, s.journalTotal, cents);
  if (!total) {
    c.status = PostStatus::NotHeld;
    return c;
  }
  if (!OpenGapAt(s, n) || !WriteTransaction(s, n, stored) || !bankrec::FollowLineInserted(s.change, s.clientDirectory, n))
    return Failed(s, c);
  control.count = static_cast<std::int16_t>(count + 1);
  if (!IsMemoAccount(stored.account)) {
    s.journalTotal = *total;
    control.total = DoubleFromCents(s.journalTotal);
  }
  if (!WriteControl(s, control)) return Failed(s, c);
  s.recordCount = count + 1;

  AddInsertedAccountTotals(s, stored.journal, stored.account, cents);

  // Each line from n on moves up one place; the same pass sums the run of
  // lines at the end that share the last line's stored reference: the
  // insert's own reference total.
  std::vector<PostedLine>& lines = s.lines;
  const std::string last(lines.back().Reference());  // the last line stays last
  MoneyCents reference = 0;
  bool inRun = true;
  auto addToRun = [&](const PostedLine& line) {
    inRun = inRun && line.Reference() == last;
    if (inRun && !IsMemoLine(line)) reference = ShownSum(reference, line.Cents());
  };
  lines.emplace_back();
  for (int i = count + 1; i > n; --i) {
    PostedLine& moved = lines[static_cast<std::size_t>(i - 1)];
    moved = std::move(lines[static_cast<std::size_t>(i - 2)]);
    addToRun(moved);
  }
  lines[static_cast<std::size_t>(n - 1)] = PostedLine();
  FormatPostedLine(s, n, stored);
  for (int i = n; inRun && i >= 1; --i) addToRun(lines[static_cast<std::size_t>(i - 1)]);
  TakeDefaultsFromLastLine(s);
  s.referenceTotal = reference;
  s.insertRuleCount = s.recordCount;
  s.insertRuleTotal = s.referenceTotal;

  RouteToSubledgers(s, stored, cents);
  c.status = PostStatus::Stored;
  return c;
}
