#include "store/posted_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "store/amount_text.h"
#include "store/journal_store.h"

namespace {

constexpr int kMaxLines = 32767;

// A damaged amount, or a sum beyond the money range, makes the total
// damaged: it is shown so, never as a wrapped or silently short figure.
MoneyCents AddCents(MoneyCents a, MoneyCents b) { return ShownSum(a, b); }

// GLTRAN field offsets and widths.
struct Field {
  std::size_t offset, width;
};
constexpr Field kJournal{0, 4}, kDate{4, 6}, kReference{10, 5}, kDescription{15, 25}, kAccount{40, 6};
constexpr std::size_t kAmountOffset = 46;

std::string_view FieldOf(const std::uint8_t* record, Field f) {
  return {reinterpret_cast<const char*>(record) + f.offset, f.width};
}

// The list line built in place: line number, the fields and the amount,
// 4 + 2 + 4 + 1 + 6 + 1 + 5 + 2 + 25 + 2 + 6 + 1 + 14 characters, with room
// for a long line number or amount.
class LineText {
 public:
  void Put(std::string_view text) {
    std::memcpy(text_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  // A never-written field holds NULs, which would end the text in the list
  // box; they are shown as blanks.
  void PutField(const std::uint8_t* record, Field f) {
    for (std::size_t i = 0; i < f.width; ++i) {
      char c = static_cast<char>(record[f.offset + i]);
      text_[size_ + i] = c == '\0' ? ' ' : c;
    }
    size_ += f.width;
  }
  // The same for a field kept as text: cut or blank-filled to its width.
  void PutField(std::string_view field, Field f) {
    for (std::size_t i = 0; i < f.width; ++i) {
      char c = i < field.size() ? field[i] : ' ';
      text_[size_ + i] = c == '\0' ? ' ' : c;
    }
    size_ += f.width;
  }
  // Appends what a short-path writer produced; false when it declined.
  template <class Writer, class Value>
  bool PutShort(Writer write, Value value) {
    std::size_t length = write(text_ + size_, value);
    size_ += length;
    return length > 0;
  }
  std::string_view Text() const { return {text_, size_}; }

 private:
  char text_[128];
  std::size_t size_ = 0;
};

// Fields yields the text of each column, either from the stored bytes or
// from a line's kept fields.
template <class Fields>
void FillListLine(std::string& line, int n, const Fields& fields, double amount, int screenWidth) {
  const bool wide = screenWidth > 800;
  LineText text;
  bool numbered = text.PutShort(WriteLineNumber, n);
  text.Put("  ");
  text.PutField(fields(kJournal), kJournal);
  text.Put(" ");
  text.PutField(fields(kDate), kDate);
  text.Put(" ");
  text.PutField(fields(kReference), kReference);
  text.Put("  ");
  text.PutField(fields(kDescription), kDescription);
  text.Put(wide ? " " : "  ");
  text.PutField(fields(kAccount), kAccount);
  if (!wide) text.Put(" ");
  bool amountWritten = text.PutShort(WriteListAmount, amount);
  if (numbered && amountWritten) {
    line.assign(text.Text());
    return;
  }
  line.clear();
  if (!numbered) AppendLineNumber(line, n);
  line.append(text.Text());
  if (!amountWritten) AppendListAmount(line, amount);
}

void TakeDefaults(PostingSession& session, const PostedLine& line) {
  session.lastTaken = line;
  session.lineTaken = true;
  ++session.linesTaken;
}

int LineCount(const PostingSession& session) { return std::clamp(session.recordCount, 0, kMaxLines); }

// The read fills every byte (zeros past the end of the file), so the block
// is not cleared first.
std::unique_ptr<std::uint8_t[]> ReadAllLines(PostingSession& session, int count) {
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[static_cast<std::size_t>(count) * GlTranRecord::kSize]);
  session.journal.transactions.ReadRange(1, count, block.get());
  return block;
}

// The reference text as the totals rule compares it: NULs as blanks, blanks
// trimmed from both ends.
bool SameReferenceForTotals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  auto norm = [](std::string_view r) {
    auto isBlank = [](char c) { return c == ' ' || c == '\0'; };
    while (!r.empty() && isBlank(r.front())) r.remove_prefix(1);
    while (!r.empty() && isBlank(r.back())) r.remove_suffix(1);
    std::string text(r);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
  };
  return norm(a) == norm(b);
}

// The reference total of lines 1 to count (see ReferenceTotaller): the sum
// of the lines that are no memo lines in the group of the last such line,
// added in line order as the rule adds them (overflow stops included). The
// group is found from the end, so a journal of many groups looks at its
// last only.
MoneyCents ReferenceTotalOf(const std::vector<PostedLine>& lines, std::size_t count) {
  std::size_t last = count;  // one past the last line that is no memo line
  while (last > 0 && IsMemoAccount(lines[last - 1].Account())) --last;
  if (last == 0) return 0;
  std::size_t start = last - 1;  // 0-based index of the first line of its group
  while (start > 0 && SameReferenceForTotals(lines[start].Reference(), lines[start - 1].Reference())) --start;
  MoneyCents total = 0;
  for (std::size_t i = start; i < last; ++i)
    if (!IsMemoAccount(lines[i].Account())) total = AddCents(total, lines[i].Cents());
  return total;
}

}  // namespace

