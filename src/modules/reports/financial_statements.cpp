#include "modules/reports/financial_statements.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "modules/reports/reports.h"
#include "records/fixed_text.h"

namespace {

// The two periods a statement compares: this year's and last year's.
enum Source { kThisYear = 0, kLastYear = 1, kSources = 2 };
// A figure of one source: the period's or the year to date (the balance).
constexpr int Measure(int source, bool toDate) { return source * 2 + (toDate ? 1 : 0); }
constexpr int kMeasures = 4;

// Where an account goes: the sections of both statements.
enum class Section { Assets, Liabilities, Equity, OtherBalance, Income, Expenses, OtherIncome };

struct AccountFigures {
  std::string number;  // 6 characters as the index holds it
  std::string description;
  bool heading = false;  // not postable: a heading of the chart
  Section section = Section::OtherBalance;
  // Per source: the period's totals, the balance; known per source.
  std::array<MoneyCents, kMeasures> raw{};
  std::array<bool, kSources> present{};
};

// One account as either form of the chart holds it.
struct ReadAccount {
  std::string_view number, description, codes;
  MoneyCents period, balance;
};

template <typename Take>
void ForEachAccountOf(const ClientBooks& books, Take take) {
  if (!books.chartAccounts.empty()) {
    for (const ChartAccount& a : books.chartAccounts)
      take(ReadAccount{a.Number(), a.Description(), a.Codes(),
                       ShownSum(ShownSum(a.periodDebits, a.periodCredits), a.priorPeriodAdjustments),
                       books.Balance(a)});
    return;
  }
  for (const BookAccount& a : books.accounts) {
    const CoaRecord& r = a.record;
    take(ReadAccount{a.number, r.description, r.accountCodes,
                     ShownSum(ShownSum(r.periodDebits, r.periodCredits), r.priorPeriodAdjustments), books.Balance(a)});
  }
}

bool ChartHasKinds(const ClientBooks& books) {
  bool kinds = false;
  ForEachAccountOf(books, [&](const ReadAccount& a) { kinds = kinds || KindOfCodes(a.codes) != AccountKind::Unknown; });
  return kinds;
}

// The section of an account: by its kind in a chart that has kinds, else
// by the first income account (below it the balance sheet's, the rest the
// income statement's).
Section SectionOf(const ClientBooks& books, bool chartHasKinds, const ReadAccount& a) {
  switch (chartHasKinds ? KindOfCodes(a.codes) : AccountKind::Unknown) {
    case AccountKind::Asset: return Section::Assets;
    case AccountKind::Liability: return Section::Liabilities;
    case AccountKind::Equity: return Section::Equity;
    case AccountKind::Income: return Section::Income;
    case AccountKind::Expense: return Section::Expenses;
    case AccountKind::Unknown: break;
  }
  return IsIncomeStatementAccount(books.settings, a.number) ? Section::OtherIncome : Section::OtherBalance;
}

bool OnIncomeStatement(Section s) {
  return s == Section::Income || s == Section::Expenses || s == Section::OtherIncome;
}

// Figures are shown debit-positive for assets and expenses, credit-positive
// for liabilities, equity and income.
bool CreditPositive(Section s) {
  return s == Section::Liabilities || s == Section::Equity || s == Section::Income || s == Section::OtherIncome;
}

// Every account of the books of both years, in account order: the chart of
// this year's books first, accounts only last year's chart has added.
std::vector<AccountFigures> Accounts(const StatementBooks& books) {
  std::vector<AccountFigures> accounts;
  std::map<std::string, std::size_t, std::less<>> at;
  const ClientBooks* sources[kSources] = {books.period, books.lastYear};
  // The sections as this year's chart gives them.
  const bool kinds = ChartHasKinds(*books.period);
  for (int s = 0; s < kSources; ++s) {
    if (!sources[s]) continue;
    const ClientBooks& b = *sources[s];
    const bool sourceKinds = s == kThisYear ? kinds : ChartHasKinds(b);
    ForEachAccountOf(b, [&](const ReadAccount& a) {
      auto found = at.find(a.number);
      if (found == at.end()) {
        found = at.emplace(std::string(a.number), accounts.size()).first;
        AccountFigures& f = accounts.emplace_back();
        f.number = std::string(a.number);
        f.description = PrintedText(a.description);
        f.heading = !IsPostableCodes(a.codes);
        f.section = SectionOf(b, sourceKinds, a);
      }
      AccountFigures& f = accounts[found->second];
      f.present[static_cast<std::size_t>(s)] = true;
      f.raw[static_cast<std::size_t>(Measure(s, false))] = a.period;
      f.raw[static_cast<std::size_t>(Measure(s, true))] = a.balance;
    });
  }
  std::stable_sort(accounts.begin(), accounts.end(),
                   [](const AccountFigures& a, const AccountFigures& b) { return a.number < b.number; });
  return accounts;
}

// One printed column of figures.
struct FigureColumn {
  enum class Type { Figure, PercentOfIncome, Difference, Change } type = Type::Figure;
  int measure = 0;          // the figure's, or for a comparison this year's
  int compared = 0;         // a comparison: last year's measure
  bool available = true;
};

std::string ShownDateOf(const std::string& mmddyy) { return ShownDate(mmddyy); }

std::vector<FigureColumn> FigureColumns(StatementKind kind, const StatementColumns& c, bool lastYearAvailable) {
  std::vector<FigureColumn> out;
  using T = FigureColumn::Type;
  auto group = [&](bool toDate, bool thisYear, bool lastYear) {
    const int mine = Measure(kThisYear, toDate), theirs = Measure(kLastYear, toDate);
    const bool percent = kind == StatementKind::IncomeStatement && c.percentOfIncome;
    if (thisYear) {
      out.push_back({T::Figure, mine, 0, true});
      if (percent) out.push_back({T::PercentOfIncome, mine, 0, true});
    }
    if (lastYear) {
      out.push_back({T::Figure, theirs, 0, lastYearAvailable});
      if (percent) out.push_back({T::PercentOfIncome, theirs, 0, lastYearAvailable});
      if (c.difference) out.push_back({T::Difference, mine, theirs, lastYearAvailable});
      if (c.change) out.push_back({T::Change, mine, theirs, lastYearAvailable});
    }
  };
  if (kind == StatementKind::BalanceSheet) {
    group(true, c.period || c.yearToDate, c.lastYear || c.lastYearToDate);
  } else {
    if (c.period || c.lastYear) group(false, c.period, c.lastYear);
    if (c.yearToDate || c.lastYearToDate) group(true, c.yearToDate, c.lastYearToDate);
  }
  return out;
}

ReportColumn HeadingOf(StatementKind kind, const FigureColumn& f, const StatementBooks& books) {
  using T = FigureColumn::Type;
  const bool toDate = f.measure % 2 == 1;
  const bool last = f.measure / 2 == kLastYear;
  const std::string end = ShownDateOf(last ? books.lastYearPeriodEnd : books.period->settings.periodEnd);
  std::string heading, csv = last ? "last_year_" : "";
  const std::string span = kind == StatementKind::BalanceSheet ? "balance" : toDate ? "year_to_date" : "period";
  int width = 16;
  switch (f.type) {
    case T::Figure:
      heading = kind == StatementKind::BalanceSheet ? end : (toDate ? "YTD " : "Period ") + end;
      csv += span;
      break;
    case T::PercentOfIncome:
      heading = "% Income";
      csv += span + "_percent_of_income";
      width = 9;
      break;
    case T::Difference:
      heading = "Difference";
      csv = span + "_difference";
      break;
    case T::Change:
      heading = "Change %";
      csv = span + "_change_percent";
      width = 9;
      break;
  }
  if (!f.available && f.type == T::Figure) heading += " not available";
  return {heading, csv, std::max(width, static_cast<int>(heading.size())), true};
}

// A statement's total. Each account's figure lies in the money range, but
// a total of several may lie beyond it (as a trial balance's totals do), so
// it is added in full; a damaged figure keeps every total over it damaged.
// No chart has accounts enough to bring a true total near kDamagedCents.
MoneyCents TotalSum(MoneyCents a, MoneyCents b) {
  auto damaged = [](MoneyCents x) { return x >= kDamagedCents || x <= -kDamagedCents; };
  return damaged(a) || damaged(b) ? kDamagedCents : a + b;
}

// Figures of a row per measure, as shown (signs turned for credit-positive
// sections), with which sources they are known for.
struct RowFigures {
  std::array<MoneyCents, kMeasures> shown{};
  void Add(const RowFigures& other) {
    for (int m = 0; m < kMeasures; ++m) shown[m] = TotalSum(shown[m], other.shown[m]);
  }
  void Subtract(const RowFigures& other) {
    for (int m = 0; m < kMeasures; ++m) shown[m] = TotalSum(shown[m], -other.shown[m]);
  }
  bool operator==(const RowFigures&) const = default;
};

RowFigures ShownFigures(const AccountFigures& a) {
  RowFigures f;
  const bool turn = CreditPositive(a.section);
  for (int m = 0; m < kMeasures; ++m) f.shown[m] = turn ? -a.raw[m] : a.raw[m];
  return f;
}

class StatementBuilder {
 public:
  StatementBuilder(StatementKind kind, const StatementBooks& books, const StatementColumns& columns)
      : kind_(kind), books_(books) {
    report_ = ReportShell(*books.period, kind == StatementKind::BalanceSheet ? ReportKind::BalanceSheet
                                                                             : ReportKind::IncomeStatement);
    figures_ = FigureColumns(kind, columns, books.lastYear != nullptr);
    // Room for "Total " and a heading's 30 characters.
    report_.columns = {{"Account", "account", 7}, {"Description", "description", 36}};
    for (const FigureColumn& f : figures_) report_.columns.push_back(HeadingOf(kind, f, books));
    accounts_ = Accounts(books);
  }

