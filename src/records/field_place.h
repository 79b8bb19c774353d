#pragma once
#include <cstddef>

// Where one field of a fixed record layout lies: its first byte and its
// width. A record type lists its fields once as places, and its decode, its
// encode and any reader of raw records take them from there.
struct FieldPlace {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t End() const { return offset + width; }
};
