#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records/field_place.h"
#include "records/money.h"

// One account of GLCOA (213 bytes):
//   0  6 account number (not read; the number comes from the index)
//   6 30 description
//  36 27 account codes (characters 1 and 12 decide postability)
//  63  5 period debits              PackedAmount
//  68  5 period credits             PackedAmount
//  73  5 prior-period adjustments   PackedAmount
//  78  5 balance forward            PackedAmount (read only)
//  83 130 data of other modules
// Decode keeps the whole block; Encode overlays the texts and the three
// period totals and leaves every other byte as read (the balance forward
// included, so a rewrite changes at most the 15 bytes at offset 63).
struct CoaRecord {
  static constexpr std::size_t kSize = 213;
  static constexpr FieldPlace kAccountNumber{0, 6};
  static constexpr FieldPlace kDescription{6, 30};
  static constexpr FieldPlace kAccountCodes{36, 27};
  static constexpr FieldPlace kPeriodDebits{63, 5};
  static constexpr FieldPlace kPeriodCredits{68, 5};
  static constexpr FieldPlace kPriorPeriodAdjustments{73, 5};
  static constexpr FieldPlace kBalanceForward{78, 5};
  std::array<std::uint8_t, kSize> raw{};
  std::string accountNumber;  // 6
  std::string description;    // 30
  std::string accountCodes;   // 27
  MoneyCents periodDebits = 0;
  MoneyCents periodCredits = 0;
  MoneyCents priorPeriodAdjustments = 0;
  MoneyCents balanceForward = 0;

  static CoaRecord Decode(const std::uint8_t* bytes);
  // The same into a record already in place (a chart read into a vector).
  static void DecodeInto(const std::uint8_t* bytes, CoaRecord& into);
  std::array<std::uint8_t, kSize> Encode() const;
};

// One record of SYNONYM.NDX (12 bytes):
//   0 6 synonym code, blank-padded
//   6 6 account number it stands for, blank-padded
struct SynonymRecord {
  static constexpr std::size_t kSize = 12;
  static constexpr FieldPlace kCode{0, 6};
  static constexpr FieldPlace kAccount{6, 6};
  std::string code;     // 6
  std::string account;  // 6

  static SynonymRecord Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};
