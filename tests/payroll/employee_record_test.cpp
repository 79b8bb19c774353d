/*
 * Checks that an employee record survives being decoded, changed and encoded again with no byte
 * altered except those of the changed field. The tests start from one sample image or from random
 * bytes, decode it, and compare what Encode returns with the original array byte by byte. Encode
 * is given no original buffer, so the decoded object itself has to carry the bytes it does not
 * interpret.
 */
#include "payroll/employee_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

using Bytes = std::array<std::uint8_t, EmployeeRecord::kSize>;

// Copies the characters alone, with no terminator and no padding, so callers supply a field's
// trailing blanks themselves. The text must end within the record, since the index is not checked.
void Put(Bytes& b, std::size_t offset, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) b[offset + i] = static_cast<std::uint8_t>(text[i]);
}

// A record as the employee maintenance writes it, with every byte this
// program does not read filled with a pattern of its own.
Bytes SampleRecord() {
  Bytes b{};
  // The filler runs from 0x80 to 0xE0, outside ASCII, so it cannot be mistaken for a blank, digit
  // or letter. It depends on the position: byte 100 gets 0x80 + 3 = 0x83, and a byte moved to a
  // neighbouring place shows up.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0x80 + i % 97);
  Put(b, 0, "AB    ");
  Put(b, 6, "ALEXANDRA BEATRICE HAMILTON   ");
  // Four accounts of six characters in one run, starting at 130, 136, 142 and 148.
  Put(b, 130, "5100  2110  2120  2130  ");
  Put(b, 175, "M");
  b[176] = '3';
  EncodeShortAmount(b.data() + 178, 150000);
  EncodeShortAmount(b.data() + 181, -1525);
  // Blanks in a three-byte amount read as zero but are not what encoding a zero is expected to
  // give, so this field shows whether Encode keeps the stored form.
  Put(b, 184, "   ");
  // Only the first of nine five-byte totals is set here. The ninth starts at 187 + 8 * 5 = 227,
  // and the year-to-date row from 277 is spaced the same way.
  EncodePackedAmount(b.data() + 187, 420000);
  EncodePackedAmount(b.data() + 277, 5220050);
  // Two adjacent fields at once: the pay frequency B at 327 and the state code KS at 328.
  Put(b, 327, "BKS");
  return b;
}

TEST(EmployeeRecordCodec, ReadsTheFieldsAtTheirOffsets) {
  Bytes b = SampleRecord();
  EmployeeRecord r = EmployeeRecord::Decode(b.data());
  EXPECT_EQ(r.code, "AB    ");
  EXPECT_EQ(r.name, "ALEXANDRA BEATRICE HAMILTON   ");
  EXPECT_EQ(r.grossPayAccount, "5100  ");
  EXPECT_EQ(r.ficaAccount, "2110  ");
  EXPECT_EQ(r.federalAccount, "2120  ");
  EXPECT_EQ(r.stateAccount, "2130  ");
  EXPECT_EQ(r.filingStatus, "M");
  EXPECT_EQ(r.allowancesByte, '3');
  EXPECT_EQ(r.standardGrossPay, 150000);
  EXPECT_EQ(r.fixedFederal, -1525);
  EXPECT_EQ(r.fixedState, 0);  // three blanks
  EXPECT_EQ(r.periodToDate[0], 420000);
  EXPECT_EQ(r.yearToDate[0], 5220050);
  EXPECT_EQ(r.payFrequency, "B");
  EXPECT_EQ(r.stateCode, "KS");
}

TEST(EmployeeRecordCodec, RewriteKeepsEveryByte) {
  Bytes b = SampleRecord();
  // Unchanged values, the blank ShortAmount and the other modules' bytes
  // come back exactly.
  EXPECT_EQ(EmployeeRecord::Decode(b.data()).Encode(), b);
  EmployeeRecord r = EmployeeRecord::Decode(b.data());
  // Giving the blank field a value must replace its blanks with an encoded amount, while bytes 184
  // to 186 remain the only ones that may differ.
  r.fixedState = 4550;
  Bytes changed = r.Encode();
  EXPECT_EQ(DecodeShortAmount(changed.data() + 184), 4550);
  for (std::size_t i = 0; i < b.size(); ++i)
    if (i < 184 || i >= 187) {
      EXPECT_EQ(changed[i], b[i]) << "byte " << i;
    }
}

