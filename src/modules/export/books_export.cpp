#include "modules/export/books_export.h"

#include <cstdio>
#include <unordered_map>

#include "ledger/account_kind.h"
#include "modules/csv/csv.h"
#include "modules/reports/reports.h"
#include "records/single_byte_text.h"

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

// Appends a stored field as ShownText and Tamed would give it, without
// the copies: the export's lines are mostly made of these.
void AppendShown(std::string& out, std::string_view stored, std::string_view reserved) {
  std::size_t start = out.size();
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
    if (reserved.find(c) != std::string_view::npos) c = '-';
    if (c == ' ' && (out.size() == start || out.back() == ' ')) continue;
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

bool IsMemoLine(const PostedLine& line) {
  std::string_view account = line.Account();
  return !account.empty() && account.front() == '*';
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
constexpr std::string_view kReservedInCode = "()";
constexpr std::string_view kReservedInDescription = ";\t";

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

std::string LedgerJournalText(const ClientBooks& books) {
  std::string out;
  out.reserve(books.lines.size() * 110 + books.accounts.size() * 60 + 256);
  const std::string periodEnd = IsoDate(books.settings.periodEnd);
  const std::string firstDay = periodEnd.empty() ? "2000-01-01" : periodEnd.substr(0, 8) + "01";
  out += "; " + Tamed(ShownText(books.clientName), "") + ", the period ending " + ShownDate(books.settings.periodEnd) + "\n\n";

  MoneyCents openingSum = 0;
  std::string opening;
  for (const BookAccount& account : books.accounts) {
    MoneyCents forward = books.CountedBalanceForward(account);
    if (forward == 0) continue;
    openingSum += forward;
    opening += "    " + LedgerAccountName(books, account.number) + "  " + AmountText(forward) + "\n";
  }
  if (!opening.empty()) {
    out += firstDay + " Opening balances\n" + opening;
    if (openingSum != 0) out += "    Equity:Opening Balances  " + AmountText(-openingSum) + "\n";
    out += "\n";
  }

  // Each account's name is made once.
  std::unordered_map<std::string, std::string> names;
  auto appendAccount = [&](const PostedLine& line) {
    std::string key = LineAccountKey(line);
    auto it = names.find(key);
    if (it == names.end()) it = names.emplace(key, LedgerAccountName(books, key)).first;
    out += it->second;
  };
  const std::vector<PostedLine>& lines = books.lines;
  for (std::size_t first = 0; first < lines.size();) {
    std::size_t end = first + 1;
    while (end < lines.size() && SameTransaction(lines[first], lines[end])) ++end;
    const PostedLine& head = lines[first];
    std::string date = IsoDate(head.Date());
    bool realLines = false;
    for (std::size_t i = first; i < end; ++i) realLines = realLines || !IsMemoLine(lines[i]);

    if (!realLines) {  // memo lines alone: comments between transactions
      for (std::size_t i = first; i < end; ++i) {
        out += "; ";
        if (!date.empty()) out += date + " ";
        AppendShown(out, lines[i].Description(), "");
        out += '\n';
      }
      out += "\n";
      first = end;
      continue;
    }

    out += date.empty() ? firstDay : date;
    out += " (";
    std::size_t code = out.size();
    AppendShown(out, head.Reference(), kReservedInCode);
    if (out.size() == code) out.resize(code - 2);
    else out += ')';
    out += ' ';
    std::size_t description = out.size();
    AppendShown(out, head.Description(), kReservedInDescription);
    // A leading "*" or "!" would be read as the transaction's status.
    if (out.size() == description) out.pop_back();
    else if (out[description] == '*' || out[description] == '!') out[description] = '-';
    out += '\n';
    std::size_t journal = out.size();
    out += "    ; journal: ";
    std::size_t journalText = out.size();
    AppendShown(out, head.Journal(), ",");
    if (out.size() == journalText) out.resize(journal);
    else out += '\n';
    if (date.empty()) out += "    ; stored date: " + Tamed(ShownText(head.Date()), "") + "\n";
    MoneyCents sum = 0;
    for (std::size_t i = first; i < end; ++i) {
      const PostedLine& line = lines[i];
      if (IsMemoLine(line)) {
        out += "    ; ";
        AppendShown(out, line.Description(), "");
        out += '\n';
        continue;
      }
      sum += line.Cents();
      out += "    ";
      appendAccount(line);
      out += "  ";
      AppendAmount(out, line.Cents());
      out += "  ; ";
      std::size_t before = out.size();
      AppendShown(out, line.Description(), "");
      if (out.size() == before) out.resize(before - 4);
      out += '\n';
    }
    if (sum != 0) out += "    Equity:Unbalanced  " + AmountText(-sum) + "\n";
    out += "\n";
    first = end;
  }
  return out;
}

std::string LinesCsvText(const ClientBooks& books) {
  std::string out = CsvLine({"record", "journal", "date", "reference", "description", "account", "amount"});
  out.reserve(books.lines.size() * 80 + out.size());
  for (std::size_t i = 0; i < books.lines.size(); ++i) {
    const PostedLine& line = books.lines[i];
    std::string date = IsoDate(line.Date());
    out += CsvLine({std::to_string(i + 1), ShownText(line.Journal()), date.empty() ? ShownText(line.Date()) : date,
                    ShownText(line.Reference()), ShownText(line.Description()), ShownText(line.Account()),
                    AmountText(line.Cents())});
  }
  return out;
}
