/*
 * Checks that four fixed-size record types come through Decode and Encode unharmed and that the
 * tested fields sit at their own byte offsets. RandomBytes supplies the input. One template helper
 * decodes and encodes it unchanged; the other changes a single field and compares the record
 * before and after, byte by byte. Because the input is random, parts that no field covers must
 * come back unaltered too. The offset lists and FieldCase tables restate the layout, so a change
 * of layout has to be made here as well.
 */
#include "ledger/subledger_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "records/byte_order.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// Random bytes, the money fields at the given offsets in normal form
// (hundredths 0-99), as a rewrite leaves them.
template <class Record>
std::array<std::uint8_t, Record::kSize> RandomBytes(std::mt19937& random, std::initializer_list<std::size_t> amounts) {
  std::array<std::uint8_t, Record::kSize> bytes;
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // An amount takes five bytes with the hundredths in the last one, hence offset + 4. A rewrite
  // normalises them: whole part 0 with 150 hundredths comes back as 1 and 50, so without this step
  // a correct round trip would look like a failure.
  for (std::size_t amount : amounts) bytes[amount + 4] %= 100;
  return bytes;
}

// Start offsets of the five-byte amounts. Each amount field of a record has to be listed, or
// random hundredths above 99 would not survive the round trip.
const std::initializer_list<std::size_t> kInvoiceAmounts = {80, 99, 104, 118};
const std::initializer_list<std::size_t> kCustomerAmounts = {204};
const std::initializer_list<std::size_t> kPayeeAmounts = {155, 180, 190, 195, 200, 205, 210, 215, 220, 225, 230,
                                                          235, 240, 245, 250, 255, 260, 265, 270, 275, 280, 285};

// One field changed: the encoded record differs from the bytes read only
// inside [offset, offset + width), and somewhere inside it. A text field is
// given the text, which must then fill its place.
template <class Record>
struct FieldCase {
  const char* field;
  std::size_t offset, width;
  const char* text;  // nullptr for a field that is not text
  // A plain function pointer, so the lambdas in the tables can capture nothing; the text reaches
  // them as an argument.
  void (*change)(Record&, const std::string& text);
};

template <class Record>
void ExpectEachFieldWrittenAtItsPlaceOnly(std::initializer_list<FieldCase<Record>> cases,
                                          std::initializer_list<std::size_t> amounts, unsigned seed) {
  std::mt19937 random(seed);
  for (const FieldCase<Record>& c : cases) {
    const auto before = RandomBytes<Record>(random, amounts);
    Record r = Record::Decode(before.data());
    c.change(r, c.text ? c.text : "");
    const auto after = r.Encode();
    // Set by a differing byte anywhere. A difference outside the field already fails its own
    // check, so if those pass, this means a change inside the field.
    bool changed = false;
    for (std::size_t i = 0; i < Record::kSize; ++i) {
      if (i < c.offset || i >= c.offset + c.width) {
        EXPECT_EQ(after[i], before[i]) << c.field << " byte " << i;
      }
      changed = changed || after[i] != before[i];
    }
    EXPECT_TRUE(changed) << c.field;
    // Text is compared in its padded form: "SMITH" in a width of 6 must be stored as five letters
    // and a blank.
    if (c.text) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data()) + c.offset, c.width),
                FixedText(c.text, c.width))
          << c.field;
    }
    // What was written reads back.
    EXPECT_EQ(Record::Decode(after.data()).Encode(), after) << c.field;
  }
}

template <class Record>
void ExpectAnyBytesSurvive(std::initializer_list<std::size_t> amounts, unsigned seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 200; ++round) {
    const auto bytes = RandomBytes<Record>(random, amounts);
    EXPECT_EQ(Record::Decode(bytes.data()).Encode(), bytes);
  }
}

// The length is passed explicitly because random bytes can contain zeros, at which a string built
// from the pointer alone would end.
std::string Text(const std::uint8_t* bytes, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(bytes) + offset, width);
}

TEST(InvoiceIndexEntry, AnyBytesSurviveAndFieldsAtTheirPlaces) {
  ExpectAnyBytesSurvive<InvoiceIndexEntry>({}, 21);
  // Filled through the byte helpers and not through Encode, so that the same mistake in Encode and
  // Decode cannot cancel out.
  std::array<std::uint8_t, InvoiceIndexEntry::kSize> bytes{};
  PutText(bytes.data(), 10, "     INV01");
  PutInt32(bytes.data() + 10, 123456);
  const InvoiceIndexEntry e = InvoiceIndexEntry::Decode(bytes.data());
  EXPECT_EQ(e.reference, "     INV01");
  EXPECT_EQ(e.recordNumber, 123456);
}

