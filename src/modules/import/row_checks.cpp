/*
 * Turns bank or journal rows into planned journal lines, or into reasons why they cannot be
 * posted. CheckRows hands each record to RowChecker::Check, which reads the cells, then checks
 * date, amounts, description and accounts, and adds lines only once these have passed. Problems
 * gather in one list shared by the rows, so a row counts as refused when the list has grown since
 * its check began. Account outcomes are kept per text across rows, and MapAccountProblems fills
 * the same store when it is called beforehand.
 */
#include "modules/import/row_checks.h"

#include <optional>

#include "ledger/chart.h"
#include "modules/import/map_keys.h"
#include "ledger/payee_customer_lookup.h"
#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/single_byte_text.h"
#include "store/journal_rules.h"
#include "ledger/post_transaction.h"
#include "store/posted_lines.h"

namespace import_steps {

namespace {

// Control characters are stored as blanks, as posting stores them.
std::string Cleaned(std::string text) {
  for (char& c : text) {
    // Where char is signed, bytes from 128 up are negative and would pass for control characters;
    // the cast keeps accented letters from turning into blanks.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return TrimBlanks(text);
}


// Turns "063024" into "06/30/24"; text of another length, such as an unset period end, shows as
// "(none)".
std::string ShownDate(const std::string& mmddyy) {
  return mmddyy.size() == 6 ? mmddyy.substr(0, 2) + "/" + mmddyy.substr(2, 2) + "/" + mmddyy.substr(4, 2) : "(none)";
}

}  // namespace

// Checks one row; Refused with the reasons added to problems.
RowFate RowChecker::Check(const CsvRecord& record, PlannedRow& row, std::vector<ImportProblem>& problems) {
  row = PlannedRow{};
  row.line = record.line;
  // The length is tested before Skips, because the skip conditions already run the map's patterns
  // over the row.
  if (rules_.TooLong(record)) {
    problems.push_back({record.line, "the row is longer than the 1,024 characters the map's patterns look at."});
    return RowFate::Refused;
  }
  if (rules_.Skips(record)) return RowFate::Skipped;
  // The list already holds earlier rows' problems, so this row's refusal is told by growth past
  // this count, not by the list being empty.
  const std::size_t before = problems.size();
  outsideSeen_ = false;
  auto refuse = [&](std::string reason) { problems.push_back({record.line, std::move(reason)}); };
  // Reads one cell into the stored code page. A negative index means the column is not in use:
  // that succeeds and leaves out as it was, so a preset value survives. A short row or text that
  // cannot be stored is refused with the column's name.
  auto field = [&](int index, const ImportColumn& column, std::string& out) {
    if (index < 0) return true;
    if (static_cast<std::size_t>(index) >= record.fields.size()) {
      refuse("the row has no " + column.Shown() + " (it has " +
             CountText(static_cast<long long>(record.fields.size()), "column") + ").");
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
  auto more = [&](int slot, std::string& out) {
    return field(columns_.more[static_cast<std::size_t>(slot)], map_.moreColumns[static_cast<std::size_t>(slot)], out);
  };

  std::string date, reference, description, amount, debit, credit, account, bankAccount = map_.bankAccount;
  field(columns_.date, map_.date, date);
  field(columns_.reference, map_.reference, reference);
  field(columns_.description, map_.description, description);
  // A part is either fixed text (negative slot) or a column; the parts are joined with no blank
  // between them, so separators have to be parts themselves.
  for (const DescriptionPart& part : map_.descriptionFrom) {
    std::string cell = part.text;
    if (part.slot >= 0) more(part.slot, cell);
    description += cell;
  }
  description = TrimBlanks(description);
  // The fallback columns are tried in order until one gives text. Cleaned is applied in the test
  // so that a cell of control characters alone counts as empty.
  for (std::size_t i = 0; i < map_.descriptionElse.size() && Cleaned(description).empty(); ++i)
    more(map_.descriptionElse[i], description);
  // The first amount column that fails ends the chain, so a short row is not told about each
  // amount column in turn.
  const bool amountRead = field(columns_.amount, map_.amount, amount) && field(columns_.debit, map_.debit, debit) &&
                          field(columns_.credit, map_.credit, credit);
  field(columns_.account, map_.account, account);
  if (map_.bankAccountSlot >= 0) {
    std::string cell;
    more(map_.bankAccountSlot, cell);
    // An empty cell keeps the map's own bank account, set above as the starting value.
    if (!cell.empty()) bankAccount = cell;
  }
  std::vector<std::string> extraCells(map_.extras.size());
  for (std::size_t i = 0; i < map_.extras.size(); ++i) more(map_.extras[i].slot, extraCells[i]);
  // Unreadable cells end the check here, after all columns were tried, so the checks below never
  // judge half-read text.
  if (problems.size() != before) return RowFate::Refused;

  CheckDate(date, row, refuse);
  // Asked before the remaining checks: a row left out for its date adds no problems about its
  // amount, description or accounts.
  if (outsideSeen_) return RowFate::OutsidePeriod;
  if (reference.size() > kReferenceWidth)
    refuse("the reference " + Quoted(reference) + " is longer than 5 characters.");
  row.reference = reference;

  MoneyCents cents = 0;
  if (amountRead) ReadAmount(amount, debit, credit, cents, refuse);
  std::vector<MoneyCents> extraCents(map_.extras.size(), 0);
  for (std::size_t i = 0; i < map_.extras.size(); ++i) {
    std::string reason;
    const std::string cell = map_keys::WithoutCurrency(extraCells[i], map_.currencies);
    // An empty cell leaves the amount at 0, and the planning loop below adds no line for a zero
    // second posting.
    if (!cell.empty() && !ReadImportAmount(cell, map_.decimalMark, extraCents[i], reason))
      refuse(map_.moreColumns[static_cast<std::size_t>(map_.extras[i].slot)].Shown() + ": " + reason);
    if (map_.negate) extraCents[i] = -extraCents[i];
  }

  // A bank statement's descriptions are plain text: a routing character
  // at the start is kept from routing the line, and the text is taken as
  // the bank wrote it.
  description = map_.BankMode() ? PlainBankDescription(Cleaned(description)) : TypedDescription(Cleaned(description));
  if (TrimBlanks(description).empty())
    refuse("the description is empty.");
  else if (description.size() > kMaxDescription)
    refuse("the description is longer than the 254 characters the entry line takes.");
  else if (!map_.BankMode())
    CheckCodedDescription(description, refuse);

  if (map_.BankMode() && bankAccount.empty())
    refuse("the row's " + map_.moreColumns[static_cast<std::size_t>(map_.bankAccountSlot)].Shown() +
           " is empty and the map names no bank-account.");
  const std::string offset = map_.BankMode() ? rules_.Account(description, record, cents) : account;
  if (offset.empty()) {
    refuse(map_.BankMode() ? "no rule matches the description " + Quoted(description) + " and the map has no default."
                           : "the account is empty.");
    // Without an account there is nothing to look up, so the row ends here, together with the
    // reasons gathered so far.
    return RowFate::Refused;
  }
  // The reference stays good through the later CheckAccount calls, because a std::map does not
  // move its entries when others are added.
  const AccountOutcome& checked = CheckAccount(offset);
  if (!checked.accepted) refuse(checked.reason);
  std::vector<std::string> extraAccounts;
  for (const ImportExtra& extra : map_.extras) {
    const AccountOutcome& e = CheckAccount(extra.account);
    // A second posting's refused account adds no problem here; MapAccountProblems reports it once
    // with the map's line instead of once per row.
    extraAccounts.push_back(e.account);
  }
  const AccountOutcome* bank = nullptr;
  if (map_.BankMode() && !bankAccount.empty()) {
    bank = &CheckAccount(bankAccount);
    if (!bank->accepted) refuse(bank->reason);
  }
  // Past this point a bank map's row has an accepted bank account, which the balancing line relies
  // on when it follows the pointer.
  if (problems.size() != before) return RowFate::Refused;

  // A bank row's amount is the bank account's: its offsetting line takes
  // the other side; so does each second posting's, whose amount the bank
  // line carries as well.
  const MoneyCents own = map_.BankMode() ? -cents : cents;
  row.lines.push_back({checked.account, own, description});
  // SplitOffMemoPieces leaves the last piece in rest. A description split into two memo pieces and
  // a rest therefore makes three journal lines, though it is one entry in row.lines.
  std::string rest = description;
  row.journalLines = static_cast<int>(SplitOffMemoPieces(rest).size()) + 1;
  MoneyCents bankCents = cents;
  // For a bank map, an amount of 100.00 with a second posting of -2.00 gives an offsetting line of
  // -100.00, a second line of 2.00 and a bank line of 98.00, which sum to zero. Without a bank map
  // the amounts keep their signs and no bank line follows.
  for (std::size_t i = 0; i < map_.extras.size(); ++i) {
    if (extraCents[i] == 0) continue;
    const std::optional<MoneyCents> sum = CheckedSum(bankCents, extraCents[i]);
    // Two limits are tested: CheckedSum gives nothing when the sum cannot be formed, and
    // InMoneyRange refuses a sum that the books cannot hold.
    if (!sum || !InMoneyRange(*sum)) {
      refuse("the amount with the second postings is beyond the largest amount the books hold, " + MoneyLimitText() +
             ".");
      // The row may already hold lines here; only the fate tells the caller that they are not to
      // be used.
      return RowFate::Refused;
    }
    bankCents = *sum;
    row.lines.push_back({extraAccounts[i], map_.BankMode() ? -extraCents[i] : extraCents[i], rest});
    ++row.journalLines;
  }
  if (map_.BankMode() && map_.balance) {
    // The balancing line carries the text the offsetting line kept after
    // its memo lines, so a long description is told once.
    row.lines.push_back({bank->account, bankCents, rest});
    ++row.journalLines;
  }
  return RowFate::Planned;
}

// A bank map's accounts are checked once, before any row: the bank
// account, every rule's and the defaults, the second postings'. Problems
// name the map's lines.
std::vector<std::string> RowChecker::MapAccountProblems() {
  std::vector<std::string> problems;
  auto check = [&](const std::string& what, const std::string& account) {
    // An account the map does not set is no problem in itself; a row that ends up needing one is
    // refused in Check.
    if (account.empty()) return;
    const AccountOutcome& checked = CheckAccount(account);
    if (!checked.accepted) problems.push_back(what + ": " + checked.reason);
  };
  for (const ImportExtra& extra : map_.extras)
    check("the map's extra on line " + std::to_string(extra.line), extra.account);
  // The second postings are checked for either kind of map; the bank account, rules and defaults
  // only matter to a bank map.
  if (!map_.BankMode()) return problems;
  check("the map's bank account", map_.bankAccount);
  for (const ImportRule& rule : map_.rules) check("the map's rule on line " + std::to_string(rule.line), rule.account);
  check("the map's default", map_.defaultAccount);
  check("the map's default-in", map_.defaultIn);
  check("the map's default-out", map_.defaultOut);
  return problems;
}

// Sets row.date only for a date inside the client's period. A date outside it is either refused
// or, when such rows are left out, noted in outsideSeen_ and outside_ for Check and the caller to
// read; an unreadable date is refused in both cases.
template <class Refuse>
void RowChecker::CheckDate(const std::string& text, PlannedRow& row, Refuse& refuse) {
  ImportDate date;
  if (!ReadImportDate(text, map_.dateFormat, date)) {
    refuse("the date " + Quoted(text) + " is not a date written " + map_.dateFormat + ".");
    return;
  }
  const std::string& end = s_.client.periodEnd;
  if (!InPeriod(date.year, date.month, date.day, end)) {
    const std::string reason = "the date " + Quoted(text) + " is outside the period " +
                               ShownDate(PeriodFirstDay(end)) + " to " + ShownDate(end) + ".";
    if (leaveOutOutside_) {
      outsideSeen_ = true;
      outside_ = reason;
    } else {
      refuse(reason);
    }
    return;
  }
  row.date = date.mmddyy;
}

// Reads the amount from one signed column or from a debit and credit pair. Whether the amount
// column was found decides which, not what the cells hold, so an empty amount cell is refused even
// if a debit is filled.
template <class Refuse>
void RowChecker::ReadAmount(const std::string& amount, const std::string& debit, const std::string& credit, MoneyCents& cents,
                Refuse& refuse) {
  std::string reason;
  if (columns_.amount >= 0) {
    if (amount.empty()) {
      refuse("the amount is empty.");
      return;
    }
    if (!ReadImportAmount(map_keys::WithoutCurrency(amount, map_.currencies), map_.decimalMark, cents, reason)) {
      refuse(reason);
      return;
    }
  } else {
    MoneyCents d = 0, c = 0;
    // An empty side counts as 0: an empty debit and a credit of 12.50 give -12.50. Both sides
    // filled are netted, and both empty are refused below.
    if (!debit.empty() && !ReadImportAmount(map_keys::WithoutCurrency(debit, map_.currencies), map_.decimalMark, d,
                                            reason)) {
      refuse(reason);
      return;
    }
    if (!credit.empty() && !ReadImportAmount(map_keys::WithoutCurrency(credit, map_.currencies), map_.decimalMark, c,
                                             reason)) {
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
  // The map's negate is applied last, to the net amount, so it works alike for one column and for
  // two.
  if (map_.negate) cents = -cents;
}

// Descriptions that open a question when typed: the entry line asks for
// the payee's code, the employee's pay code or the customer's invoicing
// code. A customer line is taken complete, with its invoicing code as the
// last character, and completed with the customer's name as the entry
// line completes it; the other two need the window.
template <class Refuse>
void RowChecker::CheckCodedDescription(std::string& description, Refuse& refuse) {
  if (description.size() > kDescriptionWidth) return;  // plain text, as typed
  const char first = description[0];
  if (first == '.' || first == '/') {
    refuse(std::string(first == '.' ? "a payee line" : "a payroll line") + " (a description starting with \"" +
           first + "\") asks for its code in the entry line; post it there.");
    return;
  }
  if (first != '$') return;
  // The first character is the $ and the last the invoicing code, with the customer's code taken
  // from the line itself; under three characters there is no room for all of them.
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
  // The description is changed in place, so the planned line carries the completed text and not
  // the cell's.
  description = CompletedCustomerLine(description, customer.name, letter);
}

// Looks up an account text once and returns the kept outcome from then on, refusals included. The
// key is the text as written, so two spellings of one account are two entries.
const AccountOutcome& RowChecker::CheckAccount(const std::string& text) {
  auto [it, added] = accounts_.try_emplace(text);
  if (!added) return it->second;
  // The new entry starts as not accepted; each path below either accepts it or gives the reason,
  // so a refusal has words to show.
  AccountOutcome& out = it->second;
  if (text.size() > kAccountWidth) {
    out.reason = "the account " + Quoted(text) + " is longer than 6 characters.";
    return out;
  }
  // Compared in capitals, so "add" and "Add" are refused too, and before the chart is asked.
  if (ToUpperAscii(text) == "ADD") {
    out.reason = "the account ADD opens the chart maintenance in the entry line; it is no account.";
    return out;
  }
  const AccountCheck check = ValidateAccount(s_, text);
  if (check.status == 0) {
    out.accepted = true;
    // When the text was resolved to another account, the line is posted with the resolved one;
    // otherwise with the text as given.
    out.account = check.resolutions.empty() ? text : check.resolvedAccount;
  } else if (check.nonPosting) {
    out.reason = "the account " + Utf8OfStored(TrimBlanks(check.resolutions.empty() ? text : check.resolvedAccount)) +
                 " is a heading that takes no postings (NON-POSTING ACCOUNT).";
  } else {
    out.reason = "the account " + Quoted(text) + " is not in the chart of accounts and is no synonym.";
  }
  return out;
}

// Every row from first on checked; the rows that pass, planned.
std::vector<PlannedRow> CheckRows(RowChecker& checker, const CsvText& csv, std::size_t first,
                                  std::vector<ImportProblem>& problems, RowsLeftOut& leftOut) {
  std::vector<PlannedRow> rows;
  // first must not exceed the number of records: the subtraction is unsigned and would wrap to a
  // huge size.
  rows.reserve(csv.records.size() - first);
  for (std::size_t i = first; i < csv.records.size(); ++i) {
    PlannedRow row;
    switch (checker.Check(csv.records[i], row, problems)) {
      case RowFate::Planned: rows.push_back(std::move(row)); break;
      case RowFate::Refused: break;
      case RowFate::Skipped: leftOut.skipped.push_back(csv.records[i].line); break;
      case RowFate::OutsidePeriod:
        // The reason is copied at once, because the checker keeps only the latest one and a later
        // row outside the period overwrites it.
        leftOut.outsidePeriod.push_back({csv.records[i].line, checker.OutsideReason()});
        break;
    }
  }
  // A reading error is added after the rows' own problems, so the rows read before the break are
  // still checked and reported.
  if (!csv.error.empty()) problems.push_back({csv.errorLine, "the file cannot be read from here: " + csv.error});
  return rows;
}

}  // namespace import_steps

// Returns the reason for a refusal, or "" when the code is accepted. Only then is the caller's
// text replaced by its stored form; a refused code is left as it was.
std::string CheckImportJournal(std::string& journal) {
  if (journal.empty() || journal.size() > 4) return "the journal code is 1 to 4 characters.";
  for (char c : journal)
    if (c <= ' ' || c > '~') return "the journal code is plain text without blanks.";
  journal = StoredJournalCode(journal);
  return "";
}
