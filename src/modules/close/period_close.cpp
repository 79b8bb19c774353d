/*
 * Closes an accounting period and can take the latest close back. ClosePeriod checks the books,
 * copies the files it will change into an archive directory, and then, as one change, carries the
 * balances forward, empties the journal, moves the period end and restarts the employee totals.
 * The archive must be complete before the first change, because ReopenPeriod restores the client
 * from it. The steps inside the change report through ChangeResult, and the first one that fails
 * ends it.
 */
#include "modules/close/period_close.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "ledger/chart.h"
#include "modules/check/client_check.h"
#include "modules/client/client_file.h"
#include "modules/close/employee_update.h"
#include "modules/reports/client_books.h"
#include "modules/reports/report_render.h"
#include "payroll/employee_record.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"
#include "records/record_file.h"
#include "store/gltran_record.h"

namespace {

// The files a close changes, kept as they were in the archive.
const char* const kArchivedFiles[] = {"CLIENT",      "GLTRAN",       "GLTRAN.CTL",   "GLCOA",
                                      "COA.NDX",     "SYNONYM.NDX",  "EMPLOYEE.FIL", "EMPLOYEE.IDX"};
// Where the packed balance forward lies in a chart record; it is read and written in the encoded
// bytes directly.
constexpr std::size_t kBalanceForwardOffset = 78;

int Digits2(const std::string& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// Tests the form and the month but not the day, so "023127" passes. That is enough here, since the
// next period end is worked out from month and year alone.
bool IsPeriodEnd(const std::string& text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  int month = Digits2(text, 0);
  return month >= 1 && month <= 12;
}

int LastDay(int month, int year) {
  // Indexed by month - 1, so the month must be 1 to 12; callers have it from a text that passed
  // IsPeriodEnd.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// The period being closed ends its fiscal year.
bool ClosesFiscalYear(const ClientFields& f) {
  // Only the months are compared, so a fiscal year end of 0228 also matches a period ending
  // 022928.
  return IsPeriodEnd(f.periodEnd) && f.fiscalYearEnd.size() == 4 &&
         f.periodEnd.substr(0, 2) == f.fiscalYearEnd.substr(0, 2);
}

// A whole file as bytes. Missing: the client has no such file (and it is
// not created); Failed: it is there but could not be read.
enum class WholeFile { Read, Missing, Failed };
WholeFile ReadWhole(const std::string& suitePath, std::vector<std::uint8_t>& bytes) {
  struct stat st;
  // Only ENOENT means missing. Any other error, such as a denied permission, is a failure, so an
  // archive is not made with a file silently left out.
  if (::stat(ResolveSuitePath(suitePath).c_str(), &st) != 0) return errno == ENOENT ? WholeFile::Missing : WholeFile::Failed;
  RecordFile file;
  // A record size of 1 makes the counts below byte counts.
  if (!file.Open(suitePath, 1, ShareMode::AllowRead)) return WholeFile::Failed;
  bytes.assign(static_cast<std::size_t>(file.SizeBytes()), 0);
  // An empty file counts as read, with no bytes to fetch.
  if (!bytes.empty() && !file.ReadRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data())) return WholeFile::Failed;
  return file.LastFailed() ? WholeFile::Failed : WholeFile::Read;
}

// Writes a whole file: its bytes, then cut to their length.
bool WriteWhole(const std::string& suitePath, const std::vector<std::uint8_t>& bytes) {
  RecordFile file;
  if (!file.Open(suitePath, 1, ShareMode::AllowRead)) return false;
  bool ok = bytes.empty() || file.WriteRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data());
  // The cut is on the left of && so that it runs even after a failed write. It is needed when the
  // file on disk is longer: 500 bytes written over 800 must leave 500.
  return file.CutToRecords(static_cast<std::int64_t>(bytes.size())) && ok;
}

std::string Joined(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

// Goes one level deep, which suits an archive of plain files. A missing directory is no error.
// Failures are not reported here; a directory that could not be removed makes the mkdir or rename
// that follows fail.
void RemoveTree(const std::string& path) {
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") ::unlink((path + "/" + name).c_str());
    }
    ::closedir(d);
  }
  ::rmdir(path.c_str());
}

