#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "modules/reports/reports.h"
#include "records/fixed_text.h"
#include "modules/reports/report_render.h"
#include "store/journal_rules.h"
#include "store/posted_lines.h"

namespace {

enum Column { kAccount, kDate, kJournal, kReference, kDescription, kAmount, kBalance };

struct PeriodTotals {
  MoneyCents debits = 0, credits = 0, adjustments = 0;
  bool operator==(const PeriodTotals&) const = default;
};

// A 6-byte account key as one number that sorts as the bytes do (the first
// byte highest); NULs as blanks when asked, as a line's key reads them. A key
// of another length takes the word no 6-byte key has.
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
std::uint64_t AccountKeyWord(std::string_view key, bool nulsAsBlanks) {
  if (key.size() != 6) return kNoKey;
  std::uint64_t word = 0;
  for (char c : key) word = word << 8 | static_cast<unsigned char>(nulsAsBlanks && c == '\0' ? ' ' : c);
  return word;
}

void AddTotals(PeriodTotals& t, const PostedLine& line) {
  if (IsAdjustmentJournal(line.Journal())) t.adjustments += line.Cents();
  else if (line.Cents() >= 0) t.debits += line.Cents();
  else t.credits += line.Cents();
}

void AddFigure(Report& r, RowStyle style, const std::string& text, int column, MoneyCents cents) {
  ReportRow& row = r.AddRow(style);
  row.cells[kDescription] = ReportCell::Text(text);
  row.cells[column] = ReportCell::Money(cents);
}

// One account's block: heading, balance forward, lines, period totals and
// the ending balance as the window shows it.
void AddAccount(Report& r, const std::string& number, const std::string& name, MoneyCents forward,
                std::span<const PostedLine* const> lines, const PeriodTotals* stored, MoneyCents ending) {
  const std::string shownNumber = TrimRightBlanks(number);
  ReportRow& group = r.AddRow(RowStyle::Group);
  group.cells[kAccount] = ReportCell::Text(shownNumber);
  group.cells[kDescription] = ReportCell::Text(name);
  ReportRow& start = r.AddRow(RowStyle::Detail);
  start.cells[kAccount] = ReportCell::Text(shownNumber);
  start.cells[kDescription] = ReportCell::Text("Balance forward");
  start.cells[kBalance] = ReportCell::Money(forward);
  MoneyCents running = forward;
  PeriodTotals fromLines;
  for (const PostedLine* line : lines) {
    running += line->Cents();
    AddTotals(fromLines, *line);
    ReportRow& row = r.AddRow(RowStyle::Detail);
    row.cells[kAccount] = ReportCell::Text(shownNumber);
    row.cells[kDate] = ReportCell::Text(ShownDate(PrintedText(line->Date())));
    row.cells[kJournal] = ReportCell::Text(PrintedText(line->Journal()));
    row.cells[kReference] = ReportCell::Text(TrimBlanks(PrintedText(line->Reference())));
    row.cells[kDescription] = ReportCell::Text(PrintedText(line->Description()));
    row.cells[kAmount] = ReportCell::Money(line->Cents());
    row.cells[kBalance] = ReportCell::Money(running);
  }
  const PeriodTotals& shown = stored ? *stored : fromLines;
  AddFigure(r, RowStyle::Subtotal, "Period debits", kAmount, shown.debits);
  AddFigure(r, RowStyle::Subtotal, "Period credits", kAmount, shown.credits);
  AddFigure(r, RowStyle::Subtotal, "Prior-period adjustments", kAmount, shown.adjustments);
  AddFigure(r, RowStyle::Subtotal, "Ending balance", kBalance, ending);
  if (stored && !(*stored == fromLines)) {
    std::string text = "Stored totals differ from the lines:";
    auto differ = [&](const char* name, MoneyCents inFile, MoneyCents inLines) {
      if (inFile != inLines) text += std::string(" ") + name + " " + ShownMoney(inFile) + " stored, " + ShownMoney(inLines) + " in the lines;";
    };
    differ("debits", stored->debits, fromLines.debits);
    differ("credits", stored->credits, fromLines.credits);
    differ("adjustments", stored->adjustments, fromLines.adjustments);
    text.pop_back();
    r.AddRow(RowStyle::Note).cells[kDescription] = ReportCell::Text(text);
  }
  if (!stored) {
    ReportRow& note = r.AddRow(RowStyle::Note);
    note.cells[kDescription] = ReportCell::Text("This account is not in the chart of accounts");
  }
}

}  // namespace

Report DetailLedgerReport(const ClientBooks& books) {
  Report r = ReportShell(books, ReportKind::DetailLedger);
  r.columns = {{"Account", "account", 7},   {"Date", "date", 8},
               {"Jrnl", "journal", 4},      {"Ref", "reference", 5},
               {"Description", "description", 36}, {"Amount", "amount", 14, true},
               {"Balance", "balance", 14, true}};
  // The period's lines of every account, in record order: the posted lines
  // sorted by their 6-byte account key (stable, so record order holds within
  // an account), each account's lines then a run of that order.
  std::vector<const PostedLine*> posted;
  posted.reserve(books.lines.size());
  for (const PostedLine& line : books.lines)
    if (!IsMemoAccount(line.Account())) posted.push_back(&line);
  std::vector<std::uint64_t> keys;
  keys.reserve(posted.size());
  for (const PostedLine* line : posted) keys.push_back(AccountKeyWord(line->Account(), true));
  std::vector<std::uint32_t> order(posted.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<const PostedLine*> sorted;
  sorted.reserve(order.size());
  for (std::uint32_t i : order) sorted.push_back(posted[i]);
  // The runs of one key: [begin, end) into sorted.
  struct Run {
    std::uint64_t key;
    std::size_t begin, end;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && keys[order[j]] == keys[order[i]]) ++j;
    runs.push_back({keys[order[i]], i, j});
    i = j;
  }
  auto linesOf = [&](const Run& run) {
    return std::span<const PostedLine* const>(sorted.data() + run.begin, run.end - run.begin);
  };

  // Rows: six per account at most besides its lines and notes.
  r.rows.reserve(posted.size() + books.accounts.size() * 7 + runs.size() * 7);
  std::vector<bool> inChart(runs.size(), false);
  std::size_t next = 0;  // the first run whose key is not below the account's
  for (const BookAccount& account : books.accounts) {
    const std::uint64_t key = AccountKeyWord(account.number, false);
    while (key != kNoKey && next < runs.size() && runs[next].key < key) ++next;
    const bool hasLines = key != kNoKey && next < runs.size() && runs[next].key == key;
    MoneyCents forward = books.CountedBalanceForward(account);
    if (forward == 0 && !hasLines) continue;
    if (hasLines) inChart[next] = true;
    const CoaRecord& c = account.record;
    PeriodTotals stored{c.periodDebits, c.periodCredits, c.priorPeriodAdjustments};
    AddAccount(r, account.number, TrimRightBlanks(c.description), forward,
               hasLines ? linesOf(runs[next]) : std::span<const PostedLine* const>(), &stored, books.Balance(account));
  }
  // Lines on accounts the chart does not have, so no line is left out.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (inChart[k]) continue;
    const std::span<const PostedLine* const> lines = linesOf(runs[k]);
    const std::string number = LineAccountKey(*lines.front());
    if (books.FindAccount(number)) continue;
    MoneyCents sum = 0;
    for (const PostedLine* line : lines) sum += line->Cents();
    AddAccount(r, number, "(not in the chart)", 0, lines, nullptr, sum);
  }
  return r;
}