// Random bytes are mostly not well-formed amounts or text, so Encode cannot rebuild the fields
// from their decoded values alone. The fixed seed makes a failing round repeatable.
TEST(EmployeeRecordCodec, AnyBytesSurviveDecodeAndEncode) {
  std::mt19937 random(43);
  for (int round = 0; round < 200; ++round) {
    Bytes bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    EXPECT_EQ(EmployeeRecord::Decode(bytes.data()).Encode(), bytes);
  }
}

// Each field written goes to its place alone; every other byte stays as read.
TEST(EmployeeRecordCodec, EachFieldIsWrittenAtItsPlaceOnly) {
  struct Case {
    const char* field;
    std::size_t offset, width;
    const char* text;  // the text a text field is given; nullptr otherwise
    // A plain function pointer accepts only lambdas without captures, which is why the text comes
    // in as an argument. The amount and allowances rows ignore it.
    void (*change)(EmployeeRecord&, const std::string&);
  } cases[] = {
      {"code", 0, 6, "ZZ", [](EmployeeRecord& r, const std::string& t) { r.code = t; }},
      {"name", 6, 30, "JO", [](EmployeeRecord& r, const std::string& t) { r.name = t; }},
      {"gross pay account", 130, 6, "6000", [](EmployeeRecord& r, const std::string& t) { r.grossPayAccount = t; }},
      {"FICA account", 136, 6, "6001", [](EmployeeRecord& r, const std::string& t) { r.ficaAccount = t; }},
      {"federal account", 142, 6, "6002", [](EmployeeRecord& r, const std::string& t) { r.federalAccount = t; }},
      {"state account", 148, 6, "6003", [](EmployeeRecord& r, const std::string& t) { r.stateAccount = t; }},
      {"filing status", 175, 1, "S", [](EmployeeRecord& r, const std::string& t) { r.filingStatus = t; }},
      {"allowances", 176, 1, nullptr, [](EmployeeRecord& r, const std::string&) { r.allowancesByte = '7'; }},
      {"standard gross pay", 178, 3, nullptr, [](EmployeeRecord& r, const std::string&) { r.standardGrossPay = 99; }},
      {"fixed federal", 181, 3, nullptr, [](EmployeeRecord& r, const std::string&) { r.fixedFederal = 98; }},
      {"fixed state", 184, 3, nullptr, [](EmployeeRecord& r, const std::string&) { r.fixedState = 97; }},
      {"period-to-date 9", 227, 5, nullptr, [](EmployeeRecord& r, const std::string&) { r.periodToDate[8] = 96; }},
      {"other total 1", 232, 5, nullptr, [](EmployeeRecord& r, const std::string&) { r.otherTotals[0] = 95; }},
      {"year-to-date 9", 317, 5, nullptr, [](EmployeeRecord& r, const std::string&) { r.yearToDate[8] = 94; }},
      {"pay frequency", 327, 1, "W", [](EmployeeRecord& r, const std::string& t) { r.payFrequency = t; }},
      {"state code", 328, 2, "NE", [](EmployeeRecord& r, const std::string& t) { r.stateCode = t; }},
  };
  for (const Case& c : cases) {
    // A fresh sample for each row keeps one row's change from hiding or causing a difference in
    // the next.
    const Bytes before = SampleRecord();
    EmployeeRecord r = EmployeeRecord::Decode(before.data());
    // A std::string cannot be built from a null pointer, so rows without text pass an empty one.
    c.change(r, c.text ? c.text : "");
    const Bytes after = r.Encode();
    bool changed = false;
    for (std::size_t i = 0; i < EmployeeRecord::kSize; ++i) {
      if (i < c.offset || i >= c.offset + c.width) {
        EXPECT_EQ(after[i], before[i]) << c.field << " byte " << i;
      }
      // One differing byte is enough, as new and old values may share some: 6000 over 5100 changes
      // only the first two characters. Without this check, a field that Encode never wrote would
      // pass.
      changed = changed || after[i] != before[i];
    }
    EXPECT_TRUE(changed) << c.field;
    if (c.text) {
      // Text shorter than its field must be filled out with blanks: ZZ in the six-character code
      // becomes ZZ and four blanks, leaving nothing of the old value.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data()) + c.offset, c.width), FixedText(c.text, c.width))
          << c.field;
    }
  }
}

}  // namespace
