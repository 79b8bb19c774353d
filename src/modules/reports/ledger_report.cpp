/*
 * Turns posted lines and chart figures into ledger rows, either for one set of books or for a
 * series of periods run together. AccountRuns first groups a period's non-memo lines by a numeric
 * account key, and both reports match accounts to lines by that key. The detail ledger walks the
 * chart and the runs side by side, then adds the runs that no chart account took up. The
 * year-to-date ledger merges the accounts of its periods and carries one running balance per
 * account through them. The runs point into the books' lines, so the books must outlive them.
 */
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

// The values index a row's cells, so they must keep the order of the columns in LedgerColumns.
enum Column { kAccount, kDate, kJournal, kReference, kDescription, kAmount, kBalance };

struct PeriodTotals {
  MoneyCents debits = 0, credits = 0, adjustments = 0;
  bool operator==(const PeriodTotals&) const = default;
};

// A 6-byte account key as one number that sorts as the bytes do (the first
// byte highest); NULs as blanks when asked, as a line's key reads them. A key
// of another length takes the word no 6-byte key has.
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
// Six bytes fill 48 of the 64 bits, so no real key can equal kNoKey. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended over the bytes before it, which would
// spoil the order.
std::uint64_t AccountKeyWord(std::string_view key, bool nulsAsBlanks) {
  if (key.size() != 6) return kNoKey;
  std::uint64_t word = 0;
  for (char c : key) word = word << 8 | static_cast<unsigned char>(nulsAsBlanks && c == '\0' ? ' ' : c);
  return word;
}

// The journal is tested before the sign, so an adjustment of either sign goes to adjustments.
// Credits stay negative: lines of 500 and -200 and an adjustment of -50 give 500, -200 and -50,
// which sum to the net change of 250.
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

// running must already include the line: the callers add it first, so the row shows the balance
// after the line.
void AddLineRow(Report& r, const std::string& shownNumber, const PostedLine& line, MoneyCents running) {
  ReportRow& row = r.AddRow(RowStyle::Detail);
  row.cells[kAccount] = ReportCell::Text(shownNumber);
  row.cells[kDate] = ReportCell::Text(ShownDate(PrintedText(line.Date())));
  row.cells[kJournal] = ReportCell::Text(PrintedText(line.Journal()));
  row.cells[kReference] = ReportCell::Text(TrimBlanks(PrintedText(line.Reference())));
  row.cells[kDescription] = ReportCell::Text(PrintedText(line.Description()));
  row.cells[kAmount] = ReportCell::Money(line.Cents());
  row.cells[kBalance] = ReportCell::Money(running);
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
    AddLineRow(r, shownNumber, *line, running);
  }
  // The chart's totals win where they are given, even when the lines disagree; the note further
  // down then shows both. Without them the sums of the lines stand in.
  const PeriodTotals& shown = stored ? *stored : fromLines;
  AddFigure(r, RowStyle::Subtotal, "Period debits", kAmount, shown.debits);
  AddFigure(r, RowStyle::Subtotal, "Period credits", kAmount, shown.credits);
  AddFigure(r, RowStyle::Subtotal, "Prior-period adjustments", kAmount, shown.adjustments);
  AddFigure(r, RowStyle::Subtotal, "Ending balance", kBalance, ending);
  if (stored && !(*stored == fromLines)) {
    std::string text = "Stored totals differ from the lines:";
    // Adds a part only for a figure that differs: debits stored as 50000 against 45000 in the
    // lines are named with both amounts, while equal credits go unmentioned.
    auto differ = [&](const char* name, MoneyCents inFile, MoneyCents inLines) {
      if (inFile != inLines) text += std::string(" ") + name + " " + ShownMoney(inFile) + " stored, " + ShownMoney(inLines) + " in the lines;";
    };
    differ("debits", stored->debits, fromLines.debits);
    differ("credits", stored->credits, fromLines.credits);
    differ("adjustments", stored->adjustments, fromLines.adjustments);
    // At least one of the three differed, or this block would not run, so the last character is a
    // semicolon.
    text.pop_back();
    r.AddRow(RowStyle::Note).cells[kDescription] = ReportCell::Text(text);
  }
  if (!stored) {
    ReportRow& note = r.AddRow(RowStyle::Note);
    note.cells[kDescription] = ReportCell::Text("This account is not in the chart of accounts");
  }
}

