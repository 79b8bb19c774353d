#include "store/posted_lines.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "records/fixed_text.h"
#include "store/amount_text.h"
#include "store/journal_store.h"

namespace {

constexpr int kMaxLines = 32767;

// Garbage amounts convert to the ends of the cents range; a sum of them
// stops there instead of overflowing.
MoneyCents AddCents(MoneyCents a, MoneyCents b) {
  MoneyCents sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<MoneyCents>::max() : std::numeric_limits<MoneyCents>::min();
}

// Appends a stored field to the list line. A never-written field holds NULs,
// which would end the text in the list box; they are shown as blanks.
void AppendField(std::string& out, const std::string& field) {
  std::size_t start = out.size();
  out += field;
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\0', ' ');
}

// Fills line n from record; the texts are moved out of the record.
void FillPostedLine(PostedLine& line, int n, GlTranRecord&& record, int screenWidth) {
  line.listLine = PostedListLine(n, record, screenWidth);
  line.amount = record.amount;
  line.cents = CentsFromDouble(record.amount);
  line.amountText = ColumnAmountText(record.amount);
  line.journal = std::move(record.journal);
  line.date = std::move(record.date);
  line.reference = std::move(record.reference);
  line.description = std::move(record.description);
  line.account = std::move(record.account);
}

void TakeDefaults(PostingSession& session, const PostedLine& line) {
  EntryFields& d = session.lineDefaults;
  d[2] = line.journal;
  d[3] = line.date;
  d[4] = line.reference;
  d[5] = line.description;
  d[6] = line.account;
  d[7] = PlainAmountText(line.cents);
  session.carriedJournal = line.journal;
}

int LineCount(const PostingSession& session) { return std::clamp(session.recordCount, 0, kMaxLines); }

std::vector<std::uint8_t> ReadAllLines(PostingSession& session, int count) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(count) * GlTranRecord::kSize);
  session.journal.transactions.ReadRange(1, count, block.data());
  return block;
}

}  // namespace

bool IsMemoAccount(std::string_view account) {
  std::string text(account);
  return TrimNulsAndBlanks(text) == "*";
}

void ReferenceTotaller::Add(std::string_view reference, std::string_view account, MoneyCents cents) {
  std::string current = TrimBlanks(NulsToBlanks(reference));
  if (!IsMemoAccount(account)) total_ = current == previous_ ? AddCents(total_, cents) : cents;
  previous_ = std::move(current);
}

std::string PostedListLine(int n, const GlTranRecord& record, int screenWidth) {
  const bool wide = screenWidth > 800;
  std::string out;
  out.reserve(80);
  AppendLineNumber(out, n);
  out += "  ";
  AppendField(out, record.journal);
  out += ' ';
  AppendField(out, record.date);
  out += ' ';
  AppendField(out, record.reference);
  out += "  ";
  AppendField(out, record.description);
  out += wide ? " " : "  ";
  AppendField(out, record.account);
  if (!wide) out += ' ';
  AppendListAmount(out, record.amount);
  return out;
}

void FormatPostedLine(PostingSession& session, int n, const GlTranRecord& record) {
  if (n < 1) return;
  if (session.lines.size() < static_cast<std::size_t>(n)) session.lines.resize(static_cast<std::size_t>(n));
  PostedLine& line = session.lines[static_cast<std::size_t>(n - 1)];
  FillPostedLine(line, n, GlTranRecord(record), session.screenWidth);
  TakeDefaults(session, line);
}

void LoadPostedLines(PostingSession& session) {
  const int count = LineCount(session);
  std::vector<std::uint8_t> block = ReadAllLines(session, count);
  session.lines.resize(static_cast<std::size_t>(count));
  ReferenceTotaller reference;
  for (int i = 0; i < count; ++i) {
    PostedLine& line = session.lines[static_cast<std::size_t>(i)];
    FillPostedLine(line, i + 1, GlTranRecord::Decode(block.data() + i * GlTranRecord::kSize),
                   session.screenWidth);
    reference.Add(line.reference, line.account, line.cents);
  }
  if (count > 0) TakeDefaults(session, session.lines.back());
  session.referenceTotal = reference.Total();
}

void RecomputeTotals(PostingSession& session) {
  const int count = LineCount(session);
  std::vector<std::uint8_t> block = ReadAllLines(session, count);
  JournalTotals totals;
  ReferenceTotaller reference;
  for (int i = 0; i < count; ++i) {
    GlTranRecord record = GlTranRecord::Decode(block.data() + i * GlTranRecord::kSize);
    MoneyCents cents = CentsFromDouble(record.amount);
    if (!IsMemoAccount(record.account)) totals.journal = AddCents(totals.journal, cents);
    reference.Add(record.reference, record.account, cents);
  }
  session.journalTotal = totals.journal;
  session.referenceTotal = reference.Total();
}

JournalTotals TotalsOfLines(const std::vector<PostedLine>& lines, int count) {
  const std::size_t n = std::min(lines.size(), static_cast<std::size_t>(std::max(count, 0)));
  JournalTotals totals;
  ReferenceTotaller reference;
  for (std::size_t i = 0; i < n; ++i) {
    const PostedLine& line = lines[i];
    if (!IsMemoAccount(line.account)) totals.journal = AddCents(totals.journal, line.cents);
    reference.Add(line.reference, line.account, line.cents);
  }
  totals.reference = reference.Total();
  return totals;
}

void RecomputeTotalsFromLines(PostingSession& session) {
  JournalTotals totals = TotalsOfLines(session.lines, LineCount(session));
  session.journalTotal = totals.journal;
  session.referenceTotal = totals.reference;
}
