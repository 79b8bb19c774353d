#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/field_place.h"
#include "records/file_failure.h"

class FileTransaction;

// The client settings that the set-up writes into CLIENT (two 151-byte
// records):
//   record 1    0 35 client name
//             112  1 payables flag ("Y" on)
//             114  1 advanced payroll flag ("Y" on)
//             120  6 period end "mmddyy"
//             126  2 fiscal year end, int16 whose decimal digits are mmdd
//             128  6 first income account, blank-padded
//             140  6 retained earnings account, blank-padded (where the
//                    period close moves a year's net income)
//   record 2   92  1 time log flag ("Y" on)
// A new CLIENT holds blanks in every other byte; a change of settings
// rewrites these fields only and keeps every other byte as read.
struct ClientFields {
  std::string name;                // up to 35 characters
  std::string periodEnd;           // "mmddyy"
  std::string fiscalYearEnd;       // "mmdd" (what the int16 spells, 4 digits)
  std::string firstIncomeAccount;  // up to 6 characters, may be empty
  bool payables = false;
  bool advancedPayroll = false;
  bool timeLog = false;
  std::string retainedEarningsAccount{};  // up to 6 characters, may be empty

  bool operator==(const ClientFields&) const = default;
};

inline constexpr std::size_t kClientRecordSize = 151;
inline constexpr std::size_t kClientFileSize = 2 * kClientRecordSize;

// Where CLIENT holds each field the program reads or writes, as places in
// the two-record block (record 2 starts at kClientRecordSize). Every
// decode and encode of CLIENT takes them from here.
namespace client_layout {
inline constexpr FieldPlace kName{0, 35};
inline constexpr FieldPlace kPayables{112, 1};         // "Y" when on
inline constexpr FieldPlace kAdvancedPayroll{114, 1};  // "Y" when on
inline constexpr FieldPlace kPeriodEnd{120, 6};        // mmddyy
inline constexpr FieldPlace kFiscalYearEnd{126, 2};    // int16, mmdd as a number
inline constexpr FieldPlace kFirstIncome{128, 6};
inline constexpr FieldPlace kRetainedEarnings{140, 6};
inline constexpr FieldPlace kTimeLog{kClientRecordSize + 92, 1};  // record 2; "Y" when on
}  // namespace client_layout

// The fields of a CLIENT block (shorter blocks read as zeros past the end).
ClientFields DecodeClientFields(const std::vector<std::uint8_t>& bytes);
// Writes the fields into a block of kClientFileSize bytes; every byte they
// do not cover stays as it is.
void EncodeClientFields(const ClientFields& fields, std::array<std::uint8_t, kClientFileSize>& bytes);
// A whole new CLIENT: the fields, every other byte a blank.
std::array<std::uint8_t, kClientFileSize> NewClientBlock(const ClientFields& fields);

// What is wrong with one value, for the user: which field, and why.
struct FieldProblem {
  enum class Field { Name, PeriodEnd, FiscalYearEnd, FirstIncomeAccount, RetainedEarningsAccount };
  Field field;
  std::string message;  // a whole sentence
};
// Every value checked: the name 1 to 35 characters of plain text, the
// period end a date mmddyy that is the last day of its month, the fiscal
// year end mmdd the last day of a month (Feb 28 or 29), the first income
// and the retained earnings account each empty or 1 to 6 characters
// without a leading blank. Letters of the accounts are expected in capitals
// already (NormaliseClientFields). What the accounts must be in the chart
// is CheckClientSettings's (client_accounts.h).
std::vector<FieldProblem> CheckClientFields(const ClientFields& fields);
// Blanks trimmed from the name's ends and the account's, the account's
// letters in capitals: what a user typed, made ready for the check.
ClientFields NormaliseClientFields(ClientFields fields);

// A date as the files hold one, mmddyy: six digits naming a day of the
// calendar (month 01-12, the day within its month, yy read as 20yy for
// February's 29th).
bool IsStoredDate(std::string_view mmddyy);

// The settings of an existing client, read from CLIENT without creating it.
// False when the file is missing or cannot be read.
// Inside a change, as change holds it.
bool ReadClientFields(const std::string& clientDirectory, ClientFields& fields, FileTransaction* change = nullptr);

// Rewrites the settings of an existing client, changing only the bytes of
// the fields, as one all-or-nothing change. A CLIENT shorter than two
// records is first filled out with blanks. Returns what failed (empty on
// success); values are expected checked.
FileFailure WriteClientFields(const std::string& clientDirectory, const ClientFields& fields);
// The same rewrite as one step of change, which the caller has open and
// which keeps the write. False when CLIENT could not be opened, read or
// written.
bool PutClientFields(FileTransaction& change, const std::string& clientDirectory, const ClientFields& fields);