// Syncing a file does not by itself make its name durable; the directory holding it needs its own
// fsync. A failure here does not stop the close.
void SyncDirectory(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Copies the files the close changes into PERIOD-mmddyy, made under another
// name and renamed into place once every copy is on disk. Returns "" or
// what failed.
std::string WriteArchive(const std::string& client, const std::string& periodEnd) {
  const std::string root = ResolveClientDirectory(client);
  const std::string final = Joined(root, ArchiveName(periodEnd));
  const std::string staging = final + ".new";
  // An interrupted close may have left this directory, and mkdir fails on one that exists.
  RemoveTree(staging);
  if (::mkdir(staging.c_str(), 0755) != 0) return "the archive " + ArchiveName(periodEnd) + " cannot be made";
  // The same directory as staging, but spelled from the client's name, since SuitePath and
  // RecordFile resolve the path themselves.
  const std::string stagingClient = client + "/" + ArchiveName(periodEnd) + ".new";
  for (const char* name : kArchivedFiles) {
    std::vector<std::uint8_t> bytes;
    WholeFile read = ReadWhole(SuitePath(client, name), bytes);
    if (read == WholeFile::Missing) continue;  // a file the client does not have
    RecordFile copy;
    if (read == WholeFile::Failed) {
      RemoveTree(staging);
      return std::string("the file ") + name + " cannot be read";
    }
    // Each copy is synced before the rename below, so the final name does not appear over contents
    // still on their way to disk.
    if (!copy.Open(SuitePath(stagingClient, name), 1, ShareMode::Exclusive) ||
        (!bytes.empty() && !copy.WriteRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data())) ||
        !copy.Sync()) {
      RemoveTree(staging);
      return std::string("the archive copy of ") + name + " cannot be written";
    }
    // The closed copy is then made read-only. RemoveTree can still delete it, because unlink needs
    // write permission on the directory and not on the file.
    copy.Close();
    ::chmod(ResolveSuitePath(SuitePath(stagingClient, name)).c_str(), 0444);
  }
  SyncDirectory(staging);
  RemoveTree(final);  // a copy left by a close that did not finish
  // The new name appears in one step. rename replaces a directory only when it is empty, hence the
  // removal before it.
  if (::rename(staging.c_str(), final.c_str()) != 0) {
    RemoveTree(staging);
    return "the archive " + ArchiveName(periodEnd) + " cannot be put in place";
  }
  // Makes the rename itself durable before any of the client's files is changed.
  SyncDirectory(root);
  return "";
}

// The new chart: every balance carried forward, the period totals zero;
// at a fiscal year's close the income-statement accounts' balances go to
// retained earnings instead.
ChangeResult CarryBalancesForward(const std::string& client, const ClientBooks& books, const ClientFields& fields,
                                  bool yearEnd, MoneyCents& netIncome) {
  RecordFile chart;
  if (!chart.Open(SuitePath(client, "GLCOA"), CoaRecord::kSize, ShareMode::AllowRead)) return ChangeResult::NotMade();
  // Padded to the six characters in which the chart holds its numbers, so the comparison below is
  // between like texts.
  const std::string retained = FixedText(fields.retainedEarningsAccount, 6);
  const BookAccount* retainedAccount = nullptr;
  netIncome = 0;
  for (const BookAccount& a : books.accounts) {
    MoneyCents balance = books.Balance(a);
    // At a year's close the account keeps its record but starts the new year at zero, its balance
    // going into the net income. In other periods income and expense accounts carry forward like
    // the rest.
    if (yearEnd && IsIncomeStatementAccount(books.settings, a.number)) {
      netIncome += balance;
      balance = 0;
    }
    if (a.number == retained) retainedAccount = &a;
    CoaRecord r = a.record;
    // The carried balance now stands for everything up to the close, so amounts left here would
    // count twice.
    r.periodDebits = r.periodCredits = r.priorPeriodAdjustments = 0;
    std::array<std::uint8_t, CoaRecord::kSize> bytes = r.Encode();
    // Laid over the encoded record, so it must follow Encode, which fills the whole record.
    EncodePackedAmount(bytes.data() + kBalanceForwardOffset, balance);
    if (!chart.Write(a.recordNumber, bytes.data())) return ChangeResult::NotMade();
  }
  // Waits for the end of the loop, as the net income is complete only after the last account. The
  // record is read back because the loop has just rewritten it. With income of -10000.00 and
  // expenses of 8000.00, a retained balance of -5000.00 becomes -7000.00, and the sum over the
  // three accounts stays the same.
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
ChangeResult StartFreshJournal(const std::string& client) {
  RecordFile lines, control;
  if (!lines.Open(SuitePath(client, "GLTRAN."), GlTranRecord::kSize, ShareMode::AllowRead) ||
      !control.Open(SuitePath(client, "GLTRAN.CTL"), GlTranControl::kSize, ShareMode::AllowRead))
    return ChangeResult::NotMade();
  GlTranControl c = GlTranControl::Decode(control.Read(1).data());
  c.count = 0;
  c.total = 0;
  // The emptied lines and the zeroed control record belong together: count and total must describe
  // the lines that are there.
  if (!lines.CutToRecords(0) || !control.Write(1, c.Encode().data())) return ChangeResult::NotMade();
  return {};
}

// The employees' period-to-date totals start again; at a new calendar year
// the year-to-date totals too.
ChangeResult RestartEmployeeTotals(const std::string& client, bool newYear) {
  struct stat st;
  // Looks before opening, since Open can create the file and would give a client without employees
  // an empty one.
  if (::stat(ResolveSuitePath(SuitePath(client, "EMPLOYEE.FIL")).c_str(), &st) != 0) return {};  // no employees
  RecordFile master;
  if (!master.Open(SuitePath(client, "EMPLOYEE.FIL"), EmployeeRecord::kSize, ShareMode::Exclusive))
    return ChangeResult::NotMade();
  for (std::int64_t n = 1; n <= master.RecordCount(); ++n) {
    EmployeeRecord r = EmployeeRecord::Decode(master.Read(n).data());
    EmployeeRecord before = r;
    r.periodToDate = {};
    if (newYear) r.yearToDate = {};
    // Employees whose totals were already zero are not rewritten.
    if (r.periodToDate != before.periodToDate || r.yearToDate != before.yearToDate)
      if (!master.Write(n, r.Encode().data())) return ChangeResult::NotMade();
  }
  return {};
}

}  // namespace

