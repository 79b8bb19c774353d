/*
 * Lists the posted lines in record order, then a subtotal for each journal code, the stored
 * journal total and the reference total. One pass makes the detail rows and adds up the sums; memo
 * lines get a row but count in no sum. The lines' own sum is set against the stored total, and a
 * note appears when they differ. The books must be loaded with kBookLines and kBookChart, as
 * account names are found through FindAccount.
 */
#include <map>

#include "modules/reports/reports.h"
#include "records/fixed_text.h"
#include "store/posted_lines.h"

namespace {

// These index the cells of a row, so their order must match the column list in JournalReport.
enum Column { kRecord, kJournal, kDate, kReference, kDescription, kAccount, kAccountName, kAmount };

}  // namespace

Report JournalReport(const ClientBooks& books) {
  Report r = ReportShell(books, ReportKind::Journal);
  r.columns = {{"Rec", "record", 5},        {"Jrnl", "journal", 4},
               {"Date", "date", 8},         {"Ref", "reference", 5},
               {"Description", "description", 25}, {"Account", "account", 7},
               {"Account Description", "account_description", 30}, {"Amount", "amount", 14, true}};
  // Journal codes in the order they first appear, with their totals.
  std::vector<std::string> codes;
  // A std::map keeps its elements in place when others are added, which codeTotal relies on. It
  // sorts by code, so the order of first appearance is kept apart in codes.
  std::map<std::string, MoneyCents> byCode;
  MoneyCents* codeTotal = nullptr;  // the total of the code of the line before
  std::string lastCode;
  MoneyCents linesTotal = 0;
  r.rows.reserve(books.lines.size() + 8);
  for (std::size_t i = 0; i < books.lines.size(); ++i) {
    const PostedLine& line = books.lines[i];
    ReportRow& row = r.AddRow(RowStyle::Detail);
    row.cells[kRecord] = ReportCell::Text(std::to_string(i + 1));
    row.cells[kJournal] = ReportCell::Text(PrintedText(line.Journal()));
    row.cells[kDate] = ReportCell::Text(ShownDate(PrintedText(line.Date())));
    row.cells[kReference] = ReportCell::Text(TrimBlanks(PrintedText(line.Reference())));
    row.cells[kDescription] = ReportCell::Text(PrintedText(line.Description()));
    row.cells[kAmount] = ReportCell::Money(line.Cents());
    if (IsMemoAccount(line.Account())) {
      row.cells[kAccount] = ReportCell::Text("*");
      row.cells[kAccountName] = ReportCell::Text("(memo line, not posted)");
      // Skips the sums below, so a memo line's amount is printed but enters neither its journal's
      // subtotal nor linesTotal.
      continue;
    }
    row.cells[kAccount] = ReportCell::Text(PrintedText(line.Account()));
    const BookAccount* account = books.FindAccount(LineAccountKey(line));
    row.cells[kAccountName] =
        ReportCell::Text(account ? TrimRightBlanks(account->record.description) : "(not in the chart)");
    // Lines mostly come in runs of one code: the map is asked only where
    // the code changes.
    std::string code = PrintedText(line.Journal());
    // The null test matters for the first posted line: lastCode starts empty, so a line with an
    // empty code would look like a continued run and write through a null pointer.
    if (!codeTotal || code != lastCode) {
      // For the codes A, A, B, A the map is asked at the first, third and fourth line; the fourth
      // finds A again, so codes stays A, B and the amount joins A's earlier total.
      auto [it, inserted] = byCode.try_emplace(code, 0);
      if (inserted) codes.push_back(code);
      codeTotal = &it->second;
      lastCode = code;
    }
    *codeTotal += line.Cents();
    linesTotal += line.Cents();
  }
  for (const std::string& code : codes) {
    ReportRow& row = r.AddRow(RowStyle::Subtotal);
    row.cells[kDescription] = ReportCell::Text("Total of journal " + (code.empty() ? std::string("(none)") : code));
    row.cells[kAmount] = ReportCell::Money(byCode[code]);
  }
  ReportRow& journal = r.AddRow(RowStyle::Total);
  journal.cells[kDescription] = ReportCell::Text("Journal total");
  journal.cells[kAmount] = ReportCell::Money(books.controlTotal);
  // Lines of 150.00 and -50.00 against a stored total of 90.00 print 90.00 as the journal total
  // and a note with 100.00.
  if (linesTotal != books.controlTotal) {
    ReportRow& note = r.AddRow(RowStyle::Note);
    note.cells[kDescription] = ReportCell::Text("The lines add up to another figure:");
    note.cells[kAmount] = ReportCell::Money(linesTotal);
  }
  ReportRow& reference = r.AddRow(RowStyle::Total);
  reference.cells[kDescription] = ReportCell::Text("Reference total");
  reference.cells[kAmount] = ReportCell::Money(books.referenceTotal);
  return r;
}
