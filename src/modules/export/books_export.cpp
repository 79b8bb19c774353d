#include "modules/export/books_export.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "ledger/account_kind.h"
#include "modules/csv/csv.h"
#include "modules/reports/reports.h"
#include "records/single_byte_text.h"
#include "store/journal_rules.h"

namespace {

// Stored single-byte text as UTF-8, control characters as blanks.
std::string Utf8Text(std::string_view stored) {
  std::string blanked(stored);
  for (char& c : blanked)
    if (!IsPrintableStoredByte(static_cast<std::uint8_t>(c))) c = ' ';
  return Utf8OfStored(blanked);
}

// A stored field as shown: NULs and controls as blanks, blanks at both
// ends removed, in UTF-8.
std::string ShownText(std::string_view stored) {
  std::string text = Utf8Text(PrintedText(stored));
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Replaces every character of `reserved` by "-" and runs of blanks by one
// blank (two blanks end an account name in the journal format).
std::string Tamed(std::string text, std::string_view reserved) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (reserved.find(c) != std::string_view::npos) c = '-';
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A set of ASCII characters, looked up in one step.
class AsciiSet {
 public:
  constexpr AsciiSet(std::string_view characters) {
    for (char c : characters) bits_[static_cast<unsigned char>(c) >> 6] |= 1ULL << (static_cast<unsigned char>(c) & 63);
  }
  constexpr bool Has(char c) const {
    const auto u = static_cast<unsigned char>(c);
    return u < 128 && (bits_[u >> 6] >> (u & 63) & 1) != 0;
  }

 private:
  std::uint64_t bits_[2] = {0, 0};
};

// Appends a stored field as ShownText gives it, each character of
// `escaped` (and a first character of `leading`) written as its fullwidth
// form, U+FF01 to U+FF5E for "!" to "~". No character of the files' code
// page has such a form, so a reader can take every fullwidth character
// back to the one it stands for. Blanks at both ends are dropped; blanks
// inside are kept, as stored.
void AppendEscaped(std::string& out, std::string_view stored, const AsciiSet& escaped,
                   const AsciiSet& leading = AsciiSet("")) {
  const std::size_t start = out.size();
  // The blanks that fill the field out are never copied.
  while (!stored.empty() && (stored.back() == ' ' || stored.back() == '\0')) stored.remove_suffix(1);
  for (char byte : stored) {
    auto b = static_cast<std::uint8_t>(byte);
    char c = byte;
    if (b >= 0x80) {
      std::string character = Utf8Text(std::string_view(&byte, 1));
      if (character != " ") {
        out += character;
        continue;
      }
      c = ' ';
    } else if (b < 0x20 || b == 0x7F) {
      c = ' ';
    }
    if (escaped.Has(c) || (out.size() == start && leading.Has(c))) {
      const char32_t wide = 0xFF01 + static_cast<char32_t>(c - '!');
      out += static_cast<char>(0xE0 | (wide >> 12));
      out += static_cast<char>(0x80 | ((wide >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (wide & 0x3F));
      continue;
    }
    if (c == ' ' && out.size() == start) continue;
    out += c;
  }
  while (out.size() > start && out.back() == ' ') out.pop_back();
}

const char* KindTitle(AccountKind kind) {
  switch (kind) {
    case AccountKind::Asset: return "Assets";
    case AccountKind::Liability: return "Liabilities";
    case AccountKind::Equity: return "Equity";
    case AccountKind::Income: return "Income";
    case AccountKind::Expense: return "Expenses";
    case AccountKind::Unknown: break;
  }
  return "Unknown";
}

void AppendAmount(std::string& out, MoneyCents cents) {
  unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  char text[32];
  char* end = text + sizeof text;
  char* p = end;
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = static_cast<char>('0' + magnitude / 10 % 10);
  *--p = '.';
  unsigned long long units = magnitude / 100;
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  if (cents < 0) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

std::string AmountText(MoneyCents cents) {
  std::string text;
  AppendAmount(text, cents);
  return text;
}

bool SameTransaction(const PostedLine& a, const PostedLine& b) {
  return a.Journal() == b.Journal() && a.Date() == b.Date() && a.Reference() == b.Reference();
}

int Digits2(std::string_view text, std::size_t at) {
  char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

int DaysInMonth(int month, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Characters the journal format gives a meaning to: ":" separates account
// levels, ";" starts a comment, brackets and parentheses mark virtual
// postings and the transaction code, "@" and "=" a price and an assertion,
// "|" the payee's note, tabs end a name.
constexpr std::string_view kReservedInAccount = ":;()[]@=|\"\t";
// In the transaction code a parenthesis would end it early.
constexpr AsciiSet kEscapedInCode("()");
// In the description ";" starts a comment (hledger takes it anywhere), "|"
// divides hledger's payee from its note, and a leading "*" or "!" is a
// status mark, a leading "(" opens a code.
constexpr AsciiSet kEscapedInDescription(";|");
constexpr AsciiSet kEscapedAtDescriptionStart("*!(");
// In a comment both readers take "NAME:" for a tag (ledger ":NAME:" as
// well) and "[DATE]" for the posting's date; a tag's value ends at ",".
constexpr AsciiSet kEscapedInComment(":[]");
constexpr AsciiSet kEscapedInTagValue(":[],");
constexpr AsciiSet kEscapedNowhere("");

constexpr const char* kOpeningAccount = "Equity:Opening Balances";
constexpr const char* kUnbalancedAccount = "Equity:Unbalanced";

}  // namespace

std::string IsoDate(std::string_view mmddyy) {
  if (mmddyy.size() < 6) return "";
  int month = Digits2(mmddyy, 0), day = Digits2(mmddyy, 2), yy = Digits2(mmddyy, 4);
  if (month < 1 || month > 12 || day < 1 || yy < 0) return "";
  int year = yy < 50 ? 2000 + yy : 1900 + yy;
  if (day > DaysInMonth(month, year)) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string LedgerAccountName(const ClientBooks& books, std::string_view accountKey6) {
  std::string key(accountKey6);
  const BookAccount* account = books.FindAccount(key);
  std::string number = ShownText(key);
  AccountKind kind = account ? KindOfCodes(account->record.accountCodes) : AccountKind::Unknown;
  std::string name = number;
  if (account) {
    std::string description = ShownText(account->record.description);
    if (!description.empty()) name += " " + description;
  }
  if (name.empty()) name = "(blank)";
  return std::string(KindTitle(kind)) + ":" + Tamed(name, kReservedInAccount);
}

namespace {

// The CSV rows of the period's lines, each after period when it is given.
std::string LinesCsvRows(const ClientBooks& books, const std::string& period) {
  std::string out;
  out.reserve(books.lines.size() * 80);
  for (std::size_t i = 0; i < books.lines.size(); ++i) {
    const PostedLine& line = books.lines[i];
    std::string date = IsoDate(line.Date());
    std::vector<std::string> row{std::to_string(i + 1), ShownText(line.Journal()), date.empty() ? ShownText(line.Date()) : date,
                                 ShownText(line.Reference()), ShownText(line.Description()), ShownText(line.Account()),
                                 AmountText(line.Cents())};
    if (!period.empty()) row.insert(row.begin(), period);
    out += CsvLine(row);
  }
  return out;
}

}  // namespace

namespace {

// A change of balances at one date: the opening balances, the step from one
// period's end to the next one's balance forward, a period's stored totals
// beyond its lines. Keys are the accounts' 6-character keys.
struct BalanceStep {
  std::string key;
  MoneyCents cents = 0;
};

// A journal being written: the accounts it names, declared in the order
// the charts give them, then the transactions.
class JournalWriter {
 public:
  // Names the accounts of the chart, in its order; an account named
  // already keeps its name (the latest chart's is given first).
  void DeclareChart(const ClientBooks& books) {
    for (const BookAccount& account : books.accounts) {
      // A key the index holds twice names the account it finds first.
      auto [it, added] = names_.emplace(account.number, LedgerAccountName(books, account.number));
      if (added) declared_.push_back(it->second);
    }
  }

  void Reserve(std::size_t lines, std::size_t accounts) { body_.reserve(lines * 110 + accounts * 90 + 256); }

  // One transaction of the steps; their sum, when not zero, is taken from
  // the opening balances account. Nothing when there are none.
  void AppendSteps(const ClientBooks& books, const std::string& date, const std::string& description,
                   const std::vector<std::string>& comments, const std::vector<BalanceStep>& steps) {
    if (steps.empty()) return;
    body_ += date + " " + description + "\n";
    for (const std::string& comment : comments) body_ += "    ; " + comment + "\n";
    MoneyCents sum = 0;
    for (const BalanceStep& step : steps) {
      sum += step.cents;
      body_ += "    " + NameOf(books, step.key) + "  " + AmountText(step.cents) + "\n";
    }
    if (sum != 0) {
      body_ += std::string("    ") + kOpeningAccount + "  " + AmountText(-sum) + "\n";
      openingDeclared_ = true;
    }
    body_ += "\n";
  }

  // The period's lines in record order. With firstDay and lastDay a line
  // dated outside them (a prior-period adjustment) is written at the
  // nearer of the two, its own date kept in its stored-date tag, so that
  // it counts in the period that holds it.
  void AppendLines(const ClientBooks& books, const std::string& firstDay, const std::string& lastDay = "") {
    const std::vector<PostedLine>& lines = books.lines;
    for (std::size_t first = 0; first < lines.size();) {
      // A transaction is a run of lines with the same journal code, date and
      // reference that ends where the sum of its postings returns to zero:
      // rows of a statement on one day without a reference stay apart.
      std::size_t end = first;
      bool realLines = false;
      MoneyCents running = 0;
      while (end < lines.size() && SameTransaction(lines[first], lines[end])) {
        const PostedLine& line = lines[end++];
        if (StartsWithMemoMark(line.Account())) continue;
        realLines = true;
        running += line.Cents();
        if (running == 0) break;
      }
      const PostedLine& head = lines[first];
      std::string date = IsoDate(head.Date());

      if (!realLines) {  // memo lines alone: comments between transactions
        for (std::size_t i = first; i < end; ++i) {
          body_ += "; ";
          if (!date.empty()) body_ += date + " ";
          AppendEscaped(body_, lines[i].Description(), kEscapedInComment);
          while (!body_.empty() && body_.back() == ' ') body_.pop_back();
          body_ += '\n';
        }
        body_ += "\n";
        first = end;
        continue;
      }

      bool moved = date.empty();
      std::string written = date.empty() ? firstDay : date;
      if (!lastDay.empty() && !date.empty() && (date < firstDay || date > lastDay)) {
        written = date < firstDay ? firstDay : lastDay;
        moved = true;
      }
      body_ += written;
      body_ += " (";
      std::size_t code = body_.size();
      AppendEscaped(body_, head.Reference(), kEscapedInCode);
      if (body_.size() == code) body_.resize(code - 2);
      else body_ += ')';
      body_ += ' ';
      std::size_t description = body_.size();
      AppendEscaped(body_, head.Description(), kEscapedInDescription, kEscapedAtDescriptionStart);
      if (body_.size() == description) body_.pop_back();
      body_ += '\n';
      std::size_t journal = body_.size();
      body_ += "    ; journal: ";
      std::size_t journalText = body_.size();
      AppendEscaped(body_, head.Journal(), kEscapedInTagValue);
      if (body_.size() == journalText) body_.resize(journal);
      else body_ += '\n';
      if (moved) {
        body_ += "    ; stored-date: ";
        AppendEscaped(body_, head.Date(), kEscapedInTagValue);
        body_ += "\n";
      }
      MoneyCents sum = 0;
      for (std::size_t i = first; i < end; ++i) {
        const PostedLine& line = lines[i];
        if (StartsWithMemoMark(line.Account())) {
          body_ += "    ; ";
          std::size_t before = body_.size();
          AppendEscaped(body_, line.Description(), kEscapedInComment);
          if (body_.size() == before) body_.pop_back();
          body_ += '\n';
          continue;
        }
        sum += line.Cents();
        body_ += "    ";
        body_ += NameOf(books, LineAccountKey(line));
        body_ += "  ";
        AppendAmount(body_, line.Cents());
        body_ += "  ; ";
        std::size_t before = body_.size();
        AppendEscaped(body_, line.Description(), kEscapedInComment);
        if (body_.size() == before) body_.resize(before - 4);
        body_ += '\n';
      }
      if (sum != 0) {
        body_ += std::string("    ") + kUnbalancedAccount + "  " + AmountText(-sum) + "\n";
        unbalancedDeclared_ = true;
      }
      body_ += "\n";
      first = end;
    }
  }

  // The whole journal: the heading comment, the declarations (once the
  // transactions have told which accounts they name), the transactions.
  std::string Finish(const std::string& clientName, const std::string& what) {
    std::string head = "; ";
    AppendEscaped(head, clientName, kEscapedNowhere);
    head += ", " + what + "\n\n";
    // The amounts carry no commodity; it is declared with the format they
    // are written in, and so are the tags the transactions carry.
    head += "commodity 1000.00\ntag journal\ntag stored-date\n";
    if (openingDeclared_) declared_.push_back(kOpeningAccount);
    if (unbalancedDeclared_) declared_.push_back(kUnbalancedAccount);
    for (const std::string& name : declared_) head += "account " + name + "\n";
    head += "\n";
    body_.insert(0, head);
    return std::move(body_);
  }

 private:
  const std::string& NameOf(const ClientBooks& books, const std::string& key) {
    auto it = names_.find(key);
    if (it == names_.end()) {
      it = names_.emplace(key, LedgerAccountName(books, key)).first;
      declared_.push_back(it->second);
    }
    return it->second;
  }

  std::unordered_map<std::string, std::string> names_;  // by the line's account key
  std::vector<std::string> declared_;
  std::string body_;
  bool openingDeclared_ = false, unbalancedDeclared_ = false;
};

std::string FirstDayOf(const ClientBooks& books) {
  const std::string periodEnd = IsoDate(books.settings.periodEnd);
  return periodEnd.empty() ? "2000-01-01" : periodEnd.substr(0, 8) + "01";
}

std::vector<BalanceStep> OpeningSteps(const ClientBooks& books) {
  std::vector<BalanceStep> steps;
  for (const BookAccount& account : books.accounts)
    if (MoneyCents forward = books.CountedBalanceForward(account); forward != 0) steps.push_back({account.number, forward});
  return steps;
}

// The balances of a run of periods as one history: what every account
// holds, carried from each period to the next, and the steps that make
// each period start at its balance forward and end at its trial balance.
struct PeriodSteps {
  std::vector<BalanceStep> forward;  // before the period's lines
  std::vector<BalanceStep> totals;   // after them: the stored totals beyond the lines
};

class BalanceHistory {
 public:
  PeriodSteps Next(const ClientBooks& books) {
    PeriodSteps steps;
    // The balance forward as the period counts it (zero for an income
    // account in the first period of a fiscal year), against what the
    // periods before left; an account the chart no longer has ends at zero.
    std::unordered_map<std::string, bool> inChart;
    for (const BookAccount& account : books.accounts) {
      if (!inChart.emplace(account.number, true).second) continue;
      Step(steps.forward, account.number, books.CountedBalanceForward(account));
    }
    std::vector<std::string> gone;
    for (const auto& [key, cents] : held_)
      if (cents != 0 && !inChart.count(key)) gone.push_back(key);
    std::sort(gone.begin(), gone.end());
    for (const std::string& key : gone) Step(steps.forward, key, 0);
    for (const PostedLine& line : books.lines)
      if (!StartsWithMemoMark(line.Account())) held_[LineAccountKey(line)] += line.Cents();
    // The trial balance reads the chart's stored totals: where they differ
    // from the lines, the difference is the period's own.
    inChart.clear();
    for (const BookAccount& account : books.accounts)
      if (inChart.emplace(account.number, true).second) Step(steps.totals, account.number, books.Balance(account));
    return steps;
  }

 private:
  void Step(std::vector<BalanceStep>& steps, const std::string& key, MoneyCents target) {
    MoneyCents& held = held_[key];
    if (target != held) steps.push_back({key, target - held});
    held = target;
  }

  std::unordered_map<std::string, MoneyCents> held_;
};

// Whether the period follows the one before it directly.
bool FollowsDirectly(const ClientBooks& before, const ClientBooks& period) {
  const std::string a = IsoDate(before.settings.periodEnd), b = IsoDate(period.settings.periodEnd);
  if (a.empty() || b.empty()) return false;
  const int months = (std::stoi(b.substr(0, 4)) * 12 + std::stoi(b.substr(5, 2))) -
                     (std::stoi(a.substr(0, 4)) * 12 + std::stoi(a.substr(5, 2)));
  return months == 1;
}

}  // namespace

std::string LedgerJournalText(const ClientBooks& books) {
  JournalWriter writer;
  writer.DeclareChart(books);
  writer.Reserve(books.lines.size(), books.accounts.size());
  writer.AppendSteps(books, FirstDayOf(books), "Opening balances", {}, OpeningSteps(books));
  writer.AppendLines(books, FirstDayOf(books));
  return writer.Finish(books.clientName, "the period ending " + ShownDate(books.settings.periodEnd));
}

std::string AllPeriodsLedgerJournalText(const std::vector<ClientBooks>& periods) {
  if (periods.empty()) return "";
  JournalWriter writer;
  std::size_t lines = 0, accounts = 0;
  for (auto books = periods.rbegin(); books != periods.rend(); ++books) {
    writer.DeclareChart(*books);
    lines += books->lines.size();
    accounts += books->accounts.size();
  }
  writer.Reserve(lines, accounts);
  BalanceHistory history;
  for (std::size_t p = 0; p < periods.size(); ++p) {
    const ClientBooks& books = periods[p];
    const std::string firstDay = FirstDayOf(books), lastDay = IsoDate(books.settings.periodEnd);
    PeriodSteps steps = history.Next(books);
    if (p == 0) {
      writer.AppendSteps(books, firstDay, "Opening balances", {}, steps.forward);
    } else {
      std::vector<std::string> comments;
      const bool yearStart = books.settings.periodInYear == 1;
      if (!FollowsDirectly(periods[p - 1], books))
        comments.push_back("the periods after " + ShownDate(periods[p - 1].settings.periodEnd) + " up to this one are not kept");
      if (yearStart)
        comments.push_back("the fiscal year starts: income statement accounts start from zero");
      writer.AppendSteps(books, firstDay, yearStart ? "Year-end close and balance forward" : "Balance forward",
                         comments, steps.forward);
    }
    writer.AppendLines(books, firstDay, lastDay.empty() ? firstDay : lastDay);
    writer.AppendSteps(books, lastDay.empty() ? firstDay : lastDay, "Period totals not in the lines",
                       {"the chart's stored totals for the period differ from its lines"}, steps.totals);
  }
  return writer.Finish(periods.back().clientName, "the periods ending " + ShownDate(periods.front().settings.periodEnd) +
                                                      " to " + ShownDate(periods.back().settings.periodEnd));
}

std::string AllPeriodsCsvText(const std::vector<ClientBooks>& periods) {
  std::string out = CsvLine({"period", "record", "journal", "date", "reference", "description", "account", "amount"});
  BalanceHistory history;
  for (std::size_t p = 0; p < periods.size(); ++p) {
    const ClientBooks& books = periods[p];
    const std::string period = IsoDate(books.settings.periodEnd);
    const std::string shownPeriod = period.empty() ? ShownText(books.settings.periodEnd) : period;
    PeriodSteps steps = history.Next(books);
    auto stepRows = [&](const std::vector<BalanceStep>& list, const std::string& date, const std::string& description) {
      for (const BalanceStep& step : list)
        out += CsvLine({shownPeriod, "", "", date, "", description, ShownText(step.key), AmountText(step.cents)});
    };
    stepRows(steps.forward, FirstDayOf(books), p == 0 ? "Opening balances" : "Balance forward");
    out += LinesCsvRows(books, shownPeriod);
    stepRows(steps.totals, period.empty() ? FirstDayOf(books) : period, "Period totals not in the lines");
  }
  return out;
}

std::string LinesCsvText(const ClientBooks& books) {
  return CsvLine({"record", "journal", "date", "reference", "description", "account", "amount"}) + LinesCsvRows(books, "");
}
