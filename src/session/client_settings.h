#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the program takes from the client's CLIENT file (151-byte records;
// record 1 read only when the file holds 151 bytes, record 2 only at 302).
struct ClientSettings {
  std::string periodEnd;           // record 1, offset 120, "mmddyy"
  std::string fiscalYearEnd = "1231";  // decimal form of the int16 at 126, "0" put in front below 4 chars
  std::string firstIncomeAccount;  // record 1, offset 128, 6 characters
  std::string payablesFlag;        // record 1, offset 112, 1 character
  std::string advancedPayrollFlag; // record 1, offset 114, 1 character
  std::string timeLogFlag;         // record 2, offset 92, 1 character
  std::int16_t periodInYear = 0;
  std::vector<std::uint8_t> record1;  // record 1 as last read (empty when never read)

  bool PayablesOn() const { return payablesFlag == "Y"; }
  bool AdvancedPayrollOn() const { return advancedPayrollFlag == "Y"; }
  bool TimeLogOn() const { return timeLogFlag == "Y"; }
};
