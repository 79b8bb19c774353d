#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records/field_place.h"
#include "records/money.h"

// One employee of EMPLOYEE.FIL (332 bytes):
//   0  6 code (not read; the code comes from EMPLOYEE.IDX)
//   6 30 name
// 130  6 gross pay account   136 6 FICA account
// 142  6 federal withholding account   148 6 state withholding account
// 175  1 filing status       176 1 withholding allowances (a byte)
// 178  3 standard gross pay  181 3 fixed federal  184 3 fixed state
//        (ShortAmounts; three blanks are zero)
// 187 45 nine period-to-date totals   232 45 nine other totals
// 277 45 nine year-to-date totals (PackedAmounts; the first is gross pay)
// 327  1 pay frequency code  328 2 state code
// Everything else belongs to the suite's employee maintenance. Encode
// overlays the fields and leaves every other byte as read; an amount is only
// rewritten when its value changed, so three stored blanks or a total in a
// form other than the normal one survive.
struct EmployeeRecord {
  static constexpr std::size_t kSize = 332;
  static constexpr FieldPlace kCode{0, 6};
  static constexpr FieldPlace kName{6, 30};
  static constexpr FieldPlace kGrossPayAccount{130, 6};
  static constexpr FieldPlace kFicaAccount{136, 6};
  static constexpr FieldPlace kFederalAccount{142, 6};
  static constexpr FieldPlace kStateAccount{148, 6};
  static constexpr FieldPlace kFilingStatus{175, 1};
  static constexpr FieldPlace kAllowances{176, 1};
  static constexpr FieldPlace kStandardGrossPay{178, 3};
  static constexpr FieldPlace kFixedFederal{181, 3};
  static constexpr FieldPlace kFixedState{184, 3};
  static constexpr FieldPlace kPeriodToDate{187, 45};  // nine of 5 bytes
  static constexpr FieldPlace kOtherTotals{232, 45};
  static constexpr FieldPlace kYearToDate{277, 45};
  static constexpr FieldPlace kPayFrequency{327, 1};
  static constexpr FieldPlace kStateCode{328, 2};
  std::array<std::uint8_t, kSize> raw{};
  std::string code;             // 6
  std::string name;             // 30
  std::string grossPayAccount;  // 6
  std::string ficaAccount;      // 6
  std::string federalAccount;   // 6
  std::string stateAccount;     // 6
  std::string filingStatus;     // 1
  std::uint8_t allowancesByte = 0;
  MoneyCents standardGrossPay = 0;
  MoneyCents fixedFederal = 0;
  MoneyCents fixedState = 0;
  std::array<MoneyCents, 9> periodToDate{};
  std::array<MoneyCents, 9> otherTotals{};
  std::array<MoneyCents, 9> yearToDate{};
  std::string payFrequency;  // 1
  std::string stateCode;     // 2

  static EmployeeRecord Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};