  // The income base of the percentages: total income per measure, and in a
  // chart without kinds the credit figures of its other accounts.
  void SetIncomeBase(const std::vector<AccountFigures>& accounts) {
    for (const AccountFigures& a : accounts) {
      if (a.heading) continue;
      const RowFigures f = ShownFigures(a);
      for (int m = 0; m < kMeasures; ++m)
        if (a.section == Section::Income || (a.section == Section::OtherIncome && f.shown[m] > 0))
          incomeBase_[m] = TotalSum(incomeBase_[m], f.shown[m]);
    }
  }

  // The accounts of the section, under their headings, with a subtotal per
  // heading; returns the section's total.
  RowFigures AddSection(Section section, const std::string& title, bool always, const RowFigures* extra = nullptr,
                        const std::string& extraText = "") {
    RowFigures total;
    const AccountFigures* heading = nullptr;  // the last heading met, not yet printed
    const AccountFigures* printed = nullptr;  // the heading printed, whose subtotal is open
    RowFigures headingTotal;
    bool any = false;
    // A heading's subtotal that is the section's total as well (the one
    // heading over all its accounts) is left out again at the end.
    int headings = 0;
    bool outsideHeading = false;
    std::size_t lastSubtotal = 0;
    auto closeHeading = [&] {
      if (printed) {
        lastSubtotal = report_.rows.size();
        AddFigures(RowStyle::Subtotal, "", "Total " + printed->description, headingTotal);
      }
      printed = nullptr;
      headingTotal = RowFigures{};
    };
    for (const AccountFigures& a : accounts_) {
      if (a.heading) {
        if (!OnStatementSide(a)) continue;
        closeHeading();
        heading = &a;
        continue;
      }
      if (a.section != section) {
        // An account of another section ends the heading's reach here.
        if (OnIncomeStatement(a.section) == (kind_ == StatementKind::IncomeStatement)) {
          closeHeading();
          heading = nullptr;
        }
        continue;
      }
      const RowFigures f = ShownFigures(a);
      if (f == RowFigures{}) continue;
      // A section that does not open with a heading of the chart opens
      // with its own title.
      if (!any && !heading) report_.AddRow(RowStyle::Group).cells[1] = ReportCell::Text(title);
      if (heading) {
        ReportRow& row = report_.AddRow(RowStyle::Group);
        row.cells[1] = ReportCell::Text(heading->description);
        printed = heading;
        heading = nullptr;
        ++headings;
      }
      outsideHeading = outsideHeading || !printed;
      AddFigures(RowStyle::Detail, PrintedText(a.number), a.description, f);
      headingTotal.Add(f);
      total.Add(f);
      any = true;
    }
    closeHeading();
    if (headings == 1 && !outsideHeading && !extra && lastSubtotal + 1 == report_.rows.size())
      report_.rows.pop_back();
    if (extra) {
      if (!any) report_.AddRow(RowStyle::Group).cells[1] = ReportCell::Text(title);
      AddFigures(RowStyle::Detail, "", extraText, *extra);
      total.Add(*extra);
      any = true;
    }
    if (any || always) AddFigures(RowStyle::Subtotal, "", "Total " + title, total);
    return total;
  }

