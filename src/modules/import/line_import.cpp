#include "modules/import/line_import.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "ledger/all_or_nothing.h"
#include "ledger/chart.h"
#include "ledger/payee_customer_lookup.h"
#include "ledger/post_transaction.h"
#include "modules/csv/csv.h"
#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/single_byte_text.h"
#include "session/start_up.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "store/journal_rules.h"

namespace {

// The longest description the entry line takes.
constexpr std::size_t kMaxDescription = 254;
constexpr std::size_t kDescriptionWidth = 25;
constexpr std::size_t kReferenceWidth = 5;
constexpr std::size_t kAccountWidth = 6;

// A text of the client's files in quotes, for a message (messages are
// UTF-8).
std::string Quoted(std::string_view stored) { return "\"" + Utf8OfStored(stored) + "\""; }

// Control characters are stored as blanks, as posting stores them.
std::string Cleaned(std::string text) {
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return TrimBlanks(text);
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  const std::string h = ToUpperAscii(haystack), n = ToUpperAscii(needle);
  return h.find(n) != std::string::npos;
}

// The columns of the map as numbers from 0, resolved against the header.
struct ColumnIndex {
  int date = -1, reference = -1, description = -1, amount = -1, debit = -1, credit = -1, account = -1;
};

int FindHeader(const std::vector<std::string>& header, const std::string& name) {
  const std::string wanted = ToUpperAscii(TrimBlanks(name));
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string text = ToUpperAscii(TrimBlanks(header[i]));
    if (text == wanted) return static_cast<int>(i);
  }
  return -1;
}

// One journal line a row makes.
struct PlannedLine {
  std::string account;  // as the entry line holds it after the account check
  MoneyCents cents = 0;
  std::string description;
};

struct PlannedRow {
  int line = 0;
  std::string date, reference;
  std::vector<PlannedLine> lines;
  int journalLines = 0;  // memo lines included
};

// What the account check of the entry line makes of an account text, kept
// per text: the chart does not change while the import holds the client.
struct AccountOutcome {
  bool accepted = false;
  std::string account;  // the text the line is posted with
  std::string reason;
};

class RowChecker {
 public:
  RowChecker(PostingSession& session, const ImportMap& map, const ColumnIndex& columns)
      : s_(session), map_(map), columns_(columns) {}

  // Checks one row; false with the reasons added to problems.
  bool Check(const CsvRecord& record, PlannedRow& row, std::vector<ImportProblem>& problems) {
    row = PlannedRow{};
    row.line = record.line;
    const std::size_t before = problems.size();
    auto refuse = [&](std::string reason) { problems.push_back({record.line, std::move(reason)}); };
    auto field = [&](int index, const ImportColumn& column, std::string& out) {
      if (index < 0) return true;
      if (static_cast<std::size_t>(index) >= record.fields.size()) {
        refuse("the row has no " + column.Shown() + " (it has " + std::to_string(record.fields.size()) +
               (record.fields.size() == 1 ? " column)." : " columns)."));
        return false;
      }
      std::string refused;
      if (!StoredOfUtf8(record.fields[static_cast<std::size_t>(index)], out, &refused)) {
        refuse("the " + column.Shown() + (refused.empty() ? " is not UTF-8 text."
                                                          : " holds the character " + refused +
                                                                ", which the client's files cannot hold."));
        return false;
      }
      out = TrimBlanks(out);
      return true;
    };

    std::string date, reference, description, amount, debit, credit, account;
    field(columns_.date, map_.date, date);
    field(columns_.reference, map_.reference, reference);
    field(columns_.description, map_.description, description);
    const bool amountRead = field(columns_.amount, map_.amount, amount) && field(columns_.debit, map_.debit, debit) &&
                            field(columns_.credit, map_.credit, credit);
    field(columns_.account, map_.account, account);
    if (problems.size() != before) return false;

    CheckDate(date, row, refuse);
    if (reference.size() > kReferenceWidth)
      refuse("the reference " + Quoted(reference) + " is longer than 5 characters.");
    row.reference = reference;

    MoneyCents cents = 0;
    if (amountRead) ReadAmount(amount, debit, credit, cents, refuse);

    description = TypedDescription(Cleaned(description));
    if (description.empty())
      refuse("the description is empty.");
    else if (description.size() > kMaxDescription)
      refuse("the description is longer than the 254 characters the entry line takes.");
    else
      CheckCodedDescription(description, refuse);

    const std::string offset = map_.BankMode() ? RuleAccount(description) : account;
    if (offset.empty()) {
      refuse(map_.BankMode() ? "no rule matches the description " + Quoted(description) + " and the map has no default."
                             : "the account is empty.");
    } else {
      const AccountOutcome& checked = CheckAccount(offset);
      if (!checked.accepted) refuse(checked.reason);
      if (problems.size() == before) {
        // A bank row's amount is the bank account's: its offsetting line
        // takes the other side.
        const MoneyCents own = map_.BankMode() ? -cents : cents;
        row.lines.push_back({checked.account, own, description});
        std::string rest = description;
        row.journalLines = static_cast<int>(SplitOffMemoPieces(rest).size()) + 1;
        if (map_.BankMode() && map_.balance) {
          // The balancing line carries the text the offsetting line kept
          // after its memo lines, so a long description is told once.
          const AccountOutcome& bank = CheckAccount(map_.bankAccount);
          row.lines.push_back({bank.account, cents, rest});
          ++row.journalLines;
        }
      }
    }
    return problems.size() == before;
  }

