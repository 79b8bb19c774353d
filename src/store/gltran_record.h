#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records/gltran_layout.h"

// One journal line of GLTRAN, its fields where gltran_layout.h places them.
struct GlTranRecord {
  static constexpr std::size_t kSize = gltran::kLineSize;
  std::string journal;      // 4 characters as stored
  std::string date;         // 6
  std::string reference;    // 5
  std::string description;  // 25
  std::string account;      // 6
  double amount = 0.0;      // currency units

  static GlTranRecord Decode(const std::uint8_t* bytes);
  // Texts are cut or blank-filled to their widths.
  std::array<std::uint8_t, kSize> Encode() const;
};

// The control record of GLTRAN.CTL: 39 bytes.
//   0 2 record count (int16)   2 8 journal total (double)
//  10 25 control text (kept for other modules)   35 4 reserved figure (float)
struct GlTranControl {
  static constexpr std::size_t kSize = 39;
  static constexpr FieldPlace kCount{0, 2};
  static constexpr FieldPlace kTotal{2, 8};
  static constexpr FieldPlace kControlText{10, 25};
  static constexpr FieldPlace kReserved{35, 4};
  std::int16_t count = 0;
  double total = 0.0;
  std::array<std::uint8_t, kControlText.width> controlText{};  // kept byte for byte
  std::array<std::uint8_t, kReserved.width> reserved{};        // the single-precision figure, as read

  static GlTranControl Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
  // A posting clears characters 1-9 and 20 of the control text.
  void ClearPostingMarks();
};
static_assert(GlTranControl::kReserved.End() == GlTranControl::kSize, "the fields fill the control record");
