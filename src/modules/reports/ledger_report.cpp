#include <map>

#include "modules/reports/reports.h"
#include "records/fixed_text.h"
#include "modules/reports/report_render.h"
#include "store/posted_lines.h"

namespace {

enum Column { kAccount, kDate, kJournal, kReference, kDescription, kAmount, kBalance };

struct PeriodTotals {
  MoneyCents debits = 0, credits = 0, adjustments = 0;
  bool operator==(const PeriodTotals&) const = default;
};

void AddTotals(PeriodTotals& t, const PostedLine& line) {
  if (IsPriorPeriodAdjustment(line)) t.adjustments += line.Cents();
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
                const std::vector<const PostedLine*>& lines, const PeriodTotals* stored, MoneyCents ending) {
  ReportRow& group = r.AddRow(RowStyle::Group);
  group.cells[kAccount] = ReportCell::Text(TrimRightBlanks(number));
  group.cells[kDescription] = ReportCell::Text(name);
  ReportRow& start = r.AddRow(RowStyle::Detail);
  start.cells[kAccount] = ReportCell::Text(TrimRightBlanks(number));
  start.cells[kDescription] = ReportCell::Text("Balance forward");
  start.cells[kBalance] = ReportCell::Money(forward);
  MoneyCents running = forward;
  PeriodTotals fromLines;
  for (const PostedLine* line : lines) {
    running += line->Cents();
    AddTotals(fromLines, *line);
    ReportRow& row = r.AddRow(RowStyle::Detail);
    row.cells[kAccount] = ReportCell::Text(TrimRightBlanks(number));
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
  // The period's lines of every account, in record order.
  std::map<std::string, std::vector<const PostedLine*>> byAccount;
  for (const PostedLine& line : books.lines)
    if (!IsMemoAccount(line.Account())) byAccount[LineAccountKey(line)].push_back(&line);

  for (const BookAccount& account : books.accounts) {
    auto it = byAccount.find(account.number);
    MoneyCents forward = books.CountedBalanceForward(account);
    if (forward == 0 && it == byAccount.end()) continue;
    const CoaRecord& c = account.record;
    PeriodTotals stored{c.periodDebits, c.periodCredits, c.priorPeriodAdjustments};
    static const std::vector<const PostedLine*> kNone;
    AddAccount(r, account.number, TrimRightBlanks(c.description), forward,
               it == byAccount.end() ? kNone : it->second, &stored, books.Balance(account));
  }
  // Lines on accounts the chart does not have, so no line is left out.
  for (const auto& [number, lines] : byAccount) {
    if (books.FindAccount(number)) continue;
    MoneyCents sum = 0;
    for (const PostedLine* line : lines) sum += line->Cents();
    AddAccount(r, number, "(not in the chart)", 0, lines, nullptr, sum);
  }
  return r;
}