// The day of the given date plays no part: "013128" gives "022928" and "123126" gives "013127". A
// text that is no period end gives an empty one.
std::string NextPeriodEnd(const std::string& periodEnd) {
  if (!IsPeriodEnd(periodEnd)) return "";
  int month = Digits2(periodEnd, 0) + 1, year = Digits2(periodEnd, 4);
  if (month > 12) {
    month = 1;
    // Keeps two digits: after 99 comes 00.
    year = (year + 1) % 100;
  }
  char text[24];  // room for any int, though month, day and year have two digits
  std::snprintf(text, sizeof text, "%02d%02d%02d", month, LastDay(month, 2000 + year), year);
  return text;
}

std::string ArchiveName(const std::string& periodEnd) { return "PERIOD-" + periodEnd; }

// Names the archive like a client directory, so its files can be opened through SuitePath as a
// client's are.
std::string ArchiveClientDirectory(const std::string& clientDirectory, const std::string& periodEnd) {
  return clientDirectory + "/" + ArchiveName(periodEnd);
}

// Collects every reason it finds, so the user sees them together. Only unreadable settings or
// books end it early, because the later tests need them.
std::vector<std::string> CloseRefusals(const std::string& client) {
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
    refusals.push_back("The client's files disagree in " + std::to_string(findings.size()) +
                       (findings.size() == 1 ? " place" : " places") + " (journal-books check lists them), first: " +
                       findings.front().Line());
  // The close empties the journal and clears the period-to-date totals. Payroll lines not yet in
  // the year-to-date totals could not be added afterwards.
  if (!EmployeeUpdateCurrent(client))
    refusals.push_back("The employee file does not hold the period's payroll lines yet: run Update Employees first.");
  // Only a year's close moves net income, so a client without a retained earnings account can
  // still close its other periods.
  if (ClosesFiscalYear(fields)) {
    const std::string& re = fields.retainedEarningsAccount;
    // Padded to six characters to match the numbers of the chart.
    const BookAccount* account = re.empty() ? nullptr : books.FindAccount(FixedText(re, 6));
    if (re.empty())
      refusals.push_back("The period ending " + ShownDate(fields.periodEnd) +
                         " closes the fiscal year, and the client settings name no retained earnings account "
                         "to take the year's net income.");
    else if (!account || !IsPostable(account->record))
      refusals.push_back("The retained earnings account " + re + " of the client settings is not a postable account "
                         "of the chart.");
  }
  return refusals;
}

