/*
 * Reads, checks and writes the settings a client keeps in the fixed-size block at the start of its
 * CLIENT file. DecodeClientFields and EncodeClientFields turn that block into ClientFields and
 * back, both by the places client_layout gives. Text from a user is meant to pass
 * NormaliseClientFields and then CheckClientFields before it is encoded, because the writing side
 * checks nothing itself. A write lays the fields over the bytes already stored, so what no field
 * covers stays as it was, and it goes through a FileTransaction.
 */
#include "session/client_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/file_transaction.h"
#include "records/fixed_text.h"
#include "records/record_file.h"

namespace {

using namespace client_layout;

// CheckClientFields spells these limits out in its messages as 35 and 6, so a change of layout
// must change the wording too.
constexpr std::size_t kNameWidth = kName.width;
constexpr std::size_t kAccountWidth = kFirstIncome.width;

// Gives the field at its full width, padding included; the callers trim it.
std::string TextAt(const std::array<std::uint8_t, kClientFileSize>& block, FieldPlace place) {
  return GetText(block.data() + place.offset, place.width);
}

void PutTextAt(std::array<std::uint8_t, kClientFileSize>& block, FieldPlace place, const std::string& text) {
  PutText(block.data() + place.offset, place.width, text);
}

// True for an empty text as well, so the callers test the length first.
bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool PlainText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Both characters must exist and be digits already; nothing is checked here.
int TwoDigits(const std::string& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// Days of a month; February of a two-digit year counts the year as 20yy.
int DaysInMonth(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The years that reach this from stored dates run from 2000 to 2099, and 2000 is a leap year
  // because 400 divides it.
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  // The month indexes the table directly, so callers must have made sure it is 1 to 12.
  return kDays[month - 1];
}

std::string MonthName(int month) {
  static const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  return kMonths[month - 1];
}

// Returns the message to show, or an empty text when the date is good. The order matters: digits
// are proved before TwoDigits reads them, and the month before it indexes the tables. For example
// 023024 is refused because February 2024 has 29 days, while 022824 is a real date but not the
// month's last, so 022924 is suggested.
std::string PeriodEndProblem(const std::string& text) {
  if (text.size() != 6 || !AllDigits(text))
    return "The period end must be a date of six digits, mmddyy (for example 013127).";
  int month = TwoDigits(text, 0), day = TwoDigits(text, 2), year = 2000 + TwoDigits(text, 4);
  if (month < 1 || month > 12) return "The period end " + text + " has no month " + text.substr(0, 2) + ".";
  int last = DaysInMonth(month, year);
  if (day < 1 || day > last)
    return "The period end " + text + " is not a date: " + MonthName(month) + " has " +
           std::to_string(last) + " days.";
  if (day != last) {
    char suggestion[16];
    std::snprintf(suggestion, sizeof suggestion, "%02d%02d%02d", month, last, year % 100);
    return "The period end " + text + " is not the last day of its month; a period ends on the month's last day (" +
           suggestion + ").";
  }
  return "";
}

std::string FiscalYearEndProblem(const std::string& text) {
  if (text.size() != 4 || !AllDigits(text))
    return "The fiscal year end must be a month and day of four digits, mmdd (for example 1231 or 0630).";
  int month = TwoDigits(text, 0), day = TwoDigits(text, 2);
  if (month < 1 || month > 12) return "The fiscal year end " + text + " has no month " + text.substr(0, 2) + ".";
  // With no year to go by, February may end on either day: 0228 and 0229 both pass. The 2001
  // passed for the other months has no effect on their length.
  int last = month == 2 ? 29 : DaysInMonth(month, 2001);
  bool lastDay = day == last || (month == 2 && day == 28);
  if (day < 1 || day > last)
    return "The fiscal year end " + text + " is not a date: " + MonthName(month) + " has " +
           std::to_string(last) + " days.";
  if (!lastDay)
    return "The fiscal year end " + text + " is not the last day of a month; a fiscal year ends on the month's last day.";
  return "";
}

}  // namespace

// Takes any real day, unlike PeriodEndProblem, which wants the last of the month.
bool IsStoredDate(std::string_view mmddyy) {
  // Called for every line by the check: no string is built.
  if (mmddyy.size() != 6) return false;
  for (char c : mmddyy)
    if (c < '0' || c > '9') return false;
  const auto two = [&](std::size_t at) { return (mmddyy[at] - '0') * 10 + (mmddyy[at + 1] - '0'); };
  const int month = two(0), day = two(2);
  // The month's range is tested first, since DaysInMonth would otherwise read outside its table.
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, 2000 + two(4));
}

