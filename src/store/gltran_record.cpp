/*
 * Translates journal lines and the control record between fixed byte layouts and structs; each
 * Decode and Encode pair must keep the same offsets, or a record read and written back would have
 * its fields shifted.
 */
#include "store/gltran_record.h"

#include <algorithm>

#include "records/byte_order.h"
#include "records/fixed_text.h"

// No length is passed, so the caller must supply 54 readable bytes; the amount ends the record at
// 46 + 8.
GlTranRecord GlTranRecord::Decode(const std::uint8_t* b) {
  GlTranRecord r;
  r.journal = GetText(b + 0, 4);
  r.date = GetText(b + 4, 6);
  r.reference = GetText(b + 10, 5);
  r.description = GetText(b + 15, 25);
  r.account = GetText(b + 40, 6);
  r.amount = GetDouble(b + 46);
  return r;
}

std::array<std::uint8_t, GlTranRecord::kSize> GlTranRecord::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  PutText(b.data() + 0, 4, journal);
  PutText(b.data() + 4, 6, date);
  PutText(b.data() + 10, 5, reference);
  PutText(b.data() + 15, 25, description);
  PutText(b.data() + 40, 6, account);
  PutDouble(b.data() + 46, amount);
  return b;
}

GlTranControl GlTranControl::Decode(const std::uint8_t* b) {
  GlTranControl c;
  c.count = GetInt16(b + 0);
  c.total = GetDouble(b + 2);
  std::copy(b + 10, b + 35, c.controlText.begin());
  // Copied raw, without conversion to a number, so Encode returns the same four bytes.
  std::copy(b + 35, b + 39, c.reserved.begin());
  return c;
}

std::array<std::uint8_t, GlTranControl::kSize> GlTranControl::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  PutInt16(b.data() + 0, count);
  PutDouble(b.data() + 2, total);
  std::copy(controlText.begin(), controlText.end(), b.begin() + 10);
  std::copy(reserved.begin(), reserved.end(), b.begin() + 35);
  return b;
}

void GlTranControl::ClearPostingMarks() {
  // 9 blanks, characters 10-19 kept, one blank, characters 21-25 kept.
  for (int i = 0; i < 9; ++i) controlText[i] = ' ';
  // Index 19 is character 20, byte 10 + 19 = 29 of the encoded record; stored bytes change only
  // once the record is encoded and written.
  controlText[19] = ' ';
}