// The non-memo lines of a period grouped by account: sorted by their 6-byte
// account key (stable, so record order holds within an account), each
// account's lines then one run of that order.
class AccountRuns {
 public:
  // Keeps pointers to the lines, not copies, so the vector passed in must outlive this object and
  // must not grow meanwhile.
  explicit AccountRuns(const std::vector<PostedLine>& lines) {
    std::vector<const PostedLine*> posted;
    posted.reserve(lines.size());
    for (const PostedLine& line : lines)
      if (!IsMemoAccount(line.Account())) posted.push_back(&line);
    std::vector<std::uint64_t> keys;
    keys.reserve(posted.size());
    for (const PostedLine* line : posted) keys.push_back(AccountKeyWord(line->Account(), true));
    std::vector<std::uint32_t> order(posted.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    sorted_.reserve(order.size());
    for (std::uint32_t i : order) sorted_.push_back(posted[i]);
    // Cuts the sorted order where the key changes, with the end exclusive. Lines with the keys A,
    // B, A sort to the order 0, 2, 1 and give the runs {A, 0, 2} and {B, 2, 3}.
    for (std::size_t i = 0; i < order.size();) {
      std::size_t j = i + 1;
      while (j < order.size() && keys[order[j]] == keys[order[i]]) ++j;
      runs_.push_back({keys[order[i]], i, j});
      i = j;
    }
  }

  std::size_t LineCount() const { return sorted_.size(); }
  std::size_t RunCount() const { return runs_.size(); }
  std::uint64_t Key(std::size_t run) const { return runs_[run].key; }
  std::span<const PostedLine* const> Lines(std::size_t run) const {
    return {sorted_.data() + runs_[run].begin, runs_[run].end - runs_[run].begin};
  }
  // The run of the key, or RunCount().
  std::size_t Find(std::uint64_t key) const {
    // A binary search works because the runs are in ascending key order, one per key. lower_bound
    // may stop at a higher key, hence the test for equality.
    auto it = std::lower_bound(runs_.begin(), runs_.end(), key, [](const Run& r, std::uint64_t k) { return r.key < k; });
    return it != runs_.end() && it->key == key ? static_cast<std::size_t>(it - runs_.begin()) : runs_.size();
  }

 private:
  struct Run {
    std::uint64_t key;
    std::size_t begin, end;  // into sorted_
  };
  std::vector<const PostedLine*> sorted_;
  std::vector<Run> runs_;
};

// Months since year 0 of a period end "mmddyy" (two-digit years as 20yy);
// -1 when it is not a date.
int MonthIndexOf(const std::string& periodEnd) {
  if (periodEnd.size() != 6) return -1;
  for (char c : periodEnd)
    if (c < '0' || c > '9') return -1;
  // The day plays no part, so neighbouring months differ by one even across a year end: "123125"
  // gives 24311 and "013126" gives 24312.
  const int month = (periodEnd[0] - '0') * 10 + (periodEnd[1] - '0');
  return (2000 + (periodEnd[4] - '0') * 10 + (periodEnd[5] - '0')) * 12 + month - 1;
}

std::vector<ReportColumn> LedgerColumns() {
  return {{"Account", "account", 7},   {"Date", "date", 8},
          {"Jrnl", "journal", 4},      {"Ref", "reference", 5},
          {"Description", "description", 36}, {"Amount", "amount", 14, true},
          {"Balance", "balance", 14, true}};
}

}  // namespace

