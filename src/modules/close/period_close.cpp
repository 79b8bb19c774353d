/*
 * Decides whether a client's accounting period may close and then carries the close out as one
 * change. CloseRefusals reads the settings and books and gathers its objections as text;
 * ClosePeriod runs it first and writes only when the list is empty. The writing happens in the
 * callback handed to MakeChange, where the helpers work through one FileTransaction and a step
 * that fails ends the callback with a result that is not made. Order matters there: the archive
 * copies are read before a helper alters the files, and the manifest's after-close sizes and
 * checks are taken once those writes are done.
 */
#include "modules/close/period_close.h"
#include "modules/close/period_archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "ledger/account_kind.h"
#include "ledger/chart.h"
#include "modules/check/client_check.h"
#include "modules/close/employee_update.h"
#include "modules/reconcile/reconciliation.h"
#include "modules/reports/client_books.h"
#include "modules/reports/report_render.h"
#include "payroll/employee_record.h"
#include "records/file_transaction.h"
#include "records/client_path.h"
#include "records/command_file.h"
#include "records/file_system.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/packed_amount.h"
#include "records/record_file.h"
#include "session/client_file.h"
#include "store/gltran_record.h"
#include "store/journal_rules.h"

using namespace close_files;

namespace {

// Byte position of the packed balance forward in an encoded chart record. The balance is written
// straight into the bytes, past CoaRecord's own fields, so this number has to agree with the
// record layout.
constexpr std::size_t kBalanceForwardOffset = 78;

// The period being closed ends its fiscal year.
bool ClosesFiscalYear(const ClientFields& f) {
  // Only the months are compared, so a period end of 022824 matches a fiscal year end of 0228 or
  // 0229 alike. The size test keeps an empty or partial setting from matching.
  return IsPeriodEnd(f.periodEnd) && f.fiscalYearEnd.size() == 4 &&
         f.periodEnd.substr(0, 2) == f.fiscalYearEnd.substr(0, 2);
}

// The new chart: every balance carried forward, the period totals zero;
// at a fiscal year's close the income-statement accounts' balances go to
// retained earnings instead.
ChangeResult CarryBalancesForward(FileTransaction& change, const std::string& client, const ClientBooks& books,
                                  const ClientFields& fields, bool yearEnd, MoneyCents& netIncome) {
  RecordFile chart;
  if (!chart.Open(change, SuitePath(client, "GLCOA"), CoaRecord::kSize, ShareMode::AllowRead)) return ChangeResult::NotMade();
  // Account numbers are compared in six-character form, so the setting is brought to that form
  // before the loop looks for it.
  const std::string retained = FixedText(fields.retainedEarningsAccount, 6);
  const BookAccount* retainedAccount = nullptr;
  netIncome = 0;
  for (const BookAccount& a : books.accounts) {
    MoneyCents balance = books.Balance(a);
    // The balance moves into netIncome with its sign unchanged. Balances of -50000 and 30000 cents
    // give -20000 here, and adding that to retained earnings below leaves the sum of all balances
    // forward as it was.
    if (yearEnd && IsIncomeStatementAccount(books.settings, a.number)) {
      netIncome += balance;
      balance = 0;
    }
    if (a.number == retained) retainedAccount = &a;
    CoaRecord r = a.record;
    r.periodDebits = r.periodCredits = r.priorPeriodAdjustments = 0;
    std::array<std::uint8_t, CoaRecord::kSize> bytes = r.Encode();
    // This has to follow Encode, because it replaces the balance that the encoded record carries
    // at that place.
    EncodePackedAmount(bytes.data() + kBalanceForwardOffset, balance);
    if (!chart.Write(a.recordNumber, bytes.data())) return ChangeResult::NotMade();
  }
  // Net income is complete only after the loop has seen the whole chart, so the retained earnings
  // record is written a second time. Reading it back picks up the forward balance the loop just
  // stored: -100000 there and -20000 of net income become -120000.
  if (yearEnd && retainedAccount) {
    std::array<std::uint8_t, CoaRecord::kSize> bytes{};
    if (!chart.Read(retainedAccount->recordNumber, bytes.data())) return ChangeResult::NotMade();
    MoneyCents forward = DecodePackedAmount(bytes.data() + kBalanceForwardOffset);
    EncodePackedAmount(bytes.data() + kBalanceForwardOffset, forward + netIncome);
    if (!chart.Write(retainedAccount->recordNumber, bytes.data())) return ChangeResult::NotMade();
  }
  return {};
}

// A fresh journal: no lines, a control record of count and total zero
// that keeps the rest of its bytes.
ChangeResult StartFreshJournal(FileTransaction& change, const std::string& client) {
  RecordFile lines, control;
  if (!lines.Open(change, SuitePath(client, "GLTRAN."), GlTranRecord::kSize, ShareMode::AllowRead) ||
      !control.Open(change, SuitePath(client, "GLTRAN.CTL"), GlTranControl::kSize, ShareMode::AllowRead))
    return ChangeResult::NotMade();
  GlTranControl c = GlTranControl::Decode(control.Read(1).data());
  c.count = 0;
  c.total = 0;
  // Lines and control record change together; a zero count and total beside lines still in the
  // file, or the reverse, would leave the journal at odds with itself.
  if (!lines.CutToRecords(0) || !control.Write(1, c.Encode().data())) return ChangeResult::NotMade();
  return {};
}

// The employees' period-to-date totals start again; at a new calendar year
// the year-to-date totals too.
ChangeResult RestartEmployeeTotals(FileTransaction& change, const std::string& client, bool newYear) {
  struct stat st;
  // A client without an employee file can still close: the default ChangeResult counts as made, so
  // the caller goes on to its next step.
  if (::stat(ResolveSuitePath(SuitePath(client, "EMPLOYEE.FIL")).c_str(), &st) != 0) return {};  // no employees
  RecordFile master;
  if (!master.Open(change, SuitePath(client, "EMPLOYEE.FIL"), EmployeeRecord::kSize, ShareMode::Exclusive))
    return ChangeResult::NotMade();
  for (std::int64_t n = 1; n <= master.RecordCount(); ++n) {
    EmployeeRecord r = EmployeeRecord::Decode(master.Read(n).data());
    // The copy lets the loop write only records whose totals really change; an employee whose
    // totals are already zero keeps the record untouched.
    EmployeeRecord before = r;
    r.periodToDate = {};
    if (newYear) r.yearToDate = {};
    if (r.periodToDate != before.periodToDate || r.yearToDate != before.yearToDate)
      if (!master.Write(n, r.Encode().data())) return ChangeResult::NotMade();
  }
  return {};
}

// "mmddyy" as a number that orders dates (20yy), or -1 when it is no date.
int DateOrder(std::string_view mmddyy) {
  // Text in mmddyy order would sort by month before year. As numbers, 123126 becomes 261231 and
  // 013127 becomes 270131, so the later date is the larger one.
  if (mmddyy.size() != 6) return -1;
  for (char c : mmddyy)
    if (c < '0' || c > '9') return -1;
  std::string text(mmddyy);
  int month = Digits2(text, 0), day = Digits2(text, 2), year = Digits2(text, 4);
  // The day is tested against the real length of its month: 022924 passes because 2024 is a leap
  // year, while 022925 gives -1.
  if (month < 1 || month > 12 || day < 1 || day > LastDay(month, 2000 + year)) return -1;
  return year * 10000 + month * 100 + day;
}

namespace {

std::vector<std::string> DatedOutside(const ClientBooks& books, const std::string& periodEnd) {
  std::vector<std::string> found;
  const int last = DateOrder(periodEnd);
  // Without a valid period end there is nothing to measure against, so the list stays empty; both
  // callers test IsPeriodEnd before they get here.
  if (last < 0) return found;
  for (std::size_t i = 0; i < books.lines.size(); ++i) {
    const PostedLine& line = books.lines[i];
    const int date = DateOrder(line.Date());
    if (date < 0 || InPeriod(line.Date(), periodEnd)) continue;  // no date at all, or a day of the period
    // A date that reaches this point is valid and outside the period, so one that is not after the
    // period end must lie before the first day. The two message endings rely on that.
    const bool after = date > last;
    if (!after && IsAdjustmentJournal(line.Journal())) continue;  // adjustments may be dated before it
    std::string reference = TrimRightBlanks(std::string(line.Reference()));
    found.push_back("record " + std::to_string(i + 1) + (reference.empty() ? "" : " (reference " + reference + ")") +
                    " is dated " + ShownDate(std::string(line.Date())) +
                    (after ? ", after the period end " + ShownDate(periodEnd)
                           : ", before the period's first day " +
                                 ShownDate(PeriodFirstDay(periodEnd))));
  }
  return found;
}

}  // namespace

}  // namespace