void ReferenceTotaller::Add(std::string_view reference, std::string_view account, MoneyCents cents) {
  // NULs count as blanks; blanks are trimmed from both ends.
  auto isBlank = [](char c) { return c == ' ' || c == '\0'; };
  while (!reference.empty() && isBlank(reference.front())) reference.remove_prefix(1);
  while (!reference.empty() && isBlank(reference.back())) reference.remove_suffix(1);
  current_.assign(reference);
  std::replace(current_.begin(), current_.end(), '\0', ' ');
  if (current_ != previous_) groupPosted_ = false;
  if (!IsMemoAccount(account)) {
    total_ = groupPosted_ ? AddCents(total_, cents) : cents;
    groupPosted_ = true;
  }
  std::swap(current_, previous_);
}

std::string PostedListLine(int n, const GlTranRecord& record, int screenWidth) {
  const auto bytes = record.Encode();
  std::string line;
  FillListLine(line, n, [&](Field f) { return FieldOf(bytes.data(), f); }, GetDouble(bytes.data() + kAmountOffset),
               screenWidth);
  return line;
}

std::string PostedListLine(int n, const PostedLine& posted, int screenWidth) {
  std::string line;
  FillListLine(line, n, [&](Field f) { return FieldOf(posted.Bytes().data(), f); }, posted.Amount(), screenWidth);
  return line;
}

std::string PostedLine::AmountText() const {
  char text[kShortTextRoom];
  std::size_t length = WriteColumnAmount(text, Amount());
  return length ? std::string(text, length) : ColumnAmountText(Amount());
}

std::string PostingSession::ListLine(int n, int screenWidth) const { return PostedListLine(n, Line(n), screenWidth); }

PostedLine PostedLineOf(const GlTranRecord& record) { return PostedLine(record.Encode().data()); }

void FormatPostedLine(PostingSession& session, int n, const GlTranRecord& record) {
  if (n < 1) return;
  if (session.lines.size() < static_cast<std::size_t>(n)) session.lines.resize(static_cast<std::size_t>(n));
  PostedLine& line = session.lines[static_cast<std::size_t>(n - 1)];
  line = PostedLineOf(record);
  TakeDefaults(session, line);
}

void LoadPostedLines(PostingSession& session) {
  ++session.linesLoaded;
  const int count = LineCount(session);
  std::unique_ptr<std::uint8_t[]> block = ReadAllLines(session, count);
  std::vector<PostedLine>& lines = session.lines;
  lines.clear();
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.emplace_back(block.get() + i * GlTranRecord::kSize);
  if (count > 0) TakeDefaults(session, session.lines.back());
  session.referenceTotal = ReferenceTotalOf(lines, lines.size());
}

void RecomputeTotals(PostingSession& session) {
  const int count = LineCount(session);
  std::unique_ptr<std::uint8_t[]> block = ReadAllLines(session, count);
  JournalTotals totals;
  ReferenceTotaller reference;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* record = block.get() + i * GlTranRecord::kSize;
    MoneyCents cents = StoredCents(GetDouble(record + kAmountOffset));
    std::string_view account = FieldOf(record, kAccount);
    if (!IsMemoAccount(account)) totals.journal = AddCents(totals.journal, cents);
    reference.Add(FieldOf(record, kReference), account, cents);
  }
  session.journalTotal = totals.journal;
  session.referenceTotal = reference.Total();
}

JournalTotals TotalsOfLines(const std::vector<PostedLine>& lines, int count) {
  const std::size_t n = std::min(lines.size(), static_cast<std::size_t>(std::max(count, 0)));
  JournalTotals totals;
  for (std::size_t i = 0; i < n; ++i)
    if (!IsMemoAccount(lines[i].Account())) totals.journal = AddCents(totals.journal, lines[i].Cents());
  totals.reference = ReferenceTotalOf(lines, n);
  return totals;
}

void RecomputeTotalsFromLines(PostingSession& session) {
  JournalTotals totals = TotalsOfLines(session.lines, LineCount(session));
  session.journalTotal = totals.journal;
  session.referenceTotal = totals.reference;
}
