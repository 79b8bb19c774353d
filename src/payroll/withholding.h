#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/money.h"

// One record of a withholding table (24 bytes, all int64 little-endian):
//   0 8 threshold, cents of annual wages
//   8 8 rate in ten-thousandths (1500 = 0.15); 10000 or more is a
//       percentage in ten-thousandths (150000 = 15% = 0.15)
//  16 8 base tax, cents: the annual tax due at the threshold
// Records 1-12 are brackets in ascending threshold; record 13, when the file
// is larger than 12 records, also gives the annual amount of one allowance in
// its base-tax field.
struct WithholdingRecord {
  static constexpr std::size_t kSize = 24;
  std::int64_t threshold = 0;
  std::int64_t rate = 0;
  std::int64_t baseTax = 0;

  static WithholdingRecord Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};

// The table file names, bare names in the working directory (or, when it
// has no such file, in the installed data directory):
// "FED" + status + ".tbl" and "STATE" + state + status + ".tbl".
std::string FederalTableName(std::string_view filingStatus);
std::string StateTableName(std::string_view stateCode, std::string_view filingStatus);

// Pay periods a year for a pay frequency code: W 52, B 26, S 24, M 12, else 24.
int PayPeriodsPerYear(std::string_view payFrequency);

// The allowance count of the employee file's byte: below 48 the count
// itself, otherwise the byte value minus 48 (the digits "0" to "9").
int AllowanceCount(std::uint8_t allowancesByte);

// The withholding of one pay period for a check gross, from the federal
// (kind "F") or state (kind "S") table: annualised, reduced by the
// allowances, taxed by the bracket table and divided back, every rounding
// to the cent with halves to even. A missing or empty table gives 0.
// allowances is the decoded count (AllowanceCount).
MoneyCents ComputeWithholding(std::string_view kind, std::string_view payFrequency,
                              std::string_view filingStatus, int allowances,
                              MoneyCents gross, std::string_view stateCode = {});
