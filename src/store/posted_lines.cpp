#include "store/posted_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "records/byte_order.h"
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

// Line n from its 54 stored bytes: the columns hold the texts exactly as
// stored. Each text is built at once rather than assigned into an empty one.
PostedLine PostedLineOf(const std::uint8_t* record) {
  const double amount = GetDouble(record + kAmountOffset);
  char text[kShortTextRoom];
  std::size_t length = WriteColumnAmount(text, amount);
  return PostedLine{.journal = std::string(FieldOf(record, kJournal)),
                    .date = std::string(FieldOf(record, kDate)),
                    .reference = std::string(FieldOf(record, kReference)),
                    .description = std::string(FieldOf(record, kDescription)),
                    .account = std::string(FieldOf(record, kAccount)),
                    .amountText = length ? std::string(text, length) : ColumnAmountText(amount),
                    .amount = amount,
                    .cents = CentsFromDouble(amount)};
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
  // NULs from both ends first, then blanks, as TrimNulsAndBlanks does.
  auto strip = [](std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
  };
  return strip(strip(account, '\0'), ' ') == "*";
}

void ReferenceTotaller::Add(std::string_view reference, std::string_view account, MoneyCents cents) {
  // NULs count as blanks; blanks are trimmed from both ends.
  auto isBlank = [](char c) { return c == ' ' || c == '\0'; };
  while (!reference.empty() && isBlank(reference.front())) reference.remove_prefix(1);
  while (!reference.empty() && isBlank(reference.back())) reference.remove_suffix(1);
  current_.assign(reference);
  std::replace(current_.begin(), current_.end(), '\0', ' ');
  if (!IsMemoAccount(account)) total_ = current_ == previous_ ? AddCents(total_, cents) : cents;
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
  auto fields = [&](Field f) -> std::string_view {
    if (f.offset == kJournal.offset) return posted.journal;
    if (f.offset == kDate.offset) return posted.date;
    if (f.offset == kReference.offset) return posted.reference;
    if (f.offset == kDescription.offset) return posted.description;
    return posted.account;
  };
  std::string line;
  FillListLine(line, n, fields, posted.amount, screenWidth);
  return line;
}

std::string PostingSession::ListLine(int n) const { return PostedListLine(n, Line(n), screenWidth); }

void FormatPostedLine(PostingSession& session, int n, const GlTranRecord& record) {
  if (n < 1) return;
  if (session.lines.size() < static_cast<std::size_t>(n)) session.lines.resize(static_cast<std::size_t>(n));
  PostedLine& line = session.lines[static_cast<std::size_t>(n - 1)];
  // Taken as it is stored: texts cut or blank-filled to their widths.
  line = PostedLineOf(record.Encode().data());
  TakeDefaults(session, line);
}

void LoadPostedLines(PostingSession& session) {
  ++session.linesLoaded;
  const int count = LineCount(session);
  std::vector<std::uint8_t> block = ReadAllLines(session, count);
  std::vector<PostedLine>& lines = session.lines;
  lines.clear();
  lines.reserve(static_cast<std::size_t>(count));
  ReferenceTotaller reference;
  for (int i = 0; i < count; ++i) {
    const PostedLine& line = lines.emplace_back(PostedLineOf(block.data() + i * GlTranRecord::kSize));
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
    const std::uint8_t* record = block.data() + i * GlTranRecord::kSize;
    MoneyCents cents = CentsFromDouble(GetDouble(record + kAmountOffset));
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