  // A bank map's accounts are checked once, before any row: the bank
  // account, every rule's and the default. Problems name the map's lines.
  std::vector<std::string> MapAccountProblems() {
    std::vector<std::string> problems;
    if (!map_.BankMode()) return problems;
    auto check = [&](const std::string& what, const std::string& account) {
      const AccountOutcome& checked = CheckAccount(account);
      if (!checked.accepted) problems.push_back(what + ": " + checked.reason);
    };
    check("the map's bank account", map_.bankAccount);
    for (const ImportRule& rule : map_.rules) check("the map's rule on line " + std::to_string(rule.line), rule.account);
    if (!map_.defaultAccount.empty()) check("the map's default", map_.defaultAccount);
    return problems;
  }

 private:
  template <class Refuse>
  void CheckDate(const std::string& text, PlannedRow& row, Refuse& refuse) {
    ImportDate date;
    if (!ReadImportDate(text, map_.dateFormat, date)) {
      refuse("the date " + Quoted(text) + " is not a date written " + map_.dateFormat + ".");
      return;
    }
    const std::string& end = s_.client.periodEnd;
    if (!InPeriod(date.year, date.month, date.day, end)) {
      refuse("the date " + Quoted(text) + " is outside the period " + ShownDate(PeriodFirstDay(end)) + " to " +
             ShownDate(end) + ".");
      return;
    }
    row.date = date.mmddyy;
  }

  static std::string ShownDate(const std::string& mmddyy) {
    return mmddyy.size() == 6 ? mmddyy.substr(0, 2) + "/" + mmddyy.substr(2, 2) + "/" + mmddyy.substr(4, 2) : "(none)";
  }

  template <class Refuse>
  void ReadAmount(const std::string& amount, const std::string& debit, const std::string& credit, MoneyCents& cents,
                  Refuse& refuse) {
    std::string reason;
    if (columns_.amount >= 0) {
      if (amount.empty()) {
        refuse("the amount is empty.");
        return;
      }
      if (!ReadImportAmount(amount, map_.decimalMark, cents, reason)) {
        refuse(reason);
        return;
      }
    } else {
      MoneyCents d = 0, c = 0;
      if (!debit.empty() && !ReadImportAmount(debit, map_.decimalMark, d, reason)) {
        refuse(reason);
        return;
      }
      if (!credit.empty() && !ReadImportAmount(credit, map_.decimalMark, c, reason)) {
        refuse(reason);
        return;
      }
      if (debit.empty() && credit.empty()) {
        refuse("both the debit and the credit are empty.");
        return;
      }
      const std::optional<MoneyCents> net = CheckedSum(d, -c);
      if (!net) {
        refuse("the debit less the credit is beyond the largest amount the books hold, " + MoneyLimitText() + ".");
        return;
      }
      cents = *net;
    }
    if (map_.negate) cents = -cents;
  }

