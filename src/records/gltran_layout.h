#pragma once
#include <cstddef>

#include "records/field_place.h"

// One journal line of GLTRAN: 54 bytes, little-endian, no gaps. The record
// codec, the posted line's views and the client check read the fields here.
namespace gltran {
inline constexpr std::size_t kLineSize = 54;
inline constexpr FieldPlace kJournal{0, 4};       // journal code
inline constexpr FieldPlace kDate{4, 6};          // "mmddyy"
inline constexpr FieldPlace kReference{10, 5};
inline constexpr FieldPlace kDescription{15, 25};
inline constexpr FieldPlace kAccount{40, 6};      // "*" = memo line
inline constexpr FieldPlace kAmount{46, 8};       // double, currency units
static_assert(kAmount.End() == kLineSize, "the fields fill the line");
}  // namespace gltran