// The walk needs books.accounts in ascending key order, since next only moves forward.
Report DetailLedgerReport(const ClientBooks& books) {
  Report r = ReportShell(books, ReportKind::DetailLedger);
  r.columns = LedgerColumns();
  const AccountRuns runs(books.lines);

  // Rows: six per account at most besides its lines and notes.
  r.rows.reserve(runs.LineCount() + books.accounts.size() * 7 + runs.RunCount() * 7);
  // Marks the runs a chart account has taken, so the second loop does not print them again.
  std::vector<bool> inChart(runs.RunCount(), false);
  std::size_t next = 0;  // the first run whose key is not below the account's
  for (const BookAccount& account : books.accounts) {
    // A number that is not six bytes long gives kNoKey, which is above any six-byte key. Without
    // the tests for it, such an account would drive next past all the runs that are left.
    const std::uint64_t key = AccountKeyWord(account.number, false);
    while (key != kNoKey && next < runs.RunCount() && runs.Key(next) < key) ++next;
    const bool hasLines = key != kNoKey && next < runs.RunCount() && runs.Key(next) == key;
    MoneyCents forward = books.CountedBalanceForward(account);
    if (forward == 0 && !hasLines) continue;
    if (hasLines) inChart[next] = true;
    const CoaRecord& c = account.record;
    PeriodTotals stored{c.periodDebits, c.periodCredits, c.priorPeriodAdjustments};
    AddAccount(r, account.number, TrimRightBlanks(c.description), forward,
               hasLines ? runs.Lines(next) : std::span<const PostedLine* const>(), &stored, books.Balance(account));
  }
  // Lines on accounts the chart does not have, so no line is left out.
  for (std::size_t k = 0; k < runs.RunCount(); ++k) {
    if (inChart[k]) continue;
    const std::span<const PostedLine* const> lines = runs.Lines(k);
    const std::string number = LineAccountKey(*lines.front());
    if (books.FindAccount(number)) continue;
    // With no chart entry the balance starts from zero, so the sum of the lines is also the ending
    // balance. The nullptr makes AddAccount total the lines itself and add its note.
    MoneyCents sum = 0;
    for (const PostedLine* line : lines) sum += line->Cents();
    AddAccount(r, number, "(not in the chart)", 0, lines, nullptr, sum);
  }
  return r;
}

