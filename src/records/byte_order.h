/*
 * Converts numbers to and from bytes stored lowest first, with shifts for integers and memcpy for
 * the bit patterns of floating-point values. No length is checked: the caller must supply 2, 4 or
 * 8 bytes at p, which need not be aligned.
 */
#pragma once
#include <cstdint>
#include <cstring>

// Little-endian field access for the fixed record layouts. Written byte by
// byte so the layout never depends on the host or on struct packing.
inline std::int16_t GetInt16(const std::uint8_t* p) {
  // The bytes FE FF make 0xFFFE, which becomes -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline void PutInt16(std::uint8_t* p, std::int16_t v) {
  auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u & 0xFF);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}
inline std::int32_t GetInt32(const std::uint8_t* p) {
  // Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would not fit
  // a signed int.
  std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                    (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}
inline void PutInt32(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}
inline double GetDouble(const std::uint8_t* p) {
  std::uint64_t u = 0;
  // Starts at the highest byte, so p[0] ends up lowest.
  for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}
inline void PutDouble(std::uint8_t* p, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}
inline float GetFloat(const std::uint8_t* p) {
  std::uint32_t u = static_cast<std::uint32_t>(GetInt32(p));
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
inline void PutFloat(std::uint8_t* p, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  PutInt32(p, static_cast<std::int32_t>(u));
}
