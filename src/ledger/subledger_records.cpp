/*
 * Turns the byte blocks of the receivables and payables files into structs and back. One field
 * list per main record drives both directions: decoding copies the block into raw and then fills
 * the fields from it, and encoding starts from raw and lays the fields over it. A caller therefore
 * decodes a record, changes its fields and encodes the same object, so that bytes without a field
 * survive. Invoice index entries are handled directly, without a raw copy.
 */
#include "ledger/subledger_records.h"

#include <algorithm>

#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// The fields of each record, named once for both directions: the texts, then
// the amounts in PackedAmount form.
template <class Record, class Text, class Amount>
void ForEachInvoiceField(Record& r, Text text, Amount amount) {
  // Record is deduced as const when encoding, so the callbacks receive read-only fields then and
  // writable ones when decoding.
  text(r.key, InvoiceRecord::kKey);
  text(r.description, InvoiceRecord::kDescription);
  text(r.date, InvoiceRecord::kDate);
  text(r.field74, InvoiceRecord::kField74);
  text(r.field77, InvoiceRecord::kField77);
  amount(r.invoiced, InvoiceRecord::kInvoiced);
  amount(r.paid, InvoiceRecord::kPaid);
  amount(r.discount, InvoiceRecord::kDiscount);
  amount(r.further, InvoiceRecord::kFurther);
}

template <class Record, class Text, class Amount>
void ForEachCustomerField(Record& r, Text text, Amount amount) {
  text(r.code, CustomerRecord::kCode);
  text(r.name, CustomerRecord::kName);
  text(r.lastInvoiceDate, CustomerRecord::kLastInvoiceDate);
  text(r.lastPaymentDate, CustomerRecord::kLastPaymentDate);
  amount(r.balance, CustomerRecord::kBalance);
}

// The default code, a single byte, is read and written beside this list.
template <class Record, class Text, class Amount>
void ForEachPayeeField(Record& r, Text text, Amount amount) {
  text(r.code, PayeeRecord::kCode);
  text(r.name, PayeeRecord::kName);
  text(r.account, PayeeRecord::kAccount);
  amount(r.balance, PayeeRecord::kBalance);
  amount(r.invoicedTotal, PayeeRecord::kInvoicedTotal);
  // Both groups are walked with one index and so must have equal length. For i = 3 the places
  // start at 190 + 15 = 205 and 240 + 15 = 255.
  for (std::size_t i = 0; i < r.boxes.size(); ++i) {
    amount(r.boxes[i], FieldPlace{PayeeRecord::kBoxes.offset + PayeeRecord::kBoxWidth * i, PayeeRecord::kBoxWidth});
    amount(r.moreBoxes[i],
           FieldPlace{PayeeRecord::kMoreBoxes.offset + PayeeRecord::kBoxWidth * i, PayeeRecord::kBoxWidth});
  }
}

// Decode and encode over one record's field list.
template <class Record, class Fields>
Record DecodeFields(const std::uint8_t* bytes, Fields fields) {
  Record r;
  // Reads a full Record::kSize bytes, so the caller must supply a whole record.
  std::copy(bytes, bytes + Record::kSize, r.raw.begin());
  // The amount callback passes on only the offset; the width of the place is not used.
  fields(
      r, [&](std::string& field, FieldPlace place) { field = GetText(bytes + place.offset, place.width); },
      [&](MoneyCents& field, FieldPlace place) { field = DecodePackedAmount(bytes + place.offset); });
  return r;
}

template <class Record, class Fields>
std::array<std::uint8_t, Record::kSize> EncodeFields(const Record& r, Fields fields) {
  // Starting from an empty array instead would wipe every byte that no field covers.
  std::array<std::uint8_t, Record::kSize> out = r.raw;
  fields(
      r, [&](const std::string& field, FieldPlace place) { PutText(out.data() + place.offset, place.width, field); },
      [&](MoneyCents field, FieldPlace place) { RewritePackedAmount(out.data() + place.offset, field); });
  return out;
}

}  // namespace

// Blanks go before the cut, so they take up none of the ten places: "  4711 " gives six blanks and
// "4711". Longer references keep their first ten characters, so two that differ only after those
// share a key.
std::string InvoiceIndexEntry::KeyOf(const std::string& reference) {
  std::string trimmed = TrimBlanks(reference);
  if (trimmed.size() > 10) trimmed.resize(10);
  return PadLeft(trimmed, 10);
}

InvoiceIndexEntry InvoiceIndexEntry::Decode(const std::uint8_t* bytes) {
  InvoiceIndexEntry e;
  e.reference = GetText(bytes + kReference.offset, kReference.width);
  // The number is taken as stored, without a range check; the lookup has to compare it with the
  // invoice count.
  e.recordNumber = GetInt32(bytes + kRecordNumber.offset);
  return e;
}

// The two fields cover all 14 bytes, so there is nothing else to preserve.
std::array<std::uint8_t, InvoiceIndexEntry::kSize> InvoiceIndexEntry::Encode() const {
  std::array<std::uint8_t, kSize> out{};
  PutText(out.data() + kReference.offset, kReference.width, reference);
  PutInt32(out.data() + kRecordNumber.offset, recordNumber);
  return out;
}

InvoiceRecord InvoiceRecord::Decode(const std::uint8_t* bytes) {
  // A function template cannot be passed as an argument itself, hence the generic lambda around
  // it.
  return DecodeFields<InvoiceRecord>(bytes, [](auto&&... a) { ForEachInvoiceField(a...); });
}

std::array<std::uint8_t, InvoiceRecord::kSize> InvoiceRecord::Encode() const {
  return EncodeFields(*this, [](auto&&... a) { ForEachInvoiceField(a...); });
}

CustomerRecord CustomerRecord::Decode(const std::uint8_t* bytes) {
  return DecodeFields<CustomerRecord>(bytes, [](auto&&... a) { ForEachCustomerField(a...); });
}

std::array<std::uint8_t, CustomerRecord::kSize> CustomerRecord::Encode() const {
  return EncodeFields(*this, [](auto&&... a) { ForEachCustomerField(a...); });
}

PayeeRecord PayeeRecord::Decode(const std::uint8_t* bytes) {
  PayeeRecord r = DecodeFields<PayeeRecord>(bytes, [](auto&&... a) { ForEachPayeeField(a...); });
  // The list's callbacks take only strings and amounts, so this char is fetched separately.
  r.defaultCode = static_cast<char>(bytes[kDefaultCode.offset]);
  return r;
}

std::array<std::uint8_t, PayeeRecord::kSize> PayeeRecord::Encode() const {
  std::array<std::uint8_t, kSize> out = EncodeFields(*this, [](auto&&... a) { ForEachPayeeField(a...); });
  // Must follow EncodeFields, whose result still holds the old byte from raw here.
  out[kDefaultCode.offset] = static_cast<std::uint8_t>(defaultCode);
  return out;
}