// periods must run from the oldest to the latest: the heading comes from the last one, and
// balances are carried from one to the next. With no periods the result is a default Report.
Report YearToDateLedgerReport(const std::vector<ClientBooks>& periods) {
  if (periods.empty()) return Report{};
  const ClientBooks& last = periods.back();
  Report r = ReportShell(last, ReportKind::YearToDateLedger);
  r.columns = LedgerColumns();
  std::vector<AccountRuns> runs;
  runs.reserve(periods.size());
  std::size_t lineCount = 0;
  for (const ClientBooks& books : periods) {
    runs.emplace_back(books.lines);
    lineCount += runs.back().LineCount();
  }

  // Every account of any of the periods, in account order: the last
  // period's chart names it, an earlier one where the last lacks it.
  struct Account {
    std::string number;
    std::string name;
    std::uint64_t key;
  };
  std::vector<Account> accounts;
  // The latest chart goes in first, and the lines' own accounts after all the charts. The stable
  // sort keeps this order among equal keys, and unique keeps the first of them. An account named
  // "Cash" in March and "Cash in bank" in April thus shows the April name, and "(not in the
  // chart)" remains only where no chart has the key.
  for (auto books = periods.rbegin(); books != periods.rend(); ++books)
    for (const BookAccount& a : books->accounts) accounts.push_back({a.number, TrimRightBlanks(a.record.description), AccountKeyWord(a.number, false)});
  for (std::size_t p = 0; p < periods.size(); ++p)
    for (std::size_t k = 0; k < runs[p].RunCount(); ++k)
      accounts.push_back({LineAccountKey(*runs[p].Lines(k).front()), "(not in the chart)", runs[p].Key(k)});
  std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) { return a.key < b.key; });
  accounts.erase(std::unique(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) { return a.key == b.key; }),
                 accounts.end());

  // Per account: a heading, an opening balance, an ending total and one subtotal for each period.
  // Balance steps and notes come on top, so this is an estimate.
  r.rows.reserve(lineCount + accounts.size() * (periods.size() + 3));
  for (const Account& account : accounts) {
    const std::string shownNumber = TrimRightBlanks(account.number);
    // What each period holds of the account: its chart entry and its lines.
    bool any = false;
    for (std::size_t p = 0; p < periods.size() && !any; ++p) {
      const BookAccount* a = periods[p].FindAccount(account.number);
      any = (a && (periods[p].CountedBalanceForward(*a) != 0 || periods[p].Balance(*a) != 0)) ||
            runs[p].Find(account.key) != runs[p].RunCount();
    }
    if (!any) continue;
    ReportRow& group = r.AddRow(RowStyle::Group);
    group.cells[kAccount] = ReportCell::Text(shownNumber);
    group.cells[kDescription] = ReportCell::Text(account.name);
    MoneyCents running = 0;
    for (std::size_t p = 0; p < periods.size(); ++p) {
      const ClientBooks& books = periods[p];
      const BookAccount* a = books.FindAccount(account.number);
      // A period whose chart lacks the account has no forward of its own, so the balance so far
      // goes on; in the first period that is zero.
      const MoneyCents forward = a ? books.CountedBalanceForward(*a) : running;
      // Turns "033126" into "030126". The min holds the start within the string, since substr
      // throws for a position past the end.
      const std::string firstDay = ShownDate(books.settings.periodEnd.substr(0, 2) + "01" +
                                             books.settings.periodEnd.substr(std::min<std::size_t>(4, books.settings.periodEnd.size())));
      if (p == 0) {
        ReportRow& start = r.AddRow(RowStyle::Detail);
        start.cells[kAccount] = ReportCell::Text(shownNumber);
        start.cells[kDate] = ReportCell::Text(firstDay);
        start.cells[kDescription] = ReportCell::Text("Opening balance");
        start.cells[kBalance] = ReportCell::Money(forward);
      } else if (forward != running) {
        // The period does not start where the one before it ended.
        ReportRow& step = r.AddRow(RowStyle::Detail);
        step.cells[kAccount] = ReportCell::Text(shownNumber);
        step.cells[kDate] = ReportCell::Text(firstDay);
        // The periods may have gaps. March to April 2026 is 24314 to 24315 and reads as a plain
        // balance forward, while March to May does not; before >= 0 rules out an end that is no
        // date.
        const int before = MonthIndexOf(periods[p - 1].settings.periodEnd), now = MonthIndexOf(books.settings.periodEnd);
        step.cells[kDescription] =
            ReportCell::Text(before >= 0 && now == before + 1 ? "Balance forward" : "Balance forward over periods not kept");
        // The amount is the step itself: a period that ended at 120000 followed by one that starts
        // at 150000 shows 30000.
        step.cells[kAmount] = ReportCell::Money(forward - running);
        step.cells[kBalance] = ReportCell::Money(forward);
      }
      running = forward;
      MoneyCents net = 0;
      const std::size_t run = runs[p].Find(account.key);
      if (run != runs[p].RunCount())
        for (const PostedLine* line : runs[p].Lines(run)) {
          running += line->Cents();
          net += line->Cents();
          AddLineRow(r, shownNumber, *line, running);
        }
      ReportRow& end = r.AddRow(RowStyle::Subtotal);
      end.cells[kDescription] = ReportCell::Text("Period ending " + ShownDate(books.settings.periodEnd));
      end.cells[kAmount] = ReportCell::Money(net);
      end.cells[kBalance] = ReportCell::Money(running);
      // The note does not change running: the lines' balance goes on, and if the next period
      // starts from the chart's figure, the difference shows there as a step.
      if (a && books.Balance(*a) != running)
        r.AddRow(RowStyle::Note).cells[kDescription] =
            ReportCell::Text("The chart's balance is " + ShownMoney(books.Balance(*a)) + ", not the lines' " +
                             ShownMoney(running));
    }
    ReportRow& total = r.AddRow(RowStyle::Subtotal);
    total.cells[kDescription] = ReportCell::Text("Year-to-date ending balance");
    total.cells[kBalance] = ReportCell::Money(running);
  }
  FitColumnToTexts(r, kDescription);
  return r;
}
