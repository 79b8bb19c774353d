#include "modules/close/period_close.h"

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

namespace {

// The files a close changes, kept as they were in the archive.
const char* const kArchivedFiles[] = {"CLIENT",      "GLTRAN",       "GLTRAN.CTL",   "GLCOA",
                                      "COA.NDX",     "SYNONYM.NDX",  "EMPLOYEE.FIL", "EMPLOYEE.IDX"};
constexpr std::size_t kBalanceForwardOffset = 78;

int Digits2(const std::string& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

bool IsPeriodEnd(const std::string& text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  int month = Digits2(text, 0);
  return month >= 1 && month <= 12;
}

int LastDay(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// The period being closed ends its fiscal year.
bool ClosesFiscalYear(const ClientFields& f) {
  return IsPeriodEnd(f.periodEnd) && f.fiscalYearEnd.size() == 4 &&
         f.periodEnd.substr(0, 2) == f.fiscalYearEnd.substr(0, 2);
}

// A whole file as bytes. Missing: the client has no such file (and it is
// not created); Failed: it is there but could not be read (a link in its
// place is not followed, and fails).
enum class WholeFile { Read, Missing, Failed };
WholeFile ReadWhole(const std::string& suitePath, std::vector<std::uint8_t>& bytes) {
  struct stat st;
  if (::lstat(ResolveSuitePath(suitePath).c_str(), &st) != 0) return errno == ENOENT ? WholeFile::Missing : WholeFile::Failed;
  RecordFile file;
  if (!file.Open(suitePath, 1, ShareMode::AllowRead)) return WholeFile::Failed;
  bytes.assign(static_cast<std::size_t>(file.SizeBytes()), 0);
  if (!bytes.empty() && !file.ReadRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data())) return WholeFile::Failed;
  return file.LastFailed() ? WholeFile::Failed : WholeFile::Read;
}

// Writes a whole file: its bytes, then cut to their length.
bool WriteWhole(const std::string& suitePath, const std::vector<std::uint8_t>& bytes) {
  RecordFile file;
  if (!file.Open(suitePath, 1, ShareMode::AllowRead)) return false;
  bool ok = bytes.empty() || file.WriteRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data());
  return file.CutToRecords(static_cast<std::int64_t>(bytes.size())) && ok;
}

// A descriptor closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) CurrentFileSystem().Close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

int OpenClientDirectory(const std::string& client) {
  return CurrentFileSystem().Open(ResolveClientDirectory(client), O_RDONLY | O_DIRECTORY, 0);
}

// The names in the directory of dirfd (without "." and ".."); false when
// it cannot be listed.
bool ListDirectory(int dirfd, std::vector<std::string>& names) {
  names.clear();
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

bool SameBlindToCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The whole of a file of the directory of dirfd, never through a link and
// only a regular file of at most limit bytes. Missing when there is no
// such name; errno tells why it failed otherwise (kNotRegularFile for a
// link, directory or device, kFileTooLarge beyond limit).
WholeFile ReadWholeAt(int dirfd, const std::string& name, std::vector<std::uint8_t>& bytes, std::int64_t limit) {
  FileSystem& fs = CurrentFileSystem();
  bytes.clear();
  Descriptor fd(fs.OpenAt(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
  if (!fd) {
    if (errno == ELOOP) errno = kNotRegularFile;
    return errno == ENOENT ? WholeFile::Missing : WholeFile::Failed;
  }
  std::uint64_t device, inode;
  bool regular = false;
  if (!FileIdentity(fd.get(), device, inode, regular) || !regular) {
    if (!regular) errno = kNotRegularFile;
    return WholeFile::Failed;
  }
  off_t size = fs.FileSize(fd.get());
  if (size < 0) return WholeFile::Failed;
  if (size > limit) {
    errno = kFileTooLarge;
    return WholeFile::Failed;
  }
  bytes.resize(static_cast<std::size_t>(size));
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = fs.PRead(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) return WholeFile::Failed;
    if (n == 0) {
      bytes.resize(done);  // cut while being read
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return WholeFile::Read;
}

// The archive's manifest, written last into it: every file kept, its size
// and check as kept and as the close left it in the client directory, the
// files the client did not have, and a check of the text before it.
constexpr const char* kManifestName = "MANIFEST";
constexpr const char* kManifestHead = "journal-posting period archive 1";
constexpr std::int64_t kMaxManifest = 64 * 1024;
// No archived file comes near this (a full journal is under 2 MB).
constexpr std::int64_t kMaxArchivedFile = std::int64_t{1} << 30;

struct ManifestEntry {
  std::string name;
  bool absent = false;  // the client had no such file at the close
  std::int64_t size = 0, afterSize = 0;
  std::uint64_t check = 0, afterCheck = 0;
};

struct Manifest {
  std::string periodEnd;
  std::vector<ManifestEntry> entries;
};

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::uint64_t CheckOf(const std::vector<std::uint8_t>& bytes) { return ContentCheck(bytes.data(), bytes.size()); }

std::vector<std::uint8_t> EncodeManifest(const Manifest& m) {
  std::string text = std::string(kManifestHead) + "\nperiod-end " + m.periodEnd + "\n";
  for (const ManifestEntry& e : m.entries) {
    if (e.absent)
      text += "absent " + e.name + "\n";
    else
      text += "file " + e.name + " " + std::to_string(e.size) + " " + Hex(e.check) + " " + std::to_string(e.afterSize) +
              " " + Hex(e.afterCheck) + "\n";
  }
  text += "check " + Hex(ContentCheck(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) + "\n";
  return {text.begin(), text.end()};
}

bool ParseNumber(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool ParseHex(const std::string& text, std::uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t space = line.find(' ', at);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

bool IsArchivedFile(const std::string& name) {
  return std::any_of(std::begin(kArchivedFiles), std::end(kArchivedFiles), [&](const char* n) { return name == n; });
}

// False when the text is not a whole manifest of this program's: cut,
// changed, or naming a file that no close keeps.
bool DecodeManifest(const std::vector<std::uint8_t>& bytes, Manifest& m) {
  m = Manifest{};
  std::string text(bytes.begin(), bytes.end());
  if (text.empty() || text.back() != '\n') return false;
  std::size_t last = text.rfind('\n', text.size() - 2);
  if (last == std::string::npos) return false;
  std::vector<std::string> tail = Words(text.substr(last + 1, text.size() - last - 2));
  std::uint64_t check;
  if (tail.size() != 2 || tail[0] != "check" || !ParseHex(tail[1], check) ||
      check != ContentCheck(bytes.data(), last + 1))
    return false;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= last;) {
    std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2 || lines[0] != kManifestHead) return false;
  std::vector<std::string> period = Words(lines[1]);
  if (period.size() != 2 || period[0] != "period-end" || !IsPeriodEnd(period[1])) return false;
  m.periodEnd = period[1];
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::vector<std::string> w = Words(lines[i]);
    ManifestEntry e;
    if (w.size() == 2 && w[0] == "absent") {
      e.name = w[1];
      e.absent = true;
    } else if (w.size() == 6 && w[0] == "file") {
      e.name = w[1];
      if (!ParseNumber(w[2], e.size) || !ParseHex(w[3], e.check) || !ParseNumber(w[4], e.afterSize) ||
          !ParseHex(w[5], e.afterCheck))
        return false;
    } else {
      return false;
    }
    if (!IsArchivedFile(e.name)) return false;
    for (const ManifestEntry& other : m.entries)
      if (other.name == e.name) return false;
    m.entries.push_back(e);
  }
  return true;
}

// The new chart: every balance carried forward, the period totals zero;
// at a fiscal year's close the income-statement accounts' balances go to
// retained earnings instead.
ChangeResult CarryBalancesForward(const std::string& client, const ClientBooks& books, const ClientFields& fields,
                                  bool yearEnd, MoneyCents& netIncome) {
  RecordFile chart;
  if (!chart.Open(SuitePath(client, "GLCOA"), CoaRecord::kSize, ShareMode::AllowRead)) return ChangeResult::NotMade();
  const std::string retained = FixedText(fields.retainedEarningsAccount, 6);
  const BookAccount* retainedAccount = nullptr;
  netIncome = 0;
  for (const BookAccount& a : books.accounts) {
    MoneyCents balance = books.Balance(a);
    if (yearEnd && IsIncomeStatementAccount(books.settings, a.number)) {
      netIncome += balance;
      balance = 0;
    }
    if (a.number == retained) retainedAccount = &a;
    CoaRecord r = a.record;
    r.periodDebits = r.periodCredits = r.priorPeriodAdjustments = 0;
    std::array<std::uint8_t, CoaRecord::kSize> bytes = r.Encode();
    EncodePackedAmount(bytes.data() + kBalanceForwardOffset, balance);
    if (!chart.Write(a.recordNumber, bytes.data())) return ChangeResult::NotMade();
  }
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
  if (!lines.CutToRecords(0) || !control.Write(1, c.Encode().data())) return ChangeResult::NotMade();
  return {};
}

// The employees' period-to-date totals start again; at a new calendar year
// the year-to-date totals too.
ChangeResult RestartEmployeeTotals(const std::string& client, bool newYear) {
  struct stat st;
  if (::stat(ResolveSuitePath(SuitePath(client, "EMPLOYEE.FIL")).c_str(), &st) != 0) return {};  // no employees
  RecordFile master;
  if (!master.Open(SuitePath(client, "EMPLOYEE.FIL"), EmployeeRecord::kSize, ShareMode::Exclusive))
    return ChangeResult::NotMade();
  for (std::int64_t n = 1; n <= master.RecordCount(); ++n) {
    EmployeeRecord r = EmployeeRecord::Decode(master.Read(n).data());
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
  if (mmddyy.size() != 6) return -1;
  for (char c : mmddyy)
    if (c < '0' || c > '9') return -1;
  std::string text(mmddyy);
  int month = Digits2(text, 0), day = Digits2(text, 2), year = Digits2(text, 4);
  if (month < 1 || month > 12 || day < 1 || day > LastDay(month, 2000 + year)) return -1;
  return year * 10000 + month * 100 + day;
}

// Whatever is already under the archive's name (in any case), as the
// sentence that stops the close; "" when the name is free.
std::string ArchiveNameTaken(const std::string& client, const std::string& periodEnd) {
  Descriptor dir(OpenClientDirectory(client));
  std::vector<std::string> names;
  if (!dir || !ListDirectory(dir.get(), names))
    return "The client directory cannot be read to make the archive " + ArchiveName(periodEnd) + " (" +
           FileErrorText(errno) + ").";
  for (const std::string& name : names) {
    if (!SameBlindToCase(name, ArchiveName(periodEnd))) continue;
    struct stat st;
    std::string what = "something this program did not make";
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode))
        what = "a link";
      else if (S_ISREG(st.st_mode))
        what = "a file";
      else if (S_ISDIR(st.st_mode)) {
        Descriptor sub(CurrentFileSystem().OpenAt(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
        std::vector<std::uint8_t> bytes;
        Manifest m;
        what = sub && ReadWholeAt(sub.get(), kManifestName, bytes, kMaxManifest) == WholeFile::Read &&
                       DecodeManifest(bytes, m)
                   ? "the archive of an earlier close of this period"
                   : "a directory that holds no archive of this program";
      }
    }
    return name + " is already in the client directory (" + what +
           "), where the close keeps the period's archive; the close changes nothing it did not make: move or "
           "rename " + name + " first.";
  }
  return "";
}

}  // namespace

namespace {

std::vector<std::string> DatedOutside(const ClientBooks& books, const std::string& periodEnd) {
  std::vector<std::string> found;
  const int last = DateOrder(periodEnd);
  if (last < 0) return found;
  for (std::size_t i = 0; i < books.lines.size(); ++i) {
    const PostedLine& line = books.lines[i];
    const int date = DateOrder(line.Date());
    if (date < 0 || InPeriod(line.Date(), periodEnd)) continue;  // no date at all, or a day of the period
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

std::vector<std::string> LinesDatedOutsidePeriod(const std::string& client) {
  ClientFields fields;
  ClientBooks books;
  std::string error;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd) ||
      !LoadClientBooks(client, books, error, kBookLines))
    return {};
  return DatedOutside(books, fields.periodEnd);
}

std::string NextPeriodEnd(const std::string& periodEnd) {
  if (!IsPeriodEnd(periodEnd)) return "";
  int month = Digits2(periodEnd, 0) + 1, year = Digits2(periodEnd, 4);
  if (month > 12) {
    month = 1;
    year = (year + 1) % 100;
  }
  char text[24];  // room for any int, though month, day and year have two digits
  std::snprintf(text, sizeof text, "%02d%02d%02d", month, LastDay(month, 2000 + year), year);
  return text;
}

std::string ArchiveName(const std::string& periodEnd) { return "PERIOD-" + periodEnd; }

std::string ArchiveClientDirectory(const std::string& clientDirectory, const std::string& periodEnd) {
  // Only a period end names an archive: any other text ("033124/..") would
  // lead out of it.
  if (!IsPeriodEnd(periodEnd) || Digits2(periodEnd, 2) < 1 ||
      Digits2(periodEnd, 2) > LastDay(Digits2(periodEnd, 0), 2000 + Digits2(periodEnd, 4)))
    return "";
  return clientDirectory + "/" + ArchiveName(periodEnd);
}

std::string FindArchive(const std::string& client, const std::string& periodEnd, std::string& archiveDirectory) {
  archiveDirectory.clear();
  const std::string path = ArchiveClientDirectory(client, periodEnd);
  if (path.empty()) return "the period end " + periodEnd + " is not a date MMDDYY";
  Descriptor dir(OpenClientDirectory(client));
  std::vector<std::string> names;
  if (!dir || !ListDirectory(dir.get(), names))
    return "the client directory " + client + " cannot be read (" + FileErrorText(errno) + ")";
  for (const std::string& name : names) {
    if (!SameBlindToCase(name, ArchiveName(periodEnd))) continue;
    struct stat st;
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return name + " in " + client + " cannot be read (" + FileErrorText(errno) + ")";
    if (!S_ISDIR(st.st_mode))
      return name + " in " + client + " is " + (S_ISLNK(st.st_mode) ? "a link" : "not a directory") +
             ", not the archive of a closed period";
    archiveDirectory = client + "/" + name;
    return "";
  }
  return "no closed period ending " + periodEnd + " is kept in " + client;
}

bool IsPeriodArchive(const std::string& directory) {
  Descriptor dir(OpenClientDirectory(directory));
  if (!dir) return false;
  if (Descriptor holder(OpenArchiveHolder(dir.get())); holder) return true;
  // An archive moved out of its client still carries its manifest.
  std::vector<std::uint8_t> bytes;
  if (ReadWholeAt(dir.get(), kManifestName, bytes, kMaxManifest) != WholeFile::Read) return false;
  const std::string head = std::string(kManifestHead) + "\n";
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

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
  if (!EmployeeUpdateCurrent(client))
    refusals.push_back("The employee file does not hold the period's payroll lines yet: run Update Employees first.");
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
  ClientFields fields;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd)) {
    result.change = ChangeResult::Refuse("The period was not closed: the client settings in CLIENT cannot be read. "
                                         "Nothing was changed.");
    return result;
  }
  result.closedPeriodEnd = fields.periodEnd;
  result.newPeriodEnd = NextPeriodEnd(fields.periodEnd);
  result.yearEnd = ClosesFiscalYear(fields);

  tell(2, "Keeping the period's journal in " + ArchiveName(fields.periodEnd));
  MoneyCents net = 0;
  bool told = false;
  result.change = MakeChange(access, [&](FileTransaction& transaction) {
    // The files as they are now go into the archive, which the change makes
    // with the rest: a close either happens whole, archive included, or
    // not at all.
    std::vector<FileTransaction::SubdirectoryFile> archive;
    Manifest manifest{fields.periodEnd, {}};
    for (const char* name : kArchivedFiles) {
      std::vector<std::uint8_t> bytes;
      WholeFile read = ReadWhole(SuitePath(client, name), bytes);
      if (read == WholeFile::Failed)
        return ChangeResult::Refuse(std::string("The period was not closed: the file ") + name +
                                    " cannot be read. Nothing was changed.");
      ManifestEntry entry{name, read == WholeFile::Missing};
      if (!entry.absent) {
        entry.size = static_cast<std::int64_t>(bytes.size());
        entry.check = CheckOf(bytes);
        archive.push_back({name, std::move(bytes), entry.check});
      }
      manifest.entries.push_back(entry);
    }
    if (!told) tell(3, "Carrying the balances forward");
    told = true;
    ClientBooks books;
    std::string error;
    if (!LoadClientBooks(client, books, error, kBookChart)) return ChangeResult::NotMade();
    if (ChangeResult r = CarryBalancesForward(client, books, fields, result.yearEnd, net); !r.Made()) return r;
    if (ChangeResult r = StartFreshJournal(client); !r.Made()) return r;
    ClientFields next = fields;
    next.periodEnd = result.newPeriodEnd;
    if (WriteClientFields(client, next)) return ChangeResult::NotMade();
    if (ChangeResult r = RestartEmployeeTotals(client, fields.periodEnd.substr(0, 2) == "12"); !r.Made()) return r;
    // What the close leaves, so that a reopen can tell a later change.
    for (ManifestEntry& entry : manifest.entries) {
      if (entry.absent) continue;
      std::vector<std::uint8_t> bytes;
      if (ReadWhole(SuitePath(client, entry.name), bytes) != WholeFile::Read) return ChangeResult::NotMade();
      entry.afterSize = static_cast<std::int64_t>(bytes.size());
      entry.afterCheck = CheckOf(bytes);
    }
    archive.push_back({kManifestName, EncodeManifest(manifest)});  // last
    if (!transaction.MakeSubdirectory(ArchiveName(fields.periodEnd), std::move(archive))) return ChangeResult::NotMade();
    return ChangeResult{};
  });
  result.netIncomeCents = net;
  if (!result.change.Made()) return result;
  tell(4, "The period ending " + ShownDate(result.closedPeriodEnd) + " is closed");
  return result;
}

namespace {

// What the client's file holds for the user, in the words of a refusal.
std::string FileContent(const std::string& name) {
  if (name == "CLIENT") return "the client settings (CLIENT)";
  if (name == "GLCOA" || name == "COA.NDX") return "the chart of accounts (" + name + ")";
  if (name == "SYNONYM.NDX") return "the account synonyms (SYNONYM.NDX)";
  if (name == "EMPLOYEE.FIL" || name == "EMPLOYEE.IDX") return "the employees (" + name + ")";
  return "the journal (" + name + ")";
}

std::string JoinedList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

}  // namespace

ChangeResult ReopenPeriod(const ClientAccess& access) {
  if (!access.Ready()) return ChangeResult::Refuse(access.Refusal());
  const std::string& client = access.Directory();
  ClientFields fields;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd))
    return ChangeResult::Refuse("The client settings in CLIENT cannot be read or hold no period end, so no period "
                                "can be reopened. Nothing was changed.");
  // The archive of the period that ended the month before this one, found
  // and read through the client directory's handle, never through a link.
  Descriptor dir(OpenClientDirectory(client));
  std::vector<std::string> names;
  if (!dir || !ListDirectory(dir.get(), names))
    return ChangeResult::Refuse("The client directory cannot be read (" + FileErrorText(errno) +
                                "). Nothing was changed.");
  std::string closed;
  for (const std::string& name : names)
    if (name.size() == 13 && name.rfind("PERIOD-", 0) == 0 && NextPeriodEnd(name.substr(7)) == fields.periodEnd)
      closed = name.substr(7);
  if (closed.empty())
    return ChangeResult::Refuse("No closed period before the one ending " + ShownDate(fields.periodEnd) +
                                " is kept, so there is nothing to reopen. Nothing was changed.");
  const std::string archiveName = ArchiveName(closed);
  const std::string cannot = "The period ending " + ShownDate(closed) + " cannot be reopened: ";
  const std::string unchanged = " Nothing was changed.";
  struct stat st;
  if (::fstatat(dir.get(), archiveName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return ChangeResult::Refuse(cannot + archiveName + " cannot be read (" + FileErrorText(errno) + ")." + unchanged);
  if (!S_ISDIR(st.st_mode))
    return ChangeResult::Refuse(cannot + archiveName + " is " + (S_ISLNK(st.st_mode) ? "a link" : "not a directory") +
                                ", not an archive this program made." + unchanged);
  ClientBooks books;
  std::string error;
  LoadClientBooks(client, books, error, kBookLines);
  if (!books.lines.empty())
    return ChangeResult::Refuse("Lines have been posted in the period ending " + ShownDate(fields.periodEnd) +
                                "; a closed period can be reopened only before anything is posted in the next one. "
                                "Nothing was changed.");

  // Every file of the archive checked against its manifest before a byte
  // is written.
  Descriptor archive(CurrentFileSystem().OpenAt(dir.get(), archiveName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
  if (!archive)
    return ChangeResult::Refuse(cannot + archiveName + " cannot be opened (" + FileErrorText(errno) + ")." + unchanged);
  std::vector<std::uint8_t> manifestBytes;
  WholeFile read = ReadWholeAt(archive.get(), kManifestName, manifestBytes, kMaxManifest);
  if (read == WholeFile::Missing)
    return ChangeResult::Refuse(cannot + "the archive " + archiveName + " has no manifest (" + kManifestName +
                                "), so its files cannot be checked." + unchanged);
  if (read == WholeFile::Failed)
    return ChangeResult::Refuse(cannot + "the manifest " + archiveName + "/" + kManifestName + " cannot be read (" +
                                FileErrorText(errno) + ")." + unchanged);
  Manifest manifest;
  if (!DecodeManifest(manifestBytes, manifest) || manifest.periodEnd != closed)
    return ChangeResult::Refuse(cannot + "the manifest " + archiveName + "/" + kManifestName + " is damaged." +
                                unchanged);
  std::vector<std::string> damage;
  std::vector<FileTransaction::SubdirectoryFile> kept;
  for (const char* required : {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA"})
    if (std::none_of(manifest.entries.begin(), manifest.entries.end(),
                     [&](const ManifestEntry& e) { return e.name == required && !e.absent; }))
      damage.push_back(std::string("the manifest names no ") + required);
  for (const ManifestEntry& entry : manifest.entries) {
    if (entry.absent) continue;
    std::vector<std::uint8_t> bytes;
    WholeFile file = ReadWholeAt(archive.get(), entry.name, bytes, kMaxArchivedFile);
    const std::string shown = archiveName + "/" + entry.name;
    if (file == WholeFile::Missing)
      damage.push_back(shown + " is missing");
    else if (file == WholeFile::Failed)
      damage.push_back(shown + " cannot be read (" + FileErrorText(errno) + ")");
    else if (static_cast<std::int64_t>(bytes.size()) != entry.size)
      damage.push_back(shown + " holds " + std::to_string(bytes.size()) + " bytes where the close kept " +
                       std::to_string(entry.size));
    else if (CheckOf(bytes) != entry.check)
      damage.push_back(shown + " is not what the close kept (its bytes differ)");
    else
      kept.push_back({entry.name, std::move(bytes), entry.check});
  }
  std::vector<std::string> inArchive;
  if (!ListDirectory(archive.get(), inArchive)) damage.push_back(archiveName + " cannot be listed");
  for (const std::string& name : inArchive) {
    if (name == kManifestName) continue;
    bool listed = std::any_of(manifest.entries.begin(), manifest.entries.end(),
                              [&](const ManifestEntry& e) { return e.name == name && !e.absent; });
    if (!listed) damage.push_back(archiveName + "/" + name + " is not a file the close kept");
  }
  if (!damage.empty())
    return ChangeResult::Refuse(cannot + "the archive is damaged or incomplete: " + JoinedList(damage) + "." +
                                unchanged);

  // Nothing made after the close may be lost: a master file that is no
  // longer what the close left stops the reopen.
  std::vector<std::string> changed;
  for (const ManifestEntry& entry : manifest.entries) {
    std::vector<std::uint8_t> bytes;
    WholeFile now = ReadWhole(SuitePath(client, entry.name), bytes);
    bool same = entry.absent ? now == WholeFile::Missing || (now == WholeFile::Read && bytes.empty())
                             : now == WholeFile::Read && static_cast<std::int64_t>(bytes.size()) == entry.afterSize &&
                                   CheckOf(bytes) == entry.afterCheck;
    if (!same) changed.push_back(FileContent(entry.name));
  }
  if (!changed.empty())
    return ChangeResult::Refuse(cannot + JoinedList(changed) + (changed.size() == 1 ? " has" : " have") +
                                " changed since the close, and reopening would lose " +
                                (changed.size() == 1 ? "that change" : "those changes") +
                                ". Undo the change first, or keep the period closed." + unchanged);

  kept.push_back({kManifestName, manifestBytes});
  return MakeChange(access, [&](FileTransaction& transaction) {
    for (const FileTransaction::SubdirectoryFile& file : kept)
      if (file.name != kManifestName && !WriteWhole(SuitePath(client, file.name), file.bytes))
        return ChangeResult::NotMade();
    // The archive goes with the same change, so a crash leaves either the
    // closed period with its archive or the open one without.
    if (!transaction.RemoveSubdirectory(archiveName, kept)) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}
