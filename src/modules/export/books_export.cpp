#include "modules/export/books_export.h"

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

std::string LedgerJournalText(const ClientBooks& books) {
  const std::string periodEnd = IsoDate(books.settings.periodEnd);
  const std::string firstDay = periodEnd.empty() ? "2000-01-01" : periodEnd.substr(0, 8) + "01";

  // Every account a posting names is declared, in the chart's order, then
  // those the chart lacks as they come.
  std::vector<std::string> declared;
  declared.reserve(books.accounts.size() + 4);
  std::unordered_map<std::string, std::string> names;  // by the line's account key
  for (const BookAccount& account : books.accounts) {
    // A key the index holds twice names the account it finds first.
    auto [it, added] = names.emplace(account.number, LedgerAccountName(books, account.number));
    if (added) declared.push_back(it->second);
  }
  bool openingDeclared = false, unbalancedDeclared = false;

  std::string body;
  body.reserve(books.lines.size() * 110 + books.accounts.size() * 90 + 256);
  MoneyCents openingSum = 0;
  std::string opening;
  for (const BookAccount& account : books.accounts) {
    MoneyCents forward = books.CountedBalanceForward(account);
    if (forward == 0) continue;
    openingSum += forward;
    opening += "    " + names[account.number] + "  " + AmountText(forward) + "\n";
  }
  if (!opening.empty()) {
    body += firstDay + " Opening balances\n" + opening;
    if (openingSum != 0) {
      body += std::string("    ") + kOpeningAccount + "  " + AmountText(-openingSum) + "\n";
      openingDeclared = true;
    }
    body += "\n";
  }

  auto appendAccount = [&](const PostedLine& line) {
    std::string key = LineAccountKey(line);
    auto it = names.find(key);
    if (it == names.end()) {
      it = names.emplace(key, LedgerAccountName(books, key)).first;
      declared.push_back(it->second);
    }
    body += it->second;
  };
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
        body += "; ";
        if (!date.empty()) body += date + " ";
        AppendEscaped(body, lines[i].Description(), kEscapedInComment);
        while (!body.empty() && body.back() == ' ') body.pop_back();
        body += '\n';
      }
      body += "\n";
      first = end;
      continue;
    }

    body += date.empty() ? firstDay : date;
    body += " (";
    std::size_t code = body.size();
    AppendEscaped(body, head.Reference(), kEscapedInCode);
    if (body.size() == code) body.resize(code - 2);
    else body += ')';
    body += ' ';
    std::size_t description = body.size();
    AppendEscaped(body, head.Description(), kEscapedInDescription, kEscapedAtDescriptionStart);
    if (body.size() == description) body.pop_back();
    body += '\n';
    std::size_t journal = body.size();
    body += "    ; journal: ";
    std::size_t journalText = body.size();
    AppendEscaped(body, head.Journal(), kEscapedInTagValue);
    if (body.size() == journalText) body.resize(journal);
    else body += '\n';
    if (date.empty()) {
      body += "    ; stored-date: ";
      AppendEscaped(body, head.Date(), kEscapedInTagValue);
      body += "\n";
    }
    MoneyCents sum = 0;
    for (std::size_t i = first; i < end; ++i) {
      const PostedLine& line = lines[i];
      if (StartsWithMemoMark(line.Account())) {
        body += "    ; ";
        std::size_t before = body.size();
        AppendEscaped(body, line.Description(), kEscapedInComment);
        if (body.size() == before) body.pop_back();
        body += '\n';
        continue;
      }
      sum += line.Cents();
      body += "    ";
      appendAccount(line);
      body += "  ";
      AppendAmount(body, line.Cents());
      body += "  ; ";
      std::size_t before = body.size();
      AppendEscaped(body, line.Description(), kEscapedInComment);
      if (body.size() == before) body.resize(before - 4);
      body += '\n';
    }
    if (sum != 0) {
      body += std::string("    ") + kUnbalancedAccount + "  " + AmountText(-sum) + "\n";
      unbalancedDeclared = true;
    }
    body += "\n";
    first = end;
  }

  // The heading goes before the transactions once they have told which
  // accounts they name.
  std::string head = "; ";
  AppendEscaped(head, books.clientName, kEscapedNowhere);
  head += ", the period ending " + ShownDate(books.settings.periodEnd) + "\n\n";
  // The amounts carry no commodity; it is declared with the format they
  // are written in, and so are the tags the transactions carry.
  head += "commodity 1000.00\ntag journal\ntag stored-date\n";
  if (openingDeclared) declared.push_back(kOpeningAccount);
  if (unbalancedDeclared) declared.push_back(kUnbalancedAccount);
  for (const std::string& name : declared) head += "account " + name + "\n";
  head += "\n";
  body.insert(0, head);
  return body;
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