  void AddFigures(RowStyle style, const std::string& account, const std::string& text, const RowFigures& f) {
    using T = FigureColumn::Type;
    ReportRow& row = report_.AddRow(style);
    if (!account.empty()) row.cells[0] = ReportCell::Text(account);
    row.cells[1] = ReportCell::Text(text);
    for (std::size_t i = 0; i < figures_.size(); ++i) {
      const FigureColumn& c = figures_[i];
      if (!c.available) continue;
      ReportCell& cell = row.cells[i + 2];
      const MoneyCents mine = f.shown[c.measure];
      switch (c.type) {
        case T::Figure: cell = ReportCell::Money(mine); break;
        case T::PercentOfIncome: cell = ReportCell::Text(PercentText(mine, incomeBase_[c.measure])); break;
        case T::Difference: cell = ReportCell::Money(TotalSum(mine, -f.shown[c.compared])); break;
        case T::Change:
          cell = ReportCell::Text(PercentText(TotalSum(mine, -f.shown[c.compared]), std::llabs(f.shown[c.compared])));
          break;
      }
    }
  }

  bool OnStatementSide(const AccountFigures& a) const {
    return OnIncomeStatement(a.section) == (kind_ == StatementKind::IncomeStatement);
  }

  bool HasSection(Section s) const {
    return std::any_of(accounts_.begin(), accounts_.end(),
                       [&](const AccountFigures& a) { return !a.heading && a.section == s && ShownFigures(a) != RowFigures{}; });
  }