ClientFields DecodeClientFields(const std::vector<std::uint8_t>& bytes) {
  // Input shorter than the block is filled up with zero bytes, and anything longer is ignored.
  std::array<std::uint8_t, kClientFileSize> block{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
  ClientFields f;
  std::string name = TextAt(block, kName);
  f.name = TrimNulsAndBlanks(name);
  f.periodEnd = TextAt(block, kPeriodEnd);
  TrimNulsAndBlanks(f.periodEnd);
  // The month and day are stored as one number, so 0630 comes back as 630 and needs its zero
  // again; 1231 is already four digits long.
  std::string yearEnd = std::to_string(GetInt16(block.data() + kFiscalYearEnd.offset));
  if (yearEnd.size() < 4) yearEnd = "0" + yearEnd;
  f.fiscalYearEnd = yearEnd;
  f.firstIncomeAccount = TextAt(block, kFirstIncome);
  TrimNulsAndBlanks(f.firstIncomeAccount);
  f.retainedEarningsAccount = TextAt(block, kRetainedEarnings);
  TrimNulsAndBlanks(f.retainedEarningsAccount);
  // Only a capital Y switches an option on; a blank, a zero byte or anything else reads as off.
  f.payables = block[kPayables.offset] == 'Y';
  f.advancedPayroll = block[kAdvancedPayroll.offset] == 'Y';
  f.timeLog = block[kTimeLog.offset] == 'Y';
  return f;
}

// Changes only the bytes of its own fields, so the caller must pass a block that is already
// filled.
void EncodeClientFields(const ClientFields& f, std::array<std::uint8_t, kClientFileSize>& block) {
  PutTextAt(block, kName, f.name);
  block[kPayables.offset] = f.payables ? 'Y' : 'N';
  block[kAdvancedPayroll.offset] = f.advancedPayroll ? 'Y' : 'N';
  PutTextAt(block, kPeriodEnd, f.periodEnd);
  // The zero in front lets an empty text become 0 instead of making stoi throw; 0630 is still read
  // as decimal and stored as 630.
  PutInt16(block.data() + kFiscalYearEnd.offset, static_cast<std::int16_t>(std::stoi("0" + f.fiscalYearEnd)));
  PutTextAt(block, kFirstIncome, f.firstIncomeAccount);
  // Written only when it changes, so a client made elsewhere, whose bytes
  // there read as no account, keeps them through a change of settings.
  std::string retained = TextAt(block, kRetainedEarnings);
  if (TrimNulsAndBlanks(retained) != f.retainedEarningsAccount) PutTextAt(block, kRetainedEarnings, f.retainedEarningsAccount);
  block[kTimeLog.offset] = f.timeLog ? 'Y' : 'N';
}

std::array<std::uint8_t, kClientFileSize> NewClientBlock(const ClientFields& fields) {
  std::array<std::uint8_t, kClientFileSize> block;
  block.fill(' ');
  EncodeClientFields(fields, block);
  return block;
}

// The accounts lose only their trailing blanks, so that a leading one is still there for
// CheckClientFields to report.
ClientFields NormaliseClientFields(ClientFields f) {
  f.name = TrimBlanks(f.name);
  f.periodEnd = TrimBlanks(f.periodEnd);
  f.fiscalYearEnd = TrimBlanks(f.fiscalYearEnd);
  f.firstIncomeAccount = ToUpperAscii(TrimRightBlanks(f.firstIncomeAccount));
  f.retainedEarningsAccount = ToUpperAscii(TrimRightBlanks(f.retainedEarningsAccount));
  return f;
}

// Gathers the problems of all fields in one pass, at most one for each field; an empty list means
// the fields may be stored.
std::vector<FieldProblem> CheckClientFields(const ClientFields& f) {
  using Field = FieldProblem::Field;
  std::vector<FieldProblem> problems;
  if (f.name.empty() || f.name.find_first_not_of(' ') == std::string::npos)
    problems.push_back({Field::Name, "The client name is empty."});
  else if (!PlainText(f.name))
    problems.push_back({Field::Name, "The client name may hold only plain letters, digits, blanks and punctuation."});
  else if (f.name.size() > kNameWidth)
    problems.push_back({Field::Name, "The client name has " + std::to_string(f.name.size()) +
                                         " characters; at most 35 fit."});
  if (std::string p = PeriodEndProblem(f.periodEnd); !p.empty()) problems.push_back({Field::PeriodEnd, p});
  if (std::string p = FiscalYearEndProblem(f.fiscalYearEnd); !p.empty())
    problems.push_back({Field::FiscalYearEnd, p});
  auto checkAccount = [&](Field field, const char* what, const std::string& a) {
    // Either account may be left out. Returning here also makes the look at the first character
    // below possible.
    if (a.empty()) return;
    if (a.size() > kAccountWidth)
      problems.push_back({field, std::string("The ") + what + " " + a + " has " + std::to_string(a.size()) +
                                     " characters; at most 6 fit."});
    else if (a[0] == ' ')
      problems.push_back({field, std::string("The ") + what + " may not start with a blank."});
    else if (!PlainText(a) || a != ToUpperAscii(a))
      problems.push_back({field, std::string("The ") + what + " may hold only capital letters, digits and punctuation."});
  };
  checkAccount(Field::FirstIncomeAccount, "first income account", f.firstIncomeAccount);
  checkAccount(Field::RetainedEarningsAccount, "retained earnings account", f.retainedEarningsAccount);
  return problems;
}

// On failure fields is left untouched, as it is assigned only after the read has succeeded.
bool ReadClientFields(const std::string& clientDirectory, ClientFields& fields, FileTransaction* change) {
  const std::string suitePath = SuitePath(clientDirectory, "CLIENT");
  struct stat st;
  if (::stat(ResolveSuitePath(suitePath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  RecordFile file;
  file.Bind(change);
  if (!file.Open(suitePath, kClientFileSize, ShareMode::Exclusive)) return false;
  std::vector<std::uint8_t> block(kClientFileSize, 0);
  if (!file.ReadRange(1, 1, block.data())) return false;
  // Cut to the file's real length, so that DecodeClientFields sees zero bytes for whatever a short
  // file lacks.
  block.resize(static_cast<std::size_t>(std::min<std::int64_t>(file.SizeBytes(), kClientFileSize)));
  fields = DecodeClientFields(block);
  return true;
}

// Leaves the commit to the caller, so this change can be part of a larger one.
bool PutClientFields(FileTransaction& change, const std::string& clientDirectory, const ClientFields& fields) {
  RecordFile file;
  // Records of one byte make the ranges below count bytes, which lets a file shorter than the
  // block be read as far as it goes.
  if (!file.Open(change, SuitePath(clientDirectory, "CLIENT"), 1, ShareMode::Exclusive)) return false;
  std::array<std::uint8_t, kClientFileSize> block;
  // Blanks stand in for what a short file lacks; the write below then brings it to the full block.
  block.fill(' ');
  const std::int64_t stored = std::min<std::int64_t>(file.SizeBytes(), kClientFileSize);
  if (stored > 0 && !file.ReadRange(1, stored, block.data())) return false;
  EncodeClientFields(fields, block);
  return file.WriteRange(1, kClientFileSize, block.data());
}

// Wraps PutClientFields in a transaction of its own; the result is asked of the transaction once
// the commit has been tried.
FileFailure WriteClientFields(const std::string& clientDirectory, const ClientFields& fields) {
  FileTransaction change(clientDirectory);
  PutClientFields(change, clientDirectory, fields);
  change.Commit();
  return change.Failure();
}