TEST(InvoiceIndexEntry, EachFieldIsWrittenAtItsPlaceOnly) {
  // The mask 0x01020304 has a bit set in each of its four bytes, so the exclusive or changes all
  // four bytes of the record number, whatever random value it held.
  ExpectEachFieldWrittenAtItsPlaceOnly<InvoiceIndexEntry>(
      {
          {"reference", 0, 10, "        A1", [](InvoiceIndexEntry& e, const std::string& t) { e.reference = t; }},
          {"record number", 10, 4, nullptr,
           [](InvoiceIndexEntry& e, const std::string&) { e.recordNumber ^= 0x01020304; }},
      },
      {}, 23);
}

TEST(InvoiceRecord, AnyBytesSurviveAndFieldsAtTheirPlaces) {
  ExpectAnyBytesSurvive<InvoiceRecord>(kInvoiceAmounts, 25);
  std::mt19937 random(27);
  const auto bytes = RandomBytes<InvoiceRecord>(random, kInvoiceAmounts);
  // The expected values come from the raw bytes at literal offsets. A round trip alone would still
  // pass if Decode and Encode swapped two fields in the same way.
  const InvoiceRecord r = InvoiceRecord::Decode(bytes.data());
  EXPECT_EQ(r.key, Text(bytes.data(), 0, 18));
  EXPECT_EQ(r.description, Text(bytes.data(), 18, 30));
  EXPECT_EQ(r.date, Text(bytes.data(), 48, 6));
  EXPECT_EQ(r.field74, Text(bytes.data(), 74, 3));
  EXPECT_EQ(r.field77, Text(bytes.data(), 77, 3));
  EXPECT_EQ(r.invoiced, DecodePackedAmount(bytes.data() + 80));
  EXPECT_EQ(r.paid, DecodePackedAmount(bytes.data() + 99));
  EXPECT_EQ(r.discount, DecodePackedAmount(bytes.data() + 104));
  EXPECT_EQ(r.further, DecodePackedAmount(bytes.data() + 118));
}

TEST(InvoiceRecord, EachFieldIsWrittenAtItsPlaceOnly) {
  // An amount is set to a fixed value, or to 1 if the random bytes already held that value, so the
  // field surely changes: invoiced becomes 123456, but 1 if it was 123456 before. Paid and further
  // take negative values to cover the sign.
  ExpectEachFieldWrittenAtItsPlaceOnly<InvoiceRecord>(
      {
          {"key", 0, 18, "SMITH      INV01  ", [](InvoiceRecord& r, const std::string& t) { r.key = t; }},
          {"description", 18, 30, "Consulting", [](InvoiceRecord& r, const std::string& t) { r.description = t; }},
          {"date", 48, 6, "010527", [](InvoiceRecord& r, const std::string& t) { r.date = t; }},
          {"field 74", 74, 3, "  1", [](InvoiceRecord& r, const std::string& t) { r.field74 = t; }},
          {"field 77", 77, 3, "  1", [](InvoiceRecord& r, const std::string& t) { r.field77 = t; }},
          {"invoiced", 80, 5, nullptr,
           [](InvoiceRecord& r, const std::string&) { r.invoiced = r.invoiced == 123456 ? 1 : 123456; }},
          {"paid", 99, 5, nullptr,
           [](InvoiceRecord& r, const std::string&) { r.paid = r.paid == -98765 ? 1 : -98765; }},
          {"discount", 104, 5, nullptr,
           [](InvoiceRecord& r, const std::string&) { r.discount = r.discount == 42 ? 1 : 42; }},
          {"further", 118, 5, nullptr,
           [](InvoiceRecord& r, const std::string&) { r.further = r.further == -777 ? 1 : -777; }},
      },
      kInvoiceAmounts, 29);
}

TEST(CustomerRecord, AnyBytesSurviveAndFieldsAtTheirPlaces) {
  ExpectAnyBytesSurvive<CustomerRecord>(kCustomerAmounts, 31);
  std::mt19937 random(33);
  const auto bytes = RandomBytes<CustomerRecord>(random, kCustomerAmounts);
  // Bytes 36 to 191, between the name and the last invoice date, match no field below; the
  // survival check above covers them.
  const CustomerRecord r = CustomerRecord::Decode(bytes.data());
  EXPECT_EQ(r.code, Text(bytes.data(), 0, 6));
  EXPECT_EQ(r.name, Text(bytes.data(), 6, 30));
  EXPECT_EQ(r.lastInvoiceDate, Text(bytes.data(), 192, 6));
  EXPECT_EQ(r.lastPaymentDate, Text(bytes.data(), 198, 6));
  EXPECT_EQ(r.balance, DecodePackedAmount(bytes.data() + 204));
}