// An empty list also comes back when the settings or the journal cannot be read, so it does not by
// itself show that the dates were examined.
std::vector<std::string> LinesDatedOutsidePeriod(const std::string& client) {
  ClientFields fields;
  ClientBooks books;
  std::string error;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd) ||
      !LoadClientBooks(client, books, error, kBookLines))
    return {};
  return DatedOutside(books, fields.periodEnd);
}

// Only the month and year of the old date are used; the day is worked out afresh. 013128 gives
// 022928, and 123126 runs to month 13, which turns into 013127. Text that is no period end gives
// "", which ReopenPeriod relies on when it tries directory names.
std::string NextPeriodEnd(const std::string& periodEnd) {
  if (!IsPeriodEnd(periodEnd)) return "";
  int month = Digits2(periodEnd, 0) + 1, year = Digits2(periodEnd, 4);
  if (month > 12) {
    month = 1;
    // The two-digit year wraps, so 99 is followed by 00, which is then read as 2000 for the length
    // of the month.
    year = (year + 1) % 100;
  }
  char text[24];  // room for any int, though month, day and year have two digits
  std::snprintf(text, sizeof text, "%02d%02d%02d", month, LastDay(month, 2000 + year), year);
  return text;
}

// The two early returns are for failures that leave nothing to judge: without a period end or the
// books the later tests have no data. From there on the reasons accumulate, so the user sees them
// together instead of one per attempt.
std::vector<std::string> CloseRefusals(const std::string& client, bool acceptDates) {
  std::vector<std::string> refusals;
  ClientFields fields;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd)) {
    refusals.push_back("The client settings hold no period end to close.");
    return refusals;
  }
  ClientBooks books;
  std::string error;
  if (!LoadClientBooks(client, books, error, kBookLines | kBookChart)) {
    refusals.push_back("The journal cannot be read: " + error + ".");
    return refusals;
  }
  if (books.controlTotal != 0)
    refusals.push_back("The journal total is " + ShownMoney(books.controlTotal) +
                       "; a period closes only when its lines add up to 0.00.");
  std::vector<CheckFinding> findings = CheckClient(client);
  if (!findings.empty())
    refusals.push_back("The client's files disagree in " +
                       CountText(static_cast<long long>(findings.size()), "place") + " (journal-books check lists them), first: " +
                       findings.front().Line());
  // This must be settled beforehand, because the close empties the journal holding those payroll
  // lines and sets the period-to-date totals back to zero.
  if (!EmployeeUpdateCurrent(client))
    refusals.push_back("The employee file does not hold the period's payroll lines yet: run Update Employees first.");
  // The retained earnings account matters only when a year's net income is about to move. The
  // tests run from an empty setting through a missing or unpostable account to one of the wrong
  // kind, and at most one of them is reported.
  if (ClosesFiscalYear(fields)) {
    const std::string& re = fields.retainedEarningsAccount;
    const BookAccount* account = re.empty() ? nullptr : books.FindAccount(FixedText(re, 6));
    if (re.empty())
      refusals.push_back("The period ending " + ShownDate(fields.periodEnd) +
                         " closes the fiscal year, and the client settings name no retained earnings account "
                         "to take the year's net income.");
    else if (!account || !IsPostable(account->record))
      refusals.push_back("The retained earnings account " + re + " of the client settings is not a postable account "
                         "of the chart.");
    else if (const AccountKind kind = KindOfCodes(account->record.accountCodes);
             kind != AccountKind::Unknown && kind != AccountKind::Equity)
      // An income-statement account would lose the year's earnings again at
      // the next year's close, a balance-sheet one would misstate them; a
      // chart without kinds is not judged.
      refusals.push_back("The retained earnings account " + re + " of the client settings is " +
                         (kind == AccountKind::Liability ? "a " : "an ") + KindName(kind) +
                         " account; the year's net income goes to an equity account.");
  }
  if (!acceptDates) {
    std::vector<std::string> outside = DatedOutside(books, fields.periodEnd);
    if (!outside.empty()) {
      std::string text = std::to_string(outside.size()) + (outside.size() == 1 ? " line is" : " lines are") +
                         " dated outside the period ending " + ShownDate(fields.periodEnd) +
                         " and would be kept in its archive as they are (close with --accept-dates, or Close "
                         "Anyway in the window, to close all the same):";
      // The heading gives the full count while the list stops at kDatedLinesShown: with 25 such
      // lines, 20 are listed and the text ends with "and 5 more".
      for (std::size_t i = 0; i < outside.size() && i < kDatedLinesShown; ++i) text += "\n  " + outside[i];
      if (outside.size() > kDatedLinesShown)
        text += "\n  and " + std::to_string(outside.size() - kDatedLinesShown) + " more";
      refusals.push_back(text);
    }
  }
  if (std::string taken = ArchiveNameTaken(client, fields.periodEnd); !taken.empty()) refusals.push_back(taken);
  return refusals;
}