  // Net income per measure: income less expenses, the other accounts
  // credit-positive.
  RowFigures NetIncome() const {
    RowFigures net;
    for (const AccountFigures& a : accounts_) {
      if (a.heading || !OnIncomeStatement(a.section)) continue;
      RowFigures f = ShownFigures(a);
      if (a.section == Section::Expenses) net.Subtract(f);
      else net.Add(f);
    }
    return net;
  }

  Report BalanceSheet() {
    const bool kinds = ChartHasKinds(*books_.period);
    // The year's net income so far: the income-statement accounts' balances.
    RowFigures earnings;
    const RowFigures net = NetIncome();
    for (int s = 0; s < kSources; ++s) {
      earnings.shown[Measure(s, false)] = net.shown[Measure(s, true)];
      earnings.shown[Measure(s, true)] = net.shown[Measure(s, true)];
    }
    RowFigures assetSide, otherSide;
    if (kinds) {
      assetSide.Add(AddSection(Section::Assets, "Assets", true));
      report_.rows.back().style = RowStyle::Total;  // one side of the balance, as the other
      otherSide.Add(AddSection(Section::Liabilities, "Liabilities", true));
      otherSide.Add(AddSection(Section::Equity, "Equity", true, &earnings, "Current year earnings"));
      AddFigures(RowStyle::Total, "", "Total Liabilities and Equity", otherSide);
      if (HasSection(Section::OtherBalance)) assetSide.Add(AddSection(Section::OtherBalance, "Other Accounts", false));
    } else {
      assetSide.Add(AddSection(Section::OtherBalance, "Balance Sheet Accounts", true));
      report_.rows.back().style = RowStyle::Total;
      otherSide.Add(AddSection(Section::Equity, "Equity", true, &earnings, "Current year earnings"));
      AddFigures(RowStyle::Total, "", "Total Liabilities and Equity", otherSide);
    }
    RowFigures difference = assetSide;
    difference.Subtract(otherSide);
    bool off = false;
    for (const FigureColumn& c : figures_)
      off = off || (c.available && c.type == FigureColumn::Type::Figure && difference.shown[c.measure] != 0);
    if (off) {
      ReportRow& row = report_.AddRow(RowStyle::Note);
      row.cells[1] = ReportCell::Text("Assets do not equal liabilities and equity; difference");
      for (std::size_t i = 0; i < figures_.size(); ++i)
        if (figures_[i].available && figures_[i].type == FigureColumn::Type::Figure)
          row.cells[i + 2] = ReportCell::Money(difference.shown[figures_[i].measure]);
    }
    FitColumnToTexts(report_, 1);
    return std::move(report_);
  }

  Report IncomeStatement() {
    SetIncomeBase(accounts_);
    const bool kinds = ChartHasKinds(*books_.period);
    if (kinds) {
      AddSection(Section::Income, "Income", true);
      AddSection(Section::Expenses, "Expenses", true);
      if (HasSection(Section::OtherIncome)) AddSection(Section::OtherIncome, "Other Income and Expenses", false);
    } else {
      AddSection(Section::OtherIncome, "Income and Expenses", true);
    }
    AddFigures(RowStyle::Total, "", "Net Income", NetIncome());
    report_.chart = MonthlyChart();
    FitColumnToTexts(report_, 1);
    return std::move(report_);
  }

