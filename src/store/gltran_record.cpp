/*
 * Converts journal lines and the control record between fixed-layout bytes and structs. Both
 * directions of a line run through ForEachText, so a text field is read from the same place it is
 * written to; the amount, a double, is handled beside it. The control record keeps its text and
 * reserved figure as raw bytes, so a decode followed by an encode returns them unchanged.
 */
#include "store/gltran_record.h"

#include <algorithm>

#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "records/gltran_layout.h"

namespace {

// The text fields of a line, each named once for both directions.
template <class Record, class Text>
void ForEachText(Record& r, Text text) {
  text(r.journal, gltran::kJournal);
  text(r.date, gltran::kDate);
  text(r.reference, gltran::kReference);
  text(r.description, gltran::kDescription);
  text(r.account, gltran::kAccount);
}

}  // namespace

// b must point to at least kSize readable bytes, since no length comes with it.
GlTranRecord GlTranRecord::Decode(const std::uint8_t* b) {
  GlTranRecord r;
  ForEachText(r, [&](std::string& field, FieldPlace place) { field = GetText(b + place.offset, place.width); });
  r.amount = GetDouble(b + gltran::kAmount.offset);
  return r;
}

std::array<std::uint8_t, GlTranRecord::kSize> GlTranRecord::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  ForEachText(*this, [&](const std::string& field, FieldPlace place) {
    PutText(b.data() + place.offset, place.width, field);
  });
  PutDouble(b.data() + gltran::kAmount.offset, amount);
  return b;
}

GlTranControl GlTranControl::Decode(const std::uint8_t* b) {
  GlTranControl c;
  c.count = GetInt16(b + kCount.offset);
  c.total = GetDouble(b + kTotal.offset);
  std::copy(b + kControlText.offset, b + kControlText.End(), c.controlText.begin());
  std::copy(b + kReserved.offset, b + kReserved.End(), c.reserved.begin());
  return c;
}

std::array<std::uint8_t, GlTranControl::kSize> GlTranControl::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  PutInt16(b.data() + kCount.offset, count);
  PutDouble(b.data() + kTotal.offset, total);
  std::copy(controlText.begin(), controlText.end(), b.begin() + kControlText.offset);
  std::copy(reserved.begin(), reserved.end(), b.begin() + kReserved.offset);
  return b;
}

void GlTranControl::ClearPostingMarks() {
  // 9 blanks, characters 10-19 kept, one blank, characters 21-25 kept.
  for (int i = 0; i < 9; ++i) controlText[i] = ' ';
  // Index 19 is character 20 counted from 1.
  controlText[19] = ' ';
}