CloseResult ClosePeriod(const ClientAccess& access, const CloseProgress& progress, bool acceptDates) {
  CloseResult result;
  auto tell = [&](int step, const std::string& doing) {
    // An empty std::function throws when called, and the progress argument is empty by default,
    // hence the test.
    if (progress) progress(step, 4, doing);
  };
  if (!access.Ready()) {
    result.change = ChangeResult::Refuse(access.Refusal());
    return result;
  }
  const std::string& client = access.Directory();
  tell(1, "Checking the books");
  std::vector<std::string> refusals = CloseRefusals(client, acceptDates);
  if (!refusals.empty()) {
    std::string reason = "The period cannot be closed:";
    for (const std::string& r : refusals) reason += "\n- " + r;
    result.change = ChangeResult::Refuse(reason + "\nNothing was changed.");
    return result;
  }
  // CloseRefusals keeps the settings it read to itself, so they are read again here. This copy
  // then stays at the old period end throughout the close.
  ClientFields fields;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd)) {
    result.change = ChangeResult::Refuse("The period was not closed: the client settings in CLIENT cannot be read. "
                                         "Nothing was changed.");
    return result;
  }
  // These fields are filled before the change is attempted, so a caller must look at result.change
  // before taking them as done.
  result.closedPeriodEnd = fields.periodEnd;
  result.newPeriodEnd = NextPeriodEnd(fields.periodEnd);
  result.yearEnd = ClosesFiscalYear(fields);

  tell(2, "Keeping the period's journal in " + ArchiveName(fields.periodEnd));
  MoneyCents net = 0;
  // Keeps step 3 from being announced twice should the callback run more than once.
  bool told = false;
  result.change = MakeChange(access, [&](FileTransaction& transaction) {
    // The files as they are now go into the archive, which the change makes
    // with the rest: a close either happens whole, archive included, or
    // not at all.
    std::vector<FileTransaction::SubdirectoryFile> archive;
    Manifest manifest{fields.periodEnd, {}};
    for (const char* name : kArchivedFiles) {
      std::vector<std::uint8_t> bytes;
      WholeFile read = ReadWhole(SuitePath(client, name), bytes, &transaction);
      if (read == WholeFile::Failed)
        return ChangeResult::Refuse(std::string("The period was not closed: the file ") + name +
                                    " cannot be read. Nothing was changed.");
      // A missing file still gets a manifest entry, marked absent, so that a reopen knows it did
      // not exist at the close.
      ManifestEntry entry{name, read == WholeFile::Missing};
      if (!entry.absent) {
        entry.size = static_cast<std::int64_t>(bytes.size());
        entry.check = CheckOf(bytes);
        // The size and check are taken first because the move empties bytes.
        archive.push_back({name, std::move(bytes), entry.check});
      }
      manifest.entries.push_back(entry);
    }
    if (!told) tell(3, "Carrying the balances forward");
    told = true;
    ClientBooks books;
    std::string error;
    if (!LoadClientBooks(client, books, error, kBookChart, &transaction)) return ChangeResult::NotMade();
    if (ChangeResult r = CarryBalancesForward(transaction, client, books, fields, result.yearEnd, net); !r.Made())
      return r;
    // The lines a bank statement has not cleared go on into the next period.
    if (!CarryReconciliationForward(transaction, client, fields.periodEnd)) return ChangeResult::NotMade();
    // Comes after the reconciliation step, since the journal's lines can no longer be read from
    // the client's files once they are cut.
    if (ChangeResult r = StartFreshJournal(transaction, client); !r.Made()) return r;
    // Only the copy moves to the new period end; fields still has to supply the closed month below
    // and the archive's name.
    ClientFields next = fields;
    next.periodEnd = result.newPeriodEnd;
    if (!PutClientFields(transaction, client, next)) return ChangeResult::NotMade();
    // The calendar year is judged by the closed month alone: closing 123126 restarts the
    // year-to-date totals even if the fiscal year ends in June.
    if (ChangeResult r = RestartEmployeeTotals(transaction, client, fields.periodEnd.substr(0, 2) == "12"); !r.Made())
      return r;
    // What the close leaves, so that a reopen can tell a later change.
    for (ManifestEntry& entry : manifest.entries) {
      if (entry.absent) continue;
      std::vector<std::uint8_t> bytes;
      // Read through the transaction after the last of the client files is written, so the bytes
      // are those the close leaves behind. ReopenPeriod compares the files with these values.
      if (ReadWhole(SuitePath(client, entry.name), bytes, &transaction) != WholeFile::Read)
        return ChangeResult::NotMade();
      entry.afterSize = static_cast<std::int64_t>(bytes.size());
      entry.afterCheck = CheckOf(bytes);
    }
    archive.push_back({kManifestName, EncodeManifest(manifest)});  // last
    if (!transaction.MakeSubdirectory(ArchiveName(fields.periodEnd), std::move(archive))) return ChangeResult::NotMade();
    return ChangeResult{};
  });
  // Outside a fiscal year's close no account adds to net, so the figure is zero.
  result.netIncomeCents = net;
  if (!result.change.Made()) return result;
  tell(4, "The period ending " + ShownDate(result.closedPeriodEnd) + " is closed");
  return result;
}
