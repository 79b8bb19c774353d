/*
 * Starts and ends a posting session. StartSessionCore clears the session, loads the FICA rates,
 * splits the argument text, reads the client's settings and opens the journal pair; lines are
 * loaded and the time log written only if that pair opened. The order matters: the client
 * directory must be known before settings and journal are sought, and the settings decide whether
 * a time log line is written. The returned StartStatus feeds UnwritableClientMessage, and
 * EndSessionCore logs an ending only for a session marked as started.
 */
#include "store/start_up.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/data_directory.h"
#include "records/file_system.h"
#include "records/fixed_text.h"
#include "records/money.h"
#include "records/numeric_text.h"
#include "records/record_file.h"
#include "session/client_file.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"

namespace {

// FICA.RAT, record 1 (40 bytes): numbers written as text.
constexpr std::size_t kFicaRecordSize = 40;

double TextField(const std::uint8_t* record, std::size_t offset, std::size_t width) {
  return NumericValue(GetText(record + offset, width));
}

// A rate of 1 or more is a percentage.
DecimalRate RateField(const std::uint8_t* record, std::size_t offset, std::size_t width) {
  return DecimalRate::FromText(GetText(record + offset, width)).Normalised();
}

void TakeRecord1(ClientSettings& s, const std::vector<std::uint8_t>& r) {
  using namespace client_layout;
  auto text = [&](FieldPlace place) { return GetText(r.data() + place.offset, place.width); };
  s.payablesFlag = text(kPayables);
  s.advancedPayrollFlag = text(kAdvancedPayroll);
  s.periodEnd = text(kPeriodEnd);
  s.fiscalYearEnd = std::to_string(GetInt16(r.data() + kFiscalYearEnd.offset));
  // The number has lost its leading zero: 630 becomes "0630", so that PeriodInYear finds the month
  // in the first two characters.
  if (s.fiscalYearEnd.size() < 4) s.fiscalYearEnd = "0" + s.fiscalYearEnd;
  s.firstIncomeAccount = text(kFirstIncome);
  // The whole record is kept as read, beside the fields taken from it.
  s.record1 = r;
}

// Blanks up to the next 14-column print zone.
void PadToZone(std::string& text) {
  // At least one blank is added, so a text that already ends on a zone boundary moves on a full 14
  // columns.
  do text += ' ';
  while (text.size() % 14 != 0);
}

bool ClientDirectoryExists(const std::string& clientDirectory) {
  // The directory is taken from the resolved journal path, so the check looks where the journal
  // itself is opened. An empty result means the working directory.
  std::string directory = DirectoryOf(ResolveSuitePath(SuitePath(clientDirectory, "GLTRAN.")));
  struct stat st;
  return ::stat(directory.empty() ? "." : directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ArgumentParts ParseArgumentText(const std::string& argumentText) {
  ArgumentParts parts;
  if (!argumentText.empty()) {
    // The first two characters are the launch code and the rest is the directory: "05ABC" splits
    // into "05" and "ABC". With two characters or fewer the directory stays empty and becomes DEMO
    // below.
    parts.launchCode = static_cast<std::int16_t>(RoundHalfEven(NumericValue(argumentText.substr(0, 2))));
    parts.clientDirectory = argumentText.size() > 2 ? argumentText.substr(2) : "";
  }
  if (parts.clientDirectory.empty()) parts.clientDirectory = "DEMO";
  return parts;
}

// The six fields lie end to end, with widths 6, 6, 8, 6, 6 and 8, and fill the 40-byte record.
// Only the social security and Medicare rates go through RateField; the second and fifth keep
// their number as written.
FicaRates DecodeFicaRates(const std::uint8_t* r) {
  FicaRates rates;
  rates.socialSecurityRate = RateField(r, 0, 6);
  rates.secondRate = TextField(r, 6, 6);
  rates.socialSecurityWageBase = TextField(r, 12, 8);
  rates.medicareRate = RateField(r, 20, 6);
  rates.fifthRate = TextField(r, 26, 6);
  rates.medicareWageBase = TextField(r, 32, 8);
  // A base of 0 is not kept as a limit of nothing but replaced by a very large one.
  if (rates.medicareWageBase == 0) rates.medicareWageBase = 999999999.99;
  return rates;
}

void LoadFicaRates(PostingSession& session) {
  RecordFile file;
  // The working directory's file is opened for writing as it always was
  // (and so made, empty, when neither place has one); the installed copy,
  // when that is the one, only for reading.
  const std::string path = SharedFilePath("FICA.RAT");
  struct stat st;
  // Asked before Open, which may create the file; afterwards a missing file would look like an
  // empty one. lstat does not follow a link, so a link whose target is gone counts as existing.
  const bool existed = ::lstat(ResolveSuitePath(path).c_str(), &st) == 0;
  if (!file.Open(path, kFicaRecordSize, ShareMode::Exclusive, path != "FICA.RAT")) {
    session.rates.file = FicaRatesFile::Unreadable;
    return;
  }
  const bool empty = file.SizeBytes() == 0;
  std::vector<std::uint8_t> record = file.Read(1);
  file.Close();
  // This replaces the whole rates struct, its file status included, so the status is set after it.
  session.rates = DecodeFicaRates(record.data());
  constexpr MoneyCents kProbe = 100000000;  // a rate that gives nothing of this gives nothing
  // The probe is 1,000,000.00 in cents. One rate that yields something is enough for the file to
  // count as read.
  const bool noRates = session.rates.socialSecurityRate.TimesCents(kProbe) == 0 &&
                       session.rates.medicareRate.TimesCents(kProbe) == 0;
  // The order decides: a file just created is also empty, so Missing is tested before Empty.
  session.rates.file = !existed ? FicaRatesFile::Missing
                       : empty  ? FicaRatesFile::Empty
                       : noRates ? FicaRatesFile::NoRates
                                 : FicaRatesFile::Read;
}

std::int16_t PeriodInYear(const std::string& fiscalYearEnd, const std::string& periodEnd) {
  int yearEndMonth = static_cast<int>(NumericValue(fiscalYearEnd.substr(0, 2)));
  int periodMonth = static_cast<int>(NumericValue(periodEnd.substr(0, 2)));
  int period = periodMonth - yearEndMonth;
  // With year end "0630", period end "0731" gives 7 - 6 = 1, and "0630" gives 0, which becomes 12.
  // With "1231" and "0331", 3 - 12 = -9 becomes 3.
  if (period < 1) period += 12;
  return static_cast<std::int16_t>(period);
}

void ReadClientSettings(ClientSettings& settings, const std::string& clientDirectory, FileTransaction* change) {
  RecordFile file;
  // Bound before Open, so the file is tied to the change, if there is one, from the start.
  file.Bind(change);
  bool haveRecord1 = false;
  if (file.Open(SuitePath(clientDirectory, "CLIENT"), kClientRecordSize, ShareMode::Exclusive)) {
    std::int64_t size = file.SizeBytes();
    if (size >= static_cast<std::int64_t>(kClientRecordSize)) {
      TakeRecord1(settings, file.Read(1));
      haveRecord1 = true;
    }
    // Needs two whole records. The layout counts the flag's offset from the start of the file, so
    // one record size is taken off to find it within record 2.
    if (size >= static_cast<std::int64_t>(2 * kClientRecordSize))
      settings.timeLogFlag = GetText(file.Read(2).data() + (client_layout::kTimeLog.offset - kClientRecordSize),
                                     client_layout::kTimeLog.width);
    file.Close();
  }
  // A calendar year is assumed without record 1, which makes the period number equal the month of
  // the period end.
  if (!haveRecord1) settings.fiscalYearEnd = "1231";
  settings.periodInYear = PeriodInYear(settings.fiscalYearEnd, settings.periodEnd);
}

void ReadClientSettings(PostingSession& session) {
  ReadClientSettings(session.client, session.clientDirectory, session.change);
}

std::tm SystemLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Both openings, 18 and 15 characters long, are padded to 28, so the date starts at the same
// column. It ends at 38 and is padded to 42, where the time starts.
std::string TimeLogText(TimeLogKind kind, const std::tm& when) {
  std::string text = kind == TimeLogKind::Beginning ? "Session Beginning:" : "Session Ending:";
  PadToZone(text);
  char date[32];
  // tm_mon counts from 0 and tm_year from 1900.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", when.tm_mon + 1, when.tm_mday, when.tm_year + 1900);
  text += date;
  PadToZone(text);
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", when.tm_hour, when.tm_min, when.tm_sec);
  text += time;
  text += " JOURNAL POSTING";
  return text;
}

bool WriteTimeLogLine(const PostingSession& session, TimeLogKind kind, const LocalClock& clock) {
  // With the log off, the clock is not asked and no file is touched.
  if (!session.client.TimeLogOn()) return false;
  std::string line = TimeLogText(kind, clock()) + "\r\n";
  return AppendTextFile(SuitePath(session.clientDirectory, "TIMESLIP"), line);
}

StartStatus StartSessionCore(PostingSession& session, const std::string& argumentText, const LocalClock& clock) {
  session.lines.clear();
  // Cleared before the journal is opened, because a refused open leaves count and total as they
  // were, and those of an earlier client would remain.
  session.recordCount = 0;
  session.journalTotal = 0;
  session.referenceTotal = 0;
  session.lineTaken = false;
  // Counted up rather than reset, as when a line is taken, so a number remembered from before no
  // longer matches.
  ++session.linesTaken;
  session.started = false;

  LoadFicaRates(session);
  ArgumentParts parts = ParseArgumentText(argumentText);
  session.launchCode = parts.launchCode;
  session.clientDirectory = parts.clientDirectory;
  ReadClientSettings(session);

  StartStatus status;
  status.journalWritable = OpenJournalStore(session);
  status.clientDirectoryFound = ClientDirectoryExists(session.clientDirectory);
  if (!status.journalWritable) {
    // The pair is opened lines first: the first that refused says why.
    const RecordFile& refused =
        session.journal.transactions.OpenError() != 0 ? session.journal.transactions : session.journal.control;
    // OpenJournalStore has already closed both files here; path and error are read from the closed
    // objects.
    status.journalFile = refused.Path();
    status.journalError = refused.OpenError();
  }
  // A client held by another running session is left untouched: no lines
  // are loaded and nothing goes into its time log.
  if (!status.journalWritable) return status;

  LoadPostedLines(session);
  WriteTimeLogLine(session, TimeLogKind::Beginning, clock);
  // Set last, so a refused start leaves it false and EndSessionCore writes no ending.
  session.started = true;
  return status;
}

std::string UnwritableClientMessage(const std::string& clientDirectory, const StartStatus& status) {
  // Tested first, since a missing directory explains the failure better than the error of a file
  // inside it.
  if (!status.clientDirectoryFound) return "The client directory \"" + clientDirectory + "\" was not found.";
  const std::string client = TrimBlanks(clientDirectory);
  const std::string& file = status.journalFile;
  switch (status.journalError) {
    case kFileInUse:
      return "The journal of client " + client + " is open in another session (" + file +
             " is in use).\n\nClose the other session and start again.";
    case EROFS:
      return "The journal of client " + client + " cannot be written: " + file +
             " is on a read-only file system.";
    case EACCES:
    case EPERM:
      return "The journal of client " + client + " cannot be written: " + file + " is read-only (" +
             FileErrorText(status.journalError) + ").";
    case kNotRegularFile:
    case EISDIR:
      return "The journal of client " + client + " cannot be opened: " + file +
             " is not a regular file (a directory, pipe or device).";
    // ELOOP comes from symbolic links: a loop of them, or one that open was told not to follow.
    case ELOOP:
      return "The journal of client " + client + " cannot be opened: " + file + " is not a regular file (" +
             FileErrorText(status.journalError) + ").";
    // No error was recorded, so the message names no file or cause.
    case 0:
      return "The journal of client " + client + " cannot be opened for writing.";
    default:
      return "The journal of client " + client + " cannot be opened: " + file + " could not be opened (" +
             FileErrorText(status.journalError) + ").";
  }
}

void EndSessionCore(PostingSession& session, const LocalClock& clock) {
  session.CloseAllFiles();
  if (session.started) WriteTimeLogLine(session, TimeLogKind::Ending, clock);
  // A second call then logs nothing more.
  session.started = false;
}