  // Descriptions that open a question when typed: the entry line asks for
  // the payee's code, the employee's pay code or the customer's invoicing
  // code. A customer line is taken complete, with its invoicing code as the
  // last character, and completed with the customer's name as the entry
  // line completes it; the other two need the window.
  template <class Refuse>
  void CheckCodedDescription(std::string& description, Refuse& refuse) {
    if (description.size() > kDescriptionWidth) return;  // plain text, as typed
    const char first = description[0];
    if (first == '.' || first == '/') {
      refuse(std::string(first == '.' ? "a payee line" : "a payroll line") + " (a description starting with \"" +
             first + "\") asks for its code in the entry line; post it there.");
      return;
    }
    if (first != '$') return;
    if (map_.BankMode()) {
      refuse("a customer line (a description starting with \"$\") is posted from a spreadsheet with its own "
             "account column, not from a bank map.");
      return;
    }
    const std::string code = CustomerCodeOfLine(description);
    const char letter = ToUpperAscii(description.substr(description.size() - 1))[0];
    if (code.empty() || !IsInvoicingCode(letter) || description.size() < 3) {
      refuse("a customer line is written $CODE TEXT and ends in its invoicing code I, P, D or A.");
      return;
    }
    const CustomerLookup customer = FindCustomer(s_, code);
    if (!customer.found) {
      refuse("the customer " + Utf8OfStored(code) + " is not in the customer file (Invalid Customer).");
      return;
    }
    description = CompletedCustomerLine(description, customer.name, letter);
  }

  std::string RuleAccount(const std::string& description) const {
    for (const ImportRule& rule : map_.rules)
      if (ContainsNoCase(description, rule.text)) return rule.account;
    return map_.defaultAccount;
  }

  const AccountOutcome& CheckAccount(const std::string& text) {
    auto [it, added] = accounts_.try_emplace(text);
    if (!added) return it->second;
    AccountOutcome& out = it->second;
    if (text.size() > kAccountWidth) {
      out.reason = "the account " + Quoted(text) + " is longer than 6 characters.";
      return out;
    }
    if (ToUpperAscii(text) == "ADD") {
      out.reason = "the account ADD opens the chart maintenance in the entry line; it is no account.";
      return out;
    }
    const AccountCheck check = ValidateAccount(s_, text);
    if (check.status == 0) {
      out.accepted = true;
      out.account = check.resolutions.empty() ? text : check.resolvedAccount;
    } else if (check.nonPosting) {
      out.reason = "the account " + Utf8OfStored(TrimBlanks(check.resolutions.empty() ? text : check.resolvedAccount)) +
                   " is a heading that takes no postings (NON-POSTING ACCOUNT).";
    } else {
      out.reason = "the account " + Quoted(text) + " is not in the chart of accounts and is no synonym.";
    }
    return out;
  }

  PostingSession& s_;
  const ImportMap& map_;
  const ColumnIndex& columns_;
  std::map<std::string, AccountOutcome> accounts_;
};

// Resolves the map's columns; problems name the header line.
bool ResolveColumns(const ImportMap& map, const std::vector<std::string>* header, int headerLine, ColumnIndex& c,
                    std::vector<ImportProblem>& problems) {
  bool ok = true;
  auto resolve = [&](const ImportColumn& column, int& index, const char* what) {
    if (!column.Given()) return;
    if (column.number > 0) {
      index = column.number - 1;
      return;
    }
    index = header ? FindHeader(*header, column.name) : -1;
    if (index < 0) {
      problems.push_back({headerLine, "the map's " + std::string(what) + " column \"" + column.name + "\"" +
                                          " is not among the columns of the header line."});
      ok = false;
    }
  };
  resolve(map.date, c.date, "date");
  resolve(map.reference, c.reference, "reference");
  resolve(map.description, c.description, "description");
  resolve(map.amount, c.amount, "amount");
  resolve(map.debit, c.debit, "debit");
  resolve(map.credit, c.credit, "credit");
  resolve(map.account, c.account, "account");
  return ok;
}

// A journal line as the repeat check compares it: date, reference,
// account, amount and description as stored, NULs read as blanks and the
// account without blanks at either end. The texts keep their widths, so
// the key needs no separators.
std::string LineKey(std::string_view date, std::string_view reference, std::string_view account,
                    std::string_view description, MoneyCents cents) {
  std::string trimmed(account);
  std::string key = NulsToBlanks(date);
  key += FixedText(NulsToBlanks(reference), kReferenceWidth);
  key += FixedText(TrimNulsAndBlanks(trimmed), kAccountWidth);
  key += FixedText(NulsToBlanks(description), kDescriptionWidth);
  key += std::to_string(cents);
  return key;
}

std::string LineKey(const GlTranRecord& stored, MoneyCents cents) {
  return LineKey(stored.date, stored.reference, stored.account, stored.description, cents);
}

