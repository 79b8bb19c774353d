#include "store/gltran_record.h"

#include <algorithm>

#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "records/gltran_layout.h"

namespace {

// The text fields of a line, each once for both directions.
struct TextField {
  std::string GlTranRecord::*member;
  FieldPlace place;
};
constexpr TextField kTextFields[] = {
    {&GlTranRecord::journal, gltran::kJournal},         {&GlTranRecord::date, gltran::kDate},
    {&GlTranRecord::reference, gltran::kReference},     {&GlTranRecord::description, gltran::kDescription},
    {&GlTranRecord::account, gltran::kAccount},
};

}  // namespace

GlTranRecord GlTranRecord::Decode(const std::uint8_t* b) {
  GlTranRecord r;
  for (const TextField& f : kTextFields) r.*f.member = GetText(b + f.place.offset, f.place.width);
  r.amount = GetDouble(b + gltran::kAmount.offset);
  return r;
}

std::array<std::uint8_t, GlTranRecord::kSize> GlTranRecord::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  for (const TextField& f : kTextFields) PutText(b.data() + f.place.offset, f.place.width, this->*f.member);
  PutDouble(b.data() + gltran::kAmount.offset, amount);
  return b;
}

GlTranControl GlTranControl::Decode(const std::uint8_t* b) {
  GlTranControl c;
  c.count = GetInt16(b + 0);
  c.total = GetDouble(b + 2);
  std::copy(b + 10, b + 35, c.controlText.begin());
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
  controlText[19] = ' ';
}
