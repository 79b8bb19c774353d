/*
 * Converts cents to and from fields of whole units plus a hundredths byte, in a 5-byte and a
 * 3-byte size. Both encoders split with SplitCents, then clamp what the whole part cannot hold.
 */
#include "records/packed_amount.h"

#include "records/byte_order.h"

namespace {

// Whole units the largest integer not above the value, hundredths 0-99.
void SplitCents(MoneyCents cents, std::int64_t* whole, int* hundredths) {
  std::int64_t w = cents / 100;
  std::int64_t h = cents % 100;
  // Division truncates toward zero, so -150 first gives -1 and -50; this makes it -2 and 50.
  if (h < 0) {
    h += 100;
    w -= 1;
  }
  *whole = w;
  *hundredths = static_cast<int>(h);
}

}  // namespace

MoneyCents DecodePackedAmount(const std::uint8_t* p) {
  return static_cast<MoneyCents>(GetInt32(p)) * 100 + p[4];
}

void EncodePackedAmount(std::uint8_t* p, MoneyCents cents) {
  std::int64_t whole;
  int hundredths;
  SplitCents(cents, &whole, &hundredths);
  if (whole > INT32_MAX) { whole = INT32_MAX; hundredths = 99; }
  if (whole < INT32_MIN) { whole = INT32_MIN; hundredths = 0; }
  PutInt32(p, static_cast<std::int32_t>(whole));
  p[4] = static_cast<std::uint8_t>(hundredths);
}

void RewritePackedAmount(std::uint8_t* p, MoneyCents cents) {
  if (!InMoneyRange(cents) && DecodePackedAmount(p) == cents) return;
  EncodePackedAmount(p, cents);
}

// A hundredths byte above 99 carries over: 1 and 150 decode to 250 cents, rewritten as 2 and 50.
void NormalisePackedAmount(std::uint8_t* p) { RewritePackedAmount(p, DecodePackedAmount(p)); }

MoneyCents DecodeShortAmount(const std::uint8_t* p) {
  // Tested first, because blanks taken as numbers would decode to 8,224.32.
  if (p[0] == ' ' && p[1] == ' ' && p[2] == ' ') return 0;
  return static_cast<MoneyCents>(GetInt16(p)) * 100 + p[2];
}

void EncodeShortAmount(std::uint8_t* p, MoneyCents cents) {
  std::int64_t whole;
  int hundredths;
  SplitCents(cents, &whole, &hundredths);
  // Figures outside -32,768.00 to 32,767.99 are stored as the nearer end.
  if (whole > INT16_MAX) { whole = INT16_MAX; hundredths = 99; }
  if (whole < INT16_MIN) { whole = INT16_MIN; hundredths = 0; }
  PutInt16(p, static_cast<std::int16_t>(whole));
  p[2] = static_cast<std::uint8_t>(hundredths);
}