  // Income and expenses of each month of the fiscal year so far.
  ReportBarChart MonthlyChart() const {
    ReportBarChart chart;
    if (books_.fiscalYear.empty()) return chart;
    chart.title = "Income and expenses by month, fiscal year to " + ShownDate(books_.period->settings.periodEnd);
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (const StatementMonth& month : books_.fiscalYear) {
      ReportBar bar;
      const int m = month.periodEnd.size() >= 2 ? std::atoi(month.periodEnd.substr(0, 2).c_str()) : 0;
      bar.label = m >= 1 && m <= 12 ? kMonths[m - 1] : month.periodEnd;
      bar.available = month.books != nullptr;
      if (month.books) {
        const bool kinds = ChartHasKinds(*month.books);
        ForEachAccountOf(*month.books, [&](const ReadAccount& a) {
          if (!IsPostableCodes(a.codes)) return;
          const Section s = SectionOf(*month.books, kinds, a);
          if (s == Section::Income || (s == Section::OtherIncome && a.period < 0)) bar.income = TotalSum(bar.income, -a.period);
          else if (s == Section::Expenses || s == Section::OtherIncome) bar.expenses = TotalSum(bar.expenses, a.period);
        });
      }
      chart.bars.push_back(bar);
    }
    return chart;
  }

 private:
  StatementKind kind_;
  const StatementBooks& books_;
  Report report_;
  std::vector<FigureColumn> figures_;
  std::vector<AccountFigures> accounts_;
  std::array<MoneyCents, kMeasures> incomeBase_{};
};

}  // namespace

std::vector<std::string_view> StatementColumnNames() {
  return {"period", "ytd", "last-year", "last-ytd", "difference", "change", "percent"};
}

bool ParseStatementColumns(std::string_view list, StatementColumns& columns, std::string& error) {
  StatementColumns c;
  c.period = c.yearToDate = false;
  bool* flags[] = {&c.period, &c.yearToDate, &c.lastYear, &c.lastYearToDate, &c.difference, &c.change,
                   &c.percentOfIncome};
  const std::vector<std::string_view> names = StatementColumnNames();
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string name = TrimBlanks(list.substr(at, comma - at));
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
      error = "unknown column '" + name + "'; the columns are period, ytd, last-year, last-ytd, "
              "difference, change and percent";
      return false;
    }
    *flags[found - names.begin()] = true;
    at = comma + 1;
  }
  if (!c.period && !c.yearToDate && !c.lastYear && !c.lastYearToDate) {
    error = "choose at least one of the columns period, ytd, last-year and last-ytd";
    return false;
  }
  columns = c;
  return true;
}

std::string StatementColumnList(const StatementColumns& c) {
  const bool flags[] = {c.period, c.yearToDate, c.lastYear, c.lastYearToDate, c.difference, c.change,
                        c.percentOfIncome};
  const std::vector<std::string_view> names = StatementColumnNames();
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (flags[i]) (list += list.empty() ? "" : ",") += names[i];
  return list;
}

Report BalanceSheetReport(const StatementBooks& books, const StatementColumns& columns) {
  return StatementBuilder(StatementKind::BalanceSheet, books, columns).BalanceSheet();
}

Report IncomeStatementReport(const StatementBooks& books, const StatementColumns& columns) {
  return StatementBuilder(StatementKind::IncomeStatement, books, columns).IncomeStatement();
}

Report StatementReport(StatementKind kind, const StatementBooks& books, const StatementColumns& columns) {
  return kind == StatementKind::BalanceSheet ? BalanceSheetReport(books, columns) : IncomeStatementReport(books, columns);
}

std::string PeriodEndYearBefore(const std::string& mmddyy) {
  if (mmddyy.size() != 6 || !std::all_of(mmddyy.begin(), mmddyy.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "";
  const int month = std::atoi(mmddyy.substr(0, 2).c_str());
  const int year = (std::atoi(mmddyy.substr(4, 2).c_str()) + 99) % 100;
  if (month < 1 || month > 12) return "";
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = kDays[month - 1];
  if (month == 2 && (2000 + year) % 4 == 0) day = 29;  // two-digit years are 20yy
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", month, day, year);
  return text;
}

std::string PercentText(MoneyCents part, MoneyCents whole) {
  if (whole == 0 || part == kDamagedCents || whole == kDamagedCents) return "";
  // Tenths of a per cent, rounded half away from zero.
  const __int128 scaled = static_cast<__int128>(part) * 2000 / whole;
  const __int128 tenths = scaled >= 0 ? (scaled + 1) / 2 : (scaled - 1) / 2;
  const long long t = static_cast<long long>(tenths);
  const long long magnitude = t < 0 ? -t : t;
  return std::string(t < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10) + "%";
}