// The journal lines one planned line becomes once stored: the memo lines
// split off its description, then the line itself.
std::vector<std::string> StoredKeys(const PlannedRow& row, const PlannedLine& line) {
  std::string rest = line.description;
  std::vector<std::string> keys;
  for (const std::string& piece : SplitOffMemoPieces(rest))
    keys.push_back(LineKey(StoredLine("", row.date, row.reference, piece, "*", 0), 0));
  keys.push_back(LineKey(StoredLine("", row.date, row.reference, rest, line.account, line.cents), line.cents));
  return keys;
}

// The period's posted lines, each claimed by at most one row. A planned
// line is found at a posted line n with the same key whose memo lines are
// the k lines just above it, none of them claimed yet; above those there
// must be no further memo line of the same journal, date and reference,
// for that would make the posted description longer than the row's (a
// short row is no repeat of a long description that ends the same way).
class PostedLinesToClaim {
 public:
  explicit PostedLinesToClaim(const PostingSession& s) : s_(s) {
    const int count = std::min(s.recordCount, static_cast<int>(s.lines.size()));
    keys_.resize(static_cast<std::size_t>(count) + 1);
    claimed_.assign(static_cast<std::size_t>(count) + 1, false);
    for (int n = 1; n <= count; ++n) {
      const PostedLine& line = s.Line(n);
      keys_[static_cast<std::size_t>(n)] =
          LineKey(line.Date(), line.Reference(), line.Account(), line.Description(), line.Cents());
      buckets_[keys_[static_cast<std::size_t>(n)]].lines.push_back(n);
    }
  }

  // Claims the posted lines of every line of the row and returns the one
  // that holds its first line's account and amount; 0, claiming nothing,
  // when any of them is not found.
  int ClaimRow(const PlannedRow& row) {
    std::vector<std::pair<int, int>> taken;  // first and last line claimed
    for (const PlannedLine& line : row.lines) {
      const std::vector<std::string> keys = StoredKeys(row, line);
      const int n = Find(keys, IsMemoAccount(line.account));
      if (n == 0) {
        for (const auto& [from, to] : taken) Mark(from, to, false);
        return 0;
      }
      const int from = n - static_cast<int>(keys.size()) + 1;
      Mark(from, n, true);
      taken.emplace_back(from, n);
    }
    return taken.empty() ? 0 : taken.front().second;
  }

 private:
  struct Bucket {
    std::vector<int> lines;  // in record order
    std::size_t first = 0;   // the lines before it are claimed
  };

  int Find(const std::vector<std::string>& keys, bool memo) {
    auto it = buckets_.find(keys.back());
    if (it == buckets_.end()) return 0;
    Bucket& bucket = it->second;
    while (bucket.first < bucket.lines.size() && claimed_[static_cast<std::size_t>(bucket.lines[bucket.first])])
      ++bucket.first;
    const int pieces = static_cast<int>(keys.size()) - 1;
    for (std::size_t i = bucket.first; i < bucket.lines.size(); ++i) {
      const int n = bucket.lines[i];
      if (claimed_[static_cast<std::size_t>(n)] || n - pieces < 1) continue;
      bool found = true;
      for (int k = 0; k < pieces && found; ++k) {
        const int m = n - pieces + k;
        const auto at = static_cast<std::size_t>(m);
        found = !claimed_[at] && keys_[at] == keys[static_cast<std::size_t>(k)] && SameEntry(m, n);
      }
      // A memo row stands on its own: memo lines above it are other rows'.
      const int above = n - pieces - 1;
      if (found && !memo && above >= 1 && IsMemoAccount(s_.Line(above).Account()) && SameEntry(above, n)) found = false;
      if (found) return n;
    }
    return 0;
  }

  // Lines that one posting wrote: the same journal code, date and reference.
  bool SameEntry(int a, int b) const {
    const PostedLine& x = s_.Line(a);
    const PostedLine& y = s_.Line(b);
    return x.Journal() == y.Journal() && x.Date() == y.Date() &&
           NulsToBlanks(x.Reference()) == NulsToBlanks(y.Reference());
  }

  void Mark(int from, int to, bool claimed) {
    for (int m = from; m <= to; ++m) claimed_[static_cast<std::size_t>(m)] = claimed;
    if (claimed) return;
    // Lines given back may lie before a bucket's first unclaimed line.
    for (int m = from; m <= to; ++m) {
      Bucket& bucket = buckets_[keys_[static_cast<std::size_t>(m)]];
      bucket.first = 0;
    }
  }

