/*
 * Turns the fixed-size blocks of the receivables and payables files into structs and back. A
 * caller decodes a block it has read, changes fields and writes back what Encode returns. The
 * three larger records carry their source block along, so bytes with no field of their own survive
 * that round trip. Offsets and widths appear once in Decode and once in Encode, and the two must
 * change together.
 */
#include "ledger/subledger_records.h"

#include <algorithm>

#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

std::string InvoiceIndexEntry::KeyOf(const std::string& reference) {
  std::string trimmed = TrimBlanks(reference);
  // Only the first ten characters count: "123456789012" and "123456789099" both become
  // "1234567890" and so find the same invoice.
  if (trimmed.size() > 10) trimmed.resize(10);
  // The index search compares exactly 10 bytes, so a short reference must be filled: "123" becomes
  // seven blanks and "123".
  return PadLeft(trimmed, 10);
}

InvoiceIndexEntry InvoiceIndexEntry::Decode(const std::uint8_t* bytes) {
  InvoiceIndexEntry e;
  e.reference = GetText(bytes, 10);
  e.recordNumber = GetInt32(bytes + 10);
  return e;
}

// The two fields cover all 14 bytes (10 + 4), so no source block is needed here.
std::array<std::uint8_t, InvoiceIndexEntry::kSize> InvoiceIndexEntry::Encode() const {
  std::array<std::uint8_t, kSize> out{};
  PutText(out.data(), 10, reference);
  PutInt32(out.data() + 10, recordNumber);
  return out;
}

InvoiceRecord InvoiceRecord::Decode(const std::uint8_t* bytes) {
  InvoiceRecord r;
  // No length is checked: the caller must supply at least kSize readable bytes.
  std::copy(bytes, bytes + kSize, r.raw.begin());
  r.key = GetText(bytes, 18);
  r.description = GetText(bytes + 18, 30);
  r.date = GetText(bytes + 48, 6);
  r.field74 = GetText(bytes + 74, 3);
  r.field77 = GetText(bytes + 77, 3);
  r.invoiced = DecodePackedAmount(bytes + 80);
  r.paid = DecodePackedAmount(bytes + 99);
  r.discount = DecodePackedAmount(bytes + 104);
  r.further = DecodePackedAmount(bytes + 118);
  return r;
}

std::array<std::uint8_t, InvoiceRecord::kSize> InvoiceRecord::Encode() const {
  // Bytes 54-73, 85-98, 109-117 and 123-190 come only from this copy.
  std::array<std::uint8_t, kSize> out = raw;
  PutText(out.data(), 18, key);
  PutText(out.data() + 18, 30, description);
  PutText(out.data() + 48, 6, date);
  PutText(out.data() + 74, 3, field74);
  PutText(out.data() + 77, 3, field77);
  RewritePackedAmount(out.data() + 80, invoiced);
  RewritePackedAmount(out.data() + 99, paid);
  RewritePackedAmount(out.data() + 104, discount);
  RewritePackedAmount(out.data() + 118, further);
  return out;
}

CustomerRecord CustomerRecord::Decode(const std::uint8_t* bytes) {
  CustomerRecord r;
  std::copy(bytes, bytes + kSize, r.raw.begin());
  r.code = GetText(bytes, 6);
  r.name = GetText(bytes + 6, 30);
  r.lastInvoiceDate = GetText(bytes + 192, 6);
  r.lastPaymentDate = GetText(bytes + 198, 6);
  r.balance = DecodePackedAmount(bytes + 204);
  return r;
}

std::array<std::uint8_t, CustomerRecord::kSize> CustomerRecord::Encode() const {
  // Starting from zeros instead would wipe bytes 36-191 and 209-274.
  std::array<std::uint8_t, kSize> out = raw;
  PutText(out.data(), 6, code);
  PutText(out.data() + 6, 30, name);
  PutText(out.data() + 192, 6, lastInvoiceDate);
  PutText(out.data() + 198, 6, lastPaymentDate);
  RewritePackedAmount(out.data() + 204, balance);
  return out;
}

PayeeRecord PayeeRecord::Decode(const std::uint8_t* bytes) {
  PayeeRecord r;
  std::copy(bytes, bytes + kSize, r.raw.begin());
  r.code = GetText(bytes, 6);
  r.name = GetText(bytes + 6, 30);
  r.account = GetText(bytes + 148, 6);
  // Taken as one raw byte rather than as text, so a NUL comes back unchanged.
  r.defaultCode = static_cast<char>(bytes[154]);
  r.balance = DecodePackedAmount(bytes + 155);
  r.invoicedTotal = DecodePackedAmount(bytes + 180);
  for (std::size_t i = 0; i < 10; ++i) {
    // The last pass (i = 9) reads bytes 235-239 here and 285-289 below, ending exactly at the
    // record's 290 bytes.
    r.boxes[i] = DecodePackedAmount(bytes + 190 + 5 * i);
    r.moreBoxes[i] = DecodePackedAmount(bytes + 240 + 5 * i);
  }
  return r;
}

std::array<std::uint8_t, PayeeRecord::kSize> PayeeRecord::Encode() const {
  std::array<std::uint8_t, kSize> out = raw;
  PutText(out.data(), 6, code);
  PutText(out.data() + 6, 30, name);
  PutText(out.data() + 148, 6, account);
  out[154] = static_cast<std::uint8_t>(defaultCode);
  RewritePackedAmount(out.data() + 155, balance);
  RewritePackedAmount(out.data() + 180, invoicedTotal);
  for (std::size_t i = 0; i < 10; ++i) {
    RewritePackedAmount(out.data() + 190 + 5 * i, boxes[i]);
    RewritePackedAmount(out.data() + 240 + 5 * i, moreBoxes[i]);
  }
  return out;
}
