/*
 * Works out which periods a client's books hold, from the archive names and the open books'
 * settings, and builds a report from one of them or, for the year-to-date ledger, from its fiscal
 * year. BuildPeriodReport lists the periods, chooses one, loads its books and hands them to the
 * report. The list runs from the oldest closed period to the current one, and the fiscal-year step
 * relies on that order. A closed period passes extra checks when it is loaded, and files it lacks
 * are not created.
 */
#include "modules/reports/period_history.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "records/client_path.h"
#include "records/file_system.h"
#include "records/record_file.h"
#include "store/start_up.h"

namespace {

constexpr std::string_view kArchivePrefix = "PERIOD-";

int Digits2(const std::string& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

int LastDay(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February has 29 days in 2028 but 28 in 2100. month must be 1 to 12, as it indexes the table.
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// The period of a period end "mmddyy"; false when it is not a date.
bool DatedPeriod(const std::string& periodEnd, BookPeriod& period) {
  if (periodEnd.size() != 6 ||
      !std::all_of(periodEnd.begin(), periodEnd.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int month = Digits2(periodEnd, 0), day = Digits2(periodEnd, 2), year = 2000 + Digits2(periodEnd, 4);
  // The month is tested first, so LastDay does not index past its table. period is filled only
  // after all the tests, so "022926" fails and leaves it untouched.
  if (month < 1 || month > 12 || day < 1 || day > LastDay(month, year)) return false;
  period.periodEnd = periodEnd;
  period.year = year;
  period.month = month;
  period.day = day;
  return true;
}

// The period end an archive's name gives ("PERIOD-033126" in any case), or "".
std::string ArchivePeriodEnd(const std::string& name) {
  // Only the length and the prefix count here: "PERIOD-backup" gives "backup", which DatedPeriod
  // then turns down.
  if (name.size() != kArchivePrefix.size() + 6) return "";
  for (std::size_t i = 0; i < kArchivePrefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != kArchivePrefix[i]) return "";
  return name.substr(kArchivePrefix.size());
}

// Owns a descriptor and closes it when the scope is left, on early returns too. Copying is barred,
// or two objects would close the same descriptor; a negative one from a failed open is held but
// not closed.
class Directory {
 public:
  explicit Directory(int fd) : fd_(fd) {}
  ~Directory() {
    if (fd_ >= 0) CurrentFileSystem().Close(fd_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

int OpenDirectory(const std::string& directory) {
  return CurrentFileSystem().Open(ResolveClientDirectory(directory), O_RDONLY | O_DIRECTORY, 0);
}

bool ListNames(int dirfd, std::vector<std::string>& names) {
  names.clear();
  // closedir closes the descriptor its stream was opened on, so the listing uses a duplicate and
  // dirfd stays open for IsDirectoryAt. The two share one read position, hence the rewind.
  int copy = ::dup(dirfd);
  if (copy < 0) return false;
  DIR* d = ::fdopendir(copy);
  if (!d) {
    ::close(copy);
    return false;
  }
  ::rewinddir(d);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return true;
}

// True when name in the directory of dirfd is a directory itself, looked at
// without following a link.
bool IsDirectoryAt(int dirfd, const std::string& name) {
  struct stat st;
  return ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// The directory breaks ties between archives of one date. Capitals sort before small letters, so
// PERIOD-033126 comes ahead of period-033126.
bool Earlier(const BookPeriod& a, const BookPeriod& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  if (a.day != b.day) return a.day < b.day;
  return a.directory < b.directory;
}

}  // namespace

// On success periods holds the closed ones by date and the current one last; on failure it is
// empty.
bool ListBookPeriods(const std::string& clientDirectory, std::vector<BookPeriod>& periods, std::string& error) {
  periods.clear();
  Directory dir(OpenDirectory(clientDirectory));
  std::vector<std::string> names;
  if (!dir || !ListNames(dir.get(), names)) {
    error = "the client directory " + clientDirectory + " cannot be read (" + FileErrorText(errno) + ")";
    return false;
  }
  for (const std::string& name : names) {
    BookPeriod period;
    if (!DatedPeriod(ArchivePeriodEnd(name), period) || !IsDirectoryAt(dir.get(), name)) continue;
    period.directory = clientDirectory + "/" + name;
    periods.push_back(std::move(period));
  }
  std::sort(periods.begin(), periods.end(), Earlier);
  // Two names of one period (PERIOD-033126 and period-033126) cannot both
  // be its archive: the first in name order is kept.
  periods.erase(std::unique(periods.begin(), periods.end(),
                            [](const BookPeriod& a, const BookPeriod& b) { return a.periodEnd == b.periodEnd; }),
                periods.end());

  ClientSettings settings;
  ReadClientSettings(settings, clientDirectory);
  BookPeriod current;
  // Settings without a valid date still give a current period, but no archive can then be judged
  // later than it.
  if (!DatedPeriod(settings.periodEnd, current)) current.periodEnd = settings.periodEnd;
  current.directory = clientDirectory;
  current.current = true;
  // An archive of the open period's own end or of a later one (left by
  // hand, or copied from other books) is no closed period of these books.
  periods.erase(std::remove_if(periods.begin(), periods.end(),
                               [&](const BookPeriod& p) {
                                 // With the open period at 043026, an archive of 053126 goes and
                                 // one of 033126 stays.
                                 return p.periodEnd == current.periodEnd || (current.year != 0 && Earlier(current, p));
                               }),
                periods.end());
  periods.push_back(std::move(current));
  return true;
}

// "0630" gives 6; text that does not start with a month from 01 to 12 gives 12, the calendar year.
int FiscalYearEndMonth(const std::string& fiscalYearEnd) {
  if (fiscalYearEnd.size() < 2 || !std::isdigit(static_cast<unsigned char>(fiscalYearEnd[0])) ||
      !std::isdigit(static_cast<unsigned char>(fiscalYearEnd[1])))
    return 12;
  const int month = Digits2(fiscalYearEnd, 0);
  return month >= 1 && month <= 12 ? month : 12;
}

std::vector<BookPeriod> FiscalYearTo(const std::vector<BookPeriod>& periods, const std::string& periodEnd,
                                     int fiscalYearEndMonth) {
  std::vector<BookPeriod> year;
  BookPeriod last;
  if (!DatedPeriod(periodEnd, last)) return year;
  // The year's first month follows the last fiscal year end before the period.
  int monthsIntoYear = last.month - fiscalYearEndMonth;
  // For "033126" and a year ending in June, 3 - 6 is -3 and becomes 9, so the year starts eight
  // months back, in July 2025. A period in the end month itself gives 0, which becomes 12.
  if (monthsIntoYear < 1) monthsIntoYear += 12;
  const int first = last.MonthIndex() - (monthsIntoYear - 1);
  for (const BookPeriod& p : periods)
    if (p.year != 0 && p.MonthIndex() >= first && p.MonthIndex() <= last.MonthIndex()) year.push_back(p);
  return year;
}

// The pointer is into periods, so it is valid only while that list is unchanged.
const BookPeriod* FindBookPeriod(const std::vector<BookPeriod>& periods, const std::string& periodEnd) {
  for (const BookPeriod& p : periods)
    if (p.periodEnd == periodEnd) return &p;
  return nullptr;
}

std::string PeriodEndsText(const std::vector<BookPeriod>& periods) {
  std::string text;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (i > 0) text += i + 1 == periods.size() ? " and " : ", ";
    text += ShownDate(periods[i].periodEnd);
    if (periods[i].current) text += " (current)";
  }
  return text;
}

const BookPeriod* ChoosePeriod(const std::vector<BookPeriod>& periods, const std::string& periodEnd,
                               const std::string& clientDirectory, std::string& error) {
  // An empty period end asks for the current books.
  if (periodEnd.empty()) {
    for (const BookPeriod& p : periods)
      if (p.current) return &p;
  } else if (const BookPeriod* p = FindBookPeriod(periods, periodEnd)) {
    return p;
  }
  error = "no period ending " + periodEnd + " is kept in " + clientDirectory + "; its periods end " +
          PeriodEndsText(periods);
  return nullptr;
}

bool LoadPeriodBooks(const BookPeriod& period, ClientBooks& books, std::string& error, unsigned parts) {
  if (!period.current) {
    const std::size_t slash = period.directory.rfind('/');
    const std::string holder = period.directory.substr(0, slash), name = period.directory.substr(slash + 1);
    // The archive may have gone since the periods were listed, so it is looked up again in its
    // holder before anything is read.
    Directory dir(OpenDirectory(holder));
    if (slash == std::string::npos || !dir || !IsDirectoryAt(dir.get(), name)) {
      error = "the archive " + period.directory + " of the period ending " + ShownDate(period.periodEnd) +
              " is no longer a directory of the client";
      return false;
    }
    // A closed period is only read: a file its archive lacks stays missing
    // (and reads as empty, or refuses where it is needed) instead of being
    // created in the archive.
    ExistingFilesOnly existingOnly;
    // existingOnly lives to the end of this block, so it covers the whole load.
    if (!LoadClientBooks(period.directory, books, error, parts)) return false;
    // A closed period's chart is never mended: read without the accounts
    // its index names past the chart's end, it would print their figures
    // as zeros.
    if (books.chartEntriesPastEnd > 0) {
      error = "the chart of the archive " + period.directory + " of the period ending " + ShownDate(period.periodEnd) +
              " is damaged: " + std::to_string(books.chartEntriesPastEnd) +
              " accounts of COA.NDX lie past the end of GLCOA (journal-books check " + period.directory + " says more)";
      return false;
    }
    return true;
  }
  return LoadClientBooks(period.directory, books, error, parts);
}

bool BuildPeriodReport(const std::string& clientDirectory, ReportKind kind, const std::string& periodEnd,
                       Report& report, std::string& error) {
  std::vector<BookPeriod> periods;
  if (!ListBookPeriods(clientDirectory, periods, error)) return false;
  const BookPeriod* chosen = ChoosePeriod(periods, periodEnd, clientDirectory, error);
  if (!chosen) return false;
  std::vector<ClientBooks> books(1);
  // The chosen period is loaded first, as its settings tell in which month the fiscal year ends.
  if (!LoadPeriodBooks(*chosen, books.back(), error, PartsOfReport(kind))) return false;
  if (kind != ReportKind::YearToDateLedger) {
    report = BuildReport(kind, books.back());
    return true;
  }
  const std::vector<BookPeriod> year =
      FiscalYearTo(periods, chosen->periodEnd, FiscalYearEndMonth(books.back().settings.fiscalYearEnd));
  // The last place of the year is for the chosen period, loaded already, so one fewer is needed.
  // An undated period gives an empty year, and the test keeps size() - 1 from wrapping round.
  std::vector<ClientBooks> earlier(year.empty() ? 0 : year.size() - 1);
  for (std::size_t i = 0; i < earlier.size(); ++i)
    if (!LoadPeriodBooks(year[i], earlier[i], error, PartsOfReport(kind))) return false;
  // Goes to the back, where YearToDateLedgerReport looks for the latest period.
  earlier.push_back(std::move(books.back()));
  report = YearToDateLedgerReport(earlier);
  return true;
}