  const PostingSession& s_;
  std::vector<std::string> keys_;  // by line number
  std::vector<bool> claimed_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace

std::string CheckImportJournal(std::string& journal) {
  if (journal.empty() || journal.size() > 4) return "the journal code is 1 to 4 characters.";
  for (char c : journal)
    if (c <= ' ' || c > '~') return "the journal code is plain text without blanks.";
  journal = StoredJournalCode(journal);
  return "";
}

bool ReadImportAmount(std::string_view text, char decimalMark, MoneyCents& cents, std::string& reason) {
  const char thousands = decimalMark == ',' ? '.' : ',';
  const std::string shown = Quoted(text);
  reason = "the amount " + shown + " is not an amount (such as -1234.56, 1,234.56 or (12.00)).";
  std::string_view t = text;
  bool negative = false, parentheses = false;
  if (!t.empty() && t.front() == '(' && t.back() == ')') {
    parentheses = negative = true;
    t = t.substr(1, t.size() - 2);
  }
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    if (parentheses) return false;
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (!t.empty() && t.front() == '$') t.remove_prefix(1);
  MoneyCents whole = 0;
  int digits = 0, decimals = 0;
  MoneyCents fraction = 0;
  bool point = false, lastWasDigit = false;
  // Thousands marks must stand between groups of three digits: "1,23" is a
  // figure written with the other decimal mark and would otherwise read a
  // hundred times too large.
  bool grouped = false;
  int groupDigits = 0;
  const auto groupEnds = [&] { return !grouped || groupDigits == 3; };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      if (point) {
        if (++decimals > 2) {
          reason = "the amount " + shown + " has more than two decimals.";
          return false;
        }
        fraction = fraction * 10 + (c - '0');
      } else {
        // Beyond 15 digits no figure of the books is meant: refused as too
        // large before the sum could leave 64 bits.
        if (++digits > 15) {
          reason = "the amount " + shown + " is beyond the largest amount the books hold, " + MoneyLimitText() + ".";
          return false;
        }
        whole = whole * 10 + (c - '0');
        ++groupDigits;
      }
      lastWasDigit = true;
    } else if (c == decimalMark && !point) {
      if (!groupEnds()) return false;
      point = true;
      lastWasDigit = false;
    } else if (c == thousands && !point && lastWasDigit && i + 1 < t.size() &&
               (grouped ? groupDigits == 3 : groupDigits <= 3)) {
      grouped = true;
      groupDigits = 0;
      lastWasDigit = false;
    } else {
      return false;
    }
  }
  if (digits + decimals == 0) return false;
  if (!point && !groupEnds()) return false;
  if (decimals == 1) fraction *= 10;
  MoneyCents value = whole * 100 + fraction;
  if (negative) value = -value;
  if (!InMoneyRange(value)) {
    reason = "the amount " + shown + " is beyond the largest amount the books hold, " + MoneyLimitText() + ".";
    return false;
  }
  cents = value;
  return true;
}

namespace {

// Where the rows begin and which columns the map's names are. False when
// the header lacks a column the map names.
bool ReadHeader(const ImportMap& map, const CsvText& csv, std::size_t& first, ColumnIndex& columns,
                std::vector<ImportProblem>& problems) {
  // The records past the lines to skip; the first of them may be the header.
  first = 0;
  while (first < csv.records.size() && csv.records[first].line <= map.skip) ++first;
  const std::vector<std::string>* header = nullptr;
  int headerLine = 0;
  if (map.header && first < csv.records.size()) {
    header = &csv.records[first].fields;
    headerLine = csv.records[first].line;
    ++first;
  }
  if (map.header && !header) problems.push_back({0, "the file has no header line."});
  return ResolveColumns(map, header, headerLine, columns, problems) && problems.empty();
}

// Every row from first on checked; the rows that pass, planned.
std::vector<PlannedRow> CheckRows(RowChecker& checker, const CsvText& csv, std::size_t first,
                                  std::vector<ImportProblem>& problems) {
  std::vector<PlannedRow> rows;
  rows.reserve(csv.records.size() - first);
  for (std::size_t i = first; i < csv.records.size(); ++i) {
    PlannedRow row;
    if (checker.Check(csv.records[i], row, problems)) rows.push_back(std::move(row));
  }
  if (!csv.error.empty()) problems.push_back({csv.errorLine, "the file cannot be read from here: " + csv.error});
  return rows;
}

// The rows to post: a row is left out (and listed) when every line it
// would post, memo lines included, is a posted line of the period that no
// row before it has claimed. So two equal rows against one posted line
// post once, and a file imported twice is skipped whole the second time.
std::vector<const PlannedRow*> RowsNotPosted(const PostingSession& s, const std::vector<PlannedRow>& rows,
                                             bool includeDuplicates, std::vector<SkippedRow>& skipped) {
  PostedLinesToClaim posted(s);
  std::vector<const PlannedRow*> toPost;
  toPost.reserve(rows.size());
  for (const PlannedRow& row : rows) {
    if (const int n = posted.ClaimRow(row); n > 0) {
      skipped.push_back({row.line, n, s.ListLine(n)});
      if (!includeDuplicates) continue;
    }
    toPost.push_back(&row);
  }
  return toPost;
}

// Each line handed to the posting engine as the entry line hands it.
// False with the row named when the engine refuses one.
bool PostRows(PostingSession& s, const std::vector<const PlannedRow*>& rows, const std::string& journal,
              ImportOutcome& out) {
  FileFailure failure;
  for (const PlannedRow* row : rows) {
    for (const PlannedLine& line : row->lines) {
      s.entry[1] = FormatNumber("####", s.recordCount + 1);
      s.entry[2] = journal;
      s.entry[3] = row->date;
      s.entry[4] = row->reference;
      s.entry[5] = line.description;
      s.entry[6] = line.account;
      s.entry[7] = MoneyText(line.cents);
      const PostResult r = PostTransactionAllOrNothing(s, failure);
      if (failure || r.status != PostStatus::Stored) {
        out.problems.push_back({row->line, failure ? "the row cannot be posted: " + failure.Describe()
                                                   : "the row cannot be posted."});
        return false;
      }
    }
    ++out.rows;
  }
  return true;
}

}  // namespace