TEST(CustomerRecord, EachFieldIsWrittenAtItsPlaceOnly) {
  ExpectEachFieldWrittenAtItsPlaceOnly<CustomerRecord>(
      {
          {"code", 0, 6, "SMITH", [](CustomerRecord& r, const std::string& t) { r.code = t; }},
          {"name", 6, 30, "Smith and Sons", [](CustomerRecord& r, const std::string& t) { r.name = t; }},
          {"last invoice date", 192, 6, "010527",
           [](CustomerRecord& r, const std::string& t) { r.lastInvoiceDate = t; }},
          {"last payment date", 198, 6, "020527",
           [](CustomerRecord& r, const std::string& t) { r.lastPaymentDate = t; }},
          {"balance", 204, 5, nullptr,
           [](CustomerRecord& r, const std::string&) { r.balance = r.balance == -1234 ? 1 : -1234; }},
      },
      kCustomerAmounts, 35);
}

TEST(PayeeRecord, AnyBytesSurviveAndFieldsAtTheirPlaces) {
  ExpectAnyBytesSurvive<PayeeRecord>(kPayeeAmounts, 37);
  std::mt19937 random(39);
  const auto bytes = RandomBytes<PayeeRecord>(random, kPayeeAmounts);
  const PayeeRecord r = PayeeRecord::Decode(bytes.data());
  EXPECT_EQ(r.code, Text(bytes.data(), 0, 6));
  EXPECT_EQ(r.name, Text(bytes.data(), 6, 30));
  EXPECT_EQ(r.account, Text(bytes.data(), 148, 6));
  // Where char is signed, a byte such as 200 would read as -56 and not equal the unsigned byte;
  // the cast prevents that.
  EXPECT_EQ(static_cast<std::uint8_t>(r.defaultCode), bytes[154]);
  EXPECT_EQ(r.balance, DecodePackedAmount(bytes.data() + 155));
  EXPECT_EQ(r.invoicedTotal, DecodePackedAmount(bytes.data() + 180));
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(r.boxes[i], DecodePackedAmount(bytes.data() + 190 + 5 * i)) << i;
    EXPECT_EQ(r.moreBoxes[i], DecodePackedAmount(bytes.data() + 240 + 5 * i)) << i;
  }
}

TEST(PayeeRecord, EachFieldIsWrittenAtItsPlaceOnly) {
  // Only the first and last box of each run are changed. Together they pin the start and the
  // five-byte step, for example box 10 at 190 + 5 * 9 = 235. Flipping the lowest bit of the
  // default code gives a different character whatever it was.
  ExpectEachFieldWrittenAtItsPlaceOnly<PayeeRecord>(
      {
          {"code", 0, 6, "ACME", [](PayeeRecord& r, const std::string& t) { r.code = t; }},
          {"name", 6, 30, "Acme Supplies", [](PayeeRecord& r, const std::string& t) { r.name = t; }},
          {"account", 148, 6, "5000", [](PayeeRecord& r, const std::string& t) { r.account = t; }},
          {"default code", 154, 1, nullptr,
           [](PayeeRecord& r, const std::string&) { r.defaultCode = static_cast<char>(r.defaultCode ^ 1); }},
          {"balance", 155, 5, nullptr,
           [](PayeeRecord& r, const std::string&) { r.balance = r.balance == 555 ? 1 : 555; }},
          {"invoiced total", 180, 5, nullptr,
           [](PayeeRecord& r, const std::string&) { r.invoicedTotal = r.invoicedTotal == 666 ? 1 : 666; }},
          {"box 1", 190, 5, nullptr,
           [](PayeeRecord& r, const std::string&) { r.boxes[0] = r.boxes[0] == 11 ? 1 : 11; }},
          {"box 10", 235, 5, nullptr,
           [](PayeeRecord& r, const std::string&) { r.boxes[9] = r.boxes[9] == 19 ? 1 : 19; }},
          {"more box 1", 240, 5, nullptr,
           [](PayeeRecord& r, const std::string&) { r.moreBoxes[0] = r.moreBoxes[0] == 21 ? 1 : 21; }},
          {"more box 10", 285, 5, nullptr,
           [](PayeeRecord& r, const std::string&) { r.moreBoxes[9] = r.moreBoxes[9] == 29 ? 1 : 29; }},
      },
      kPayeeAmounts, 41);
}

}  // namespace
