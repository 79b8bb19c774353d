/*
 * Lists what customers owe the client and what the client owes its payees, and ages each open
 * amount at the period end. AddSide groups the unpaid invoices of one side by code, prints a row
 * for each and adds the same eight figures upward from invoice to party to side. Column, Figures
 * and the column list must keep the same order, since PutFigures places figures by position alone.
 * The two sides are not added together.
 */
#include <array>
#include <map>

#include "modules/reports/reports.h"
#include "records/fixed_text.h"

namespace {

enum Column {
  kCode, kDate, kReference, kDescription, kInvoiced, kPaid, kDiscount, kOpen, kCurrent, k30, k60, k90
};

// Days since 1970-01-01 of a civil date.
long DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, so the leap day comes last and needs no special case. 1 March
  // 2000 gives era 5 and doe 0, hence 5 * 146097 - 719468 = 11017.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// "mmddyy" as a day number; false when it is no date. Two-digit years below
// 50 are this century's.
bool DayOf(const std::string& mmddyy, long& day) {
  // day is written only on success, and characters after the sixth are ignored.
  if (mmddyy.size() < 6) return false;
  for (int i = 0; i < 6; ++i)
    if (mmddyy[i] < '0' || mmddyy[i] > '9') return false;
  int m = std::stoi(mmddyy.substr(0, 2)), d = std::stoi(mmddyy.substr(2, 2)), y = std::stoi(mmddyy.substr(4, 2));
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  day = DaysFromCivil(y < 50 ? 2000 + y : 1900 + y, m, d);
  return true;
}

struct Figures {
  std::array<MoneyCents, 8> cents{};  // invoiced .. 90+
  void Add(const Figures& o) {
    for (std::size_t i = 0; i < cents.size(); ++i) cents[i] += o.cents[i];
  }
};

void PutFigures(ReportRow& row, const Figures& f) {
  for (std::size_t i = 0; i < f.cents.size(); ++i) row.cells[kInvoiced + i] = ReportCell::Money(f.cents[i]);
}

// One side: receivables or payables, by customer or payee code.
void AddSide(Report& r, const std::string& title, const std::vector<InvoiceRecord>& invoices,
             const std::vector<BookCustomer>& parties, const std::string& periodEnd) {
  r.AddRow(RowStyle::Group).cells[kDescription] = ReportCell::Text(title);
  long end = 0;
  bool haveEnd = DayOf(periodEnd, end);
  std::map<std::string, std::vector<const InvoiceRecord*>> byCode;
  for (const InvoiceRecord& inv : invoices) {
    // An overpaid invoice has a negative open amount and stays in the list; only an exact zero
    // drops out.
    if (inv.invoiced - inv.paid - inv.discount == 0) continue;
    // The map puts parties in code order, while invoices of one code keep their stored order.
    byCode[PrintedText(std::string_view(inv.key).substr(0, 6))].push_back(&inv);
  }
  Figures sideTotal;
  for (const auto& [code, list] : byCode) {
    std::string name = "(not in the file)";
    for (const BookCustomer& p : parties)
      if (TrimRightBlanks(p.code) == code) name = p.name;
    // The next AddRow may move the rows in memory, so a row's cells are filled before another row
    // is added.
    ReportRow& group = r.AddRow(RowStyle::Group);
    group.cells[kCode] = ReportCell::Text(code);
    group.cells[kDescription] = ReportCell::Text(name);
    Figures partyTotal;
    for (const InvoiceRecord* inv : list) {
      Figures f;
      MoneyCents open = inv->invoiced - inv->paid - inv->discount;
      f.cents = {inv->invoiced, inv->paid, inv->discount, open, 0, 0, 0, 0};
      long day = 0;
      long age = haveEnd && DayOf(PrintedText(inv->date), day) ? end - day : 0;
      // One age slot receives the whole open amount, so the four add up to Open. With period end
      // 123124, an invoice of 111524 is 46 days old and goes to slot 5, the k30 column. An
      // unreadable date, or one after the period end, lands in Current.
      f.cents[4 + (age >= 90 ? 3 : age >= 60 ? 2 : age >= 30 ? 1 : 0)] = open;
      ReportRow& row = r.AddRow(RowStyle::Detail);
      row.cells[kCode] = ReportCell::Text(code);
      row.cells[kDate] = ReportCell::Text(ShownDate(PrintedText(inv->date)));
      row.cells[kReference] = ReportCell::Text(TrimBlanks(PrintedText(std::string_view(inv->key).substr(6, 10))));
      row.cells[kDescription] = ReportCell::Text(PrintedText(inv->description));
      PutFigures(row, f);
      partyTotal.Add(f);
    }
    ReportRow& sub = r.AddRow(RowStyle::Subtotal);
    sub.cells[kDescription] = ReportCell::Text("Total " + code);
    PutFigures(sub, partyTotal);
    sideTotal.Add(partyTotal);
  }
  ReportRow& total = r.AddRow(RowStyle::Total);
  total.cells[kDescription] = ReportCell::Text("Total " + title);
  PutFigures(total, sideTotal);
}

}  // namespace

Report OpenInvoicesReport(const ClientBooks& books) {
  Report r = ReportShell(books, ReportKind::OpenInvoices);
  // Set before the first AddRow, which gives a row as many cells as there are columns.
  r.columns = {{"Code", "code", 6},        {"Date", "date", 8},          {"Ref", "reference", 7},
               {"Description", "description", 18}, {"Invoiced", "invoiced", 10, true},
               {"Paid", "paid", 10, true}, {"Discount", "discount", 10, true}, {"Open", "open", 10, true},
               {"Current", "current", 10, true}, {"30 Days", "days_30", 10, true},
               {"60 Days", "days_60", 10, true}, {"90+ Days", "days_90", 10, true}};
  AddSide(r, "Receivables", books.receivables, books.customers, books.settings.periodEnd);
  AddSide(r, "Payables", books.payables, books.payees, books.settings.periodEnd);
  return r;
}