ImportOutcome ImportLines(const std::string& clientDirectory, const ImportMap& map, std::string_view csvText,
                          const ImportOptions& options) {
  ImportOutcome out;
  const CsvText csv = ReadCsv(csvText, map.delimiter);

  PostingSession s;
  s.clientDirectory = clientDirectory;
  ReadClientSettings(s);
  if (!OpenJournalStore(s)) {
    out.status = ImportOutcome::Status::Failed;
    out.failure = "the journal files GLTRAN and GLTRAN.CTL of " + clientDirectory + " cannot be opened for writing.";
    s.CloseAllFiles();
    return out;
  }
  LoadPostedLines(s);
  // Everything from here on, the checks' lookups included, is one change:
  // a file a lookup would create is dropped again when nothing is posted.
  PostingGroup group(s);
  auto end = [&](ImportOutcome::Status status) {
    // Files still held open would be kept by the giving up.
    s.CloseAllFiles();
    if (status != ImportOutcome::Status::Imported) group.GiveUp();
    s.CloseAllFiles();
    out.status = status;
    return out;
  };

  ColumnIndex columns;
  std::size_t first = 0;
  if (!ReadHeader(map, csv, first, columns, out.problems)) return end(ImportOutcome::Status::Refused);
  RowChecker checker(s, map, columns);
  for (std::string& problem : checker.MapAccountProblems()) out.problems.push_back({0, std::move(problem)});
  if (!out.problems.empty()) return end(ImportOutcome::Status::Refused);
  const std::vector<PlannedRow> rows = CheckRows(checker, csv, first, out.problems);
  if (!out.problems.empty()) return end(ImportOutcome::Status::Refused);

  const std::vector<const PlannedRow*> toPost = RowsNotPosted(s, rows, options.includeDuplicates, out.skipped);
  int needed = 0;
  for (const PlannedRow* row : toPost) needed += row->journalLines;
  if (s.recordCount + needed > kMaxJournalLines) {
    out.problems.push_back({0, "the journal has room for " + std::to_string(kMaxJournalLines - s.recordCount) +
                                   " more lines and the import takes " + std::to_string(needed) + "."});
    return end(ImportOutcome::Status::Refused);
  }

  const int firstLine = s.recordCount + 1;
  if (!PostRows(s, toPost, options.journal, out)) return end(ImportOutcome::Status::Refused);
  out.firstLine = out.rows > 0 ? firstLine : 0;
  out.lastLine = out.rows > 0 ? s.recordCount : 0;
  for (int n = firstLine; n <= s.recordCount; ++n) out.shownLines.push_back(s.ListLine(n));
  if (options.dryRun) return end(ImportOutcome::Status::Checked);
  FileFailure failure;
  if (!group.Commit(failure)) {
    out.failure = ChangeNotMadeMessage("The lines were not imported.", failure, false);
    out.shownLines.clear();
    out.rows = 0;
    return end(ImportOutcome::Status::Failed);
  }
  return end(ImportOutcome::Status::Imported);
}