CloseResult ClosePeriod(const ClientAccess& access, const CloseProgress& progress) {
  CloseResult result;
  auto tell = [&](int step, const std::string& doing) {
    if (progress) progress(step, 4, doing);
  };
  // Asked here and not left to MakeChange, because the archive is written before MakeChange is
  // called.
  if (!access.Ready()) {
    result.change = ChangeResult::Refuse(access.Refusal());
    return result;
  }
  const std::string& client = access.Directory();
  tell(1, "Checking the books");
  std::vector<std::string> refusals = CloseRefusals(client);
  if (!refusals.empty()) {
    std::string reason = "The period cannot be closed:";
    for (const std::string& r : refusals) reason += "\n- " + r;
    result.change = ChangeResult::Refuse(reason);
    return result;
  }
  ClientFields fields;
  // CloseRefusals keeps its settings to itself, so they are read again for the steps below.
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd)) {
    result.change = ChangeResult::Refuse("The period was not closed: the client settings in CLIENT cannot be read. "
                                         "Nothing was changed.");
    return result;
  }
  result.closedPeriodEnd = fields.periodEnd;
  result.newPeriodEnd = NextPeriodEnd(fields.periodEnd);
  // Taken from the period being closed, before the change moves the period end.
  result.yearEnd = ClosesFiscalYear(fields);

  tell(2, "Keeping the period's journal in " + ArchiveName(fields.periodEnd));
  if (std::string failed = WriteArchive(client, fields.periodEnd); !failed.empty()) {
    result.change = ChangeResult::Refuse("The period was not closed: " + failed + ". Nothing was changed.");
    return result;
  }

  tell(3, "Carrying the balances forward");
  MoneyCents net = 0;
  // Chart, journal, settings and employees change together or not at all. A balance carried
  // forward with the old lines still in place would count them twice.
  result.change = MakeChange(access, [&] {
    ClientBooks books;
    std::string error;
    if (!LoadClientBooks(client, books, error, kBookChart)) return ChangeResult::NotMade();
    if (ChangeResult r = CarryBalancesForward(client, books, fields, result.yearEnd, net); !r.Made()) return r;
    if (ChangeResult r = StartFreshJournal(client); !r.Made()) return r;
    // A copy, because the period just closed is still needed below, for the employee totals and
    // for the archive's name.
    ClientFields next = fields;
    next.periodEnd = result.newPeriodEnd;
    // A FileFailure tests true when something failed, so this is the failing branch.
    if (WriteClientFields(client, next)) return ChangeResult::NotMade();
    // Payroll years follow the calendar and not the fiscal year: closing December clears the
    // year-to-date totals, closing June does not, even where the fiscal year ends in June.
    return RestartEmployeeTotals(client, fields.periodEnd.substr(0, 2) == "12");
  });
  result.netIncomeCents = net;
  if (!result.change.Made()) {
    // The period is still open, so no archive may stand for it as closed.
    RemoveTree(Joined(ResolveClientDirectory(client), ArchiveName(fields.periodEnd)));
    return result;
  }
  tell(4, "The period ending " + ShownDate(result.closedPeriodEnd) + " is closed");
  return result;
}

ChangeResult ReopenPeriod(const ClientAccess& access) {
  if (!access.Ready()) return ChangeResult::Refuse(access.Refusal());
  const std::string& client = access.Directory();
  ClientFields fields;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd))
    return ChangeResult::Refuse("The client settings hold no period end.");
  // The archive of the period that ended the month before this one.
  std::string closed;
  const std::string root = ResolveClientDirectory(client);
  if (DIR* d = ::opendir(root.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      // Seven characters of prefix and six of date make 13, which leaves out the longer ".new"
      // directories. Instead of counting back a month, each archive's date is moved forward and
      // compared: PERIOD-123126 fits a client now at 013127. A name without a proper date gives an
      // empty text and does not match.
      if (name.size() == 13 && name.rfind("PERIOD-", 0) == 0 && NextPeriodEnd(name.substr(7)) == fields.periodEnd)
        closed = name.substr(7);
    }
    ::closedir(d);
  }
  if (closed.empty())
    return ChangeResult::Refuse("No closed period before the one ending " + ShownDate(fields.periodEnd) +
                                " is kept, so there is nothing to reopen.");
  ClientBooks books;
  std::string error;
  LoadClientBooks(client, books, error, kBookLines);
  // The archived journal replaces the present one, so lines posted since the close would be lost.
  if (!books.lines.empty())
    return ChangeResult::Refuse("Lines have been posted in the period ending " + ShownDate(fields.periodEnd) +
                                "; a closed period can be reopened only before anything is posted in the next one.");
  const std::string archive = ArchiveClientDirectory(client, closed);
  // CLIENT is among the restored files, so the old period end returns with them and needs no step
  // of its own.
  ChangeResult result = MakeChange(access, [&] {
    for (const char* name : kArchivedFiles) {
      std::vector<std::uint8_t> bytes;
      WholeFile read = ReadWhole(SuitePath(archive, name), bytes);
      // The client had no such file at the close; one it has gained since is left as it is.
      if (read == WholeFile::Missing) continue;
      if (read == WholeFile::Failed) return ChangeResult::NotMade();
      if (!WriteWhole(SuitePath(client, name), bytes)) return ChangeResult::NotMade();
    }
    return ChangeResult{};
  });
  // The archive goes only after the restore has succeeded, as a failed one would still need it.
  // Closing the period again makes a new one.
  if (result.Made()) {
    RemoveTree(Joined(root, ArchiveName(closed)));
    SyncDirectory(root);
  }
  return result;
}
